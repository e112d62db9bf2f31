// Bindings of ZeltaEngine.Camera: projection and viewport settings, matrices, point and ray conversions,
// explicit rendering and the lists of cameras.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <iterator>
#include <vector>

namespace
{
// Render flags of a camera rendered from a script: 2 restores the device state afterwards, 10 also
// leaves the camera's target active.
const int kScriptRenderFlags = 2;
// 10 is 2 + 8, so it contains the value of kScriptRenderFlags and the device state is still
// restored.
const int kScriptRenderDontRestoreFlags = 10;

// The instance bindings here share one pattern: ResolveSelf turns the managed wrapper into the
// native camera and raises if there is none, so the accessors need no null check of their own.
float Camera_Get_fieldOfView(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetFov();
}

// The value is handed to the camera as the script gave it; no range is checked at this level, and
// the same holds for the other scalar setters.
void Camera_Set_fieldOfView(MonoObject* self, float value)
{
    ResolveSelf<Camera>(self).SetFov(value);
}

float Camera_Get_nearClipPlane(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetNear();
}

// Near and far are set by separate calls and are not compared with each other here, so a script
// may pass through a state in which near lies beyond far.
void Camera_Set_nearClipPlane(MonoObject* self, float value)
{
    ResolveSelf<Camera>(self).SetNear(value);
}

float Camera_Get_farClipPlane(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetFar();
}

void Camera_Set_farClipPlane(MonoObject* self, float value)
{
    ResolveSelf<Camera>(self).SetFar(value);
}

// Returns the path as set on the camera, which can differ from the one it renders with; see
// get_actualRenderingPath.
int Camera_Get_renderingPath(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetRenderingPath();
}

void Camera_Set_renderingPath(MonoObject* self, int path)
{
    ResolveSelf<Camera>(self).SetRenderingPath(path);
}

// Asks the camera to work out the path instead of reading the setting, so the result may differ
// from what set_renderingPath was given. It has no setter.
int Camera_Get_actualRenderingPath(MonoObject* self)
{
    return ResolveSelf<Camera>(self).CalculateRenderingPath();
}

// HDR as the camera can use it: asked for, and supported by the device.
ScriptingBool Camera_Get_hdr(MonoObject* self)
{
    return ResolveSelf<Camera>(self).CalculateUsingHDR() ? 1 : 0;
}

// Sets only the request. The getter returns the calculated answer, so a script that sets true can
// still read false back on a device without support.
void Camera_Set_hdr(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Camera>(self).SetHDR(ScriptingBoolIsTrue(value));
}

float Camera_Get_orthographicSize(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetOrthographicSize();
}

void Camera_Set_orthographicSize(MonoObject* self, float value)
{
    ResolveSelf<Camera>(self).SetOrthographicSize(value);
}

// Native bool is turned into an explicit 1 or 0 on its way to managed code, as in the other flag
// getters.
ScriptingBool Camera_Get_orthographic(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetOrthographic() ? 1 : 0;
}

// A managed flag goes through ScriptingBoolIsTrue before it reaches the camera; the other flag
// setters do the same.
void Camera_Set_orthographic(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Camera>(self).SetOrthographic(ScriptingBoolIsTrue(value));
}

// The sort mode crosses as a plain int in both directions, with no check here that it names a
// known mode.
int Camera_Get_transparencySortMode(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetTransparencySortMode();
}

void Camera_Set_transparencySortMode(MonoObject* self, int mode)
{
    ResolveSelf<Camera>(self).SetTransparencySortMode(mode);
}

float Camera_Get_depth(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetDepth();
}

void Camera_Set_depth(MonoObject* self, float value)
{
    ResolveSelf<Camera>(self).SetDepth(value);
}

float Camera_Get_aspect(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetAspect();
}

void Camera_Set_aspect(MonoObject* self, float value)
{
    ResolveSelf<Camera>(self).SetAspect(value);
}

// The mask is unsigned in the engine and signed in scripts. The cast keeps the bits: a mask with
// all 32 bits set reads as -1, and one with only bit 31 set reads as a negative number.
int Camera_Get_cullingMask(MonoObject* self)
{
    return int(ResolveSelf<Camera>(self).GetCullingMask());
}

// The reverse cast: -1 from a script becomes 0xFFFFFFFF, which has the bit of each of the 32
// layers set.
void Camera_Set_cullingMask(MonoObject* self, int mask)
{
    ResolveSelf<Camera>(self).SetCullingMask(UInt32(mask));
}

// Uses the same signed and unsigned casts as the culling mask, but it is a separate setting:
// changing one of the two does not pass through the other.
int Camera_Get_eventMask(MonoObject* self)
{
    return int(ResolveSelf<Camera>(self).GetEventMask());
}

void Camera_Set_eventMask(MonoObject* self, int mask)
{
    ResolveSelf<Camera>(self).SetEventMask(UInt32(mask));
}

// Structs such as colours, rectangles and matrices are returned through a pointer supplied by the
// managed side, not as a return value. The pointer is written without a check, so it must refer to
// valid storage.
void Camera_CUSTOM_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf* value)
{
    *value = ResolveSelf<Camera>(self).GetBackgroundColor();
}

