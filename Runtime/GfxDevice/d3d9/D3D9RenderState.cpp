/*
 * Turns engine blend, raster, depth, stencil, fog, clear, viewport and scissor requests into
 * Direct3D 9 calls. Blend and depth requests pass two filters, first the state object's address
 * and then the single values last sent, while the enum values are translated through tables.
 * Culling also depends on three flags, which UpdateCullTable folds into a small table that
 * SetRasterState reads. The cached values are trusted to be what the device holds, so Invalidate
 * has to run after anything that changes device states without going through here. The surfaces
 * recorded in the shared device object limit clears and colour writes.
 */
#include "Runtime/GfxDevice/d3d9/D3D9RenderState.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Caps.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// These tables are indexed directly by the engine's enum values, so their order must follow the
// enums. A value added to an enum without an entry here would read as zero and not be caught by
// the compiler.
const D3DBLEND kBlendModes[kBlendCount] = {
    D3DBLEND_ZERO,      D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,    D3DBLEND_SRCCOLOR,
    D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTALPHA,
    D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT, D3DBLEND_INVSRCALPHA};
const D3DBLENDOP kBlendOps[kBlendOpCount] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT,
                                             D3DBLENDOP_MIN, D3DBLENDOP_MAX};
// "Disabled" compares as always: the test is switched off separately.
const D3DCMPFUNC kCompareFunctions[kFuncCount] = {D3DCMP_ALWAYS,   D3DCMP_NEVER,    D3DCMP_LESS,
                                                  D3DCMP_EQUAL,    D3DCMP_LESSEQUAL, D3DCMP_GREATER,
                                                  D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
const D3DSTENCILOP kStencilOps[kStencilOpCount] = {D3DSTENCILOP_KEEP,    D3DSTENCILOP_ZERO,   D3DSTENCILOP_REPLACE,
                                                   D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT,
                                                   D3DSTENCILOP_INCR,    D3DSTENCILOP_DECR};
// SetFog checks the range of the mode before it indexes this table.
const D3DFOGMODE kFogModes[kFogModeCount] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};

// A Direct3D depth bias is a fraction of the depth range; the engine's is in whole units of a 24-bit
// depth buffer.
const float kDepthBiasScale = 1.44e-6f;

// SetRenderState takes only a DWORD, so float states travel as their bit pattern: 1.0f must arrive
// as 0x3F800000, where a cast would send 1.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The macro takes alpha first, while the engine's colours are stored R, G, B, A.
D3DCOLOR ToD3DColor(const float color[4])
{
    return D3DCOLOR_ARGB(NormalizedToByte(color[3]), NormalizedToByte(color[0]), NormalizedToByte(color[1]),
                         NormalizedToByte(color[2]));
}
} // namespace

// No raster state is known yet, so this only fills the table and sends nothing to the device.
D3D9RenderState::D3D9RenderState(D3D9DeviceObjectState& device) : m_Device(device)
{
    UpdateCullTable();
}

// Both levels are tested because a record can be present without a Direct3D surface behind it.
bool D3D9RenderState::HasColorBuffer() const
{
    return m_Device.activeColorSurface != nullptr && m_Device.activeColorSurface->surface != nullptr;
}

