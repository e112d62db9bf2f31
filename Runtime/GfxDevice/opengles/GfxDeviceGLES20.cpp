/*
 * Runs the core of the ES 2.0 device: its start and end, clears, the blend, depth, stencil and
 * raster states, the current program and presenting. State descriptions become cached objects with
 * their GL values worked out beforehand, and the setters return early when the current object
 * comes back. Behind that check, mirrored GL values save further driver calls. Code that changes
 * GL past the setters, as Clear does, must therefore correct the mirror and drop the current
 * object. InvalidateState makes the mirror unknown again, and the context has to exist before the
 * device is constructed.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxResourceReload.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ReadbackTarget.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionProgramsGLES20.h"
#include "Runtime/GfxDevice/opengles/GLES20VertexAttributes.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESContext.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESStateMirror.h"
#include "Runtime/GfxDevice/opengles/VBOGLES20.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

namespace
{
const int kAllColorChannels = 15;

// By BlendMode and BlendOp.
const GLenum kGLESBlendFactors[kBlendCount] = {GL_ZERO,
                                               GL_ONE,
                                               GL_DST_COLOR,
                                               GL_SRC_COLOR,
                                               GL_ONE_MINUS_DST_COLOR,
                                               GL_SRC_ALPHA,
                                               GL_ONE_MINUS_SRC_COLOR,
                                               GL_DST_ALPHA,
                                               GL_ONE_MINUS_DST_ALPHA,
                                               GL_SRC_ALPHA_SATURATE,
                                               GL_ONE_MINUS_SRC_ALPHA};
// The order has to follow BlendOp, since CreateBlendState uses the operation as the index. The
// last two entries come from an extension, which SetBlendState checks for before using them.
const GLenum kGLESBlendEquations[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                                   GL_MIN_EXT, GL_MAX_EXT};

// By StencilOp.
const GLenum kGLESStencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

bool IsMinOrMax(GLenum equation)
{
    return equation == GL_MIN_EXT || equation == GL_MAX_EXT;
}

// By CompareFunction; "disabled" turns the test off instead.
const GLenum kGLESCompareFunctions[kFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
} // namespace

GfxDeviceGLES20::GfxDeviceGLES20()
{
    ConsolePrintf("Creating OpenGLES2.0 graphics device\n");
    m_Renderer = kGfxRendererOpenGLES20;
    m_UsesReverseY = true; // OpenGL texture coordinates
    // With a context present this also calls GL, which is why CreateGLES20GfxDevice makes the
    // context before it constructs the device.
    InvalidateState();
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
    // The generated programs and the render targets' frame buffers live in this context.
    ClearFixedFunctionPrograms();
    DeleteRenderTargetFramebuffers();
    // Comes last, because the deletions above need the context their GL objects belong to.
    DestroyEGLContext();
}

void GfxDeviceGLES20::OnDeviceCreated(bool)
{
    RecreateAllVBOs();
    ReloadGfxResources(kReloadTextures | kReloadShaders | kReleaseRenderTextures);
    ClearFixedFunctionPrograms();
    DeleteRenderTargetFramebuffers();
    // The mirror is reset at the end, so nothing recorded while the objects were being remade is
    // carried into the next draw.
    InvalidateState();
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = ENGINE_NEW(VBOGLES20, kMemGfxDevice)(*this);
    OnCreateVBO(vbo);
    return vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    // Later calls return this same object, which the device owns and its destructor deletes.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ENGINE_NEW(DynamicVBOGLES20, kMemGfxDevice)(*this);
    return *m_DynamicVBO;
}

// Gives the mirror values that no real setting matches, such as -1 or ~0u, so the next setters
// find a difference and call GL. The current state objects become null for the same reason:
// otherwise the early return in a setter would hide that GL has to be told again.
void GfxDeviceGLES20::InvalidateState()
{
    ResetTransforms();
    m_LightCount = 0;
    m_ColorMask = -1;
    m_BlendEnabled = -1;
    for (unsigned& factor : m_BlendFactors)
        factor = ~0u;
    m_BlendEquations[0] = m_BlendEquations[1] = ~0u;
    m_AlphaFunc = -1;
    m_AlphaRef = -1.0f;
    m_CurrentBlendState = nullptr;
    m_CurrentAlphaRef = -1.0f;
    m_DepthFunc = -1;
    m_DepthWrite = -1;
    m_RasterMirror = GLESRasterMirror();
    m_CurrentDepthState = nullptr;
    m_CurrentStencilState = nullptr;
    m_CurrentStencilRef = -1;
    m_CurrentRasterState = nullptr;
    m_CurrentProgram = -1;
    m_UserProgram = nullptr;
    m_FogParams.mode = kFogUnknown;
    for (TextureUnit& unit : m_TextureUnits)
        unit = TextureUnit();
    m_ActiveTextureUnit = -1;
    for (TextureStage& stage : m_Stages)
        stage = TextureStage();
    m_StageCount = 0;
    m_VertexHasColor = true;
    m_Viewport = m_Scissor = DeviceRect();
    m_ScissorEnabled = -1;
    m_UserBackface = m_FlipBackface = false;
    m_FrontFace = 0;
    // Without a context only the members are reset. With one, the zero in m_FrontFace forces a
    // glFrontFace call, and as both reversal flags are now false it sets GL_CW.
    if (HasEGLContext())
    {
        ApplyFrontFace();
        DisableGLES20VertexAttributes();
    }
}

// ===================================================================================================
// Clearing

void GfxDeviceGLES20::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        // glClear obeys the colour mask, so a mask of red alone would leave green, blue and alpha
        // uncleared. Dropping the current blend state makes the next SetBlendState apply its own
        // mask again, even for the object that was in use before.
        if (m_ColorMask != kAllColorChannels)
        {
            gGLES.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_ColorMask = kAllColorChannels;
            m_CurrentBlendState = nullptr;
        }
        gGLES.glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // A closed depth mask would keep glClear from writing depth. Because the current depth
        // state is dropped and the mirror says 1, the next state without depth writes finds 0
        // against 1 and closes the mask again.
        gGLES.glDepthMask(GL_TRUE);
        m_DepthWrite = 1;
        m_CurrentDepthState = nullptr;
        gGLES.glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        gGLES.glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // The requested buffers are cleared in one call. The scissor rectangle, when enabled, limits
    // it; with no flags set, bits is 0 and nothing is cleared.
    gGLES.glClear(bits);
}

// ===================================================================================================
// Blend, depth and raster states

const DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
    // The states live in a std::map, whose elements stay in place as it grows. That matters
    // because the setters keep and compare pointers to these objects.
    return FindOrCreateDeviceState(m_BlendStates, state,
                                   [&state](DeviceBlendStateGLES20& object)
                                   {
                                       // A mode past the end of the table becomes one, and an
                                       // operation past its end becomes add, so neither reads
                                       // beyond the arrays.
                                       auto factor = [](BlendMode mode)
                                       { return kGLESBlendFactors[mode < kBlendCount ? mode : kBlendOne]; };
                                       auto equation = [](BlendOp op)
                                       { return kGLESBlendEquations[op < kBlendOpCount ? op : kBlendOpAdd]; };
                                       object.srcColor = factor(state.srcBlend);
                                       object.dstColor = factor(state.dstBlend);
                                       object.srcAlpha = factor(state.srcBlendAlpha);
                                       object.dstAlpha = factor(state.dstBlendAlpha);
                                       object.colorEquation = equation(state.blendOp);
                                       object.alphaEquation = equation(state.blendOpAlpha);
                                   });
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The reference is passed along with the object, since the same object with a new reference
    // still has to reach the m_AlphaRef update at the end.
    if (!TakeCurrentBlendState(m_CurrentBlendState, m_CurrentAlphaRef, state, alphaRef))
        return;
    const auto& blend = *static_cast<const DeviceBlendStateGLES20*>(state);
    const GfxBlendState& desc = blend.sourceState;
    ApplyGLESColorMask(desc.renderTargetWriteMask, m_ColorMask);
    const unsigned factors[4] = {blend.srcColor, blend.dstColor, blend.srcAlpha, blend.dstAlpha};
    // Source times one plus destination times zero is the source itself, so these four factors
    // stand for no blending.
    const bool off =
        factors[0] == GL_ONE && factors[1] == GL_ZERO && factors[2] == GL_ONE && factors[3] == GL_ZERO;
    // While blending is off, factors and equations are neither sent nor recorded. The mirror keeps
    // what GL last received, so the next blending state is compared with the truth.
    if (!off)
    {
        if (!std::equal(factors, factors + 4, m_BlendFactors))
        {
            gGLES.glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
            std::copy(factors, factors + 4, m_BlendFactors);
        }
        // Without the min/max extension the driver would reject those equations.
        const bool unsupported = !GetGraphicsCaps().hasBlendMinMax &&
                                 (IsMinOrMax(blend.colorEquation) || IsMinOrMax(blend.alphaEquation));
        if (!unsupported &&
            (blend.colorEquation != m_BlendEquations[0] || blend.alphaEquation != m_BlendEquations[1]))
        {
            gGLES.glBlendEquationSeparate(blend.colorEquation, blend.alphaEquation);
            m_BlendEquations[0] = blend.colorEquation;
            m_BlendEquations[1] = blend.alphaEquation;
        }
    }
    SetGLESCapability(GL_BLEND, !off, m_BlendEnabled);
    // These renderers take a test for alpha above almost nothing as no test at all.
    m_AlphaFunc =
        GLESAlphaTestFunction(desc.alphaTest, alphaRef, GetGraphicsCaps().gles.needsAlphaTestWorkaround);
    // The alpha test makes no GL call. Function and reference are only kept here for the generated
    // programs to apply.
    m_AlphaRef = alphaRef;
}

const DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateDeviceState(m_DepthStates, state,
                                   [](DeviceDepthStateGLES20& object)
                                   {
                                       const CompareFunction func = object.sourceState.depthFunc;
                                       // A disabled comparison gets a table value as well, but
                                       // SetDepthState turns the test off without reading it.
                                       object.depthFunc =
                                           kGLESCompareFunctions[func < kFuncCount ? func : kFuncAlways];
                                   });
}

const DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateDeviceState(m_StencilStates, state,
                                   [&state](DeviceStencilStateGLES20& object)
                                   {
                                       // Comparisons out of range become always and operations out
                                       // of range become keep, so such a value neither rejects
                                       // fragments nor alters the stencil buffer.
                                       auto func = [](CompareFunction f)
                                       { return kGLESCompareFunctions[f < kFuncCount ? f : kFuncAlways]; };
                                       auto op = [](StencilOp o)
                                       { return kGLESStencilOps[o < kStencilOpCount ? o : kStencilOpKeep]; };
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

const DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterState& state)
{
    // Nothing is translated beforehand: SetRasterState works from the stored description, so the
    // initializer is empty.
    return FindOrCreateDeviceState(m_RasterStates, state, [](DeviceRasterState&) {});
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepthState)
        return;
    m_CurrentDepthState = state;
    // Null is remembered but leaves GL as it is. The next real state gets past the pointer check
    // and is compared value by value with the mirror.
    if (state == nullptr)
        return;
    const GfxDepthState& desc = state->sourceState;
    // Only "disabled" turns the test off: "never" keeps it on and passes no fragment.
    if (desc.depthFunc != m_DepthFunc)
    {
        if (desc.depthFunc == kFuncDisabled)
            gGLES.glDisable(GL_DEPTH_TEST);
        else
        {
            gGLES.glDepthFunc(static_cast<const DeviceDepthStateGLES20*>(state)->depthFunc);
            gGLES.glEnable(GL_DEPTH_TEST);
        }
        // Holds the CompareFunction and not the GL value, because the table gives GL_NEVER twice
        // and could not tell disabled from never.
        m_DepthFunc = desc.depthFunc;
    }
    // Tracked apart from the comparison, so two states that differ only in depth writes cost one
    // glDepthMask call. While the depth test is disabled, GL writes no depth whatever the mask
    // says.
    if (int(desc.depthWrite) != m_DepthWrite)
    {
        gGLES.glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
        m_DepthWrite = desc.depthWrite ? 1 : 0;
    }
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference belongs to the check because GL takes it together with the comparison and read
    // mask. Past this point there is no mirror of single values: a change of reference alone sends
    // the whole state again.
    if (state == m_CurrentStencilState && stencilRef == m_CurrentStencilRef)
        return;
    m_CurrentStencilState = state;
    m_CurrentStencilRef = stencilRef;
    if (state == nullptr)
        return;
    const auto& stencil = *static_cast<const DeviceStencilStateGLES20*>(state);
    const GfxStencilState& desc = stencil.sourceState;
    if (desc.stencilEnable)
        gGLES.glEnable(GL_STENCIL_TEST);
    else
        gGLES.glDisable(GL_STENCIL_TEST);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        gGLES.glStencilFuncSeparate(GL_FRONT, stencil.funcFront, stencilRef, desc.readMask);
        gGLES.glStencilOpSeparate(GL_FRONT, stencil.failFront, stencil.zFailFront, stencil.passFront);
        gGLES.glStencilFuncSeparate(GL_BACK, stencil.funcBack, stencilRef, desc.readMask);
        gGLES.glStencilOpSeparate(GL_BACK, stencil.failBack, stencil.zFailBack, stencil.passBack);
    }
    else
    {
        // Without two-sided stencil the front settings serve both faces and the back ones are
        // ignored.
        gGLES.glStencilFunc(stencil.funcFront, stencilRef, desc.readMask);
        gGLES.glStencilOp(stencil.failFront, stencil.zFailFront, stencil.passFront);
    }
    // Sets the write mask of both faces, so one call serves either branch.
    gGLES.glStencilMask(desc.writeMask);
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    if (state == m_CurrentRasterState)
        return;
    m_CurrentRasterState = state;
    // As with depth, null changes nothing in GL: the last raster settings stay in force until
    // another object is set.
    if (state == nullptr)
        return;
    ApplyGLESRasterState(state->sourceState, m_RasterMirror);
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    m_UserBackface = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SetNormalizationAndBackface(int normalization, bool flipBackface)
{
    // The normalization is only stored. Just the reversal can lead to a GL call here.
    m_Normalization = normalization;
    m_FlipBackface = flipBackface;
    ApplyFrontFace();
}

void GfxDeviceGLES20::ApplyFrontFace()
{
    // Two reversals cancel out: false with false and true with true both give GL_CW, while a
    // single true gives GL_CCW.
    const GLenum frontFace = m_UserBackface == m_FlipBackface ? GL_CW : GL_CCW;
    if (frontFace == m_FrontFace)
        return;
    gGLES.glFrontFace(frontFace);
    m_FrontFace = frontFace;
}

// ===================================================================================================
// The current program

void GfxDeviceGLES20::SetCurrentProgram(unsigned program)
{
    // Program changes have to come through here. A glUseProgram made elsewhere would leave the
    // mirror stale, and a later request for the recorded program would be skipped. After
    // InvalidateState the mirror is -1, so the next program is bound whatever it is.
    if (m_CurrentProgram == int(program))
        return;
    gGLES.glUseProgram(program);
    m_CurrentProgram = int(program);
}

// ===================================================================================================
// Presenting

void GfxDeviceGLES20::PresentFrame()
{
    SwapEGLBuffers();
}

// ===================================================================================================
// Creation

GfxDevice* CreateGLES20GfxDevice(WindowHandle window, int width, int height)
{
    // The context comes first, as reading the capabilities and constructing the device both need
    // it. On failure the global capabilities are left as they were.
    if (!CreateEGLWindowContext(window, width, height))
        return nullptr;
    GraphicsCaps& caps = GetGraphicsCaps();
    // Reset to defaults before filling, so no value set for another device survives. The setters
    // read these capabilities, for instance hasTwoSidedStencil, so they must be complete before
    // the device is used.
    caps = GraphicsCaps();
    InitializeGLES20Caps(caps);
    return ENGINE_NEW(GfxDeviceGLES20, kMemGfxDevice)();
}