void Camera_CUSTOM_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* value)
{
    ResolveSelf<Camera>(self).SetBackgroundColor(*value);
}

// This pair works with the normalized viewport rectangle; the pixelRect pair below works with the
// screen rectangle of the same camera.
void Camera_CUSTOM_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    *value = ResolveSelf<Camera>(self).GetNormalizedViewportRect();
}

void Camera_CUSTOM_INTERNAL_set_rect(MonoObject* self, const Rectf* value)
{
    ResolveSelf<Camera>(self).SetNormalizedViewportRect(*value);
}

// Reads the rectangle that get_pixelWidth and get_pixelHeight also take their values from, so the
// three agree for an unchanged camera.
void Camera_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = ResolveSelf<Camera>(self).GetScreenViewportRect();
}

// Setter and getter use differently named camera methods: SetPixelRect here, GetScreenViewportRect
// for reading.
void Camera_CUSTOM_INTERNAL_set_pixelRect(MonoObject* self, const Rectf* value)
{
    ResolveSelf<Camera>(self).SetPixelRect(*value);
}

// Uses the helper for stored references and gives it the field name m_TargetTexture, where
// get_main and get_current use plain ObjectToScriptingObject. Keep the name in step with the
// camera's field.
MonoObject* Camera_Get_targetTexture(MonoObject* self)
{
    return StoredReferenceToScriptingObject(ResolveSelf<Camera>(self).GetTargetTexture(), "m_TargetTexture");
}

void Camera_Set_targetTexture(MonoObject* self, MonoObject* texture)
{
    // A texture that does not resolve becomes null and is passed on, with no error reported here.
    // The texture is resolved before self, so a missing camera raises only after that.
    RenderTexture* target = ResolveScriptingWrapper<RenderTexture>(texture);
    ResolveSelf<Camera>(self).SetTargetTexture(target);
}

// The surfaces come from the render textures the buffers name (the screen's are the device's own, null
// here); the surface pointers a script holds are never used.
void Camera_CUSTOM_SetTargetBuffersImpl(MonoObject* self, const ScriptingRenderBuffer* color,
                                        const ScriptingRenderBuffer* depth)
{
    // From here on a null texture stands for the screen's buffer, and the checks below depend on
    // that reading.
    RenderTexture* colorTexture = RenderTextureOfBuffer(*color);
    RenderTexture* depthTexture = RenderTextureOfBuffer(*depth);
    // The screen counts as 0 x 0. Two screen buffers therefore match, and so do two 256 x 256
    // textures, while a 256 x 256 colour texture with the screen's depth buffer is stopped by the
    // size test and gets its message.
    const int colorWidth = colorTexture != nullptr ? colorTexture->GetDataWidth() : 0;
    const int colorHeight = colorTexture != nullptr ? colorTexture->GetDataHeight() : 0;
    const int depthWidth = depthTexture != nullptr ? depthTexture->GetDataWidth() : 0;
    const int depthHeight = depthTexture != nullptr ? depthTexture->GetDataHeight() : 0;
    // Both dimensions must be equal: 512 x 256 with 256 x 512 is refused although the area is the
    // same. A refusal logs an error and returns, leaving the camera's targets as they were.
    if (colorWidth != depthWidth || colorHeight != depthHeight)
    {
        ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same ext.");
        return;
    }
    // Equal sizes do not prove equal kinds, so this test and the next require both buffers to come
    // from textures or both from the screen.
    if (colorTexture != nullptr && depthTexture == nullptr)
    {
        ErrorString("You're trying to set color buffer from the RenderTexture and depth buffer from the screen.");
        return;
    }
    if (colorTexture == nullptr && depthTexture != nullptr)
    {
        ErrorString("You're trying to set color buffer from the screen and depth buffer from the RenderTexture.");
        return;
    }
    // Here both textures are null or neither is. For the screen, three nulls are passed; otherwise
    // the colour surface, the depth surface and the texture that owns the colour buffer. Self is
    // resolved only now, so refused buffers are reported even when the camera is gone.
    ResolveSelf<Camera>(self).SetTargetBuffers(colorTexture != nullptr ? colorTexture->GetColorSurfaceHandle() : nullptr,
                                depthTexture != nullptr ? depthTexture->GetDepthSurfaceHandle() : nullptr,
                                colorTexture);
}