void D3D9RenderState::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The same address is taken to mean the same contents, so a state object must not be altered
    // while it is current. The colour write mask also depends on the bound target, so
    // ForgetBlendState has to come first when the target changes.
    if (state == m_BlendState && alphaRef == m_AlphaRef)
        return;
    m_BlendState = state;
    m_AlphaRef = alphaRef;
    IDirect3DDevice9* device = GetD3DDevice();
    const GfxBlendState& blend = state->sourceState;

    // Without a colour surface nothing may be written, whatever the state asks; the same state
    // object can therefore give different masks.
    const int writeMask = HasColorBuffer() ? int(blend.renderTargetWriteMask) : 0;
    if (writeMask != m_ColorWriteMask)
    {
        // The engine's mask bits (A 1, B 2, G 4, R 8) are Direct3D's in the other order.
        DWORD d3dMask = 0;
        // For example, mask 10 (R 8 and B 2) becomes red 1 plus blue 4, which is 5.
        d3dMask |= (writeMask & kColorWriteR) ? D3DCOLORWRITEENABLE_RED : 0;
        d3dMask |= (writeMask & kColorWriteG) ? D3DCOLORWRITEENABLE_GREEN : 0;
        d3dMask |= (writeMask & kColorWriteB) ? D3DCOLORWRITEENABLE_BLUE : 0;
        d3dMask |= (writeMask & kColorWriteA) ? D3DCOLORWRITEENABLE_ALPHA : 0;
        device->SetRenderState(D3DRS_COLORWRITEENABLE, d3dMask);
        m_ColorWriteMask = writeMask;
    }

    const int srcBlend = kBlendModes[blend.srcBlend];
    const int dstBlend = kBlendModes[blend.dstBlend];
    const int srcBlendAlpha = kBlendModes[blend.srcBlendAlpha];
    const int dstBlendAlpha = kBlendModes[blend.dstBlendAlpha];
    const int blendOp = kBlendOps[blend.blendOp];
    const int blendOpAlpha = kBlendOps[blend.blendOpAlpha];
    // One and zero for both colour and alpha simply replace the target, so blending is switched
    // off. The cached factors keep what the device still holds, and a later blended state sends
    // only the differences.
    if (srcBlend == D3DBLEND_ONE && dstBlend == D3DBLEND_ZERO && srcBlendAlpha == srcBlend && dstBlendAlpha == dstBlend)
    {
        if (m_BlendingEnabled != 0)
        {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            m_BlendingEnabled = 0;
        }
    }
    else
    {
        if (srcBlend != m_SrcBlend || dstBlend != m_DstBlend)
        {
            device->SetRenderState(D3DRS_SRCBLEND, DWORD(srcBlend));
            device->SetRenderState(D3DRS_DESTBLEND, DWORD(dstBlend));
            m_SrcBlend = srcBlend;
            m_DstBlend = dstBlend;
        }
        // An operation the hardware lacks is neither sent nor cached: the previous one stays in
        // force, and the cache still tells the truth about the device.
        if (blendOp != m_BlendOp && IsBlendOpSupported(blend.blendOp))
        {
            device->SetRenderState(D3DRS_BLENDOP, DWORD(blendOp));
            m_BlendOp = blendOp;
        }
        // The alpha factors and operation form one group, sent together when any of them changes.
        // Without the capability they are left out, and alpha blends with the colour factors.
        if (GetGraphicsCaps().hasSeparateAlphaBlend &&
            (srcBlendAlpha != m_SrcBlendAlpha || dstBlendAlpha != m_DstBlendAlpha || blendOpAlpha != m_BlendOpAlpha))
        {
            // When alpha uses the same settings as colour the separate mode is turned off, and
            // Direct3D takes the colour settings for both.
            const bool separate = srcBlendAlpha != srcBlend || dstBlendAlpha != dstBlend || blendOpAlpha != blendOp;
            device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, separate ? TRUE : FALSE);
            device->SetRenderState(D3DRS_SRCBLENDALPHA, DWORD(srcBlendAlpha));
            device->SetRenderState(D3DRS_DESTBLENDALPHA, DWORD(dstBlendAlpha));
            m_SrcBlendAlpha = srcBlendAlpha;
            m_DstBlendAlpha = dstBlendAlpha;
            if (IsBlendOpSupported(blend.blendOpAlpha))
            {
                device->SetRenderState(D3DRS_BLENDOPALPHA, DWORD(blendOpAlpha));
                m_BlendOpAlpha = blendOpAlpha;
            }
        }
        if (m_BlendingEnabled != 1)
        {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            m_BlendingEnabled = 1;
        }
    }

    if (int(blend.alphaTest) != m_AlphaFunc || alphaRef != m_AlphaTestRef)
    {
        if (blend.alphaTest != kFuncDisabled)
        {
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device->SetRenderState(D3DRS_ALPHAFUNC, kCompareFunctions[blend.alphaTest]);
            // Direct3D compares against 0 to 255: a reference of 0.5 gives 127.5, which rounds to
            // 128.
            device->SetRenderState(D3DRS_ALPHAREF, DWORD(std::lround(alphaRef * 255.0f)));
        }
        else
        {
            // The new reference is cached below without being sent. That does no harm, because
            // switching the test on again changes m_AlphaFunc and so sends the function and the
            // reference together.
            device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        }
        m_AlphaFunc = int(blend.alphaTest);
        m_AlphaTestRef = alphaRef;
    }
}

