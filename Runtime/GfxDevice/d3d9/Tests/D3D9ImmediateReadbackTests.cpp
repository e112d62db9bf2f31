// Immediate-mode geometry and back-buffer readback of the Direct3D 9 device on Wine: long sequences in
// pieces, strips that keep their winding across pieces, and screenshots and image readback against
// pixels cleared at known places.
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/d3d9/D3D9Immediate.h"
#include "Runtime/GfxDevice/d3d9/D3D9Readback.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstring>
#include <vector>

namespace
{
const float kImmediateIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A device's immediate mode as the device object runs it: ImmediateEnd draws and records the piece.
struct ImmediateDevice
{
    ImmediateModeD3D9 immediate;
    GfxDeviceStats stats;
    std::vector<size_t> pieces;
    int beforeDraws = 0;

    ImmediateDevice() { stats.active = true; }
    void End()
    {
        pieces.push_back(immediate.GetVertices().size());
        immediate.Draw(GetD3DDevice(), [this] { ++beforeDraws; }, &stats);
    }
    void Vertex(float x, float y, float z)
    {
        immediate.AddVertex(x, y, z, [this] {
            const GfxPrimitiveType mode = immediate.GetMode();
            End();
            immediate.Begin(mode);
        });
    }
};

void PrepareUnlitDraw()
{
    IDirect3DDevice9* device = GetD3DDevice();
    D3DMATRIX identity;
    std::memcpy(&identity, kImmediateIdentity, sizeof(identity));
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
}

// A red strip of vertexCount vertices: all but the last four on one point, the last four a quad over
// the right half of the screen; drawn under cull, returns the pixel in the right half.
UInt32 DrawLongStrip(ImmediateDevice& device, int vertexCount, DWORD cull)
{
    PrepareUnlitDraw();
    GetD3DDevice()->SetRenderState(D3DRS_CULLMODE, cull);
    GetD3DDevice()->BeginScene();
    device.immediate.Begin(kPrimitiveTriangleStrip);
    device.immediate.SetColor(1, 0, 0, 1);
    for (int i = 0; i < vertexCount - 4; ++i)
        device.Vertex(0.5f, 0.0f, 0.5f);
    device.Vertex(0, -1, 0.5f);
    device.Vertex(0, 1, 0.5f);
    device.Vertex(1, -1, 0.5f);
    device.Vertex(1, 1, 0.5f);
    device.End();
    GetD3DDevice()->EndScene();
    GetD3DDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    GetD3DDevice()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    return ReadD3D9BackBufferPixel(kD3D9TestWidth * 3 / 4, kD3D9TestHeight / 2);
}

TEST(D3D9Immediate, LongSequencesDrawInWholePrimitivePieces)
{
    GetD3D9TestDevice();
    ImmediateDevice device;
    PrepareUnlitDraw();
    GetD3DDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    GetD3DDevice()->BeginScene();
    device.immediate.Begin(kPrimitiveTriangles);
    for (int i = 0; i < 9000; ++i)
        device.Vertex(0, 0, 0.5f);
    device.End();
    GetD3DDevice()->EndScene();
    EXPECT_EQ((std::vector<size_t>{8190, 810}), device.pieces);
    EXPECT_EQ(2, device.stats.drawCalls);
    EXPECT_EQ(3000, device.stats.triangleCount);
    EXPECT_EQ(9000, device.stats.vertexCount);
    EXPECT_EQ(2, device.beforeDraws);
    // Ending again draws nothing.
    device.End();
    EXPECT_EQ(2, device.stats.drawCalls);

    // Quads split on whole quads too (8,188 is a multiple of four).
    device.pieces.clear();
    device.immediate.Begin(kPrimitiveQuads);
    GetD3DDevice()->BeginScene();
    for (int i = 0; i < 8200; ++i)
        device.Vertex(0, 0, 0.5f);
    device.End();
    GetD3DDevice()->EndScene();
    EXPECT_EQ((std::vector<size_t>{8188, 12}), device.pieces);
    EXPECT_EQ(4, device.stats.drawCalls);
    EXPECT_EQ(3000 + 4094 + 6, device.stats.triangleCount);
}

TEST(D3D9Immediate, StripsRestartWithTheirLastTwoVerticesAndKeepTheirWinding)
{
    GetD3D9TestDevice();
    // Which culling keeps a short strip's first triangles: the long strip's last quad starts at an even
    // vertex as well, so the same culling must keep it after the split.
    ImmediateDevice shortStrip;
    const UInt32 red = 0xFFFF0000u;
    const bool keptByCCW = DrawLongStrip(shortStrip, 4, D3DCULL_CCW) == red;
    const DWORD keepingCull = keptByCCW ? D3DCULL_CCW : D3DCULL_CW;
    EXPECT_EQ(red, DrawLongStrip(shortStrip, 4, keepingCull));
    EXPECT_NE(red, DrawLongStrip(shortStrip, 4, keptByCCW ? D3DCULL_CW : D3DCULL_CCW));

    ImmediateDevice longStrip;
    EXPECT_EQ(red, DrawLongStrip(longStrip, 9000, keepingCull));
    EXPECT_EQ((std::vector<size_t>{8188, 814}), longStrip.pieces);
    EXPECT_EQ(8186 + 812, longStrip.stats.triangleCount);
}

TEST(D3D9Immediate, AttributesFillTheCurrentVertex)
{
    ImmediateModeD3D9 immediate;
    immediate.SetColor(1.0f, 0.5f, 0.0f, 0.25f);
    EXPECT_EQ(D3DCOLOR_ARGB(64, 255, 128, 0), immediate.GetCurrent().color);
    immediate.SetTexCoordAll(1, 2, 3);
    immediate.SetTexCoord(7, 4, 5, 6);
    EXPECT_EQ(3.0f, immediate.GetCurrent().texCoords[0][2]);
    EXPECT_EQ(4.0f, immediate.GetCurrent().texCoords[7][0]);
    const std::string log = CaptureD3D9Log([&] { immediate.SetTexCoord(8, 9, 9, 9); });
    EXPECT_NE(std::string::npos, log.find("Invalid unit for texcoord")) << log;
    EXPECT_EQ(4.0f, immediate.GetCurrent().texCoords[7][0]);
    // The quad table: a+1, a+2, a, a+2, a+3, a.
    const UInt16 expected[6] = {5, 6, 4, 6, 7, 4};
    EXPECT_EQ(0, std::memcmp(expected, immediate.GetQuadIndices() + 6, sizeof(expected)));
}

// The back buffer black, its bottom-left pixel red, the one right of it green, the one above it blue
// and its top-left pixel white.
void ClearMarkers()
{
    IDirect3DDevice9* device = GetD3DDevice();
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const LONG bottom = kD3D9TestHeight;
    const struct
    {
        D3DRECT rect;
        D3DCOLOR color;
    } kMarkers[] = {{{0, bottom - 1, 1, bottom}, 0xFFFF0000u},
                    {{1, bottom - 1, 2, bottom}, 0xFF00FF00u},
                    {{0, bottom - 2, 1, bottom - 1}, 0xFF0000FFu},
                    {{0, 0, 1, 1}, 0xFFFFFFFFu}};
    for (const auto& marker : kMarkers)
        device->Clear(1, &marker.rect, D3DCLEAR_TARGET, marker.color, 1.0f, 0);
}

TEST(D3D9Readback, ScreenshotsAndImagesCountRowsFromTheBottom)
{
    GetD3D9TestDevice();
    ClearMarkers();
    IDirect3DDevice9* device = GetD3DDevice();

    UInt8 one[4] = {};
    ASSERT_TRUE(CaptureScreenshotD3D9(device, 0, 0, 1, 1, one));
    const UInt8 red[4] = {255, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(red, one, 4));

    // 2 x 2 from the bottom left: the first row written is the bottom one.
    UInt8 square[16] = {};
    ASSERT_TRUE(CaptureScreenshotD3D9(device, 0, 0, 2, 2, square));
    const UInt8 expectedSquare[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(expectedSquare, square, 16));
    UInt8 top[4] = {};
    ASSERT_TRUE(CaptureScreenshotD3D9(device, 0, kD3D9TestHeight - 1, 1, 1, top));
    EXPECT_EQ(255, top[0]);
    EXPECT_FALSE(CaptureScreenshotD3D9(device, kD3D9TestWidth, 0, 1, 1, one));

    // Into an ARGB32 image at (1, 1): bytes A, R, G, B; image row 1 is the back buffer's bottom row.
    Image argb(3, 3, kTexFormatARGB32);
    std::memset(argb.GetImageData(), 0x11, size_t(argb.GetRowBytes()) * 3);
    ASSERT_TRUE(ReadbackImageD3D9(device, argb, 0, 0, 2, 2, 1, 1));
    const UInt8 argbRed[4] = {255, 255, 0, 0}, argbBlue[4] = {255, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(argbRed, argb.GetRowPtr(1) + 4, 4));
    EXPECT_EQ(0, std::memcmp(argbBlue, argb.GetRowPtr(2) + 4, 4));
    EXPECT_EQ(0x11, argb.GetRowPtr(0)[4]);
    EXPECT_EQ(0x11, argb.GetRowPtr(1)[0]);

    // Into RGB24: R, G, B.
    Image rgb(2, 1, kTexFormatRGB24);
    ASSERT_TRUE(ReadbackImageD3D9(device, rgb, 0, 0, 2, 1, 0, 0));
    const UInt8 rgbRow[6] = {255, 0, 0, 0, 255, 0};
    EXPECT_EQ(0, std::memcmp(rgbRow, rgb.GetRowPtr(0), 6));
}

TEST(D3D9Readback, RefusedReadsSayWhyAndWriteNothing)
{
    GetD3D9TestDevice();
    ClearMarkers();
    IDirect3DDevice9* device = GetD3DDevice();
    Image argb(4, 4, kTexFormatARGB32);
    std::memset(argb.GetImageData(), 0x22, size_t(argb.GetRowBytes()) * 4);
    const struct
    {
        int x, y, width, height;
    } kOutside[] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {-1, 0, 1, 1}, {kD3D9TestWidth - 1, 0, 2, 1}, {0, kD3D9TestHeight, 1, 1}};
    for (const auto& entry : kOutside)
    {
        bool result = true;
        const std::string log = CaptureD3D9Log(
            [&] { result = ReadbackImageD3D9(device, argb, entry.x, entry.y, entry.width, entry.height, 0, 0); });
        EXPECT_FALSE(result);
        EXPECT_NE(std::string::npos, log.find("Trying to read pixel out of bounds")) << log;
    }
    // An image of another format, or a rectangle that does not fit in the image, is refused.
    Image alpha(4, 4, kTexFormatAlpha8);
    EXPECT_FALSE(ReadbackImageD3D9(device, alpha, 0, 0, 1, 1, 0, 0));
    EXPECT_FALSE(ReadbackImageD3D9(device, argb, 0, 0, 2, 2, 3, 3));
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < argb.GetRowBytes(); ++i)
            ASSERT_EQ(0x22, argb.GetRowPtr(row)[i]);
}

