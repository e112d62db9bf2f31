// [State objects and render state] of GfxDeviceGL: the translation tables, the cached state objects,
// blending, depth, stencil, culling, clears, viewport and scissor.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

namespace
{
// Indexed directly by the engine's blend factor, so the order must follow that enumeration and a
// factor must be below kBlendCount.
const GLenum kGLBlendFactors[kBlendCount] = {
    GL_ZERO,      GL_ONE,       GL_DST_COLOR,           GL_SRC_COLOR,           GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
    GL_ONE_MINUS_SRC_ALPHA};
// Index 0 is "test off" and is never sent.
const GLenum kGLCompareFunctions[kFuncCount] = {GL_NEVER,   GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                                GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// GL_INCR and GL_DECR stop at the ends of the range, while the WRAP forms go round: in an 8-bit
// stencil buffer, 255 plus one stays 255 with the first and becomes 0 with the second.
const GLenum kGLStencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                               GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// GL_MIN and GL_MAX may be missing from a driver, so SetBlendState asks IsBlendOpSupported before
// it uses an entry.
const GLenum kGLBlendOps[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                           GL_MAX};

void SetGLCapability(GLenum capability, bool on)
{
    if (on)
        gGL.Enable(capability);
    else
        gGL.Disable(capability);
}
} // namespace

// ===================================================================================================
// Cache

void GLStateCache::Invalidate()
{
    // Nothing is sent to OpenGL here. Each field gets a value that stands for "not known", so the
    // next setter finds a difference and sends its state. This is needed whenever the real state
    // may have changed without passing through the cache.
    blendState = nullptr;
    alphaRef = -1.0f;
    colorMask = -1;
    blendEnabled = -1;
    srcBlend = dstBlend = srcBlendAlpha = dstBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    alphaFunc = -1;
    alphaValue = -1.0f;
    depthState = nullptr;
    depthFunc = -1;
    depthWrite = -1;
    stencilState = nullptr;
    stencilRef = -1;
    rasterState = nullptr;
    cullMode = -1;
    // Negative offsets are ordinary settings, so -1 could equal a real one and suppress a needed
    // call; -1000 lies far outside common use.
    polygonOffsetFactor = polygonOffsetUnits = -1000.0f;
    frontFaceCW = -1;
    normalization = -1;
    lighting = separateSpecular = colorMaterial = -1;
    for (int i = 0; i < 4; ++i)
        ambient[i] = matAmbient[i] = matDiffuse[i] = matSpecular[i] = matEmission[i] = fogColor[i] = -1.0f;
    matShininess = -1.0f;
    for (Light& light : lights)
        light = Light{-1, -1.0f, -1.0f};
    fogMode = -1;
    fogStart = fogEnd = fogDensity = -1.0f;
    scissorEnabled = -1;
    for (TextureUnit& unit : units)
        unit = TextureUnit{-1, -1, -1, 1000000.0f, kUnknownCombiner, kUnknownCombiner};
    activeUnit = -1;
    // The name is -1 and not 0, because BindProgramStage takes 0 as proof that no program is bound
    // and would skip the unbinding.
    for (ProgramStage& stage : programStages)
        stage = ProgramStage{-1, -1};
    arrayBuffer = elementBuffer = -1;
    // The enabled bits mean nothing while all targets are marked unknown. The next
    // ApplyVertexArrays then switches each available array explicitly on or off.
    arraysEnabled = 0;
    arraysUnknown = ~0u;
    // A buffer of -1 can match no binding, so each pointer is sent again on its next use.
    for (ArrayPointer& array : arrayPointers)
        array = ArrayPointer{nullptr, 0, 0, 0, -1};
}

// ===================================================================================================
// State objects

const DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    return FindOrCreateDeviceState(m_BlendStates, state, [](DeviceBlendStateGL& object) {
        // A function outside the table becomes "always", which lets all fragments pass. A disabled
        // test gets the entry at index 0, which SetBlendState does not send, as it switches the
        // test off instead.
        const CompareFunction func = object.sourceState.alphaTest;
        object.alphaFunc = kGLCompareFunctions[func < kFuncCount ? func : kFuncAlways];
    });
}

const DeviceDepthState* GfxDeviceGL::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateDeviceState(m_DepthStates, state, [](DeviceDepthStateGL& object) {
        // Translated once and kept in the object, so SetDepthState can pass it on without a
        // lookup.
        const CompareFunction func = object.sourceState.depthFunc;
        object.depthFunc = kGLCompareFunctions[func < kFuncCount ? func : kFuncAlways];
    });
}