void D3D9RenderState::SetRasterState(const DeviceRasterState* state)
{
    // There is no early return for an unchanged state object here; the comparisons of the single
    // values below keep repeated calls from reaching the device.
    m_RasterState = state;
    IDirect3DDevice9* device = GetD3DDevice();
    const GfxRasterState& raster = state->sourceState;
    // The engine's mode is kept beside the Direct3D value, so that UpdateCullTable can translate
    // it again when one of the winding flags changes.
    m_CullMode = int(raster.cullMode);
    const D3DCULL cull = m_CullTable[raster.cullMode];
    if (int(cull) != m_D3DCull)
    {
        device->SetRenderState(D3DRS_CULLMODE, cull);
        m_D3DCull = int(cull);
    }
    const float bias = float(raster.depthBias);
    const float slope = raster.slopeScaledDepthBias;
    if (bias != m_DepthBias || slope != m_SlopeDepthBias)
    {
        const DWORD rasterCaps = GetD3D9Caps().RasterCaps;
        // Each bias is sent only where the device supports it, but both are cached either way, so
        // an unsupported one is not looked at again until it changes. A bias of -1 is sent as
        // -1.44e-6.
        if (rasterCaps & D3DPRASTERCAPS_DEPTHBIAS)
            device->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(bias * kDepthBiasScale));
        if (rasterCaps & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS)
            device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(slope));
        m_DepthBias = bias;
        m_SlopeDepthBias = slope;
    }
}

void D3D9RenderState::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_DepthState)
        return;
    m_DepthState = state;
    IDirect3DDevice9* device = GetD3DDevice();
    const GfxDepthState& depth = state->sourceState;
    // Two state objects often share values, so a new object still sends only the values that
    // differ.
    if (int(depth.depthFunc) != m_DepthFunc)
    {
        device->SetRenderState(D3DRS_ZFUNC, kCompareFunctions[depth.depthFunc]);
        m_DepthFunc = int(depth.depthFunc);
    }
    if (int(depth.depthWrite) != m_DepthWrite)
    {
        device->SetRenderState(D3DRS_ZWRITEENABLE, depth.depthWrite ? TRUE : FALSE);
        m_DepthWrite = int(depth.depthWrite);
    }
}

void D3D9RenderState::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // Stencil has no cache of single values: a new object or a new reference sends the whole block
    // again.
    if (state == m_StencilState && stencilRef == m_StencilRef)
        return;
    m_StencilState = state;
    m_StencilRef = stencilRef;
    IDirect3DDevice9* device = GetD3DDevice();
    const GfxStencilState& stencil = state->sourceState;
    device->SetRenderState(D3DRS_STENCILENABLE, stencil.stencilEnable ? TRUE : FALSE);
    // Two-sided mode stays on, so the CCW_ states govern counter-clockwise triangles and the plain
    // ones clockwise triangles. Equal front and back settings then act like one-sided stencil.
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
    device->SetRenderState(D3DRS_STENCILMASK, stencil.readMask);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, stencil.writeMask);
    device->SetRenderState(D3DRS_STENCILFUNC, kCompareFunctions[stencil.stencilFuncFront]);
    device->SetRenderState(D3DRS_STENCILFAIL, kStencilOps[stencil.stencilFailOpFront]);
    device->SetRenderState(D3DRS_STENCILZFAIL, kStencilOps[stencil.stencilZFailOpFront]);
    device->SetRenderState(D3DRS_STENCILPASS, kStencilOps[stencil.stencilPassOpFront]);
    device->SetRenderState(D3DRS_CCW_STENCILFUNC, kCompareFunctions[stencil.stencilFuncBack]);
    device->SetRenderState(D3DRS_CCW_STENCILFAIL, kStencilOps[stencil.stencilFailOpBack]);
    device->SetRenderState(D3DRS_CCW_STENCILZFAIL, kStencilOps[stencil.stencilZFailOpBack]);
    device->SetRenderState(D3DRS_CCW_STENCILPASS, kStencilOps[stencil.stencilPassOpBack]);
    device->SetRenderState(D3DRS_STENCILREF, DWORD(stencilRef));
}

// This state is not cached: each call goes to the device, and GetSRGBWrite asks the device for the
// answer.
void D3D9RenderState::SetSRGBWrite(bool enable)
{
    GetD3DDevice()->SetRenderState(D3DRS_SRGBWRITEENABLE, enable ? TRUE : FALSE);
}

