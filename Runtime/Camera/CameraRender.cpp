// Camera rendering: one render of a camera (setup, messages, clear), its target and built-in shader
// values, the clears, and the renders scripts ask for (standalone, into a cube map) with the device
// state they save and put back.
//
// Index
//   - Render            Render, DoRender, the clears
//   - Setup             SetupRender, SetCameraShaderProps
//   - Standalone        CameraRenderOldState, StandaloneRender, StandaloneRenderToCubemap

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Drawing/FlareManager.h"
#include "Runtime/Camera/Drawing/LensFlare.h"
#include "Runtime/Camera/GrabTextures.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Carries one render of a camera from start to end and wraps it for callers outside the frame's
// own passes. Render draws the depth textures, has SetupRender load target, matrices and shader
// values, then has DoRender clear and pass m_VisibleNodes to the render loop through the hook
// table kept here. The standalone and cube-map entries cull first, because Render draws the node
// list as it finds it, and they open a device frame around the work. They disturb shared state
// such as the current camera, active target and device matrices, so CameraRenderOldState is saved
// before those changes and restored afterwards.
const Camera::RenderLoopHooks* s_RenderLoopHooks = nullptr;

// Rotation rows of the world-to-camera matrix of each cube-map face, in the order faces render.
const float kCubemapFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Device clear mask of the camera's clear flags; 0 for "nothing".
UInt32 CameraClearMask(int clearFlags, bool hasSkybox)
{
    const UInt32 depthStencil = kGfxClearDepth | kGfxClearStencil;
    switch (clearFlags)
    {
    case Camera::kSkybox:
        // With a sky to draw, the colour is left alone because the sky will cover it; without one
        // the background colour has to be written, so the mask widens to everything.
        return hasSkybox ? depthStencil : UInt32(kGfxClearAll);
    case Camera::kSolidColor:
        return kGfxClearAll;
    case Camera::kDepthOnly:
        return depthStencil;
    case Camera::kDontClear:
        return 0;
    default:
        return kGfxClearAll;
    }
}

// The built-in vectors a camera render writes: every render sets them, so their indices in the
// device's table are found by name once.
enum CameraBuiltinVector
{
    kCameraVecWorldSpaceCameraPos,
    kCameraVecTime,
    kCameraVecSinTime,
    kCameraVecCosTime,
    kCameraVecPiTime,
    kCameraVecDeltaTime,
    kCameraVecProjectionParams,
    kCameraVecScreenParams,
    kCameraVecZBufferParams,
    kCameraVecColorSpaceGrey,
    kCameraVecCount
};

// Listed in the order of CameraBuiltinVector, because CameraVectorIndices pairs the two by
// position. A new vector needs its entry at the same place in both: an enumerator added without a
// name leaves a null pointer at the end of this array.
const char* const kCameraVectorNames[kCameraVecCount] = {"_WorldSpaceCameraPos",
                                                         "_Time",
                                                         "_SinTime",
                                                         "_CosTime",
                                                         "_PiTime",
                                                         "zelta_DeltaTime",
                                                         "_ProjectionParams",
                                                         "_ScreenParams",
                                                         "_ZBufferParams",
                                                         "zelta_ColorSpaceGrey"};

// Turns a CameraBuiltinVector into its index in the device's table. A name the table does not know
// gets -1, which SetBuiltinCameraVector takes as a sign to write nothing.
struct CameraVectorIndices
{
    int vectors[kCameraVecCount];
    CameraVectorIndices()
    {
        for (int i = 0; i < kCameraVecCount; ++i)
            if (!GetBuiltinVectorParamIndex(kCameraVectorNames[i], vectors[i]))
                vectors[i] = -1;
    }
};

void SetBuiltinCameraVector(GfxDevice& device, CameraBuiltinVector which, float x, float y, float z, float w)
{
    // Built on the first call and kept until the program ends, so the lookups by name are not
    // repeated for later renders.
    static const CameraVectorIndices indices;
    const int index = indices.vectors[which];
    if (index < 0)
        return;
    float* value = device.GetBuiltinParamValues().GetVectorParam(index);
    value[0] = x;
    value[1] = y;
    value[2] = z;
    value[3] = w;
}

