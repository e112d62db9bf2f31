/*
 * Checks the render-surface functions on a real Direct3D 9 device: surfaces are created, bound,
 * cleared or drawn to, then read back or probed with further draws. Bind wraps the target switch,
 * ReadTexturePixel fetches colour results, and ExpectDepthBetween uses DrawQuad to judge a stored
 * depth by what it hides. The device, its active targets and the caps outlive a test, so each one
 * ends with the back buffer bound, and a test that installs a host removes it again.
 */
#include "Runtime/GfxDevice/d3d9/D3D9RenderSurfaces.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <cstring>
#include <map>
#include <vector>

namespace
{
const D3DFORMAT kINTZ = D3DFORMAT(MAKEFOURCC('I', 'N', 'T', 'Z'));
const D3DFORMAT kNULL = D3DFORMAT(MAKEFOURCC('N', 'U', 'L', 'L'));
const int kSize = 64;

// Stands in for the engine's texture registry: registry holds what is registered at the moment,
// while unbound and changes only grow, so a test compares them with a value known beforehand.
class RecordingHost : public D3D9RenderSurfaceHost
{
public:
    void RegisterTexture(TextureID id, IDirect3DBaseTexture9* texture) override { registry[id] = texture; }
    void UnregisterTexture(TextureID id) override { registry.erase(id); }
    void UnbindTexture(TextureID id) override { unbound.push_back(id); }
    void CountRenderTargetChange() override { ++changes; }

    std::map<TextureID, IDirect3DBaseTexture9*> registry;
    std::vector<TextureID> unbound;
    int changes = 0;
};

// Reads the centre pixel of mip level 0 through the record's texture rather than its surface, so
// it shows what later sampling would get. A face of 0 or more treats the texture as a cube map, -1
// as a 2D texture. The casts are unchecked, so face must match how the record was created, and a
// record without a texture cannot be read.
UInt32 ReadTexturePixel(const RenderSurfaceD3D9* record, int face = -1)
{
    IDirect3DSurface9* surface = nullptr;
    if (face >= 0)
        static_cast<IDirect3DCubeTexture9*>(record->texture)
            ->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &surface);
    else
        static_cast<IDirect3DTexture9*>(record->texture)->GetSurfaceLevel(0, &surface);
    const UInt32 pixel = ReadD3D9SurfacePixel(surface, kSize / 2, kSize / 2);
    surface->Release();
    return pixel;
}

// Returns what SetD3D9RenderTargets returns: true when the binding changed, false when it was
// already in place. The size and back-buffer outputs are dropped.
bool Bind(std::vector<D3D9RenderSurface*> colors, D3D9RenderSurface* depth, int face = -1)
{
    int width = 0, height = 0;
    bool isBackBuffer = false;
    return SetD3D9RenderTargets(int(colors.size()), colors.data(), depth, face, width, height, isBackBuffer);
}

void BindBackBuffer()
{
    // One null colour with a null depth selects the back buffer; the list still needs its one
    // entry because its length is passed as the target count.
    Bind({nullptr}, nullptr);
}

// A pre-transformed quad over the whole target at depth z, with depth test LESS and depth writes.
void DrawQuad(float z, UInt32 color)
{
    struct Vertex
    {
        float x, y, z, rhw;
        UInt32 color;
    };
    // Direct3D 9 puts pixel centres at whole coordinates, so the quad runs from -0.5 to 63.5 and
    // covers pixels 0 to 63 exactly.
    const float size = float(kSize);
    const Vertex quad[4] = {{-0.5f, -0.5f, z, 1, color},
                            {size - 0.5f, -0.5f, z, 1, color},
                            {-0.5f, size - 0.5f, z, 1, color},
                            {size - 0.5f, size - 0.5f, z, 1, color}};
    IDirect3DDevice9* device = GetD3DDevice();
    // Null shaders select the fixed-function pipeline, and the stage states below pass the vertex
    // colour through unchanged, so the pixel read back equals the colour argument.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    device->EndScene();
}

// Whether the depth bound with colour holds a value between low and high at the centre: a quad in front
// of low is drawn, one behind high is not.
void ExpectDepthBetween(RenderSurfaceD3D9* color, float low, float high)
{
    IDirect3DDevice9* device = GetD3DDevice();
    // Only colour is cleared, since the depth already stored is what is being measured.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // The far quad has to come first: it fails the LESS test and leaves the depth alone, whereas
    // the near quad passes. With 0.4 stored, 0.45 is rejected and the pixel stays black, then 0.35
    // is accepted and turns it green. OR-ing in the alpha bits limits the comparison to red, green
    // and blue.
    DrawQuad(high, 0xFFFF0000);
    EXPECT_EQ(0xFF000000u, ReadTexturePixel(color) | 0xFF000000u) << "drawn behind " << high;
    DrawQuad(low, 0xFF00FF00);
    EXPECT_EQ(0xFF00FF00u, ReadTexturePixel(color) | 0xFF000000u) << "hidden in front of " << low;
}
} // namespace

