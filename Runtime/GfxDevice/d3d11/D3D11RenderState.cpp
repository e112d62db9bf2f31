/*
 * Turns the engine's blend, depth, stencil and raster descriptions into Direct3D 11 state objects
 * and avoids redundant binds. The Create methods record descriptions and the Set methods select
 * one; blend is made and bound at once, while the others wait for the draw. The reason is that
 * Direct3D joins depth and stencil in one object, and the raster object also depends on winding,
 * wireframe and scissor flags. Before a draw, the Apply methods find or make the joined object in
 * a cache keyed by raw bytes. Flags and remembered pointers record what is bound, and Invalidate
 * clears them.
 */
#include "Runtime/GfxDevice/d3d11/D3D11RenderState.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"

#include <cstdio>
#include <cstring>

namespace
{
// ---- Conversion tables (engine value -> Direct3D 11 value) -------------------------------------------

const D3D11_BLEND kBlendColor[kBlendCount] = {
    D3D11_BLEND_ZERO,           D3D11_BLEND_ONE,           D3D11_BLEND_DEST_COLOR,    D3D11_BLEND_SRC_COLOR,
    D3D11_BLEND_INV_DEST_COLOR, D3D11_BLEND_SRC_ALPHA,     D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_DEST_ALPHA,
    D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_INV_SRC_ALPHA};
// Alpha factors may not name a colour: each colour factor becomes its alpha counterpart.
const D3D11_BLEND kBlendAlpha[kBlendCount] = {
    D3D11_BLEND_ZERO,           D3D11_BLEND_ONE,           D3D11_BLEND_DEST_ALPHA,    D3D11_BLEND_SRC_ALPHA,
    D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_SRC_ALPHA,     D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_DEST_ALPHA,
    D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_SRC_ALPHA_SAT, D3D11_BLEND_INV_SRC_ALPHA};
const D3D11_BLEND_OP kBlendOps[kBlendOpCount] = {D3D11_BLEND_OP_ADD, D3D11_BLEND_OP_SUBTRACT,
                                                 D3D11_BLEND_OP_REV_SUBTRACT, D3D11_BLEND_OP_MIN,
                                                 D3D11_BLEND_OP_MAX};
// Indexed by the engine's value, so the order has to follow its enumeration. The first and the
// last entry both compare as ALWAYS, which is also what a zeroed depth description gets.
const D3D11_COMPARISON_FUNC kCompareFunctions[kFuncCount] = {
    D3D11_COMPARISON_ALWAYS,    D3D11_COMPARISON_NEVER,         D3D11_COMPARISON_LESS,
    D3D11_COMPARISON_EQUAL,     D3D11_COMPARISON_LESS_EQUAL,    D3D11_COMPARISON_GREATER,
    D3D11_COMPARISON_NOT_EQUAL, D3D11_COMPARISON_GREATER_EQUAL, D3D11_COMPARISON_ALWAYS};
// Entries 3 and 4 clamp at the ends of the stencil range, while 6 and 7 wrap around.
const D3D11_STENCIL_OP kStencilOps[kStencilOpCount] = {
    D3D11_STENCIL_OP_KEEP,     D3D11_STENCIL_OP_ZERO,   D3D11_STENCIL_OP_REPLACE, D3D11_STENCIL_OP_INCR_SAT,
    D3D11_STENCIL_OP_DECR_SAT, D3D11_STENCIL_OP_INVERT, D3D11_STENCIL_OP_INCR,    D3D11_STENCIL_OP_DECR};
const D3D11_CULL_MODE kCullModes[kCullCount] = {D3D11_CULL_NONE, D3D11_CULL_FRONT, D3D11_CULL_BACK};

// Descriptions come from shader data: a value outside a table takes the table's fallback instead of
// reading past it.
template <typename T, size_t N> T Convert(const T (&table)[N], int value, T fallback)
{
    // N is taken from the table itself, so the check follows its size: a cull mode of 3 against
    // the three entries of kCullModes returns the fallback. Negative values do too.
    return value >= 0 && value < int(N) ? table[value] : fallback;
}

// Feature level 10.0 and above (index 3 on).
bool AtLevel10OrAbove()
{
    return GetGraphicsCaps().featureLevelIndex > 2;
}

ID3D11BlendState* CreateDeviceBlendState(const GfxBlendState& state)
{
    D3D11_BLEND_DESC description = {};
    description.AlphaToCoverageEnable = state.alphaToMask && AtLevel10OrAbove();
    const bool separateAlpha = state.srcBlend != state.srcBlendAlpha ||
                               state.dstBlend != state.dstBlendAlpha || state.blendOp != state.blendOpAlpha;
    description.IndependentBlendEnable = separateAlpha && GetGraphicsCaps().hasSeparateAlphaBlend;

    D3D11_RENDER_TARGET_BLEND_DESC& target = description.RenderTarget[0];
    // Blending is switched off only when both factor pairs are One and Zero, the factors of a
    // plain overwrite; an alpha pair that differs from this is enough to keep it on.
    target.BlendEnable = !(state.srcBlend == kBlendOne && state.dstBlend == kBlendZero &&
                           state.srcBlendAlpha == kBlendOne && state.dstBlendAlpha == kBlendZero);
    target.SrcBlend = Convert(kBlendColor, state.srcBlend, D3D11_BLEND_ONE);
    target.DestBlend = Convert(kBlendColor, state.dstBlend, D3D11_BLEND_ZERO);
    target.BlendOp = Convert(kBlendOps, state.blendOp, D3D11_BLEND_OP_ADD);
    target.SrcBlendAlpha = Convert(kBlendAlpha, state.srcBlendAlpha, D3D11_BLEND_ONE);
    target.DestBlendAlpha = Convert(kBlendAlpha, state.dstBlendAlpha, D3D11_BLEND_ZERO);
    target.BlendOpAlpha = Convert(kBlendOps, state.blendOpAlpha, D3D11_BLEND_OP_ADD);
    // Engine bits are alpha, blue, green, red from bit 0; Direct3D's red, green, blue, alpha.
    const UInt8 mask = state.renderTargetWriteMask;
    // Each bit is moved by name because the two orders are reversed: engine mask 3, alpha and
    // blue, becomes 8 + 4 = 12.
    target.RenderTargetWriteMask = UINT8(((mask & kColorWriteR) ? D3D11_COLOR_WRITE_ENABLE_RED : 0) |
                                         ((mask & kColorWriteG) ? D3D11_COLOR_WRITE_ENABLE_GREEN : 0) |
                                         ((mask & kColorWriteB) ? D3D11_COLOR_WRITE_ENABLE_BLUE : 0) |
                                         ((mask & kColorWriteA) ? D3D11_COLOR_WRITE_ENABLE_ALPHA : 0));
    // With independent blending each target reads its own entry; zero entries would stop the writes
    // to every target but the first, so they all get the first target's.
    if (description.IndependentBlendEnable)
    {
        for (int index = 1; index < 8; ++index)
            description.RenderTarget[index] = target;
    }

    ID3D11BlendState* object = nullptr;
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || FAILED(device->CreateBlendState(&description, &object)))
        return nullptr;
    char name[64];
    std::snprintf(name, sizeof(name), "BlendState-%d-%d", int(target.SrcBlend), int(target.DestBlend));
    SetDebugObjectName(object, name);
    return object;
}

