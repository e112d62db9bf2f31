// [State objects] of GfxDeviceGLES11: blend, depth, stencil and raster states translated once per
// description, and the mirror of GL state that keeps redundant calls away.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLES11VertexArrays.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESStateMirror.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// By BlendMode; kNoFactor where ES 1.1 has no such factor on that side (GL_ZERO is 0).
const GLenum kNoFactor = ~0u;
// ES 1.1 allows the destination colour as a source factor and the source colour as a destination
// factor, but not the reverse, so the two sides need separate tables. Zero cannot mark a gap
// because it is a real factor.
const GLenum kES11SourceFactors[kBlendCount] = {GL_ZERO,
                                                GL_ONE,
                                                GL_DST_COLOR,
                                                kNoFactor,
                                                GL_ONE_MINUS_DST_COLOR,
                                                GL_SRC_ALPHA,
                                                kNoFactor,
                                                GL_DST_ALPHA,
                                                GL_ONE_MINUS_DST_ALPHA,
                                                GL_SRC_ALPHA_SATURATE,
                                                GL_ONE_MINUS_SRC_ALPHA};
const GLenum kES11DestinationFactors[kBlendCount] = {GL_ZERO,
                                                     GL_ONE,
                                                     kNoFactor,
                                                     GL_SRC_COLOR,
                                                     kNoFactor,
                                                     GL_SRC_ALPHA,
                                                     GL_ONE_MINUS_SRC_COLOR,
                                                     GL_DST_ALPHA,
                                                     GL_ONE_MINUS_DST_ALPHA,
                                                     kNoFactor,
                                                     GL_ONE_MINUS_SRC_ALPHA};
// By CompareFunction; "disabled" turns the test off instead.
const GLenum kES11CompareFunctions[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// By StencilOp; ES 1.1 has no wrapping operations, so those saturate.
const GLenum kES11StencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE, GL_INCR,
                                                 GL_DECR, GL_INVERT, GL_INCR,    GL_DECR};

// An operation outside the table leaves the stencil value as it is.
GLenum StencilOperation(StencilOp op)
{
    return op >= 0 && op < kStencilOpCount ? kES11StencilOps[op] : GL_KEEP;
}

// A mode outside the table is treated like one ES 1.1 lacks: SetBlendState warns about it and
// draws without blending.
GLenum Factor(const GLenum (&table)[kBlendCount], BlendMode mode)
{
    return mode >= 0 && mode < kBlendCount ? table[mode] : kNoFactor;
}

// A function outside the table lets everything pass, so a bad value does not make geometry vanish.
GLenum Compare(CompareFunction function)
{
    return function >= 0 && function < kFuncCount ? kES11CompareFunctions[function] : GL_ALWAYS;
}
} // namespace

// Brings GL and its mirror back into step. Part of the state is set in GL to a known value; the
// rest is marked with values no real state has, such as -1, so that the next setter finds a
// difference and makes its call. A new mirrored field needs its reset here, or a setter may skip a
// call that GL needs.
void GfxDeviceGLES11::InvalidateState()
{
    m_ColorMask = -1;
    m_BlendEnabled = -1;
    m_BlendFactors[0] = m_BlendFactors[1] = ~0u;
    m_AlphaFunc = -1;
    m_AlphaRef = -1.0f;
    m_DepthFunc = -1;
    m_DepthWrite = -1;
    // Clearing the current state objects matters as much as the fields above. The depth and
    // stencil setters return at once for a state that is still current, before they look at single
    // values.
    m_CurrentBlendState = nullptr;
    m_CurrentAlphaRef = -1.0f;
    m_CurrentDepthState = nullptr;
    m_CurrentStencilState = nullptr;
    m_StencilRef = -1;
    m_RasterMirror = GLESRasterMirror();
    m_OddNegativeScale = m_UserBackface = false;
    m_Normalization = -1;
    m_ScissorEnabled = -1;
    m_ColorMaterial = -1;
    for (float(&color)[4] : m_Material)
        std::fill(color, color + 4, -1.0f);
    m_Shininess = -1.0f;
    for (int i = 0; i < 4; ++i)
        m_Ambient[i] = m_Color[i] = -1.0f;
    for (int i = 0; i < kMaxLights; ++i)
    {
        gGLES.glDisable(GLenum(GL_LIGHT0 + i));
        m_Lights[i] = LightRecord();
    }
    gGLES.glDisable(GL_LIGHTING);
    // Lighting is recorded as off, not as unknown, because the call above has just turned it off.
    m_Lighting = 0;
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, 8);
    for (int unit = 0; unit < units; ++unit)
    {
        gGLES.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gGLES.glDisable(GL_TEXTURE_2D);
        // A fresh record goes with the texturing just switched off for the unit. It also drops the
        // combiner words that SetTextureCombiners compares with.
        m_TextureUnits[unit] = TextureUnitGLES11();
    }
    gGLES.glActiveTexture(GL_TEXTURE0);
    // Unit 0 is active in GL, yet the mirror says unknown. The next comparison in
    // SetTextureCombiners therefore fails for any unit and selects it explicitly.
    m_ActiveTextureUnit = -1;
    m_TexGenPositionMask = m_TexGenNormalMask = 0;
    DisableGLES11VertexArrays();
    gGLES.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gGLES.glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    // Clockwise is what ApplyFrontFace chooses when its two flags are equal, and both were set to
    // false above.
    gGLES.glFrontFace(GL_CW);
    m_WorldMatrix = m_ViewMatrix = m_ProjectionMatrix = Matrix4x4f::identity;
    m_Viewport = m_Scissor = DeviceRect();
    // Fog goes off last, from an unknown mode so that the calls are made.
    m_FogMode = -1;
    m_FogStart = m_FogEnd = m_FogDensity = -1.0f;
    std::fill(m_FogColor, m_FogColor + 4, -1.0f);
    DisableFog();
}

