// The Direct3D 9 buffers on Wine: chunk-buffer growth and restarts, the shared index buffer, quads
// conversion, default colours, long custom-indexed draws in pieces, and the pixels each kind of draw
// covers (fixed-function, transforms identity, so positions are clip coordinates).
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/d3d9/D3D9VBO.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
class CountingDrawClient : public D3D9DrawClient
{
public:
    CountingDrawClient() { stats.active = true; }
    void BeforeDrawCall(bool immediateMode) override
    {
        EXPECT_FALSE(immediateMode);
        ++beforeDraws;
    }
    void UpdateFFKeyForChannels(const ChannelAssigns&) override { ++keyUpdates; }
    GfxDeviceStats* GetDrawStats() override { return &stats; }

    int beforeDraws = 0;
    int keyUpdates = 0;
    GfxDeviceStats stats;
};

const UInt32 kGreenPixel = 0xFF00FF00u, kBluePixel = 0xFF0000FFu, kBlackPixel = 0xFF000000u,
             kWhitePixel = 0xFFFFFFFFu;
const int kLeftX = kD3D9TestWidth / 4, kRightX = kD3D9TestWidth * 3 / 4, kMiddleY = kD3D9TestHeight / 2;

// Four corners of the left (x from -1 to 0) or right half of the screen, around the quad in order.
void HalfCorners(bool left, float out[4][3])
{
    const float x0 = left ? -1.0f : 0.0f, x1 = left ? 0.0f : 1.0f;
    const float corners[4][3] = {{x0, -1, 0.5f}, {x0, 1, 0.5f}, {x1, 1, 0.5f}, {x1, -1, 0.5f}};
    std::memcpy(out, corners, sizeof(corners));
}

// A mesh of the left half: positions in stream 0 and, with colour, colours in stream 1.
struct HalfMesh
{
    std::vector<UInt8> bytes;
    VertexBufferData data = {};

    explicit HalfMesh(bool withColor, UInt32 color = kGreenPixel)
    {
        float corners[4][3];
        HalfCorners(true, corners);
        bytes.resize(sizeof(corners) + 16);
        std::memcpy(bytes.data(), corners, sizeof(corners));
        for (int i = 0; i < 4; ++i)
            std::memcpy(bytes.data() + sizeof(corners) + i * 4, &color, 4);
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        if (withColor)
        {
            data.channels[kShaderChannelColor] = {1, 0, kChannelFormatColor, 1};
            data.streams[1] = {1u << kShaderChannelColor, UInt32(sizeof(corners)), 0, 4, 0};
        }
        data.buffer = bytes.data();
        data.bufferSize = UInt32(bytes.size());
        data.vertexCount = 4;
    }
};

// Quad indices for quadCount quads: the last is the quad 0-1-2-3, the ones before it cover no pixels
// (rasterizing thousands of half-screen quads would only cost time).
std::vector<UInt16> QuadIndices(int quadCount)
{
    std::vector<UInt16> indices(size_t(quadCount - 1) * 4, 0);
    indices.insert(indices.end(), {0, 1, 2, 3});
    return indices;
}

void UploadIndices(VBOD3D9& vbo, const std::vector<UInt16>& indices, GfxPrimitiveType topology)
{
    IndexBufferData data = {indices.data(), int(indices.size()), 1u << topology};
    vbo.UpdateIndexData(data);
}

class D3D9VBOTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetD3D9TestDevice();
        SetD3D9DrawClient(&m_Client);
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_ColorChannels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_ColorChannels.Bind(kShaderChannelColor, kVertexCompColor);

        IDirect3DDevice9* device = GetD3DDevice();
        D3DMATRIX identity = {};
        identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        const D3DVIEWPORT9 viewport = {0, 0, kD3D9TestWidth, kD3D9TestHeight, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        ClearBlack();
        ASSERT_EQ(D3D_OK, device->BeginScene());
    }
    void TearDown() override
    {
        GetD3DDevice()->EndScene();
        for (int stream = 0; stream < kMaxVertexStreams; ++stream)
            GetD3DDevice()->SetStreamSource(stream, nullptr, 0, 0);
        GetD3DDevice()->SetIndices(nullptr);
        GetD3DDevice()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        SetD3D9DrawClient(nullptr);
    }

    void ClearBlack() { GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlackPixel, 1.0f, 0); }
    // The pixel after the scene so far has been drawn (the scene goes on afterwards).
    UInt32 Pixel(int x, int y)
    {
        GetD3DDevice()->EndScene();
        const UInt32 pixel = ReadD3D9BackBufferPixel(x, y);
        GetD3DDevice()->BeginScene();
        return pixel;
    }

    CountingDrawClient m_Client;
    ChannelAssigns m_Channels, m_ColorChannels;
};