void FillStencilFace(D3D11_DEPTH_STENCILOP_DESC& face, CompareFunction function, StencilOp fail,
                     StencilOp depthFail, StencilOp pass)
{
    face.StencilFunc = Convert(kCompareFunctions, function, D3D11_COMPARISON_ALWAYS);
    face.StencilFailOp = Convert(kStencilOps, fail, D3D11_STENCIL_OP_KEEP);
    face.StencilDepthFailOp = Convert(kStencilOps, depthFail, D3D11_STENCIL_OP_KEEP);
    face.StencilPassOp = Convert(kStencilOps, pass, D3D11_STENCIL_OP_KEEP);
}

// Either part may be null. Depth testing follows the presence of a depth state, not its function,
// because Direct3D also stops depth writes when DepthEnable is off; an ALWAYS state that writes
// depth needs it on.
ID3D11DepthStencilState* CreateDeviceDepthStencilState(const GfxDepthState* depth,
                                                       const GfxStencilState* stencil)
{
    // Without a depth state the description reads as the key does: all zero.
    GfxDepthState depthValues;
    // Clearing the bytes gives depthWrite 0 and depthFunc 0 whatever defaults the type has, so a
    // missing state yields write mask ZERO and, through table entry 0, ALWAYS.
    std::memset(static_cast<void*>(&depthValues), 0, sizeof(depthValues));
    if (depth != nullptr)
        depthValues = *depth;

    D3D11_DEPTH_STENCIL_DESC description = {};
    description.DepthEnable = depth != nullptr;
    description.DepthWriteMask =
        depthValues.depthWrite ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    description.DepthFunc = Convert(kCompareFunctions, depthValues.depthFunc, D3D11_COMPARISON_ALWAYS);
    if (stencil != nullptr)
    {
        description.StencilEnable = stencil->stencilEnable;
        description.StencilReadMask = stencil->readMask;
        description.StencilWriteMask = stencil->writeMask;
        FillStencilFace(description.FrontFace, stencil->stencilFuncFront, stencil->stencilFailOpFront,
                        stencil->stencilZFailOpFront, stencil->stencilPassOpFront);
        FillStencilFace(description.BackFace, stencil->stencilFuncBack, stencil->stencilFailOpBack,
                        stencil->stencilZFailOpBack, stencil->stencilPassOpBack);
    }
    else
    {
        // A stencil part that Direct3D accepts; stencil stays off.
        FillStencilFace(description.FrontFace, kFuncAlways, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
        description.BackFace = description.FrontFace;
    }

    ID3D11DepthStencilState* object = nullptr;
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || FAILED(device->CreateDepthStencilState(&description, &object)))
        return nullptr;
    char name[64];
    std::snprintf(name, sizeof(name), "DepthStencilState-%d-%d", int(depthValues.depthWrite),
                  int(description.DepthFunc));
    SetDebugObjectName(object, name);
    return object;
}