// Derived from the screen viewport rectangle at the time of the call, not stored apart, so it
// follows changes to rect and pixelRect. There is no setter for width or height alone.
float Camera_Get_pixelWidth(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetScreenViewportRect().width;
}

float Camera_Get_pixelHeight(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetScreenViewportRect().height;
}

// Read-only for scripts: to change the view, they set the opposite matrix, worldToCameraMatrix.
void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveSelf<Camera>(self).GetCameraToWorldMatrix();
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveSelf<Camera>(self).GetWorldToCameraMatrix();
}

// The matrix is passed on as given, with no test that it can be inverted. ResetWorldToCameraMatrix
// is the call that goes with it for leaving a custom matrix.
void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(MonoObject* self, const Matrix4x4f* value)
{
    ResolveSelf<Camera>(self).SetWorldToCameraMatrix(*value);
}

void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(MonoObject* self)
{
    ResolveSelf<Camera>(self).ResetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveSelf<Camera>(self).GetProjectionMatrix();
}

// As with the view matrix, a custom projection is passed on unchecked and is given up through
// ResetProjectionMatrix.
void Camera_CUSTOM_INTERNAL_set_projectionMatrix(MonoObject* self, const Matrix4x4f* value)
{
    ResolveSelf<Camera>(self).SetProjectionMatrix(*value);
}

void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self)
{
    ResolveSelf<Camera>(self).ResetProjectionMatrix();
}

// Goes with set_aspect, in the way the two matrix resets go with their setters.
void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(MonoObject* self)
{
    ResolveSelf<Camera>(self).ResetAspect();
}

// Computed or kept by the camera and only read here; scripts have no binding to set it.
void Camera_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<Camera>(self).GetVelocity();
}

int Camera_Get_clearFlags(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetClearFlags();
}

void Camera_Set_clearFlags(MonoObject* self, int flags)
{
    ResolveSelf<Camera>(self).SetClearFlags(flags);
}

// The point conversions return their struct by value, unlike the property getters above that fill
// a pointer. The managed declarations must follow the same convention. The input is read through
// the pointer without a null check.
Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).WorldToScreenPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).WorldToViewportPoint(*position);
}

// All three components are passed, so z takes part in the conversion back to the world; the ray
// versions below drop it.
Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).ViewportToWorldPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).ScreenToWorldPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).ScreenToViewportPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).ViewportToScreenPoint(*position);
}

// Only x and y choose the ray: (0.5, 0.5, 0) and (0.5, 0.5, 7) give the same one.
Ray Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).ViewportPointToRay(Vector2f(position->x, position->y));
}

// Drops z in the same way, with x and y in screen instead of viewport coordinates.
Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position)
{
    return ResolveSelf<Camera>(self).ScreenPointToRay(Vector2f(position->x, position->y));
}

// Static in scripts, so it takes no self and cannot raise for a missing one. The camera is looked
// up again at each call, and nothing is cached here.
MonoObject* Camera_Get_main()
{
    return ObjectToScriptingObject(FindMainCamera());
}

// Returns null when there is no render manager, instead of failing.
MonoObject* Camera_Get_current()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? ObjectToScriptingObject(manager->GetCurrentCamera()) : nullptr;
}

// On-screen cameras in depth order, then off-screen ones; a camera that no longer resolves is a null
// element.
MonoArray* Camera_Get_allCameras()
{
    // Holds base Object pointers because the array helper takes that type. Without a render
    // manager the list stays empty.
    std::vector<Object*> cameras;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Unresolved cameras are added as null instead of being skipped, so the length is the sum
        // of both lists: 2 on-screen and 1 off-screen cameras give 3 elements, the off-screen one
        // at index 2.
        for (const PPtr<Camera>& camera : manager->GetOnscreenCameras())
            cameras.push_back(camera.Get());
        for (const PPtr<Camera>& camera : manager->GetOffscreenCameras())
            cameras.push_back(camera.Get());
    }
    // The element class is given explicitly; the list of Object pointers does not carry it, and an
    // empty or all-null list has no element to take it from.
    return ObjectListToScriptingArray(cameras, ClassIDToScriptingClassFromManager(ClassID(Camera)));
}