void SetBuiltinCameraMatrix(GfxDevice& device, BuiltinShaderMatrixParam which, const Matrix4x4f& matrix)
{
    std::memcpy(device.GetBuiltinParamValues().GetMatrixParam(which), matrix.GetPtr(), sizeof(float) * 16);
}

// The rectangle counts from the back buffer's bottom-left corner; the device may count from the top.
void SetViewportFromRect(GfxDevice& device, const RectInt& rect)
{
    const RectInt target = FlipScreenRectForTarget(device, rect);
    device.SetViewport(target.x, target.y, target.width, target.height);
}

const TimeManager* GetCameraTimeManager()
{
    return static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}
} // namespace

// ==== Render ============================================================================================

void ClearCameraTarget(int clearFlags, const Rectf& rect, const ColorRGBAf& color, bool hasSkybox,
                       float depth, int stencil)
{
    const UInt32 mask = CameraClearMask(clearFlags, hasSkybox);
    if (mask == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The scissor confines the clear to the camera's rectangle, so a camera covering part of the
    // target leaves the rest as it was. It is switched off again below, or it would go on cutting
    // later draws.
    const RectInt pixels = FlipScreenRectForTarget(device, RectfToRectInt(rect));
    device.SetScissorRect(pixels.x, pixels.y, pixels.width, pixels.height);
    device.Clear(mask, color.GetPtr(), depth, stencil);
    device.DisableScissor();
}

void Camera::Render(int renderFlags, Shader* replacementShader, const EngineString& replacementTag)
{
    if (!IsValidToRender())
        return;
    // The flag stays up while DoRender sends its messages, so a handler that renders this same
    // camera again is turned away here instead of overwriting the state in use.
    if (m_IsRendering)
    {
        DebugStringToFile("Attempting to render from a camera that is currently rendering. Create a copy of "
                          "the camera (Camear.CopyFrom) if you wish to do this.",
                          0, __FILE__, __LINE__, kWarning, GetInstanceID());
        return;
    }
    // A shader passed by the caller suppresses the pre-render and post-render messages and the GUI
    // layer. A replacement stored on the camera keeps both. Either kind skips DoRenderPostLayers,
    // since that test looks at the shader finally chosen.
    const bool explicitReplacement = replacementShader != nullptr;
    m_IsRendering = true;
    EngineString tag = replacementTag;
    if (!explicitReplacement)
    {
        replacementShader = PPtr<Shader>::FromInstanceID(m_ReplacementShader);
        tag = m_ReplacementTag;
    }
    RenderingCounterScope rendering;

    const Vector3f position = GetWorldPosition();
    const TimeManager* time = GetCameraTimeManager();
    // Distance moved since the last render times the inverse frame time: 0.5 units at 60 frames
    // per second gives 30 units per second. Without a time manager the factor is 1 and the result
    // is the plain distance.
    m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 1.0f);
    m_LastPosition = position;

    GetRenderManager().SetCurrentCamera(this);
    RenderTexture* const activeTarget = RenderTexture::GetActive();
    UpdateDepthTextures();
    // A render that does not set its target itself (a cube-map face) goes on in the one that was
    // active, not in the depth texture just drawn.
    if ((renderFlags & kRenderFlagSetRenderTarget) == 0 && RenderTexture::GetActive() != activeTarget)
        RenderTexture::SetActive(activeTarget, m_TargetCubeFace, 0);
    // Follows UpdateDepthTextures, whose own SetupRender calls leave the depth pass's setup
    // behind. This call binds the target if the flags ask for it and is the one that prepares the
    // image filters.
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(explicitReplacement, replacementShader, tag);
    if ((renderFlags & kRenderFlagStandalone) != 0 || GetEnabled())
    {
        if (replacementShader == nullptr)
            DoRenderPostLayers();
        DoImageFiltersAfterEverything();
    }

    // The filters may have had the scene drawn into a texture of their own, so the current target
    // goes back to the camera's before the GUI layer runs.
    m_CurrentTargetTexture = m_TargetTexture;
    m_IsRendering = false;
    if (((renderFlags & kRenderFlagStandalone) != 0 || GetEnabled()) && !explicitReplacement)
        DoRenderGUILayer();

    // What the render took lives only until its end.
    DeleteRenderersFrom(m_IntermediateRenderers, 0);
    if (m_RenderLoop != nullptr && m_RenderLoopHooks->releaseTemporaryTextures != nullptr)
        m_RenderLoopHooks->releaseTemporaryTextures(*m_RenderLoop);
    // Given back this late because the render loop, the filters and the render-object callbacks
    // above may still sample them.
    ReleaseDepthTextures();
    ReleaseGrabTextures();
}