// Colour targets of each kind take clears exactly: a 2D texture, two at once, and two faces of a cube.
TEST(D3D9RenderSurfaces, ColorTargetsTakeClearsExactly)
{
    GetD3D9TestDevice();
    RecordingHost host;
    SetD3D9RenderSurfaceHost(&host);
    IDirect3DDevice9* device = GetD3DDevice();

    RenderSurfaceD3D9* first = CreateD3D9ColorSurface(11, kSize, kSize, kTexDim2D, 0, 0);
    RenderSurfaceD3D9* second =
        CreateD3D9ColorSurface(12, kSize, kSize, kTexDim2D, kRenderSurfaceMipmapped, 0);
    RenderSurfaceD3D9* cube = CreateD3D9ColorSurface(13, kSize, kSize, kTexDimCube, 0, 0);
    ASSERT_TRUE(first && second && cube);
    EXPECT_EQ(3u, host.registry.size());
    EXPECT_EQ(cube->texture, host.registry[13]);

    int width = 0, height = 0;
    bool isBackBuffer = true;
    D3D9RenderSurface* one[] = {first};
    EXPECT_TRUE(SetD3D9RenderTargets(1, one, nullptr, -1, width, height, isBackBuffer));
    EXPECT_FALSE(isBackBuffer);
    EXPECT_EQ(kSize, width);
    // Binding a surface as a target unbinds its texture, as Direct3D 9 does not allow sampling a
    // texture while it is being rendered to.
    EXPECT_EQ(std::vector<TextureID>{11}, host.unbound);
    EXPECT_TRUE(IsD3D9ColorWriteTarget());
    EXPECT_FALSE(IsD3D9DepthBound());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    EXPECT_EQ(0xFF336699u, ReadTexturePixel(first));

    // The same binding again changes nothing.
    const int changes = host.changes;
    EXPECT_FALSE(SetD3D9RenderTargets(1, one, nullptr, -1, width, height, isBackBuffer));
    EXPECT_EQ(changes, host.changes);

    ASSERT_GE(GetGraphicsCaps().maxRenderTargets, 2);
    EXPECT_TRUE(Bind({first, second}, nullptr));
    EXPECT_EQ(second, GetActiveD3D9ColorSurface(1));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    EXPECT_EQ(0xFF102030u, ReadTexturePixel(first));
    EXPECT_EQ(0xFF102030u, ReadTexturePixel(second));
    // Back to one target: the second is unbound and keeps its contents.
    EXPECT_TRUE(Bind({first}, nullptr));
    // A non-null starting value shows that the call itself stored null for the empty slot.
    IDirect3DSurface9* slot1 = reinterpret_cast<IDirect3DSurface9*>(1);
    device->GetRenderTarget(1, &slot1);
    EXPECT_EQ(nullptr, slot1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(0xFF102030u, ReadTexturePixel(second));

    const UInt32 faceColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    // All faces are cleared before any is read, each in its own colour, so a clear that landed on
    // the wrong face would show up as a mismatch.
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_TRUE(Bind({cube}, nullptr, face));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, faceColors[face], 1.0f, 0);
    }
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(faceColors[face], ReadTexturePixel(cube, face)) << "face " << face;

    BindBackBuffer();
    EXPECT_EQ(nullptr, GetActiveD3D9ColorSurface(0));
    DestroyD3D9RenderSurface(first);
    DestroyD3D9RenderSurface(second);
    DestroyD3D9RenderSurface(cube);
    EXPECT_EQ(nullptr, first);
    EXPECT_TRUE(host.registry.empty());
    // The host lives on this test's stack, so the pointer must be withdrawn before it goes out of
    // scope.
    SetD3D9RenderSurfaceHost(nullptr);
}