// Static: reports the screen manager's size, not a camera's viewport, so it can differ from
// pixelWidth. The integer is converted to float for the managed signature.
float Camera_CUSTOM_GetScreenWidth()
{
    return float(GetScreenManager().GetWidth());
}

float Camera_CUSTOM_GetScreenHeight()
{
    return float(GetScreenManager().GetHeight());
}

void Camera_CUSTOM_DoClear(MonoObject* self)
{
    ResolveSelf<Camera>(self).DoClear();
}

// Renders with the camera's usual shaders: the null shader means no replacement, and the tag is
// left empty. RenderDontRestore differs only in its flags.
void Camera_CUSTOM_Render(MonoObject* self)
{
    ResolveSelf<Camera>(self).StandaloneRender(kScriptRenderFlags, nullptr, EngineString());
}

void Camera_CUSTOM_RenderWithShader(MonoObject* self, MonoObject* shader, MonoString* replacementTag)
{
    // A shader that does not resolve stays null and is passed on, which makes the shader argument
    // the same as in Render.
    Shader* replacement = ResolveScriptingWrapper<Shader>(shader);
    // Self is resolved before the tag is built, so a raise for a missing camera comes before there
    // is any string to release.
    Camera& camera = ResolveSelf<Camera>(self);
    const EngineString tag(ScriptingStringToCpp(replacementTag).c_str());
    camera.StandaloneRender(kScriptRenderFlags, replacement, tag);
}

// Unlike RenderWithShader this renders nothing; it stores a replacement on the camera, where it
// stays until it is set again or reset.
void Camera_CUSTOM_SetReplacementShader(MonoObject* self, MonoObject* shader, MonoString* replacementTag)
{
    Shader* replacement = ResolveScriptingWrapper<Shader>(shader);
    Camera& camera = ResolveSelf<Camera>(self);
    const EngineString tag(ScriptingStringToCpp(replacementTag).c_str());
    // The camera is given the shader's instance ID, not its pointer, and 0 means none. Passing a
    // null shader therefore stores the same ID as ResetReplacementShader.
    camera.SetReplacementShader(replacement != nullptr ? replacement->GetInstanceID() : 0, tag);
}

// Clears the shader ID and the tag together, so no tag from an earlier SetReplacementShader is
// left behind.
void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(MonoObject* self)
{
    ResolveSelf<Camera>(self).SetReplacementShader(0, EngineString());
}

ScriptingBool Camera_Get_useOcclusionCulling(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetUseOcclusionCulling() ? 1 : 0;
}

void Camera_Set_useOcclusionCulling(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Camera>(self).SetUseOcclusionCulling(ScriptingBoolIsTrue(value));
}

// The same call as Render except for the flags, which leave the camera's target active. A script
// that uses it has to deal with the active target itself.
void Camera_CUSTOM_RenderDontRestore(MonoObject* self)
{
    ResolveSelf<Camera>(self).StandaloneRender(kScriptRenderDontRestoreFlags, nullptr, EngineString());
}

// Never raises: a camera that does not resolve leaves no current camera and the screen as the target.
void Camera_CUSTOM_SetupCurrent(MonoObject* current)
{
    // Uses ResolveScriptingWrapper instead of ResolveSelf, because null is a valid argument here.
    // The return keeps the reset below from undoing the setup just made.
    if (Camera* camera = ResolveScriptingWrapper<Camera>(current))
    {
        camera->MakeCurrentAndSetupRender();
        return;
    }
    // The manager may be missing, and then only this step is skipped; the active render texture is
    // cleared either way.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
}

// Shared body of the two cubemap bindings. Target selects both the type the wrapper is resolved to
// and the StandaloneRenderToCubemap call that is made. The result is 0 for a missing cubemap or a
// failed render, and 1 otherwise.
template <class Target> ScriptingBool RenderToCubemap(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    // Checked before self, so a missing cubemap logs an error and returns 0 even when the camera
    // is gone as well. Only a missing camera raises.
    Target* target = ResolveScriptingWrapper<Target>(cubemap);
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return 0;
    }
    return ResolveSelf<Camera>(self).StandaloneRenderToCubemap(target, faceMask) ? 1 : 0;
}