// The translation runs for a new object. A factor ES 1.1 lacks does not make creation fail; it is
// stored as kNoFactor and dealt with when the state is set.
const DeviceBlendState* GfxDeviceGLES11::CreateBlendState(const GfxBlendState& state)
{
    return FindOrCreateDeviceState(m_BlendStates, state,
                                   [&state](DeviceBlendStateGLES11& object)
                                   {
                                       object.srcColor = Factor(kES11SourceFactors, state.srcBlend);
                                       object.dstColor = Factor(kES11DestinationFactors, state.dstBlend);
                                       object.alphaFunc = Compare(state.alphaTest);
                                   });
}

// Stores the GL function beside the description. SetDepthState still reads the description to tell
// a disabled test from one that passes everything, as both translate to GL_ALWAYS.
const DeviceDepthState* GfxDeviceGLES11::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateDeviceState(m_DepthStates, state,
                                   [&state](DeviceDepthStateGLES11& object)
                                   { object.depthFunc = Compare(state.depthFunc); });
}

const DeviceStencilState* GfxDeviceGLES11::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateDeviceState(m_StencilStates, state,
                                   [&state](DeviceStencilStateGLES11& object)
                                   {
                                       object.stencilFunc = Compare(state.stencilFuncFront);
                                       object.failOp = StencilOperation(state.stencilFailOpFront);
                                       object.depthFailOp = StencilOperation(state.stencilZFailOpFront);
                                       object.passOp = StencilOperation(state.stencilPassOpFront);
                                   });
}

// There is nothing to translate, so the filling function is empty: SetRasterState hands the
// description itself to ApplyGLESRasterState.
const DeviceRasterState* GfxDeviceGLES11::CreateRasterState(const GfxRasterState& state)
{
    return FindOrCreateDeviceState(m_RasterStates, state, [](DeviceRasterState&) {});
}

// Applies the colour mask, then blending, then the alpha test. The reference value belongs to the
// key of the current state, so the same object with another reference is applied again.
void GfxDeviceGLES11::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (!TakeCurrentBlendState(m_CurrentBlendState, m_CurrentAlphaRef, state, alphaRef))
        return;
    const auto& blend = *static_cast<const DeviceBlendStateGLES11*>(state);
    const GfxBlendState& desc = blend.sourceState;
    ApplyGLESColorMask(desc.renderTargetWriteMask, m_ColorMask);
    if (blend.dstColor == kNoFactor)
        WarningString("Blend mode not supported by OpenGLES! Check destination factor");
    else if (blend.srcColor == kNoFactor)
        WarningString("Blend mode not supported by OpenGLES! Check source factor");
    // An unsupported factor on either side turns blending off altogether, and the surface is drawn
    // opaque instead of with a half-valid pair.
    const bool off = blend.srcColor == kNoFactor || blend.dstColor == kNoFactor || desc.IsBlendingOff();
    // While blending is off the factors are left alone, in GL and in the mirror. Going from a
    // blended state to an opaque one and back to the same factors therefore sends no glBlendFunc.
    if (!off && (blend.srcColor != m_BlendFactors[0] || blend.dstColor != m_BlendFactors[1]))
    {
        gGLES.glBlendFunc(blend.srcColor, blend.dstColor);
        m_BlendFactors[0] = blend.srcColor;
        m_BlendFactors[1] = blend.dstColor;
    }
    SetGLESCapability(GL_BLEND, !off, m_BlendEnabled);
    // PowerVR takes a test for alpha above almost nothing as no test at all.
    const int function =
        GLESAlphaTestFunction(desc.alphaTest, alphaRef, GetGraphicsCaps().gles.es11RendererIsPowerVR);
    // This second comparison catches different blend states that share the same alpha test. Both
    // function and reference must match, as glAlphaFunc sets them together.
    if (function == m_AlphaFunc && alphaRef == m_AlphaRef)
        return;
    if (function == kFuncDisabled)
        gGLES.glDisable(GL_ALPHA_TEST);
    else
    {
        // The test function is translated from the result above, not taken from the state object,
        // because it can depend on the reference value and on the renderer.
        gGLES.glAlphaFunc(Compare(CompareFunction(function)), alphaRef);
        gGLES.glEnable(GL_ALPHA_TEST);
    }
    m_AlphaFunc = function;
    m_AlphaRef = alphaRef;
}