// The table is kept by pointer and must outlive the cameras that use it. Its create and render
// members are called without a null test, so a table has to fill them in, while
// releaseTemporaryTextures may stay null.
void Camera::SetRenderLoopHooks(const RenderLoopHooks* hooks)
{
    RecordHookTableMembers(
        "Camera::RenderLoopHooks", hooks,
        {HOOK_TABLE_MEMBER(create), HOOK_TABLE_MEMBER(render), HOOK_TABLE_MEMBER(destroy),
         HOOK_TABLE_MEMBER(releaseTemporaryTextures), HOOK_TABLE_MEMBER(renderSceneShaderReplacement),
         HOOK_TABLE_MEMBER(findSupportedShader), HOOK_TABLE_MEMBER(findCameraSkyboxMaterial),
         HOOK_TABLE_MEMBER(renderSkybox), HOOK_TABLE_MEMBER(addImageFilter),
         HOOK_TABLE_MEMBER(removeImageFilter), HOOK_TABLE_MEMBER(hasAfterOpaqueImageFilters),
         HOOK_TABLE_MEMBER(prepareImageFilters), HOOK_TABLE_MEMBER(imageFilterTarget),
         HOOK_TABLE_MEMBER(doImageFilters)});
    s_RenderLoopHooks = hooks;
}

const Camera::RenderLoopHooks* Camera::GetRenderLoopHooks()
{
    return s_RenderLoopHooks;
}

// Creates the loop on first use and remembers the table that made it, so a loop stays with its own
// table even if another is installed later. m_RenderLoopHooks is set together with the loop, which
// is why callers test m_RenderLoop before using it. The result is null while no table is
// installed.
RenderLoop* Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr && s_RenderLoopHooks != nullptr)
    {
        m_RenderLoopHooks = s_RenderLoopHooks;
        m_RenderLoop = m_RenderLoopHooks->create(*this);
    }
    return m_RenderLoop;
}

void Camera::DoRender(bool explicitReplacement, Shader* replacementShader, const EngineString& replacementTag)
{
    if (!IsValidToRender())
        return;
    MessageData data;
    if (!explicitReplacement)
        SendMessageAny(kOnPreRender, data);

    GfxDevice& device = GetGfxDevice();
    const RenderTexture* active = RenderTexture::GetActive();
    // Conversion to sRGB on write is on for the clear alone. It follows the active texture's
    // setting, or the colour space when no texture is active, to match the background colour,
    // which is converted to the active space for the clear.
    device.SetSRGBWrite(active != nullptr ? active->GetSRGBReadWrite()
                                          : GetActiveColorSpace() == kLinearColorSpace);
    // A replacement shader makes the skybox count as missing, so the clear writes the background
    // colour instead of leaving the old pixels for a sky to cover.
    const bool hasSkybox = replacementShader == nullptr && GetSkyboxMaterial() != nullptr;
    ClearCameraTarget(int(m_ClearFlags), GetRenderRectangle(), GammaToActiveColorSpace(m_BackGroundColor),
                      hasSkybox, 1.0f, 0);
    device.SetSRGBWrite(false);
    if (RenderLoop* loop = GetRenderLoop())
        m_RenderLoopHooks->render(*loop, CalculateRenderingPath(), m_VisibleNodes, replacementShader,
                                  replacementShader != nullptr ? replacementTag : EngineString());

    if (!explicitReplacement)
        SendMessageAny(kOnPostRender, data);
    device.SetNormalizationAndBackface(0, false); // normal scaling off, backface flip off
}

