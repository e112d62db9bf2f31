// Bindings of ZeltaEngine.GL: immediate-mode geometry, the device matrices and their stacks, pixel
// views and viewports, clearing and device state, for scripts that draw directly (typically in
// OnPostRender).

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// GL's mode numbers as the script gives them.
enum ScriptGLMode
{
    // These values come from managed code and must keep their numbers. The gaps between them, such
    // as 2, 3 and 6, are refused by GL_CUSTOM_Begin.
    kScriptGLLines = 1,
    kScriptGLTriangles = 4,
    kScriptGLTriangleStrip = 5,
    kScriptGLQuads = 7
};

// Takes three separate floats, while the INTERNAL_CALL form below takes a pointer to a vector.
// Both end in the same device call.
void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f* vertex)
{
    GetGfxDevice().ImmediateVertex(vertex->x, vertex->y, vertex->z);
}

// Passes the four components on as floats, with no clamping here, so values above 1 reach the
// device unchanged.
void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf* color)
{
    GetGfxDevice().ImmediateColor(color->r, color->g, color->b, color->a);
}

// Sets the coordinate on all texture units at once. The MultiTexCoord bindings set a single unit.
void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f* coordinate)
{
    GetGfxDevice().ImmediateTexCoordAll(coordinate->x, coordinate->y, coordinate->z);
}

void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}

void GL_CUSTOM_TexCoord2(float x, float y)
{
    // A two-component coordinate is a three-component one with z at 0, so TexCoord2(0.5, 1) equals
    // TexCoord3(0.5, 1, 0).
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    // The unit number is passed through with no range check here.
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f* coordinate)
{
    GetGfxDevice().ImmediateTexCoord(unit, coordinate->x, coordinate->y, coordinate->z);
}

void GL_CUSTOM_Begin(int mode)
{
    // Left unset on purpose: each accepted case assigns it, and the default branch raises and so
    // must not return.
    GfxPrimitiveType type;
    switch (mode)
    {
    case kScriptGLTriangles: type = kPrimitiveTriangles; break;
    case kScriptGLTriangleStrip: type = kPrimitiveTriangleStrip; break;
    case kScriptGLQuads: type = kPrimitiveQuads; break;
    case kScriptGLLines: type = kPrimitiveLines; break;
    // An unknown mode raises before ImmediateBegin is reached, so the device is not left inside a
    // primitive that was never properly started.
    default: RaiseZeltaException("Invalid mode for GL.Begin");
    }
    // Opens the primitive that the vertex, colour and coordinate calls above feed, until
    // GL_CUSTOM_End closes it.
    GetGfxDevice().ImmediateBegin(type);
}

void GL_CUSTOM_End()
{
    GetGfxDevice().ImmediateEnd();
}

void GL_CUSTOM_LoadOrtho()
{
    // The two numbers are the near and far limits of the depth range, so geometry drawn at z 0
    // lies inside it.
    LoadFullScreenOrthoMatrix(GetGfxDevice(), -1.0f, 100.0f);
}

// The pixels of the camera being rendered; nothing outside a camera's render.
void GL_CUSTOM_LoadPixelMatrix()
{
    const RenderManager* manager = GetRenderManagerPtr();
    // The manager is tested as well as the camera, so a call made before the render manager exists
    // is ignored instead of failing.
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
        LoadPixelMatrix(camera->GetPixelRect(true), GetGfxDevice(), true);
}

void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    // Turns four edges into a corner and a size. Left 0, right 800, bottom 0, top 600 gives a
    // rectangle at 0,0 of 800 by 600. With bottom 600 and top 0 the height becomes -600, which
    // turns the y axis over.
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true);
}

void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf* rect)
{
    SetGLViewport(GetGfxDevice(), *rect);
}