// A null state is ignored and the last one stays in force. The test and the write mask are
// compared separately, so two states that differ in the mask alone cost one call.
void GfxDeviceGLES11::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepthState || state == nullptr)
        return;
    m_CurrentDepthState = state;
    const auto& depth = *static_cast<const DeviceDepthStateGLES11*>(state);
    const GfxDepthState& desc = depth.sourceState;
    if (desc.depthFunc != m_DepthFunc)
    {
        // With the test off GL writes no depth either, whatever the mask says. A state that should
        // write depth without testing needs the function that always passes, not the disabled one.
        if (desc.depthFunc == kFuncDisabled)
            gGLES.glDisable(GL_DEPTH_TEST);
        else
        {
            gGLES.glDepthFunc(depth.depthFunc);
            gGLES.glEnable(GL_DEPTH_TEST);
        }
        m_DepthFunc = desc.depthFunc;
    }
    const int write = desc.depthWrite ? 1 : 0;
    if (write != m_DepthWrite)
    {
        gGLES.glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
        m_DepthWrite = write;
    }
}

// Only the front face's values reach GL: ES 1.1 has no two-sided stencil.
void GfxDeviceGLES11::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // Stencil values have no mirror of their own: a new state or a new reference sends the whole
    // set, even when the test is off.
    if (state == nullptr || (state == m_CurrentStencilState && stencilRef == m_StencilRef))
        return;
    m_CurrentStencilState = state;
    m_StencilRef = stencilRef;
    const auto& stencil = *static_cast<const DeviceStencilStateGLES11*>(state);
    const GfxStencilState& desc = stencil.sourceState;
    if (desc.stencilEnable)
        gGLES.glEnable(GL_STENCIL_TEST);
    else
        gGLES.glDisable(GL_STENCIL_TEST);
    gGLES.glStencilFunc(stencil.stencilFunc, stencilRef, desc.readMask);
    gGLES.glStencilOp(stencil.failOp, stencil.depthFailOp, stencil.passOp);
    // The write mask also limits glClear on the stencil buffer, so a mask of 0 left here would
    // keep a later clear from having an effect.
    gGLES.glStencilMask(desc.writeMask);
}

// The state is remembered before the null test. Passing null thus forgets the current state but
// leaves GL as it was, which ApplyFrontFace relies on.
void GfxDeviceGLES11::SetRasterState(const DeviceRasterState* state)
{
    m_CurrentRasterState = state;
    if (state == nullptr)
        return;
    ApplyGLESRasterState(state->sourceState, m_RasterMirror);
}

void GfxDeviceGLES11::ApplyFrontFace()
{
    // Each flag stands for one reversal of the winding, and two reversals cancel. With both false
    // or both true the front is clockwise; with exactly one set it is counter-clockwise.
    gGLES.glFrontFace(m_OddNegativeScale == m_UserBackface ? GL_CW : GL_CCW);
    // The current raster state's culling is sent again with the new winding.
    const DeviceRasterState* raster = m_CurrentRasterState;
    // Culling that was never sent or is off needs no repeat. The pointer was copied into a local
    // first because SetRasterState(nullptr) clears the member before the same state is set again.
    if (raster != nullptr && m_RasterMirror.cullMode != -1 && m_RasterMirror.cullMode != kCullOff)
    {
        // Marks the cull mode as unknown, so that it no longer matches the one in the state being
        // set again.
        m_RasterMirror.cullMode = -1;
        SetRasterState(nullptr);
        SetRasterState(raster);
    }
}

// Flips the winding at the caller's wish, on top of the flip for mirrored objects; ApplyFrontFace
// combines the two.
void GfxDeviceGLES11::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackface)
        return;
    m_UserBackface = enable;
    ApplyFrontFace();
}

// Mode 0 leaves normals as they are, 1 rescales them and other values normalize them. Rescaling
// applies one factor taken from the model-view matrix and so fits uniform scale; full normalizing
// also handles uneven scale at a higher cost.
void GfxDeviceGLES11::SetNormalizationAndBackface(int normalization, bool flipBackface)
{
    if (normalization != m_Normalization)
    {
        // Both capabilities are set on each change of mode, so the one used before cannot stay on
        // beside the new one.
        if (normalization == 0 || normalization == 1)
            gGLES.glDisable(GL_NORMALIZE);
        else
            gGLES.glEnable(GL_NORMALIZE);
        if (normalization == 1)
            gGLES.glEnable(GL_RESCALE_NORMAL);
        else
            gGLES.glDisable(GL_RESCALE_NORMAL);
        m_Normalization = normalization;
    }
    // Winding is handled apart from the normals: an object can need the flip while its
    // normalization mode stays the same, and the other way round.
    if (flipBackface != m_OddNegativeScale)
    {
        m_OddNegativeScale = flipBackface;
        ApplyFrontFace();
    }
}