// A render texture and a Cubemap asset are different native types, so each has its own entry
// point. The face mask is passed on unchanged by both.
ScriptingBool Camera_CUSTOM_Internal_RenderToCubemapRT(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    return RenderToCubemap<RenderTexture>(self, cubemap, faceMask);
}

ScriptingBool Camera_CUSTOM_Internal_RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    return RenderToCubemap<Cubemap>(self, cubemap, faceMask);
}

// Builds a new managed array of kNumLayers floats at each call. It is a copy: writing to an
// element does not change the camera until the array is assigned back through the setter.
MonoArray* Camera_Get_layerCullDistances(MonoObject* self)
{
    const float* distances = ResolveSelf<Camera>(self).GetLayerCullDistances();
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), kNumLayers);
    // The array is created with the single-precision class, so its elements have the size of the
    // native floats and can be filled directly.
    std::copy(distances, distances + kNumLayers, static_cast<float*>(GetScriptingArrayStart(array)));
    return array;
}

void Camera_Set_layerCullDistances(MonoObject* self, MonoArray* value)
{
    // Null has to be ruled out before the size is read from the array. Both array checks come
    // before self is resolved, so a bad array is what gets reported when both are wrong.
    if (value == nullptr)
        RaiseNullException("(null)");
    // The native setter receives a bare pointer with no length, so this check is what keeps it
    // from reading past the end. 31 and 33 elements are both refused; if kNumLayers changes, the
    // text of the message must change too.
    if (GetScriptingArraySize(value) != kNumLayers)
        RaiseZeltaException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    ResolveSelf<Camera>(self).SetLayerCullDistances(static_cast<const float*>(GetScriptingArrayStart(value)));
}

ScriptingBool Camera_Get_layerCullSpherical(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetLayerCullSpherical() ? 1 : 0;
}

// Belongs to the cull distances but is set separately, so assigning a new distance array does not
// touch it.
void Camera_Set_layerCullSpherical(MonoObject* self, ScriptingBool value)
{
    ResolveSelf<Camera>(self).SetLayerCullSpherical(ScriptingBoolIsTrue(value));
}

// The other camera is checked first, so a null one is reported even when self is gone.
void Camera_CUSTOM_CopyFrom(MonoObject* self, MonoObject* other)
{
    Camera* source = ResolveScriptingWrapper<Camera>(other);
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    // Copies from source into self, by reference, which is why a null source has to be turned away
    // above.
    ResolveSelf<Camera>(self).CopyFrom(*source);
}

int Camera_Get_depthTextureMode(MonoObject* self)
{
    return ResolveSelf<Camera>(self).GetDepthTextureMode();
}

// The mode crosses as a plain int and is not checked here.
void Camera_Set_depthTextureMode(MonoObject* self, int mode)
{
    ResolveSelf<Camera>(self).SetDepthTextureMode(mode);
}

// Every game object, null included, passes the camera's filter.
ScriptingBool Camera_CUSTOM_IsFiltered(MonoObject*)
{
    return 1;
}