void Camera::DoRenderGUILayer()
{
    GUILayer* layer = GetGameObject().QueryComponent<GUILayer>();
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

// Flares need an enabled FlareLayer on the camera's own game object; the render-object callbacks
// run with or without one.
void Camera::DoRenderPostLayers()
{
    const FlareLayer* flareLayer = GetGameObject().QueryComponent<FlareLayer>();
    if (flareLayer != nullptr && flareLayer->GetEnabled())
        FlareManager::Get().RenderFlares();
    GetRenderManager().InvokeOnRenderObject();
}

void Camera::DoClear()
{
    // The clear has to come first: for a camera with a skybox it resets depth and stencil and
    // leaves the colour to RenderSkybox.
    ClearCameraTarget(int(m_ClearFlags), GetRenderRectangle(), m_BackGroundColor,
                      GetSkyboxMaterial() != nullptr, 1.0f, 0);
    RenderSkybox();
}

// ==== Setup =============================================================================================

void Camera::MakeCurrentAndSetupRender()
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(kRenderFlagStandalone | kRenderFlagSetRenderTarget);
}

// Loads the camera into the device. Without kRenderFlagSetRenderTarget the bound target and the
// device's viewport stay as they are, which the depth textures, the cube faces and
// CameraRenderOldState::Restore rely on. m_CurrentTargetTexture and the render manager's viewport
// are updated in either case.
void Camera::SetupRender(int renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    // The order matters: PrepareImageFilters passes the HDR choice on to the filters, and
    // ImageFilterSceneTarget then asks those filters for their texture.
    m_UsingHDR = CalculateUsingHDR();
    const bool intermediate = NeedsIntermediateTarget();
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        PrepareImageFilters(intermediate);
    m_CurrentTargetTexture = ImageFilterSceneTarget(renderFlags, intermediate);

    const RectInt viewport = RectfToRectInt(GetPixelRect(false));
    const int storedViewport[4] = {viewport.x, viewport.y, viewport.width, viewport.height};
    GetRenderManager().SetCurrentViewport(storedViewport);

    if (renderFlags & kRenderFlagSetRenderTarget)
    {
        RenderTexture* target = RenderTexture::EnsureCreated(m_CurrentTargetTexture);
        m_CurrentTargetTexture = target;
        const int face = (target != nullptr && target->GetDimension() == kTexDimCube) ? m_TargetCubeFace : -1;
        // The camera's own buffers serve when there is no target texture; otherwise the texture's
        // two surfaces replace them. The size handed to SetActiveBuffers is read from whichever
        // colour surface was chosen.
        RenderSurfaceHandle color = m_TargetColorBuffer;
        RenderSurfaceHandle depth = m_TargetDepthBuffer;
        if (target != nullptr)
        {
            color = target->GetColorSurfaceHandle();
            depth = target->GetDepthSurfaceHandle();
        }
        else
            m_CurrentTargetTexture = m_TargetBuffersTexture;
        int width = 0;
        int height = 0;
        device.GetRenderSurfaceSize(color, &width, &height);
        RenderTexture::SetActiveBuffers(1, &color, depth, m_CurrentTargetTexture, width, height, face, 1);
        // With no current texture the camera's pixel rectangle places the image on the screen;
        // inside a texture the render rectangle is used instead.
        SetViewportFromRect(device, m_CurrentTargetTexture == nullptr ? viewport
                                                                      : RectfToRectInt(GetRenderRectangle()));
    }
    device.SetProjectionMatrix(GetProjectionMatrix().GetPtr());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    // Comes last because the projection parameters read the device's invert flag, which should be
    // the one in force for the target bound above.
    SetCameraShaderProps();
}

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = GetWorldPosition();
    SetBuiltinCameraVector(device, kCameraVecWorldSpaceCameraPos, position.x, position.y, position.z, 0.0f);

    Matrix4x4f worldToLocal;
    Matrix4x4f localToWorld;
    // Both matrices come from the transform without its scale, not from GetWorldToCameraMatrix.
    // They follow the object's own axes even while the view matrix is set directly, as it is for
    // cube faces.
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    transform.GetWorldToLocalMatrixNoScale(worldToLocal);
    transform.GetLocalToWorldMatrixNoScale(localToWorld);
    SetBuiltinCameraMatrix(device, kShaderMatWorldToCamera, worldToLocal);
    SetBuiltinCameraMatrix(device, kShaderMatCameraToWorld, localToWorld);
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    Matrix4x4f reflection;
    // The flip is applied before the camera's placement, so it mirrors the local up axis: local
    // (0, 1, 0) lands where (0, -1, 0) would have.
    MultiplyMatrices4x4(localToWorld, flipY, reflection);
    FastPropertyName reflectionName;
    reflectionName.SetName("_Reflection");
    GetGlobalProperties().SetMatrix(reflectionName, 1, reflection.GetPtr());

    const TimeManager* time = GetCameraTimeManager();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    // The clamp keeps the reciprocals written below finite, between 5 and 200. A frame time of 0,
    // or no time manager, counts as 0.005 and gives 200.
    const float dt = std::clamp(time != nullptr ? time->GetDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float sdt = std::clamp(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f, 0.005f, 0.2f);
    // At t = 40 seconds this writes (2, 40, 80, 120).
    SetBuiltinCameraVector(device, kCameraVecTime, t / 20.0f, t, t * 2.0f, t * 3.0f);
    SetBuiltinCameraVector(device, kCameraVecSinTime, std::sin(t / 8.0f), std::sin(t / 4.0f),
                           std::sin(t / 2.0f), std::sin(t));
    SetBuiltinCameraVector(device, kCameraVecCosTime, std::cos(t / 8.0f), std::cos(t / 4.0f),
                           std::cos(t / 2.0f), std::cos(t));
    // Each component wraps at pi: at t = 4 the first is about 0.858 and the second, from 8, about
    // 1.717.
    SetBuiltinCameraVector(device, kCameraVecPiTime, std::fmod(t, kPI), std::fmod(2.0f * t, kPI),
                           std::fmod(3.0f * t, kPI), std::fmod(4.0f * t, kPI));
    SetBuiltinCameraVector(device, kCameraVecDeltaTime, dt, 1.0f / dt, sdt, 1.0f / sdt);

    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    SetBuiltinCameraVector(device, kCameraVecProjectionParams,
                           device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane,
                           1.0f / farPlane);
    const Rectf pixels = GetPixelRect(false);
    // For 800 by 600 pixels the last two are 1.00125 and about 1.00167, so subtracting 1 gives the
    // size of one pixel as a fraction of the image.
    SetBuiltinCameraVector(device, kCameraVecScreenParams, pixels.width, pixels.height,
                           1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height);
    // With near 1 and far 100 the vector is (-99, 100, -0.99, 1). For a depth d from 0 to 1, 1 /
    // (x * d + y) then runs from 0.01 to 1, the distance as a fraction of far, and 1 / (z * d + w)
    // runs from 1 to 100, the distance itself. The near plane must not be 0.
    const float farOverNear = farPlane / nearPlane;
    SetBuiltinCameraVector(device, kCameraVecZBufferParams, 1.0f - farOverNear, farOverNear,
                           (1.0f - farOverNear) / farPlane, farOverNear / farPlane);
    // Middle grey as a shader sees it in the active space: 0.5 in gamma, about 0.214 in linear.
    // The fourth component stays 0.5 in both.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(0.5f) : 0.5f;
    SetBuiltinCameraVector(device, kCameraVecColorSpaceGrey, grey, grey, grey, 0.5f);
}