TEST_F(D3D9VBOTest, ChunkBufferRestartsWithDiscardAndGrowsToTwiceTheRequest)
{
    DynamicVBOD3D9 chunks;
    const UInt32 mask = 1u << kShaderChannelVertex; // 12-byte vertices
    const UInt32 vertices600K = 600 * 1024 / 12;
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(chunks.GetChunk(mask, vertices600K, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_NE(nullptr, vertices);
    EXPECT_EQ(1024u * 1024u, chunks.GetVertexBufferSize());
    EXPECT_EQ(0u, chunks.GetChunkFirstVertex());
    chunks.ReleaseChunk(vertices600K, 0);
    EXPECT_EQ(600u * 1024u, chunks.GetVertexBytesUsed());

    // A second 600 KiB does not fit behind the first: the buffer is discarded and the chunk starts at 0.
    ASSERT_TRUE(chunks.GetChunk(mask, vertices600K, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(0u, chunks.GetChunkFirstVertex());
    chunks.ReleaseChunk(vertices600K, 0);

    // 1.5 MiB is larger than the buffer: it grows to twice the request.
    const UInt32 vertices1536K = 1536 * 1024 / 12;
    ASSERT_TRUE(chunks.GetChunk(mask, vertices1536K, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(3u * 1024u * 1024u, chunks.GetVertexBufferSize());
    EXPECT_EQ(0u, chunks.GetChunkFirstVertex());
    chunks.ReleaseChunk(0, 0); // nothing written: nothing to draw, nothing used
    EXPECT_EQ(0u, chunks.GetLastChunkShaderChannelMask());
    EXPECT_EQ(0u, chunks.GetVertexBytesUsed());

    // Indexed chunks: the index buffer grows to twice the request too; a partly filled chunk appends.
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 40000, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_NE(nullptr, indices);
    EXPECT_EQ(160000u, chunks.GetIndexBufferSize());
    chunks.ReleaseChunk(4, 6);
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(4u, chunks.GetChunkFirstVertex());
    EXPECT_EQ(6u, chunks.GetChunkFirstIndex());
    chunks.ReleaseChunk(0, 0);

    // Counts whose bytes do not fit 31 bits are refused, not wrapped to a few bytes (16 × 0x10000001
    // would be 16 bytes, 2 × 0x80000004 eight); the buffers stay as they were.
    const UInt32 colorMask = mask | (1u << kShaderChannelColor); // 16-byte vertices
    ASSERT_FALSE(chunks.GetChunk(colorMask, 0x10000001u, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(nullptr, vertices);
    EXPECT_FALSE(chunks.IsChunkLent());
    chunks.ReleaseChunk(0, 0);
    ASSERT_FALSE(
        chunks.GetChunk(mask, 4, 0x80000004u, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(nullptr, indices);
    chunks.ReleaseChunk(0, 0);
    EXPECT_EQ(3u * 1024u * 1024u, chunks.GetVertexBufferSize());
    EXPECT_EQ(160000u, chunks.GetIndexBufferSize());
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    chunks.ReleaseChunk(0, 0);
}

TEST_F(D3D9VBOTest, MeshChunkAndCustomIndexedDrawsCoverTheirPixels)
{
    // A two-stream mesh drawn as one quad: the left half green, the right still black.
    VBOD3D9 mesh;
    mesh.UpdateVertexData(HalfMesh(true).data);
    UploadIndices(mesh, QuadIndices(1), kPrimitiveQuads);
    mesh.DrawVBO(m_ColorChannels, 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(kGreenPixel, Pixel(kLeftX, kMiddleY));
    EXPECT_EQ(kBlackPixel, Pixel(kRightX, kMiddleY));
    EXPECT_EQ(1, m_Client.stats.drawCalls);
    EXPECT_EQ(1, m_Client.beforeDraws);
    EXPECT_EQ(1, m_Client.keyUpdates);

    // A quads chunk of the right half in blue.
    DynamicVBOD3D9 chunks;
    void* vertices = nullptr;
    void* indices = nullptr;
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    float corners[4][3];
    HalfCorners(false, corners);
    // The quads index buffer draws (v+1, v+2, v) and (v+2, v+3, v): corners 1, 2, 0 and 2, 3, 0.
    for (int i = 0; i < 4; ++i)
    {
        UInt8* vertex = static_cast<UInt8*>(vertices) + i * 16;
        std::memcpy(vertex, corners[i], 12);
        std::memcpy(vertex + 12, &kBluePixel, 4);
    }
    chunks.ReleaseChunk(4, 0);
    chunks.DrawChunk(m_ColorChannels);
    EXPECT_EQ(kBluePixel, Pixel(kRightX, kMiddleY));
    EXPECT_EQ(kGreenPixel, Pixel(kLeftX, kMiddleY));
    EXPECT_EQ(4, m_Client.stats.triangleCount); // two a quad

    // Custom indices as triangles over the mesh's own vertices: after a clear the left half again.
    ClearBlack();
    const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh.DrawCustomIndexed(m_ColorChannels, const_cast<UInt16*>(triangles), 6, kPrimitiveTriangles, 0, 4, 4);
    EXPECT_EQ(kGreenPixel, Pixel(kLeftX, kMiddleY));
    EXPECT_EQ(kBlackPixel, Pixel(kRightX, kMiddleY));
}

TEST_F(D3D9VBOTest, QuadsConvertThroughTheSharedIndexBuffer)
{
    VBOD3D9 mesh;
    mesh.UpdateVertexData(HalfMesh(true).data);
    // Ten indices hold two whole quads: twelve triangle indices, four triangles.
    UploadIndices(mesh, QuadIndices(3), kPrimitiveQuads);
    const UInt32 offsetBefore = GetSharedIndexBufferOffset();
    mesh.DrawVBO(m_ColorChannels, 0, 10, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(4, m_Client.stats.triangleCount);
    EXPECT_EQ(4, m_Client.stats.submittedTriangleCount);
    EXPECT_EQ(offsetBefore + 24u, GetSharedIndexBufferOffset());
    EXPECT_GE(GetSharedIndexBufferSize(), 32768u);

    // An index buffer with quads is readable (drawing reads it back); one without is write-only.
    D3DINDEXBUFFER_DESC description;
    mesh.GetIndexBuffer()->GetDesc(&description);
    EXPECT_EQ(0u, description.Usage & D3DUSAGE_WRITEONLY);
    VBOD3D9 triangles;
    triangles.UpdateVertexData(HalfMesh(true).data);
    UploadIndices(triangles, {0, 1, 2}, kPrimitiveTriangles);
    triangles.GetIndexBuffer()->GetDesc(&description);
    EXPECT_EQ(DWORD(D3DUSAGE_WRITEONLY), description.Usage & D3DUSAGE_WRITEONLY);

    // A draw past the uploaded indices is refused rather than read past them.
    const int drawsBefore = m_Client.stats.drawCalls;
    const std::string log =
        CaptureD3D9Log([&] { mesh.DrawVBO(m_ColorChannels, 16, 8, kPrimitiveQuads, 0, 4); });
    EXPECT_NE(std::string::npos, log.find("outside the index buffer")) << log;
    EXPECT_EQ(drawsBefore, m_Client.stats.drawCalls);
}

TEST_F(D3D9VBOTest, LongDrawsGoInWholePrimitivePiecesWithinTheSharedBuffer)
{
    VBOD3D9 mesh;
    mesh.UpdateVertexData(HalfMesh(true).data);

    // 10,667 quads from the mesh's own indices: 10,666 in one piece, one in the next.
    UploadIndices(mesh, QuadIndices(10667), kPrimitiveQuads);
    mesh.DrawVBO(m_ColorChannels, 0, 10667 * 4, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(2, m_Client.stats.drawCalls);
    EXPECT_EQ(2 * 10667, m_Client.stats.triangleCount);
    EXPECT_LE(GetSharedIndexBufferOffset(), GetSharedIndexBufferSize());
    EXPECT_EQ(kGreenPixel, Pixel(kLeftX, kMiddleY));

    // Custom indices: 23,333 triangles (69,999 indices) go as 21,333 and 2,000; the shared buffer
    // holds one piece at most.
    ClearBlack();
    // The first triangle (first piece) and the last (second piece) fill the quad; the others are empty.
    std::vector<UInt16> triangles(69999, 0);
    const UInt16 firstAndLast[6] = {0, 1, 2, 0, 2, 3};
    std::copy(firstAndLast, firstAndLast + 3, triangles.begin());
    std::copy(firstAndLast + 3, firstAndLast + 6, triangles.end() - 3);
    m_Client.stats.ResetFrame();
    mesh.DrawCustomIndexed(m_ColorChannels, triangles.data(), 69999, kPrimitiveTriangles, 0, 4, 4);
    EXPECT_EQ(2, m_Client.stats.drawCalls);
    EXPECT_EQ(23333, m_Client.stats.triangleCount);
    EXPECT_EQ(127998u, GetSharedIndexBufferSize());
    EXPECT_LE(GetSharedIndexBufferOffset(), GetSharedIndexBufferSize());
    // One pixel in each triangle of the quad: above its diagonal (first piece), below it (second).
    EXPECT_EQ(kGreenPixel, Pixel(kD3D9TestWidth / 8, kMiddleY));
    EXPECT_EQ(kGreenPixel, Pixel(kD3D9TestWidth * 3 / 8, kD3D9TestHeight * 3 / 4));

    // Custom quads convert to triangles in pieces as well; strips that long cannot be cut and are refused.
    const std::vector<UInt16> quads = QuadIndices(20000);
    m_Client.stats.ResetFrame();
    mesh.DrawCustomIndexed(m_ColorChannels, const_cast<UInt16*>(quads.data()), 80000, kPrimitiveQuads, 0, 4,
                           4);
    EXPECT_EQ(2, m_Client.stats.drawCalls);
    EXPECT_EQ(40000, m_Client.stats.triangleCount);
    m_Client.stats.ResetFrame();
    const std::string log = CaptureD3D9Log(
        [&] {
            mesh.DrawCustomIndexed(m_ColorChannels, triangles.data(), 64001, kPrimitiveTriangleStrip, 0, 4,
                                   4);
        });
    EXPECT_NE(std::string::npos, log.find("too large to draw")) << log;
    EXPECT_EQ(0, m_Client.stats.drawCalls);
}

TEST_F(D3D9VBOTest, DefaultColorsTakeAFreeStreamOrAreLeftOut)
{
    // A mesh without colours drawn by a pass that reads them: white colours from the free stream 3.
    VBOD3D9 mesh;
    mesh.UpdateVertexData(HalfMesh(false).data);
    UploadIndices(mesh, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles);
    mesh.DrawVBO(m_ColorChannels, 0, 6, kPrimitiveTriangles, 0, 4);
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0, stride = 0;
    GetD3DDevice()->GetStreamSource(3, &bound, &offset, &stride);
    EXPECT_EQ(GetDefaultColorBuffer(), bound);
    EXPECT_EQ(4u, stride);
    if (bound != nullptr)
        bound->Release();
    EXPECT_NE(nullptr, mesh.GetDeclarationWithColor());
    EXPECT_EQ(kWhitePixel, Pixel(kLeftX, kMiddleY));

    // All four streams used: no room for colours; the draw still happens without them.
    HalfMesh full(false);
    const float zeros[64] = {};
    std::vector<UInt8> bytes(full.bytes.begin(), full.bytes.begin() + 48);
    bytes.insert(bytes.end(), reinterpret_cast<const UInt8*>(zeros),
                 reinterpret_cast<const UInt8*>(zeros) + 48 + 32 + 32);
    full.data.channels[kShaderChannelNormal] = {1, 0, kChannelFormatFloat, 3};
    full.data.channels[kShaderChannelTexCoord0] = {2, 0, kChannelFormatFloat, 2};
    full.data.channels[kShaderChannelTexCoord1] = {3, 0, kChannelFormatFloat, 2};
    full.data.streams[1] = {1u << kShaderChannelNormal, 48, 0, 12, 0};
    full.data.streams[2] = {1u << kShaderChannelTexCoord0, 96, 0, 8, 0};
    full.data.streams[3] = {1u << kShaderChannelTexCoord1, 128, 0, 8, 0};
    full.data.buffer = bytes.data();
    full.data.bufferSize = UInt32(bytes.size());
    VBOD3D9 fourStreams;
    fourStreams.UpdateVertexData(full.data);
    UploadIndices(fourStreams, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles);
    const int drawsBefore = m_Client.stats.drawCalls;
    const std::string log =
        CaptureD3D9Log([&] { fourStreams.DrawVBO(m_ColorChannels, 0, 6, kPrimitiveTriangles, 0, 4); });
    EXPECT_NE(std::string::npos, log.find("Need a free stream to add default vertex colors!")) << log;
    EXPECT_EQ(drawsBefore + 1, m_Client.stats.drawCalls);
    EXPECT_EQ(nullptr, fourStreams.GetDeclarationWithColor());
}

TEST_F(D3D9VBOTest, DeclarationsAreCachedByLayoutAndStreamsMapAndUnload)
{
    const size_t before = GetVertexDeclarationCount();
    IDirect3DVertexDeclaration9* first = GetVertexDeclarationForMask((1u << kShaderChannelVertex) | 8u);
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(first, GetVertexDeclarationForMask((1u << kShaderChannelVertex) | 8u));
    EXPECT_LE(GetVertexDeclarationCount(), before + 1);

    // The declaration's elements: position float3 at 0, texture coordinate 0 float2 at 12.
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = MAXD3DDECLLENGTH;
    ASSERT_EQ(D3D_OK, first->GetDeclaration(elements, &count));
    ASSERT_EQ(3u, count);
    EXPECT_EQ(D3DDECLTYPE_FLOAT3, elements[0].Type);
    EXPECT_EQ(D3DDECLUSAGE_POSITION, elements[0].Usage);
    EXPECT_EQ(12, elements[1].Offset);
    EXPECT_EQ(D3DDECLTYPE_FLOAT2, elements[1].Type);
    EXPECT_EQ(D3DDECLUSAGE_TEXCOORD, elements[1].Usage);
    EXPECT_EQ(0xFF, elements[2].Stream);

    // A dynamic stream maps with the stream's layout and is released by an unload (the mesh must
    // upload again); a static one survives.
    HalfMesh half(true);
    VBOD3D9 mesh;
    mesh.SetVertexStreamMode(0, kStreamModeDynamic);
    mesh.UpdateVertexData(half.data);
    VertexStreamData mapped = {};
    ASSERT_TRUE(mesh.MapVertexStream(mapped, 0));
    EXPECT_TRUE(mesh.IsVertexStreamMapped(0));
    EXPECT_EQ(12, mapped.stride);
    EXPECT_EQ(4, mapped.vertexCount);
    mesh.UnmapVertexStream(0);
    EXPECT_FALSE(mesh.IsVertexBufferLost());
    mesh.UnloadDynamicBuffers();
    EXPECT_TRUE(mesh.IsVertexBufferLost());
    EXPECT_NE(nullptr, mesh.GetVertexBuffer(1));
    const std::string log = CaptureD3D9Log([&] { EXPECT_FALSE(mesh.MapVertexStream(mapped, 0)); });
    EXPECT_NE(std::string::npos, log.find("d3d: attempt to map null vertex buffer")) << log;
    mesh.UpdateVertexData(half.data);
    EXPECT_FALSE(mesh.IsVertexBufferLost());
}
} // namespace