void GL_CUSTOM_LoadIdentity()
{
    // Resets the view matrix only. A world matrix set through MultMatrix is not touched by this
    // call.
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f* matrix)
{
    // Reads world and view combined, while the setter below writes only the view. Reading and
    // writing back therefore gives the same result only while the world matrix is identity.
    GetGfxDevice().GetWorldViewMatrix(matrix->GetPtr());
}

void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f* matrix)
{
    GetGfxDevice().SetViewMatrix(matrix->GetPtr());
}

void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f* matrix)
{
    // Replaces the world matrix and does not multiply it into the previous one, so two calls in a
    // row leave only the second in force.
    GetGfxDevice().SetWorldMatrix(matrix->GetPtr());
}

void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
{
    // The matrix goes to the device as given. Converting it for the device's clip space is the
    // separate job of GetGPUProjectionMatrix.
    GetGfxDevice().SetProjectionMatrix(matrix->GetPtr());
}

// Saves the device matrices so that a script can change them and restore them with PopMatrix. Each
// push needs its own pop.
void GL_CUSTOM_PushMatrix()
{
    PushDeviceMatrices();
}

void GL_CUSTOM_PopMatrix()
{
    PopDeviceMatrices();
}

// The projection as this device's clip space wants it; y is flipped only for render textures on devices
// whose clip space is not OpenGL's.
void GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f* projection, ScriptingBool renderIntoTexture,
                                                    Matrix4x4f* result)
{
    const bool openGLStyle = GetGfxDevice().UsesReverseY();
    *result = *projection;
    CalculateDeviceProjectionMatrix(result->GetPtr(), openGLStyle,
                                    ScriptingBoolIsTrue(renderIntoTexture) && !openGLStyle);
}

ScriptingBool GL_Get_wireframe()
{
    return GetGfxDevice().GetWireframe() ? 1 : 0;
}

void GL_Set_wireframe(ScriptingBool value)
{
    GetGfxDevice().SetWireframe(ScriptingBoolIsTrue(value));
}

void GL_CUSTOM_SetRevertBackfacing(ScriptingBool revert)
{
    GetGfxDevice().SetUserBackfaceMode(ScriptingBoolIsTrue(revert));
}

void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(ScriptingBool clearDepth, ScriptingBool clearColor,
                                            const ColorRGBAf* color, float depth)
{
    // Starting from no flags, colour alone gives kGfxClearColor, and depth alone gives the depth
    // and stencil flags.
    UInt32 flags = 0;
    if (ScriptingBoolIsTrue(clearColor))
        flags |= kGfxClearColor;
    // Stencil has no switch of its own on the script side, so it is cleared together with depth.
    if (ScriptingBoolIsTrue(clearDepth))
        flags |= kGfxClearDepth | kGfxClearStencil;
    // The last argument is the stencil value, fixed at 0. The call is made even when both switches
    // are off, with empty flags.
    GetGfxDevice().Clear(flags, color->GetPtr(), depth, 0);
}

void GL_CUSTOM_ClearWithSkybox(ScriptingBool clearDepth, MonoObject* camera)
{
    // The camera is resolved without raising, so a null or destroyed one is passed on as null.
    ClearWithSkybox(ScriptingBoolIsTrue(clearDepth), ResolveScriptingWrapper<Camera>(camera));
}

void GL_CUSTOM_InvalidateState()
{
    // The matrices are saved around the invalidation and restored after it, so the script keeps
    // its view and projection. The order matters: a push made after the invalidation would save
    // whatever it had left behind.
    PushDeviceMatrices();
    GetGfxDevice().InvalidateState();
    PopDeviceMatrices();
}

void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    GetGfxDevice().IssuePluginEvent(eventID);
}