// ==== Standalone ========================================================================================

void CameraRenderOldState::Save()
{
    GfxDevice& device = GetGfxDevice();
    device.GetViewport(m_Viewport);
    const RenderTexture* active = RenderTexture::GetActive();
    // The texture and the camera are kept as instance IDs, with 0 for none, and looked up again in
    // Restore, so no pointer is held across a render in which scripts may destroy them.
    m_RenderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    const Camera* current = GetRenderManager().GetCurrentCamera();
    m_CameraInstanceID = current != nullptr ? current->GetInstanceID() : 0;
    std::memcpy(m_View, device.GetViewMatrix(), sizeof(m_View));
    std::memcpy(m_World, device.GetWorldMatrix(), sizeof(m_World));
    std::memcpy(m_Projection, device.GetProjectionMatrix(), sizeof(m_Projection));
}

void CameraRenderOldState::Restore()
{
    Camera* camera = PPtr<Camera>::FromInstanceID(m_CameraInstanceID);
    GetRenderManager().SetCurrentCamera(camera);
    // Brings back the earlier camera's shader values. It also rewrites the view and projection
    // matrices, so the saved ones have to be set after it.
    if (camera != nullptr)
        camera->SetupRender(0);
    RenderTexture::SetActive(PPtr<RenderTexture>::FromInstanceID(m_RenderTextureInstanceID), -1, 0);
    GfxDevice& device = GetGfxDevice();
    // Set after the target, so that the saved rectangle has the last word over whatever binding a
    // target does to the viewport.
    device.SetViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
    device.SetProjectionMatrix(m_Projection);
}