ID3D11RasterizerState* CreateDeviceRasterState(const GfxRasterState& state, bool frontCounterClockwise,
                                               bool wireframe, bool scissor)
{
    D3D11_RASTERIZER_DESC description = {};
    description.FillMode = wireframe ? D3D11_FILL_WIREFRAME : D3D11_FILL_SOLID;
    description.CullMode = Convert(kCullModes, state.cullMode, D3D11_CULL_NONE);
    description.FrontCounterClockwise = frontCounterClockwise;
    description.DepthBias = AtLevel10OrAbove() ? state.depthBias : 0;
    description.DepthBiasClamp = 0.0f;
    description.SlopeScaledDepthBias = state.slopeScaledDepthBias;
    // Feature levels 9.x accept only TRUE here.
    description.DepthClipEnable = TRUE;
    description.ScissorEnable = scissor;
    description.MultisampleEnable = TRUE;
    description.AntialiasedLineEnable = FALSE;

    ID3D11RasterizerState* object = nullptr;
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || FAILED(device->CreateRasterizerState(&description, &object)))
        return nullptr;
    char name[64];
    std::snprintf(name, sizeof(name), "RasterizerState-%d-%d", int(frontCounterClockwise),
                  int(description.FillMode));
    SetDebugObjectName(object, name);
    return object;
}
} // namespace

D3D11RenderState::D3D11RenderState(FixedFunctionStateD3D11& ffState, BuiltinShaderParamValues& builtins)
    : m_FFState(ffState), m_Builtins(builtins)
{
}

D3D11RenderState::~D3D11RenderState()
{
    Release();
}

// ---- Descriptions -------------------------------------------------------------------------------------

const DeviceBlendStateD3D11* D3D11RenderState::CreateBlendState(const GfxBlendState& state)
{
    // A blend description needs nothing from the other states, so its device object is made here
    // and kept in the entry; it is null when creation failed.
    return FindOrCreateDeviceState(m_BlendStates, state,
                                   [](DeviceBlendStateD3D11& object)
                                   { object.deviceState = CreateDeviceBlendState(object.sourceState); });
}