const char* const kGLBindingNames[] = {
    "ZeltaEngine.GL::Vertex3",
    "ZeltaEngine.GL::INTERNAL_CALL_Vertex",
    "ZeltaEngine.GL::INTERNAL_CALL_Color",
    "ZeltaEngine.GL::INTERNAL_CALL_TexCoord",
    "ZeltaEngine.GL::TexCoord2",
    "ZeltaEngine.GL::TexCoord3",
    "ZeltaEngine.GL::MultiTexCoord2",
    "ZeltaEngine.GL::MultiTexCoord3",
    "ZeltaEngine.GL::INTERNAL_CALL_MultiTexCoord",
    "ZeltaEngine.GL::Begin",
    "ZeltaEngine.GL::End",
    "ZeltaEngine.GL::LoadOrtho",
    "ZeltaEngine.GL::LoadPixelMatrix",
    "ZeltaEngine.GL::LoadPixelMatrixArgs",
    "ZeltaEngine.GL::INTERNAL_CALL_Viewport",
    "ZeltaEngine.GL::INTERNAL_CALL_LoadProjectionMatrix",
    "ZeltaEngine.GL::LoadIdentity",
    "ZeltaEngine.GL::INTERNAL_get_modelview",
    "ZeltaEngine.GL::INTERNAL_set_modelview",
    "ZeltaEngine.GL::INTERNAL_CALL_MultMatrix",
    "ZeltaEngine.GL::PushMatrix",
    "ZeltaEngine.GL::PopMatrix",
    "ZeltaEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix",
    "ZeltaEngine.GL::get_wireframe",
    "ZeltaEngine.GL::set_wireframe",
    "ZeltaEngine.GL::SetRevertBackfacing",
    "ZeltaEngine.GL::INTERNAL_CALL_Internal_Clear",
    "ZeltaEngine.GL::ClearWithSkybox",
    "ZeltaEngine.GL::InvalidateState",
    "ZeltaEngine.GL::IssuePluginEvent",
    nullptr,
};

// The order follows the names above, not the order of the definitions. TexCoord2 comes before
// TexCoord3 here, and LoadProjectionMatrix before LoadIdentity.
const void* const kGLBindingFunctions[] = {
    BINDING_FUNCTION(GL_CUSTOM_Vertex3),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_Vertex),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_Color),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_TexCoord),
    BINDING_FUNCTION(GL_CUSTOM_TexCoord2),
    BINDING_FUNCTION(GL_CUSTOM_TexCoord3),
    BINDING_FUNCTION(GL_CUSTOM_MultiTexCoord2),
    BINDING_FUNCTION(GL_CUSTOM_MultiTexCoord3),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_MultiTexCoord),
    BINDING_FUNCTION(GL_CUSTOM_Begin),
    BINDING_FUNCTION(GL_CUSTOM_End),
    BINDING_FUNCTION(GL_CUSTOM_LoadOrtho),
    BINDING_FUNCTION(GL_CUSTOM_LoadPixelMatrix),
    BINDING_FUNCTION(GL_CUSTOM_LoadPixelMatrixArgs),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_Viewport),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix),
    BINDING_FUNCTION(GL_CUSTOM_LoadIdentity),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_get_modelview),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_set_modelview),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_MultMatrix),
    BINDING_FUNCTION(GL_CUSTOM_PushMatrix),
    BINDING_FUNCTION(GL_CUSTOM_PopMatrix),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix),
    BINDING_FUNCTION(GL_Get_wireframe),
    BINDING_FUNCTION(GL_Set_wireframe),
    BINDING_FUNCTION(GL_CUSTOM_SetRevertBackfacing),
    BINDING_FUNCTION(GL_CUSTOM_INTERNAL_CALL_Internal_Clear),
    BINDING_FUNCTION(GL_CUSTOM_ClearWithSkybox),
    BINDING_FUNCTION(GL_CUSTOM_InvalidateState),
    BINDING_FUNCTION(GL_CUSTOM_IssuePluginEvent),
    nullptr,
};
// Catches an entry added to one table only, the terminating null included. It cannot catch a wrong
// order.
static_assert(std::size(kGLBindingNames) == std::size(kGLBindingFunctions));
} // namespace

void RegisterGLBindings()
{
    RegisterInternalCallTable(kGLBindingNames, kGLBindingFunctions);
}
