// The Direct3D 9 render-state cache on Wine: what reaches Direct3D (read back with GetRenderState), and
// clears and fog as pixels.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/GfxDevice/d3d9/D3D9RenderState.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The result of GetRenderState is not checked, so the value starts as a sentinel: if the call
// fails, 0xDEADBEEF comes back and matches none of the values the tests expect.
DWORD RenderState(D3DRENDERSTATETYPE state)
{
    DWORD value = 0xDEADBEEF;
    GetD3DDevice()->GetRenderState(state, &value);
    return value;
}

// Direct3D 9 carries float states as the bit pattern in a DWORD, so the bits are copied, not
// converted: 0x3F800000 must read as 1.0, where a cast would give 1065353216.0.
float RenderStateFloat(D3DRENDERSTATETYPE state)
{
    const DWORD bits = RenderState(state);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Colour and alpha get the same factors, so a state made here needs no separate alpha blending; a
// test that wants it overwrites the alpha factors afterwards. The blend operation keeps its
// default.
DeviceBlendState MakeBlend(BlendMode src, BlendMode dst, CompareFunction alphaTest = kFuncDisabled)
{
    DeviceBlendState state;
    state.sourceState.srcBlend = state.sourceState.srcBlendAlpha = src;
    state.sourceState.dstBlend = state.sourceState.dstBlendAlpha = dst;
    state.sourceState.alphaTest = alphaTest;
    return state;
}

// Whether two A8R8G8B8 pixels differ by at most tolerance in each channel.
bool PixelNear(UInt32 expected, UInt32 actual, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Each channel is widened to int before the subtraction, since an unsigned difference
        // would wrap to a huge number whenever the actual channel is the larger one.
        if (std::abs(int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

// Gives each test a new cache over a device whose render states outlive the test. Tests change
// state through m_State, or directly on the device to go behind the cache, and then compare what
// the device holds. They may also swap the active surfaces in m_Device, which TearDown puts back.
class D3D9RenderStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = &GetD3D9TestDevice();
        m_State = new D3D9RenderState(*m_Device);
        // The device still holds whatever earlier tests set, which a newly made cache has no
        // record of, so this comes before any state is set. The full viewport matters too, because
        // clears are limited to it.
        m_State->Invalidate();
        m_State->SetViewport(0, 0, kD3D9TestWidth, kD3D9TestHeight);
    }
    // Runs even when an ASSERT ends a test early, so a null colour surface or a pointer to a
    // test's local depth surface never reaches the next test. Only depth is rebound on the device,
    // since the tests never change its render target.
    void TearDown() override
    {
        m_Device->activeColorSurface = &GetD3D9BackBufferColor();
        m_Device->activeDepthSurface = &GetD3D9BackBufferDepth();
        GetD3DDevice()->SetDepthStencilSurface(GetD3D9BackBufferDepth().surface);
        delete m_State;
    }

    // Borrowed from the test support and not deleted here; m_State is owned by the fixture, made
    // in SetUp and deleted in TearDown.
    D3D9TestDeviceObject* m_Device = nullptr;
    D3D9RenderState* m_State = nullptr;
};

TEST_F(D3D9RenderStateTest, BlendStateReachesDirect3DOnlyWhenItChanges)
{
    const DeviceBlendState alphaBlend = MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kFuncGreater);
    m_State->SetBlendState(&alphaBlend, 0.5f);
    EXPECT_EQ(DWORD(TRUE), RenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), RenderState(D3DRS_SRCBLEND));
    EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), RenderState(D3DRS_DESTBLEND));
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_SEPARATEALPHABLENDENABLE));
    EXPECT_EQ(DWORD(TRUE), RenderState(D3DRS_ALPHATESTENABLE));
    EXPECT_EQ(DWORD(D3DCMP_GREATER), RenderState(D3DRS_ALPHAFUNC));
    EXPECT_EQ(128u, RenderState(D3DRS_ALPHAREF)); // the nearest of 127.5
    EXPECT_EQ(DWORD(0xF), RenderState(D3DRS_COLORWRITEENABLE));

    // The same object and reference send nothing (a value changed behind the cache's back stays); a new
    // reference sends only the alpha test.
    GetD3DDevice()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    m_State->SetBlendState(&alphaBlend, 0.5f);
    EXPECT_EQ(DWORD(D3DBLEND_ZERO), RenderState(D3DRS_SRCBLEND));
    // The reference becomes 0.25 * 255 = 63.75, which rounds to 64; truncation would give 63. The
    // planted D3DBLEND_ZERO must survive, as proof that the blend factors were not sent again.
    m_State->SetBlendState(&alphaBlend, 0.25f);
    EXPECT_EQ(DWORD(D3DBLEND_ZERO), RenderState(D3DRS_SRCBLEND));
    EXPECT_EQ(64u, RenderState(D3DRS_ALPHAREF));

    // One Zero with matching alpha factors is no blending at all.
    const DeviceBlendState opaque = MakeBlend(kBlendOne, kBlendZero);
    m_State->SetBlendState(&opaque, 0.0f);
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_ALPHATESTENABLE));

    // Separate alpha factors switch separate alpha blending on.
    DeviceBlendState separate = MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    // Only the alpha pair is One Zero here. The colour pair still blends, so the shortcut for
    // opaque states must not apply.
    separate.sourceState.srcBlendAlpha = kBlendOne;
    separate.sourceState.dstBlendAlpha = kBlendZero;
    m_State->SetBlendState(&separate, 0.0f);
    EXPECT_EQ(DWORD(TRUE), RenderState(D3DRS_SEPARATEALPHABLENDENABLE));
    EXPECT_EQ(DWORD(D3DBLEND_ONE), RenderState(D3DRS_SRCBLENDALPHA));
    EXPECT_EQ(DWORD(D3DBLEND_ZERO), RenderState(D3DRS_DESTBLENDALPHA));

    // A subtraction the device cannot do leaves the operation as it was.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global, so the real value is kept and put back below; otherwise later
    // code would see a device without subtraction.
    const bool hadSub = caps.hasBlendSub;
    caps.hasBlendSub = false;
    DeviceBlendState subtract = MakeBlend(kBlendOne, kBlendOne);
    subtract.sourceState.blendOp = subtract.sourceState.blendOpAlpha = kBlendOpSub;
    m_State->SetBlendState(&subtract, 0.0f);
    EXPECT_EQ(DWORD(D3DBLENDOP_ADD), RenderState(D3DRS_BLENDOP));
    caps.hasBlendSub = hadSub;
    // Another state has to come in between: subtract was the last object set, with the same
    // reference, so setting it again at once would be skipped as unchanged. The check after it
    // needs a device that really reports subtraction.
    m_State->SetBlendState(&alphaBlend, 0.0f);
    m_State->SetBlendState(&subtract, 0.0f);
    EXPECT_EQ(DWORD(D3DBLENDOP_SUBTRACT), RenderState(D3DRS_BLENDOP));

    // Without a colour buffer nothing is written.
    m_Device->activeColorSurface = nullptr;
    // This object differs from the last one set, so the call is not skipped and the write mask is
    // worked out again with no colour surface.
    m_State->SetBlendState(&alphaBlend, 0.0f);
    EXPECT_EQ(0u, RenderState(D3DRS_COLORWRITEENABLE));
}