const DeviceStencilState* GfxDeviceGL::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateDeviceState(m_StencilStates, state, [&state](DeviceStencilStateGL& object) {
        // Values outside the tables fall back to "always" and "keep", which pass the test and
        // leave the stencil buffer as it is.
        auto func = [](CompareFunction f) { return kGLCompareFunctions[f < kFuncCount ? f : kFuncAlways]; };
        auto op = [](StencilOp o) { return kGLStencilOps[o < kStencilOpCount ? o : kStencilOpKeep]; };
        object.funcFront = func(state.stencilFuncFront);
        object.failFront = op(state.stencilFailOpFront);
        object.zFailFront = op(state.stencilZFailOpFront);
        object.passFront = op(state.stencilPassOpFront);
        object.funcBack = func(state.stencilFuncBack);
        object.failBack = op(state.stencilFailOpBack);
        object.zFailBack = op(state.stencilZFailOpBack);
        object.passBack = op(state.stencilPassOpBack);
    });
}

const DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    // There is nothing to translate: SetRasterState reads cull mode and depth bias straight from
    // the source state.
    return FindOrCreateDeviceState(m_RasterStates, state, [](DeviceRasterStateGL&) {});
}

// ===================================================================================================
// Setting state

void GfxDeviceGL::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    GLbitfield bits = 0;
    // A depth render texture has no colour to clear.
    if (IsActiveColorDepthOnly())
        clearFlags &= ~UInt32(kGfxClearColor);
    if (clearFlags & kGfxClearColor)
    {
        // glClear obeys the colour mask, so a channel masked off by the last blend state would
        // keep its old contents. The mask is opened first and recorded in the cache.
        if (m_Cache.colorMask != kColorWriteAll)
        {
            gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_Cache.colorMask = kColorWriteAll;
        }
        // Forgetting the current object makes the next SetBlendState do its work even for the same
        // state, which puts that state's own mask back.
        m_Cache.blendState = nullptr;
        gGL.ClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // The depth mask limits glClear as well: with depth writes off, the depth buffer would not
        // be cleared.
        if (m_Cache.depthWrite != 1)
        {
            gGL.DepthMask(GL_TRUE);
            m_Cache.depthWrite = 1;
        }
        // As with blending, the next SetDepthState must not return early, or depth writes would
        // stay on for a state that wants them off.
        m_Cache.depthState = nullptr;
        gGL.ClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        gGL.ClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // The chosen buffers are cleared in one call, and nothing is sent if no flag is left.
    if (bits != 0)
        gGL.Clear(bits);
}