void Camera::StandaloneRender(int renderFlags, Shader* replacementShader, const EngineString& replacementTag)
{
    UpdateAllRenderers();
    const bool restore = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    CameraRenderOldState state;
    // Saved before this camera becomes the current one; later, the state would name this camera as
    // the one to go back to.
    if (restore)
        state.Save();
    GetRenderManager().SetCurrentCamera(this);
    // An aspect that follows the target is refreshed before the cull, so that culling and drawing
    // use the same projection.
    if (m_ImplicitAspect)
        ResetAspect();
    // Render does not cull, so the visible nodes have to be gathered here.
    CustomCull(*this, true, m_OcclusionCulling);

    AutoGfxDeviceBeginEndFrame frame;
    if (frame.GetValid())
    {
        Render(renderFlags | kRenderFlagStandalone, replacementShader, replacementTag);
        if (restore)
            state.Restore();
    }
    // The removals this render's culls queued go now, as after each camera of the frame's passes: a
    // queued node left in place would be moved by the next removal and its (possibly destroyed) renderer
    // told a new handle. Inside another cull they keep waiting.
    GetRendererScene().ApplyPendingRemovals();
}

// Points the camera at the target with a square 90-degree view, so that six faces meet without
// gaps or overlap. It returns the replaced settings, which the caller must hand to
// EndCubemapRender.
Camera::CubemapRenderSettings Camera::BeginCubemapRender(RenderTexture* target)
{
    GetRenderManager().SetCurrentCamera(this);
    const CubemapRenderSettings saved = {m_TargetTexture, m_RenderingPath, m_FieldOfView, m_Aspect,
                                         m_ImplicitAspect};
    m_TargetTexture = target;
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    // Deferred lighting cannot draw into cube faces: those render forward.
    if (CalculateRenderingPath() == kRenderPathPrePass)
        m_RenderingPath = kRenderPathForward;
    SetProjectionDirty();
    return saved;
}

// Puts back what BeginCubemapRender changed. A null deviceState means the device frame was not
// valid and no face was drawn, so the device part is skipped.
void Camera::EndCubemapRender(const CubemapRenderSettings& saved, CameraRenderOldState* deviceState)
{
    m_RenderingPath = saved.renderingPath;
    m_FieldOfView = saved.fieldOfView;
    m_Aspect = saved.aspect;
    m_ImplicitAspect = saved.implicitAspect;
    m_TargetCubeFace = -1;
    SetProjectionDirty();
    // The last face left its own view matrix in place; these flags have it rebuilt from the
    // transform at the next use.
    m_DirtyWorldToCameraMatrix = true;
    m_ImplicitWorldToCameraMatrix = true;
    m_TargetTexture = saved.targetTexture;
    if (deviceState != nullptr)
    {
        // The camera's settings are put back before this, because the saved current camera may be
        // this one and Restore would then run SetupRender on it.
        deviceState->Restore();
        GetGfxDevice().SetUserBackfaceMode(false);
    }
}

// Draws straight into the faces of a cube render texture. Bit f of faceMask selects face f, so 5
// draws faces 0 and 2, and 63 draws all six. Returns false if the target, the device or the frame
// rules the render out.
bool Camera::StandaloneRenderToCubemap(RenderTexture* target, int faceMask)
{
    if (target == nullptr || target->GetDimension() != kTexDimCube)
    {
        ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasCubeMaps || !caps.hasRenderToTexture || !caps.hasRenderToCubemap)
        return false;

    CameraRenderOldState state;
    // Must come before BeginCubemapRender, which makes this camera the current one.
    state.Save();
    const CubemapRenderSettings saved = BeginCubemapRender(target);

    AutoGfxDeviceBeginEndFrame frame;
    const bool valid = frame.GetValid();
    if (valid)
        RenderCubemapFaces(target, faceMask);

    EndCubemapRender(saved, valid ? &state : nullptr);
    GetRendererScene().ApplyPendingRemovals(); // as after a script's render
    return valid;
}