TEST_F(D3D9RenderStateTest, CullingFollowsProjectionInversionAndBackfaceFlags)
{
    DeviceRasterState back;
    back.sourceState.cullMode = kCullBack;
    back.sourceState.depthBias = 2;
    back.sourceState.slopeScaledDepthBias = 1.5f;
    m_State->SetRasterState(&back);
    EXPECT_EQ(DWORD(D3DCULL_CCW), RenderState(D3DRS_CULLMODE));
    // A bias of 2 units arrives as 2.88e-6, that is 1.44e-6 per unit, while the slope-scaled bias
    // passes through unscaled.
    EXPECT_FLOAT_EQ(2.88e-6f, RenderStateFloat(D3DRS_DEPTHBIAS));
    EXPECT_FLOAT_EQ(1.5f, RenderStateFloat(D3DRS_SLOPESCALEDEPTHBIAS));

    // Inverting the projection swaps the windings; reversing the backface too restores them.
    m_State->SetInvertProjectionMatrix(true);
    EXPECT_EQ(DWORD(D3DCULL_CW), RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(D3DCULL_CCW, m_State->GetCullValue(kCullFront));
    m_State->SetBackfaceReversed(true);
    EXPECT_EQ(DWORD(D3DCULL_CCW), RenderState(D3DRS_CULLMODE));
    m_State->SetUserBackfaceMode(true);
    EXPECT_EQ(DWORD(D3DCULL_CW), RenderState(D3DRS_CULLMODE));
    m_State->SetUserBackfaceMode(false);
    m_State->SetBackfaceReversed(false);
    m_State->SetInvertProjectionMatrix(false);
    EXPECT_EQ(DWORD(D3DCULL_CCW), RenderState(D3DRS_CULLMODE));

    DeviceRasterState off;
    off.sourceState.cullMode = kCullOff;
    m_State->SetRasterState(&off);
    EXPECT_EQ(DWORD(D3DCULL_NONE), RenderState(D3DRS_CULLMODE));

    m_State->SetWireframe(true);
    EXPECT_EQ(DWORD(D3DFILL_WIREFRAME), RenderState(D3DRS_FILLMODE));
    EXPECT_TRUE(m_State->GetWireframe());
    // Solid fill must be back before other tests draw, because the fill mode stays on the device
    // and DrawRedQuad does not set it.
    m_State->SetWireframe(false);
    EXPECT_EQ(DWORD(D3DFILL_SOLID), RenderState(D3DRS_FILLMODE));
}

TEST_F(D3D9RenderStateTest, DepthStencilAndSRGBStates)
{
    DeviceDepthState depth;
    depth.sourceState.depthFunc = kFuncLEqual;
    depth.sourceState.depthWrite = false;
    m_State->SetDepthState(&depth);
    EXPECT_EQ(DWORD(D3DCMP_LESSEQUAL), RenderState(D3DRS_ZFUNC));
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_ZWRITEENABLE));

    DeviceStencilState stencil;
    stencil.sourceState.stencilEnable = true;
    stencil.sourceState.readMask = 0x0F;
    stencil.sourceState.stencilFuncFront = kFuncEqual;
    stencil.sourceState.stencilPassOpFront = kStencilOpReplace;
    // Front and back get different operations to show that each side reaches its own states: the
    // front pass operation lands in STENCILPASS, the back fail operation in CCW_STENCILFAIL.
    // Direct3D uses the CCW states only in two-sided mode. D3DSTENCILOP_DECR is the wrapping
    // decrement; the clamping one is DECRSAT.
    stencil.sourceState.stencilFailOpBack = kStencilOpDecrWrap;
    m_State->SetStencilState(&stencil, 3);
    EXPECT_EQ(DWORD(TRUE), RenderState(D3DRS_STENCILENABLE));
    EXPECT_EQ(DWORD(TRUE), RenderState(D3DRS_TWOSIDEDSTENCILMODE));
    EXPECT_EQ(0x0Fu, RenderState(D3DRS_STENCILMASK));
    EXPECT_EQ(DWORD(D3DCMP_EQUAL), RenderState(D3DRS_STENCILFUNC));
    EXPECT_EQ(DWORD(D3DSTENCILOP_REPLACE), RenderState(D3DRS_STENCILPASS));
    EXPECT_EQ(DWORD(D3DSTENCILOP_DECR), RenderState(D3DRS_CCW_STENCILFAIL));
    EXPECT_EQ(3u, RenderState(D3DRS_STENCILREF));

    // Checked through the cache's own getter only; no device state is read back for sRGB writes.
    m_State->SetSRGBWrite(true);
    EXPECT_TRUE(m_State->GetSRGBWrite());
    m_State->SetSRGBWrite(false);
    EXPECT_FALSE(m_State->GetSRGBWrite());
}