TEST(D3D9Readback, DepthResolveBindsThenSetsTheResolvePointSize)
{
    GetD3D9TestDevice();
    IDirect3DDevice9* device = GetD3DDevice();
    PrepareUnlitDraw();
    device->SetFVF(D3DFVF_XYZ);
    int binds = 0;
    device->BeginScene();
    ResolveDepthD3D9(device, [&] { ++binds; });
    device->EndScene();
    EXPECT_EQ(1, binds);
    DWORD size = 0;
    device->GetRenderState(D3DRS_POINTSIZE, &size);
    EXPECT_EQ(0x7FA05000u, size);
    const float one = 1.0f;
    DWORD oneBits;
    std::memcpy(&oneBits, &one, sizeof(oneBits));
    device->SetRenderState(D3DRS_POINTSIZE, oneBits);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

TEST(D3D9Readback, PixelFormatsWidenToBytes)
{
    const struct
    {
        D3DFORMAT format;
        UInt8 bytes[4];
        UInt8 rgba[4];
    } kCases[] = {
        {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x40}, {0x10, 0x20, 0x30, 0x40}},
        {D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, {0x10, 0x20, 0x30, 0x00}},
        {D3DFMT_R5G6B5, {0x1F, 0xF8}, {0xF8, 0x00, 0xF8, 0xFF}},
        {D3DFMT_A1R5G5B5, {0xE0, 0x83}, {0x00, 0xF8, 0x00, 0x80}},
        {D3DFMT_X1R5G5B5, {0x1F, 0x00}, {0x00, 0x00, 0xF8, 0x00}},
    };
    for (const auto& entry : kCases)
    {
        UInt8 rgba[4] = {};
        ASSERT_TRUE(DecodeD3D9ColorPixel(entry.format, entry.bytes, rgba)) << entry.format;
        EXPECT_EQ(0, std::memcmp(entry.rgba, rgba, 4)) << entry.format;
    }
    UInt8 rgba[4];
    const UInt8 bytes[8] = {};
    EXPECT_FALSE(DecodeD3D9ColorPixel(D3DFMT_A16B16G16R16F, bytes, rgba));
}
} // namespace