// Names and functions are matched by position. The prefixes in the C++ names, such as CUSTOM, do
// not appear in the managed names, so compare the remaining part when adding or moving an entry.
const char* const kCameraBindingNames[] = {
    "ZeltaEngine.Camera::get_fieldOfView",
    "ZeltaEngine.Camera::set_fieldOfView",
    "ZeltaEngine.Camera::get_nearClipPlane",
    "ZeltaEngine.Camera::set_nearClipPlane",
    "ZeltaEngine.Camera::get_farClipPlane",
    "ZeltaEngine.Camera::set_farClipPlane",
    "ZeltaEngine.Camera::get_renderingPath",
    "ZeltaEngine.Camera::set_renderingPath",
    "ZeltaEngine.Camera::get_actualRenderingPath",
    "ZeltaEngine.Camera::get_hdr",
    "ZeltaEngine.Camera::set_hdr",
    "ZeltaEngine.Camera::get_orthographicSize",
    "ZeltaEngine.Camera::set_orthographicSize",
    "ZeltaEngine.Camera::get_orthographic",
    "ZeltaEngine.Camera::set_orthographic",
    "ZeltaEngine.Camera::get_transparencySortMode",
    "ZeltaEngine.Camera::set_transparencySortMode",
    "ZeltaEngine.Camera::get_depth",
    "ZeltaEngine.Camera::set_depth",
    "ZeltaEngine.Camera::get_aspect",
    "ZeltaEngine.Camera::set_aspect",
    "ZeltaEngine.Camera::get_cullingMask",
    "ZeltaEngine.Camera::set_cullingMask",
    "ZeltaEngine.Camera::get_eventMask",
    "ZeltaEngine.Camera::set_eventMask",
    "ZeltaEngine.Camera::INTERNAL_get_backgroundColor",
    "ZeltaEngine.Camera::INTERNAL_set_backgroundColor",
    "ZeltaEngine.Camera::INTERNAL_get_rect",
    "ZeltaEngine.Camera::INTERNAL_set_rect",
    "ZeltaEngine.Camera::INTERNAL_get_pixelRect",
    "ZeltaEngine.Camera::INTERNAL_set_pixelRect",
    "ZeltaEngine.Camera::get_targetTexture",
    "ZeltaEngine.Camera::set_targetTexture",
    "ZeltaEngine.Camera::SetTargetBuffersImpl",
    "ZeltaEngine.Camera::get_pixelWidth",
    "ZeltaEngine.Camera::get_pixelHeight",
    "ZeltaEngine.Camera::INTERNAL_get_cameraToWorldMatrix",
    "ZeltaEngine.Camera::INTERNAL_get_worldToCameraMatrix",
    "ZeltaEngine.Camera::INTERNAL_set_worldToCameraMatrix",
    "ZeltaEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix",
    "ZeltaEngine.Camera::INTERNAL_get_projectionMatrix",
    "ZeltaEngine.Camera::INTERNAL_set_projectionMatrix",
    "ZeltaEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix",
    "ZeltaEngine.Camera::INTERNAL_CALL_ResetAspect",
    "ZeltaEngine.Camera::INTERNAL_get_velocity",
    "ZeltaEngine.Camera::get_clearFlags",
    "ZeltaEngine.Camera::set_clearFlags",
    "ZeltaEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
    "ZeltaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint",
    "ZeltaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
    "ZeltaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint",
    "ZeltaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
    "ZeltaEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint",
    "ZeltaEngine.Camera::INTERNAL_CALL_ViewportPointToRay",
    "ZeltaEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
    "ZeltaEngine.Camera::get_main",
    "ZeltaEngine.Camera::get_current",
    "ZeltaEngine.Camera::get_allCameras",
    "ZeltaEngine.Camera::GetScreenWidth",
    "ZeltaEngine.Camera::GetScreenHeight",
    "ZeltaEngine.Camera::DoClear",
    "ZeltaEngine.Camera::Render",
    "ZeltaEngine.Camera::RenderWithShader",
    "ZeltaEngine.Camera::SetReplacementShader",
    "ZeltaEngine.Camera::INTERNAL_CALL_ResetReplacementShader",
    "ZeltaEngine.Camera::get_useOcclusionCulling",
    "ZeltaEngine.Camera::set_useOcclusionCulling",
    "ZeltaEngine.Camera::RenderDontRestore",
    "ZeltaEngine.Camera::SetupCurrent",
    "ZeltaEngine.Camera::Internal_RenderToCubemapRT",
    "ZeltaEngine.Camera::Internal_RenderToCubemapTexture",
    "ZeltaEngine.Camera::get_layerCullDistances",
    "ZeltaEngine.Camera::set_layerCullDistances",
    "ZeltaEngine.Camera::get_layerCullSpherical",
    "ZeltaEngine.Camera::set_layerCullSpherical",
    "ZeltaEngine.Camera::CopyFrom",
    "ZeltaEngine.Camera::get_depthTextureMode",
    "ZeltaEngine.Camera::set_depthTextureMode",
    "ZeltaEngine.Camera::IsFiltered",
    nullptr,
};