// Depth: an INTZ depth texture, a D16 shadow map even though INTZ exists, a plain D24S8 surface, and a
// depth-only pass through a NULL-format colour target whose depth a later pass is tested against.
TEST(D3D9RenderSurfaces, DepthTargetsOfEachKindHoldTheirDepth)
{
    GetD3D9TestDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    ASSERT_TRUE(caps.hasINTZ && caps.hasNULLTarget);
    IDirect3DDevice9* device = GetD3DDevice();
    RenderSurfaceD3D9* color = CreateD3D9ColorSurface(21, kSize, kSize, kTexDim2D, 0, 0);
    RenderSurfaceD3D9* intz = CreateD3D9DepthSurface(22, kSize, kSize, 2, 0);
    RenderSurfaceD3D9* shadow = CreateD3D9DepthSurface(23, kSize, kSize, 1, kRenderSurfaceShadowMap);
    RenderSurfaceD3D9* plain = CreateD3D9DepthSurface(0, kSize, kSize, 2, 0);
    RenderSurfaceD3D9* none = CreateD3D9DepthSurface(0, kSize, kSize, 0, 0);
    ASSERT_TRUE(color && intz && shadow && plain && none);
    // Zero depth bits still give a record, but one without a surface; binding it later means no
    // depth buffer.
    EXPECT_EQ(nullptr, none->surface);
    struct Case
    {
        RenderSurfaceD3D9* depth;
        D3DFORMAT format;
    };
    for (const Case& c : {Case{intz, kINTZ}, Case{shadow, D3DFMT_D16}, Case{plain, D3DFMT_D24S8}})
    {
        EXPECT_TRUE(Bind({color}, c.depth));
        EXPECT_TRUE(IsD3D9DepthBound());
        EXPECT_EQ(c.format, GetActiveD3D9DepthFormat());
        EXPECT_EQ(c.depth, GetActiveD3D9DepthSurface());
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.4f, 0);
        ExpectDepthBetween(color, 0.35f, 0.45f);
    }
    EXPECT_TRUE(Bind({color}, none));
    EXPECT_FALSE(IsD3D9DepthBound());
    EXPECT_EQ(D3DFMT_UNKNOWN, GetActiveD3D9DepthFormat());

    // Depth only: the colour stand-in is NULL-format and takes no colour writes.
    RenderSurfaceD3D9* standIn = CreateD3D9ColorSurface(0, kSize, kSize, kTexDim2D, 0, 0);
    ASSERT_NE(nullptr, standIn);
    EXPECT_EQ(kNULL, standIn->format);
    EXPECT_EQ(nullptr, standIn->texture);
    EXPECT_TRUE(Bind({standIn}, intz));
    EXPECT_FALSE(IsD3D9ColorWriteTarget());
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // 0.6 passes against the cleared 1.0 and is stored although no colour is written; the next
    // pass, with a real colour target, finds it between 0.55 and 0.65.
    DrawQuad(0.6f, 0xFFFFFFFF);
    EXPECT_TRUE(Bind({color}, intz));
    EXPECT_TRUE(IsD3D9ColorWriteTarget());
    ExpectDepthBetween(color, 0.55f, 0.65f);

    BindBackBuffer();
    // Destroying nulls only the loop's copy, so the named pointers must not be used afterwards.
    for (RenderSurfaceD3D9* record : {color, intz, shadow, plain, none, standIn})
        DestroyD3D9RenderSurface(record);
}

TEST(D3D9RenderSurfaces, UnsupportedAndActiveSurfaces)
{
    GetD3D9TestDevice();
    RecordingHost host;
    SetD3D9RenderSurfaceHost(&host);
    {
        LogListenerCapture listener;
        EXPECT_EQ(nullptr, CreateD3D9ColorSurface(31, kSize, kSize, kTexDim3D, 0, 0));
        ASSERT_EQ(1u, listener.GetEntries().size());
        EXPECT_EQ(0u, listener.GetEntries()[0].text.find(
                          "RenderTexture creation error: D3D9 only supports 2D or CUBE textures\n"));
        EXPECT_TRUE(host.registry.empty());
    }
    // A format the device cannot render to gives no surface.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole program, so the old value is put back right after the
    // refused creation.
    const bool supported = caps.supportsRenderTextureFormat[2];
    caps.supportsRenderTextureFormat[2] = false;
    EXPECT_EQ(nullptr, CreateD3D9ColorSurface(32, kSize, kSize, kTexDim2D, 0, 2));
    caps.supportsRenderTextureFormat[2] = supported;

    // Destroying a bound surface (bound twice: colour 0 and 1) warns once for each use and leaves the back
    // buffer bound.
    RenderSurfaceD3D9* color = CreateD3D9ColorSurface(33, kSize, kSize, kTexDim2D, 0, 0);
    RenderSurfaceD3D9* depth = CreateD3D9DepthSurface(34, kSize, kSize, 2, 0);
    ASSERT_TRUE(color && depth);
    EXPECT_TRUE(Bind({color, color}, depth));
    LogListenerCapture listener;
    DestroyD3D9RenderSurface(color);
    int warnings = 0;
    // Other log entries are ignored; each one that starts with the warning adds 1, giving 2 for
    // the two colour slots.
    for (const CapturedLogEntry& entry : listener.GetEntries())
        warnings +=
            entry.text.find("RenderTexture warning: Destroying active render texture. Switching to main "
                            "context.\n") == 0;
    EXPECT_EQ(2, warnings);
    EXPECT_EQ(nullptr, color);
    EXPECT_EQ(nullptr, GetActiveD3D9ColorSurface(0));
    EXPECT_EQ(nullptr, GetActiveD3D9ColorSurface(1));
    IDirect3DSurface9* bound = nullptr;
    GetD3DDevice()->GetRenderTarget(0, &bound);
    EXPECT_EQ(GetD3D9BackBufferColor().surface, bound);
    // GetRenderTarget added a reference, which is returned here.
    if (bound != nullptr)
        bound->Release();
    EXPECT_EQ(0u, host.registry.count(33));
    DestroyD3D9RenderSurface(depth);
    EXPECT_TRUE(host.registry.empty());
    SetD3D9RenderSurfaceHost(nullptr);
}