bool D3D9RenderState::GetSRGBWrite()
{
    // Starting from zero makes a query that writes nothing read as false.
    DWORD value = 0;
    GetD3DDevice()->GetRenderState(D3DRS_SRGBWRITEENABLE, &value);
    return value == 1;
}

void D3D9RenderState::UpdateCullTable()
{
    // True when an odd number of the three flags is set. With none set, false == (false == false)
    // gives false; setting any one of them gives true, and a second one cancels the first.
    const bool flipped = m_InvertProjection == (m_BackfaceReversed == m_UserBackface);
    m_CullTable[kCullOff] = D3DCULL_NONE;
    m_CullTable[kCullFront] = flipped ? D3DCULL_CCW : D3DCULL_CW;
    m_CullTable[kCullBack] = flipped ? D3DCULL_CW : D3DCULL_CCW;
    // Before the first SetRasterState, or just after Invalidate, there is no mode to translate;
    // the table is ready and the next SetRasterState sends the cull value.
    if (m_RasterState == nullptr || m_CullMode < 0 || GetD3DDevice() == nullptr)
        return;
    const D3DCULL cull = m_CullTable[m_CullMode];
    if (int(cull) != m_D3DCull)
    {
        GetD3DDevice()->SetRenderState(D3DRS_CULLMODE, cull);
        m_D3DCull = int(cull);
    }
}

void D3D9RenderState::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackface)
        return;
    m_UserBackface = enable;
    // The current cull mode is translated again at once, so a changed flag affects the next draw
    // without another SetRasterState. The two setters below work the same way.
    UpdateCullTable();
}

void D3D9RenderState::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjection)
        return;
    m_InvertProjection = enable;
    UpdateCullTable();
}

void D3D9RenderState::SetBackfaceReversed(bool reversed)
{
    if (reversed == m_BackfaceReversed)
        return;
    m_BackfaceReversed = reversed;
    UpdateCullTable();
}

void D3D9RenderState::SetWireframe(bool wire)
{
    // Sent on every call; the member only serves GetWireframe and filters nothing.
    GetD3DDevice()->SetRenderState(D3DRS_FILLMODE, wire ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    m_Wireframe = wire;
}

void D3D9RenderState::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    const D3D9RenderSurface* depthSurface = m_Device.activeDepthSurface;
    const bool hasDepth = depthSurface != nullptr && depthSurface->surface != nullptr;
    // Direct3D fails the whole call when it names a depth or stencil buffer that is not attached,
    // and the colour clear would be lost with it. Flags without a buffer are therefore removed
    // first.
    if (!hasDepth)
        clearFlags &= ~UInt32(kGfxClearDepth | kGfxClearStencil);
    if (!HasColorBuffer())
        clearFlags &= ~UInt32(kGfxClearColor);
    // With a D16 surface, a request for colour, depth and stencil goes on as colour and depth.
    if (hasDepth && GetStencilBits(depthSurface->format) == 0)
        clearFlags &= ~UInt32(kGfxClearStencil);
    DWORD d3dFlags = 0;
    d3dFlags |= (clearFlags & kGfxClearColor) ? D3DCLEAR_TARGET : 0;
    d3dFlags |= (clearFlags & kGfxClearDepth) ? D3DCLEAR_ZBUFFER : 0;
    d3dFlags |= (clearFlags & kGfxClearStencil) ? D3DCLEAR_STENCIL : 0;
    if (d3dFlags == 0)
        return;
    // No rectangles means the clear covers the current viewport, so a clear of the whole target
    // needs the viewport set to it beforehand.
    GetD3DDevice()->Clear(0, nullptr, d3dFlags, ToD3DColor(color), depth, DWORD(stencil));
}

void D3D9RenderState::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    // The depth range is fixed at 0 to 1; only the rectangle varies, and it is kept so that
    // GetViewport need not ask the device.
    D3DVIEWPORT9 viewport = {DWORD(x), DWORD(y), DWORD(width), DWORD(height), 0.0f, 1.0f};
    GetD3DDevice()->SetViewport(&viewport);
}

void D3D9RenderState::GetViewport(int outViewport[4]) const
{
    std::copy(m_Viewport, m_Viewport + 4, outViewport);
}