// The callback is empty because a Direct3D object needs the stencil part too;
// FindOrCreateDepthStencilObject makes it at the first draw that uses the pair.
const DeviceDepthStateD3D11* D3D11RenderState::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateDeviceState(m_DepthStates, state, [](DeviceDepthStateD3D11&) {});
}

const DeviceStencilStateD3D11* D3D11RenderState::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateDeviceState(m_StencilStates, state, [](DeviceStencilStateD3D11&) {});
}

const DeviceRasterStateD3D11* D3D11RenderState::CreateRasterState(const GfxRasterState& state)
{
    return FindOrCreateDeviceState(m_RasterStates, state, [](DeviceRasterStateD3D11&) {});
}

// ---- Selection ----------------------------------------------------------------------------------------

void D3D11RenderState::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Null keeps the current selection, and the alpha reference with it.
    if (state == nullptr)
        return;
    const DeviceBlendStateD3D11* blend = static_cast<const DeviceBlendStateD3D11*>(state);
    // Comparing pointers skips binding the same entry again. The alpha test values below are
    // written even then, because alphaRef can change while the state stays the same.
    if (blend != m_BlendState)
    {
        m_BlendState = blend;
        ID3D11DeviceContext* context = GetD3D11Context();
        // A null deviceState selects Direct3D's default blend state, which is opaque; the last
        // argument enables every sample.
        if (context != nullptr)
            context->OMSetBlendState(blend->deviceState, nullptr, 0xFFFFFFFF);
    }
    // The generated shaders test alpha themselves: they read the function and the reference.
    m_FFState.alphaTestFunction = blend->sourceState.alphaTest;
    float* reference = m_Builtins.GetVectorParam(kShaderVecFFAlphaTestReference);
    for (int component = 0; component < 4; ++component)
        reference[component] = alphaRef;
}

void D3D11RenderState::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
        return;
    const DeviceRasterStateD3D11* raster = static_cast<const DeviceRasterStateD3D11*>(state);
    if (raster == m_RasterState)
        return;
    m_RasterState = raster;
    ForgetRasterObject();
}

void D3D11RenderState::SetDepthState(const DeviceDepthState* state)
{
    if (state == nullptr)
        return;
    const DeviceDepthStateD3D11* depth = static_cast<const DeviceDepthStateD3D11*>(state);
    if (depth == m_DepthState)
        return;
    m_DepthState = depth;
    // Only marks the joined object as out of date; the lookup waits for the draw, so setting depth
    // and then stencil costs one lookup, not two.
    m_DepthStencilInForce = false;
}

void D3D11RenderState::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference is stored before the null check, so a call without a state still changes it.
    // It belongs to the bind call and not to the cached object, so it does not clear
    // m_DepthStencilInForce.
    m_StencilRef = stencilRef;
    if (state == nullptr)
        return;
    const DeviceStencilStateD3D11* stencil = static_cast<const DeviceStencilStateD3D11*>(state);
    if (stencil == m_StencilState)
        return;
    m_StencilState = stencil;
    m_DepthStencilInForce = false;
}

// ---- Draw time ----------------------------------------------------------------------------------------

ID3D11DepthStencilState* D3D11RenderState::FindOrCreateDepthStencilObject()
{
    // The key starts zeroed and takes the depth bytes, then the stencil bytes at offset
    // sizeof(GfxDepthState). Whole structs are copied, so any padding in them ends up in the key
    // as well.
    DepthStencilKeyD3D11 key = {};
    if (m_DepthState != nullptr)
        std::memcpy(key.data(), &m_DepthState->sourceState, sizeof(GfxDepthState));
    if (m_StencilState != nullptr)
        std::memcpy(key.data() + sizeof(GfxDepthState), &m_StencilState->sourceState,
                    sizeof(GfxStencilState));

    // The null placeholder makes one lookup serve both cases. A failed creation leaves the null in
    // the cache, so the same pair is not tried again until Release clears the map.
    auto inserted = m_DepthStencilObjects.emplace(key, nullptr);
    if (inserted.second)
    {
        inserted.first->second =
            CreateDeviceDepthStencilState(m_DepthState != nullptr ? &m_DepthState->sourceState : nullptr,
                                          m_StencilState != nullptr ? &m_StencilState->sourceState : nullptr);
    }
    return inserted.first->second;
}