// Must list the functions in exactly the order of kCameraBindingNames. A shifted entry would bind
// a script method to a function with another signature.
const void* const kCameraBindingFunctions[] = {
    BINDING_FUNCTION(Camera_Get_fieldOfView),
    BINDING_FUNCTION(Camera_Set_fieldOfView),
    BINDING_FUNCTION(Camera_Get_nearClipPlane),
    BINDING_FUNCTION(Camera_Set_nearClipPlane),
    BINDING_FUNCTION(Camera_Get_farClipPlane),
    BINDING_FUNCTION(Camera_Set_farClipPlane),
    BINDING_FUNCTION(Camera_Get_renderingPath),
    BINDING_FUNCTION(Camera_Set_renderingPath),
    BINDING_FUNCTION(Camera_Get_actualRenderingPath),
    BINDING_FUNCTION(Camera_Get_hdr),
    BINDING_FUNCTION(Camera_Set_hdr),
    BINDING_FUNCTION(Camera_Get_orthographicSize),
    BINDING_FUNCTION(Camera_Set_orthographicSize),
    BINDING_FUNCTION(Camera_Get_orthographic),
    BINDING_FUNCTION(Camera_Set_orthographic),
    BINDING_FUNCTION(Camera_Get_transparencySortMode),
    BINDING_FUNCTION(Camera_Set_transparencySortMode),
    BINDING_FUNCTION(Camera_Get_depth),
    BINDING_FUNCTION(Camera_Set_depth),
    BINDING_FUNCTION(Camera_Get_aspect),
    BINDING_FUNCTION(Camera_Set_aspect),
    BINDING_FUNCTION(Camera_Get_cullingMask),
    BINDING_FUNCTION(Camera_Set_cullingMask),
    BINDING_FUNCTION(Camera_Get_eventMask),
    BINDING_FUNCTION(Camera_Set_eventMask),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_get_backgroundColor),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_set_backgroundColor),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_get_rect),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_set_rect),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_get_pixelRect),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_set_pixelRect),
    BINDING_FUNCTION(Camera_Get_targetTexture),
    BINDING_FUNCTION(Camera_Set_targetTexture),
    BINDING_FUNCTION(Camera_CUSTOM_SetTargetBuffersImpl),
    BINDING_FUNCTION(Camera_Get_pixelWidth),
    BINDING_FUNCTION(Camera_Get_pixelHeight),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_get_projectionMatrix),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_set_projectionMatrix),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ResetAspect),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_get_velocity),
    BINDING_FUNCTION(Camera_Get_clearFlags),
    BINDING_FUNCTION(Camera_Set_clearFlags),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay),
    BINDING_FUNCTION(Camera_Get_main),
    BINDING_FUNCTION(Camera_Get_current),
    BINDING_FUNCTION(Camera_Get_allCameras),
    BINDING_FUNCTION(Camera_CUSTOM_GetScreenWidth),
    BINDING_FUNCTION(Camera_CUSTOM_GetScreenHeight),
    BINDING_FUNCTION(Camera_CUSTOM_DoClear),
    BINDING_FUNCTION(Camera_CUSTOM_Render),
    BINDING_FUNCTION(Camera_CUSTOM_RenderWithShader),
    BINDING_FUNCTION(Camera_CUSTOM_SetReplacementShader),
    BINDING_FUNCTION(Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader),
    BINDING_FUNCTION(Camera_Get_useOcclusionCulling),
    BINDING_FUNCTION(Camera_Set_useOcclusionCulling),
    BINDING_FUNCTION(Camera_CUSTOM_RenderDontRestore),
    BINDING_FUNCTION(Camera_CUSTOM_SetupCurrent),
    BINDING_FUNCTION(Camera_CUSTOM_Internal_RenderToCubemapRT),
    BINDING_FUNCTION(Camera_CUSTOM_Internal_RenderToCubemapTexture),
    BINDING_FUNCTION(Camera_Get_layerCullDistances),
    BINDING_FUNCTION(Camera_Set_layerCullDistances),
    BINDING_FUNCTION(Camera_Get_layerCullSpherical),
    BINDING_FUNCTION(Camera_Set_layerCullSpherical),
    BINDING_FUNCTION(Camera_CUSTOM_CopyFrom),
    BINDING_FUNCTION(Camera_Get_depthTextureMode),
    BINDING_FUNCTION(Camera_Set_depthTextureMode),
    BINDING_FUNCTION(Camera_CUSTOM_IsFiltered),
    nullptr,
};
// Catches an entry added to only one table. It does not notice two entries in the wrong order.
static_assert(std::size(kCameraBindingNames) == std::size(kCameraBindingFunctions));
} // namespace

// Has to run before scripts use Camera. It passes no count; both tables end in a null entry.
void Export_ZeltaEngineCamera()
{
    RegisterInternalCallTable(kCameraBindingNames, kCameraBindingFunctions);
}