TEST_F(D3D9RenderStateTest, ClearsAreExactAndKeepToWhatIsBound)
{
    // Chosen to fall on whole bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, or 0x33, 0x66
    // and 0x99, so the pixels can be compared exactly.
    const float kBackground[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    m_State->Clear(kGfxClearAll, kBackground, 1.0f, 0);
    EXPECT_EQ(0xFF336699u, ReadD3D9BackBufferPixel(0, 0));
    EXPECT_EQ(0xFF336699u, ReadD3D9BackBufferPixel(kD3D9TestWidth - 1, kD3D9TestHeight - 1));

    // A clear keeps to the viewport.
    m_State->SetViewport(0, 0, 160, 120);
    int viewport[4];
    m_State->GetViewport(viewport);
    EXPECT_EQ(160, viewport[2]);
    m_State->Clear(kGfxClearColor, kRed, 1.0f, 0);
    // The viewport covers x 0 to 159 and y 0 to 119, so this is its last pixel, and (160, 120) is
    // the first one diagonally outside it.
    EXPECT_EQ(0xFFFF0000u, ReadD3D9BackBufferPixel(159, 119));
    EXPECT_EQ(0xFF336699u, ReadD3D9BackBufferPixel(160, 120));
    // The checks below read pixel (200, 200), which lies outside the small viewport and would
    // never be cleared without this.
    m_State->SetViewport(0, 0, kD3D9TestWidth, kD3D9TestHeight);

    // A depth buffer without stencil bits: a clear of all three clears colour and depth (Direct3D would
    // refuse the whole clear if asked to clear stencil that is not there).
    D3D9RenderSurface depth16 = CreateD3DDepthSurface(GetD3DDevice(), kD3D9TestWidth, kD3D9TestHeight, D3DFMT_D16,
                                                      D3DMULTISAMPLE_NONE, 0, true);
    ASSERT_NE(nullptr, depth16.surface);
    // The surface is bound on the device and also named in the device object, so that Direct3D and
    // the cache agree on which depth buffer is in use.
    GetD3DDevice()->SetDepthStencilSurface(depth16.surface);
    m_Device->activeDepthSurface = &depth16;
    m_State->Clear(kGfxClearAll, kRed, 1.0f, 0);
    EXPECT_EQ(0xFFFF0000u, ReadD3D9BackBufferPixel(200, 200));

    // No colour buffer bound: only depth is cleared.
    m_Device->activeColorSurface = nullptr;
    m_State->Clear(kGfxClearAll, kBackground, 1.0f, 0);
    // Still red from the clear before; had colour been cleared as well, this would read
    // 0xFF336699.
    EXPECT_EQ(0xFFFF0000u, ReadD3D9BackBufferPixel(200, 200));
    // The back buffer's depth surface is bound again before the release, so neither the device nor
    // the device object is left using a local surface that is going away.
    GetD3DDevice()->SetDepthStencilSurface(GetD3D9BackBufferDepth().surface);
    m_Device->activeDepthSurface = &GetD3D9BackBufferDepth();
    depth16.Release();
}

TEST_F(D3D9RenderStateTest, ScissorRectangle)
{
    EXPECT_FALSE(m_State->IsScissorEnabled());
    // The arguments are x, y, width and height, while Direct3D's RECT holds edges: the bottom is
    // 20 + 40 = 60. The cache hands back the form it was given, so stored[2] is the width, 30.
    m_State->SetScissorRect(10, 20, 30, 40);
    EXPECT_TRUE(m_State->IsScissorEnabled());
    EXPECT_EQ(DWORD(TRUE), RenderState(D3DRS_SCISSORTESTENABLE));
    RECT rect;
    GetD3DDevice()->GetScissorRect(&rect);
    EXPECT_EQ(10, rect.left);
    EXPECT_EQ(60, rect.bottom);
    int stored[4];
    m_State->GetScissorRect(stored);
    EXPECT_EQ(30, stored[2]);
    m_State->DisableScissor();
    EXPECT_FALSE(m_State->IsScissorEnabled());
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_SCISSORTESTENABLE));
}