void D3D11RenderState::ApplyDepthStencilState()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    if (!m_DepthStencilInForce)
    {
        ID3D11DepthStencilState* object = FindOrCreateDepthStencilObject();
        m_DepthStencilInForce = true;
        m_DepthStencilObject = object;
        m_AppliedStencilRef = m_StencilRef;
        context->OMSetDepthStencilState(object, UINT(m_StencilRef));
        return;
    }
    // Only the reference changed, for example from 1 to 2 between two draws: the same object is
    // bound again without building a key.
    if (m_StencilRef != m_AppliedStencilRef)
    {
        m_AppliedStencilRef = m_StencilRef;
        context->OMSetDepthStencilState(m_DepthStencilObject, UINT(m_StencilRef));
    }
}

ID3D11RasterizerState* D3D11RenderState::FindOrCreateRasterObject()
{
    // The comparison chain is a parity test: with culling on, counter-clockwise faces are the
    // front when an odd number of the three flags is set. None set gives (true == false), so
    // false; only m_InvertProjection set gives true; any two set cancel out.
    const GfxRasterState& state = m_RasterState->sourceState;
    // With culling off the winding decides nothing, so it does not split the cache.
    const bool frontCounterClockwise =
        state.cullMode != kCullOff && ((m_NormalizationBackface == m_BackfaceReversed) == m_InvertProjection);

    RasterKeyD3D11 key = {};
    std::memcpy(key.data(), &state, sizeof(GfxRasterState));
    // The flags sit in fixed bytes behind the description, which works only while GfxRasterState
    // takes at most 12 bytes; a larger one would have its own bytes overwritten here.
    key[12] = frontCounterClockwise;
    key[13] = m_Wireframe;
    key[14] = m_ScissorEnabled;

    auto inserted = m_RasterObjects.emplace(key, nullptr);
    if (inserted.second)
        inserted.first->second =
            CreateDeviceRasterState(state, frontCounterClockwise, m_Wireframe, m_ScissorEnabled);
    return inserted.first->second;
}

void D3D11RenderState::ApplyRasterState()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (m_RasterState == nullptr || context == nullptr || m_RasterInForce)
        return;
    ID3D11RasterizerState* object = FindOrCreateRasterObject();
    m_RasterInForce = true;
    // Flags that change and change back between draws lead to the same cached object, so no call
    // is made.
    if (object != m_RasterObject)
    {
        m_RasterObject = object;
        context->RSSetState(object);
    }
}

// ---- Flags --------------------------------------------------------------------------------------------

void D3D11RenderState::SetRasterFlag(bool& flag, bool value)
{
    if (flag != value)
    {
        flag = value;
        ForgetRasterObject();
    }
}

// ---- Lifetime -----------------------------------------------------------------------------------------

void D3D11RenderState::Invalidate()
{
    // Clears the record of what is bound, so that it no longer suppresses binds. The raster, depth
    // and stencil selections stay and are looked up again by the next Apply calls; blend is bound
    // in SetBlendState, so its pointer is cleared to make the next call there bind.
    m_BlendState = nullptr;
    m_DepthStencilInForce = false;
    m_DepthStencilObject = nullptr;
    m_RasterInForce = false;
    m_RasterObject = nullptr;
}

void D3D11RenderState::Release()
{
    Invalidate();
    // Only blend entries hold a device object of their own; the objects for depth, stencil and
    // raster live in the two joined caches.
    for (auto& entry : m_BlendStates)
    {
        if (entry.second.deviceState != nullptr)
            entry.second.deviceState->Release();
    }
    for (auto& entry : m_DepthStencilObjects)
    {
        if (entry.second != nullptr)
            entry.second->Release();
    }
    for (auto& entry : m_RasterObjects)
    {
        if (entry.second != nullptr)
            entry.second->Release();
    }
    m_BlendStates.clear();
    m_DepthStates.clear();
    m_StencilStates.clear();
    m_RasterStates.clear();
    m_DepthStencilObjects.clear();
    m_RasterObjects.clear();
    // The selections pointed at entries of the maps cleared above, so they must not outlive them.
    m_RasterState = nullptr;
    m_DepthState = nullptr;
    m_StencilState = nullptr;
}