void GfxDeviceGL::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Covers the whole state together with the alpha reference. Past this point each group of
    // settings is compared on its own, so two states that share most values cost few calls.
    if (!TakeCurrentBlendState(m_Cache.blendState, m_Cache.alphaRef, state, alphaRef))
        return;
    const GfxBlendState& desc = state->sourceState;

    // A depth-only target gets mask 0 whatever the state asks for, matching Clear, which drops the
    // colour flag for such targets.
    const int mask = IsActiveColorDepthOnly() ? 0 : desc.renderTargetWriteMask;
    if (mask != m_Cache.colorMask)
    {
        gGL.ColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                      (mask & kColorWriteA) != 0);
        m_Cache.colorMask = mask;
    }

    // Factors One and Zero for both colour and alpha count as no blending. Under addition, a
    // source of 0.3 over 0.8 gives 0.3 * 1 + 0.8 * 0 = 0.3, the plain source.
    const bool blendNeeded = !(desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                               desc.srcBlendAlpha == desc.srcBlend && desc.dstBlendAlpha == desc.dstBlend);
    if (blendNeeded)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Factors are compared and sent only while blending is needed. An opaque state leaves them
        // and their cached values alone, so returning to the earlier blend state only has to
        // enable blending.
        if (desc.srcBlend != m_Cache.srcBlend || desc.dstBlend != m_Cache.dstBlend ||
            desc.srcBlendAlpha != m_Cache.srcBlendAlpha || desc.dstBlendAlpha != m_Cache.dstBlendAlpha)
        {
            // Without separate alpha support the colour factors serve alpha too. The requested
            // alpha factors are cached all the same, so an unchanged state is not sent again.
            if (caps.hasSeparateAlphaBlend)
                gGL.BlendFuncSeparate(kGLBlendFactors[desc.srcBlend], kGLBlendFactors[desc.dstBlend],
                                      kGLBlendFactors[desc.srcBlendAlpha], kGLBlendFactors[desc.dstBlendAlpha]);
            else
                gGL.BlendFunc(kGLBlendFactors[desc.srcBlend], kGLBlendFactors[desc.dstBlend]);
            m_Cache.srcBlend = desc.srcBlend;
            m_Cache.dstBlend = desc.dstBlend;
            m_Cache.srcBlendAlpha = desc.srcBlendAlpha;
            m_Cache.dstBlendAlpha = desc.dstBlendAlpha;
        }
        // An operation the driver lacks leaves the previous one in force and uncached, so the next
        // state tries again.
        if ((desc.blendOp != m_Cache.blendOp || desc.blendOpAlpha != m_Cache.blendOpAlpha) &&
            IsBlendOpSupported(desc.blendOp) && IsBlendOpSupported(desc.blendOpAlpha))
        {
            if (caps.hasSeparateAlphaBlend)
                gGL.BlendEquationSeparate(kGLBlendOps[desc.blendOp], kGLBlendOps[desc.blendOpAlpha]);
            else
                gGL.BlendEquation(kGLBlendOps[desc.blendOp]);
            m_Cache.blendOp = desc.blendOp;
            m_Cache.blendOpAlpha = desc.blendOpAlpha;
        }
        if (m_Cache.blendEnabled != 1)
        {
            gGL.Enable(GL_BLEND);
            m_Cache.blendEnabled = 1;
        }
    }
    else if (m_Cache.blendEnabled != 0)
    {
        gGL.Disable(GL_BLEND);
        m_Cache.blendEnabled = 0;
    }

    // The cache holds the engine's function, not the OpenGL one, so "disabled" can be told apart
    // from "never". The reference value counts too, as glAlphaFunc sets both together.
    if (desc.alphaTest != m_Cache.alphaFunc || alphaRef != m_Cache.alphaValue)
    {
        if (desc.alphaTest != kFuncDisabled)
        {
            gGL.AlphaFunc(static_cast<const DeviceBlendStateGL*>(state)->alphaFunc, alphaRef);
            gGL.Enable(GL_ALPHA_TEST);
        }
        else
            gGL.Disable(GL_ALPHA_TEST);
        m_Cache.alphaFunc = desc.alphaTest;
        m_Cache.alphaValue = alphaRef;
    }
}

void GfxDeviceGL::SetRasterState(const DeviceRasterState* state)
{
    if (state == m_Cache.rasterState)
        return;
    // Null is recorded without touching OpenGL. The next real state then passes the pointer check,
    // while the comparisons below still skip values that have not changed.
    m_Cache.rasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != m_Cache.cullMode)
    {
        if (desc.cullMode == kCullOff)
            gGL.Disable(GL_CULL_FACE);
        else
        {
            // Any mode other than off and front culls back faces.
            gGL.CullFace(desc.cullMode == kCullFront ? GL_FRONT : GL_BACK);
            gGL.Enable(GL_CULL_FACE);
        }
        m_Cache.cullMode = desc.cullMode;
    }
    const float units = float(desc.depthBias);
    if (desc.slopeScaledDepthBias != m_Cache.polygonOffsetFactor || units != m_Cache.polygonOffsetUnits)
    {
        gGL.PolygonOffset(desc.slopeScaledDepthBias, units);
        // The offset is enabled if either part is non-zero: a slope factor of 0 with -1 units
        // needs it, while 0 and 0 switches it off.
        SetGLCapability(GL_POLYGON_OFFSET_FILL, desc.slopeScaledDepthBias != 0.0f || units != 0.0f);
        m_Cache.polygonOffsetFactor = desc.slopeScaledDepthBias;
        m_Cache.polygonOffsetUnits = units;
    }
}

void GfxDeviceGL::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_Cache.depthState)
        return;
    // Null only clears the remembered object, as in SetRasterState; the test and the write mask
    // stay as they are.
    m_Cache.depthState = state;
    if (state == nullptr)
        return;
    const GfxDepthState& desc = state->sourceState;
    if (desc.depthFunc != m_Cache.depthFunc)
    {
        if (desc.depthFunc == kFuncDisabled)
            gGL.Disable(GL_DEPTH_TEST);
        else
        {
            gGL.DepthFunc(static_cast<const DeviceDepthStateGL*>(state)->depthFunc);
            gGL.Enable(GL_DEPTH_TEST);
        }
        m_Cache.depthFunc = desc.depthFunc;
    }
    // Compared with the cached mask and not with the previous state object, because Clear may have
    // turned depth writes on in between.
    if (int(desc.depthWrite) != m_Cache.depthWrite)
    {
        gGL.DepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
        m_Cache.depthWrite = desc.depthWrite ? 1 : 0;
    }
}