void D3D9RenderState::SetScissorRect(int x, int y, int width, int height)
{
    IDirect3DDevice9* device = GetD3DDevice();
    const bool hasScissor = (GetD3D9Caps().RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
    if (!m_ScissorEnabled)
    {
        if (hasScissor)
            device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        // The flag records the request even where the device has no scissor test, so
        // IsScissorEnabled answers for the caller's intent.
        m_ScissorEnabled = true;
    }
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    // Direct3D wants edges, not a size: x 10 with width 100 gives right 110.
    RECT rect = {x, y, x + width, y + height};
    device->SetScissorRect(&rect);
}

void D3D9RenderState::DisableScissor()
{
    if (!m_ScissorEnabled)
        return;
    if (GetD3D9Caps().RasterCaps & D3DPRASTERCAPS_SCISSORTEST)
        GetD3DDevice()->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    // The rectangle itself is kept, so GetScissorRect still returns the last one set.
    m_ScissorEnabled = false;
}

void D3D9RenderState::GetScissorRect(int outRect[4]) const
{
    std::copy(m_ScissorRect, m_ScissorRect + 4, outRect);
}

void D3D9RenderState::SetFog(const GfxFogParams& fog)
{
    IDirect3DDevice9* device = GetD3DDevice();
    // The range check guards the table lookup; a mode outside it leaves the current fog mode as it
    // was, while the parameters below are still applied.
    if (int(fog.mode) != m_FogMode && fog.mode >= kFogDisabled && fog.mode < kFogModeCount)
    {
        device->SetRenderState(D3DRS_FOGTABLEMODE, kFogModes[fog.mode]);
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        m_FogMode = int(fog.mode);
    }
    if (fog.start != m_FogStart)
    {
        device->SetRenderState(D3DRS_FOGSTART, FloatBits(fog.start));
        m_FogStart = fog.start;
    }
    if (fog.end != m_FogEnd)
    {
        device->SetRenderState(D3DRS_FOGEND, FloatBits(fog.end));
        m_FogEnd = fog.end;
    }
    if (fog.density != m_FogDensity)
    {
        device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.density));
        m_FogDensity = fog.density;
    }
    // Compared as floats before the conversion to bytes, so any change of a component sends the
    // colour again.
    if (!std::equal(fog.color, fog.color + 4, m_FogColor))
    {
        device->SetRenderState(D3DRS_FOGCOLOR, ToD3DColor(fog.color));
        std::copy(fog.color, fog.color + 4, m_FogColor);
    }
}

void D3D9RenderState::DisableFog()
{
    if (m_FogMode != kFogDisabled)
        GetD3DDevice()->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Storing the disabled mode makes the next SetFog with a real mode differ, and so turns fog on
    // again. After Invalidate the mode is -1, so the first DisableFog does reach the device.
    m_FogMode = kFogDisabled;
}

void D3D9RenderState::Invalidate()
{
    // The cached values become ones that no ordinary state produces, such as -1 for an enum, so
    // that each comparison fails once and sends its value.
    m_BlendState = nullptr;
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_RasterState = nullptr;
    m_AlphaRef = -1.0f;
    m_SrcBlend = m_DstBlend = m_BlendOp = -1;
    m_SrcBlendAlpha = m_DstBlendAlpha = m_BlendOpAlpha = -1;
    m_BlendingEnabled = -1;
    m_ColorWriteMask = -1;
    m_AlphaFunc = -1;
    m_AlphaTestRef = -1.0f;
    m_DepthFunc = -1;
    m_DepthWrite = -1;
    m_CullMode = -1;
    m_D3DCull = 0x7FFFFFFF;
    m_DepthBias = -1000.0f;
    m_SlopeDepthBias = -1000.0f;
    m_StencilRef = -1;
    m_FogMode = -1;
    std::fill(m_FogColor, m_FogColor + 4, -1.0f);
    m_FogStart = m_FogEnd = m_FogDensity = -1.0f;

    IDirect3DDevice9* device = GetD3DDevice();
    // The cache is emptied even when the device cannot be used, so the first calls after it
    // returns send everything; only the direct device calls below are skipped.
    if (device == nullptr || m_Device.deviceLost)
        return;
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    // The raster state is null by now, so this only rebuilds the table; the cull value itself goes
    // out with the next SetRasterState.
    UpdateCullTable();
    // Only a device with mixed vertex processing can switch between the two kinds, so the hardware
    // path is chosen just there.
    if (GetD3D9MixedVertexProcessing())
        device->SetSoftwareVertexProcessing(FALSE);
    device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
}