// Draws a red full-screen quad at depth z through the fixed-function pipeline and reads its centre.
UInt32 DrawRedQuad(float z)
{
    // The layout must match the FVF set below, position first and then the diffuse colour, since
    // sizeof(Vertex) is passed as the stride.
    struct Vertex
    {
        float x, y, z;
        D3DCOLOR color;
    };
    const Vertex quad[4] = {{-1, -1, z, 0xFFFF0000}, {-1, 1, z, 0xFFFF0000}, {1, -1, z, 0xFFFF0000},
                            {1, 1, z, 0xFFFF0000}};
    IDirect3DDevice9* device = GetD3DDevice();
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    // With all three transforms at identity the positions are already clip coordinates: -1 to 1
    // fills the viewport and z is the depth that table fog works from.
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The depth test is off so that the quad shows whatever the depth buffer holds. Fog is
    // deliberately not touched here, so the caller's fog settings apply to the draw. These calls
    // go straight to the device, past the cache.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Whatever the tests before left: blending, alpha and stencil tests off, all channels written.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    EXPECT_EQ(D3D_OK, device->BeginScene());
    EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)));
    EXPECT_EQ(D3D_OK, device->EndScene());
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    return ReadD3D9BackBufferPixel(kD3D9TestWidth / 2, kD3D9TestHeight / 2);
}