// Fills a readable cube map by way of one temporary 2D texture: a selected face is drawn into it
// and its pixels are copied out before the next one overwrites them. This path does not need the
// device to render into cube faces, so hasRenderToCubemap is not asked for.
bool Camera::StandaloneRenderToCubemap(Cubemap* target, int faceMask)
{
    if (target == nullptr)
    {
        ErrorStringObject("Cubemap is null", GetInstanceID());
        return false;
    }
    const int format = target->GetTextureFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatRGB24)
    {
        ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasCubeMaps || !caps.hasRenderToTexture)
        return false;

    UpdateAllRenderers();
    const int size = target->GetDataWidth();
    RenderTexture* face = GetRenderTexturePool().GetTemporary(size, size, 1, kRTFormatARGB32, 0, 0);
    if (face == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture",
                          GetInstanceID());
        return false;
    }
    CameraRenderOldState state;
    state.Save();
    const CubemapRenderSettings saved = BeginCubemapRender(face);

    AutoGfxDeviceBeginEndFrame frame;
    const bool valid = frame.GetValid();
    if (valid)
    {
        RenderTexture::SetActive(face, -1, 0);
        GetGfxDevice().SetUserBackfaceMode(true);
        // Read while the temporary texture is active, so the answer fits the target the pixels are
        // read from.
        const bool flip = GetGfxDevice().GetInvertProjectionMatrix();
        for (int f = 0; f < 6; ++f)
        {
            if ((faceMask & (1 << f)) == 0)
                continue;
            RenderCubemapFace(f);
            // Copies from the active target, which is still the temporary texture because
            // RenderCubemapFace does not ask Render to bind another.
            target->ReadPixels(f, 0, 0, size, size, 0, 0, flip, false);
        }
    }

    EndCubemapRender(saved, valid ? &state : nullptr);
    // Released after EndCubemapRender, when the camera no longer has it as its target.
    GetRenderTexturePool().ReleaseTemporary(face);
    if (valid)
    {
        // The faces now hold what the camera drew, in the gamma space.
        target->SetStoredColorSpace(1);
        target->UpdateImageData();
    }
    GetRendererScene().ApplyPendingRemovals();
    return valid;
}

void Camera::RenderCubemapFaces(RenderTexture* target, int faceMask)
{
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Render needs the face number too: after drawing depth textures it makes the earlier
        // target active again with this face.
        m_TargetCubeFace = face;
        RenderTexture::SetActive(target, face, 0);
        GetGfxDevice().SetUserBackfaceMode(true);
        RenderCubemapFace(face);
    }
}

// Draws one face into whatever target is active. The caller binds that target and must have run
// BeginCubemapRender for the 90-degree projection.
void Camera::RenderCubemapFace(int face)
{
    Matrix4x4f translate;
    translate.SetTranslate(-GetWorldPosition());
    const float(*rows)[3] = kCubemapFaceRows[face];
    Matrix4x4f rotation;
    rotation.SetBasisTransposed(Vector3f(rows[0][0], rows[0][1], rows[0][2]),
                                Vector3f(rows[1][0], rows[1][1], rows[1][2]),
                                Vector3f(rows[2][0], rows[2][1], rows[2][2]));
    // The translation acts first, then the face's rotation. With the camera at (5, 0, 0), the
    // point (6, 0, 0) becomes (1, 0, 0) and then, by the rows of face 0, (0, 0, -1), which is
    // straight ahead in view space; face 0 therefore looks along +X.
    MultiplyMatrices4x4(rotation, translate, m_WorldToCameraMatrix);
    // Marked as up to date so that it is not rebuilt from the transform, while the clip matrix
    // that depends on it is marked stale. Both must be done before the cull, which has to use this
    // face's view.
    m_DirtyWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    m_ImplicitWorldToCameraMatrix = false;
    CustomCull(*this, true, m_OcclusionCulling);
    // Leaves out kRenderFlagSetRenderTarget, so the drawing stays in the face or texture the
    // caller made active.
    Render(kRenderFlagStandalone, nullptr, EngineString());
}