void GfxDeviceGL::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is not part of the state object, so the same object with another
    // reference has to be sent again.
    if (state == m_Cache.stencilState && stencilRef == m_Cache.stencilRef)
        return;
    m_Cache.stencilState = state;
    m_Cache.stencilRef = stencilRef;
    if (state == nullptr)
        return;
    const DeviceStencilStateGL& gl = *static_cast<const DeviceStencilStateGL*>(state);
    const GfxStencilState& desc = state->sourceState;
    // There is no cache for single stencil values: a change of object or reference sends the whole
    // set.
    SetGLCapability(GL_STENCIL_TEST, desc.stencilEnable);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        gGL.StencilFuncSeparate(GL_FRONT, gl.funcFront, stencilRef, desc.readMask);
        gGL.StencilOpSeparate(GL_FRONT, gl.failFront, gl.zFailFront, gl.passFront);
        gGL.StencilFuncSeparate(GL_BACK, gl.funcBack, stencilRef, desc.readMask);
        gGL.StencilOpSeparate(GL_BACK, gl.failBack, gl.zFailBack, gl.passBack);
    }
    else
    {
        // Without two-sided support one set serves both faces, and the back-face values of the
        // state have no effect.
        gGL.StencilFunc(gl.funcFront, stencilRef, desc.readMask);
        gGL.StencilOp(gl.failFront, gl.zFailFront, gl.passFront);
    }
    gGL.StencilMask(desc.writeMask);
}

void GfxDeviceGL::SetSRGBWrite(bool enable)
{
    SetGLCapability(GL_FRAMEBUFFER_SRGB, enable);
}

bool GfxDeviceGL::GetSRGBWrite()
{
    // SetSRGBWrite keeps no copy of the flag, so the answer comes from OpenGL itself.
    return gGL.IsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
}

// Clockwise when the odd-negative-scale flag equals the user's reversed-backface flag. Culling follows
// a change by re-applying the current raster state.
void GfxDeviceGL::ApplyFrontFace()
{
    // Each flag turns the winding round once, so two cancel out: both off gives clockwise, one on
    // gives counter-clockwise, and both on gives clockwise again.
    const int clockwise = m_OddNegativeScale == m_UserBackface ? 1 : 0;
    if (clockwise == m_Cache.frontFaceCW)
        return;
    gGL.FrontFace(clockwise ? GL_CW : GL_CCW);
    m_Cache.frontFaceCW = clockwise;
    const DeviceRasterState* raster = m_Cache.rasterState;
    if (raster != nullptr && raster->sourceState.cullMode != kCullOff)
    {
        SetRasterState(nullptr);
        SetRasterState(raster);
    }
}

void GfxDeviceGL::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackface)
        return;
    m_UserBackface = enable;
    ApplyFrontFace();
}

void GfxDeviceGL::SetWireframe(bool wire)
{
    // OpenGL has separate offset switches for filled and line polygons. This one lets the depth
    // bias set by SetRasterState act on wireframe edges too.
    SetGLCapability(GL_POLYGON_OFFSET_LINE, wire);
    gGL.PolygonMode(GL_FRONT_AND_BACK, wire ? GL_LINE : GL_FILL);
    m_Wireframe = wire;
}

void GfxDeviceGL::SetViewport(int x, int y, int width, int height)
{
    // A copy is kept so that GetViewport can answer without asking the driver. The call itself is
    // sent each time, with no comparison.
    m_Viewport.Set(x, y, width, height);
    gGL.Viewport(x, y, width, height);
}

void GfxDeviceGL::GetViewport(int outRect[4]) const
{
    m_Viewport.CopyTo(outRect);
}

void GfxDeviceGL::SetScissorRect(int x, int y, int width, int height)
{
    // Only the on/off switch is cached; the rectangle is sent on each call.
    if (m_Cache.scissorEnabled != 1)
    {
        gGL.Enable(GL_SCISSOR_TEST);
        m_Cache.scissorEnabled = 1;
    }
    m_ScissorRect.Set(x, y, width, height);
    gGL.Scissor(x, y, width, height);
}

void GfxDeviceGL::DisableScissor()
{
    // The rectangle is kept, so GetScissorRect still returns the last one set while the test is
    // off. An unknown state of -1 also leads to the disabling call.
    if (m_Cache.scissorEnabled != 0)
    {
        gGL.Disable(GL_SCISSOR_TEST);
        m_Cache.scissorEnabled = 0;
    }
}

void GfxDeviceGL::GetScissorRect(int outRect[4]) const
{
    m_ScissorRect.CopyTo(outRect);
}