TEST_F(D3D9RenderStateTest, FogModesAgainstTheirFormulas)
{
    const float kBlack[4] = {0, 0, 0, 1};
    const struct
    {
        FogMode mode;
        float fogFactor; // of the quad's colour at depth 0.5: linear 0..1, density 1
    } kCases[] = {
        {kFogLinear, 0.5f},
        {kFogExp, std::exp(-0.5f)},
        {kFogExp2, std::exp(-0.25f)},
    };
    for (const auto& entry : kCases)
    {
        GfxFogParams fog = {entry.mode, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, 1.0f, 1.0f};
        m_State->SetFog(fog);
        EXPECT_EQ(DWORD(TRUE), RenderState(D3DRS_FOGENABLE));
        EXPECT_EQ(0xFF0000FFu, RenderState(D3DRS_FOGCOLOR));
        m_State->Clear(kGfxClearColor, kBlack, 1.0f, 0);
        // The quad is pure red and the fog pure blue, so the two channels share 255. For linear
        // fog, 0.5 * 255 + 0.5 gives 128 red and 127 blue, hence 0xFF80007F; the tolerance of 3
        // leaves room for rounding in the device.
        const int red = int(entry.fogFactor * 255.0f + 0.5f);
        const UInt32 expected = 0xFF000000u | UInt32(red) << 16 | UInt32(255 - red);
        const UInt32 pixel = DrawRedQuad(0.5f);
        EXPECT_TRUE(PixelNear(expected, pixel, 3)) << entry.mode << std::hex << " expected " << expected << " got "
                                                   << pixel;
    }
    // The loop ends with the squared mode, so that is what the device still holds.
    EXPECT_EQ(DWORD(D3DFOG_EXP2), RenderState(D3DRS_FOGTABLEMODE));
    EXPECT_FLOAT_EQ(1.0f, RenderStateFloat(D3DRS_FOGEND));

    // Fog off: the quad is its own colour.
    m_State->DisableFog();
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_FOGENABLE));
    // No clear is needed first, since the quad covers the whole screen, and without fog the colour
    // must match exactly.
    EXPECT_EQ(0xFFFF0000u, DrawRedQuad(0.5f));

    // A mode outside the table (a pass's "use the global mode") changes nothing.
    GfxFogParams unknown = {kFogUnknown, {0, 0, 1, 1}, 0.0f, 1.0f, 1.0f};
    // Fog was switched off just above, so changing nothing means it stays off despite the valid
    // colour and range passed in.
    m_State->SetFog(unknown);
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_FOGENABLE));
}
} // namespace
