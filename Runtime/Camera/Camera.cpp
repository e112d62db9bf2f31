/*
 * Turns a transform, lens settings and a render target into matrices, pixel rectangles, point
 * conversions and the input of a cull. Setters mostly just mark matrices dirty, and the const
 * getters rebuild them when read; the clip matrix is the product of the other two, so a change to
 * either must raise its flag as well. The implicit flags tell a derived matrix or aspect from one
 * set by hand, which the transform and the lens settings no longer affect. With a render manager
 * present the camera registers there, and is taken out and put back when its depth or target
 * changes.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/GrabTextures.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kDefaultCameraNearClip = 0.3f;
const float kDefaultCameraFarClip = 1000.0f;
} // namespace

IMPLEMENT_CLASS_WITH_CALLBACKS(Camera, &Camera::InitializeClass, nullptr, nullptr)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(Camera)

// ==== Lifecycle ==========================================================================================

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ClearFlags(kSkybox), m_BackGroundColor(0, 0, 0, 0),
      m_NormalizedViewPortRect(0, 0, 1, 1), m_NearClip(kDefaultCameraNearClip),
      m_FarClip(kDefaultCameraFarClip), m_FieldOfView(60.0f), m_Orthographic(false),
      m_OrthographicSize(100.0f), m_Depth(0.0f), m_CullingMask{0xFFFFFFFFu},
      m_RenderingPath(kRenderPathUsePlayerSettings), m_HDR(false), m_Culler(nullptr), m_RenderLoop(nullptr),
      m_RenderLoopHooks(nullptr), m_VisibleNodes(kMemRenderer), m_IntermediateRenderers(kMemRenderer),
      m_TargetColorBuffer(nullptr),
      m_TargetDepthBuffer(nullptr), m_TargetBuffersTexture(nullptr), m_CurrentTargetTexture(nullptr),
      m_ReplacementShader(0), m_EventMask(0xFFFFFFFFu), m_Velocity(Vector3f::zero),
      m_LastPosition(Vector3f::zero), m_Aspect(1.0f), m_TransparencySortMode(0), m_DepthTextureMode(0),
      m_DirtyWorldToCameraMatrix(true), m_DirtyProjectionMatrix(true), m_DirtyWorldToClipMatrix(true),
      m_ImplicitWorldToCameraMatrix(true), m_ImplicitProjectionMatrix(true), m_ImplicitAspect(true),
      m_OcclusionCulling(true), m_LayerCullSpherical(false)
{
    // Placeholders only: the dirty flags start raised, so the first read through a getter replaces
    // them.
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    for (float& distance : m_LayerCullDistances)
        distance = 0.0f;
    m_VisibleNodes.reserve(200);
}

Camera::~Camera()
{
    DeleteRenderersFrom(m_IntermediateRenderers, 0);
    ENGINE_DELETE(m_Culler, kMemRenderer);
    // The hooks are read only when a render loop exists, so whatever sets m_RenderLoop must have
    // set m_RenderLoopHooks too.
    if (m_RenderLoop != nullptr)
        m_RenderLoopHooks->destroy(m_RenderLoop);
}

namespace
{
// Temporary render textures asked for at width or height -1 take the rendering camera's pixel size.
bool CurrentCameraPixelSize(float& width, float& height)
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // Without a manager or a current camera the caller's width and height stay untouched.
    if (camera == nullptr)
        return false;
    const Rectf pixels = camera->GetPixelRect(true);
    width = pixels.width;
    height = pixels.height;
    return true;
}
} // namespace

void Camera::InitializeClass()
{
    SetCurrentCameraPixelSizeFunction(&CurrentCameraPixelSize);
    SetGrabPassFunction(&GrabIntoGlobalTexture);
    // Data stored under the older name "is ortho graphic" is accepted for the field that Transfer
    // calls "orthographic".
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    GameObject::RegisterMessageHandler(ClassID(Camera), kOnTransformChanged, &Camera::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
}

void Camera::OnTransformChanged(void* receiver, int, MessageData&)
{
    // The void pointer was made from a Component, so it must go back to exactly that type before
    // the downcast; a direct cast to Camera would skip any base class offset.
    Camera& camera = *static_cast<Camera*>(static_cast<Zelta::Component*>(receiver));
    // The projection does not depend on the transform, so its flag is left alone. A view matrix
    // set by hand ignores this flag and stays as it is.
    camera.m_DirtyWorldToCameraMatrix = true;
    camera.m_DirtyWorldToClipMatrix = true;
}

// The strings and their order belong to the stored format, so they cannot be changed as freely as
// the member names. Matrices, the aspect, the event mask and directly set buffers are runtime
// state and are not stored.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.TransferWithTypeString(m_ClearFlags, "m_ClearFlags", "unsigned int", 0x800);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 0x800);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800);
    transfer.Transfer(m_Orthographic, "orthographic");
    // The single-byte bool leaves the stream off its boundary; the padding puts the floats that
    // follow back on one.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.TransferWithTypeString(m_RenderingPath, "m_RenderingPath", "int");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_HDR, "m_HDR");
}

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kSkybox;
    // The colour is 49, 77, 121, 5 out of 255, unlike the transparent black that the constructor
    // sets.
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_NearClip = kDefaultCameraNearClip;
    m_FarClip = kDefaultCameraFarClip;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 100.0f;
    m_Depth = 0.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_HDR = false;
    m_TransparencySortMode = 0;
    m_Aspect = 1.0f;
    // The fields above were written directly, without the setters that would have raised these
    // flags.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamps a stored value outside the known paths to the nearer end of the range.
    m_RenderingPath = std::max(int(kRenderPathUsePlayerSettings), std::min(m_RenderingPath, int(kRenderPathPrePass)));
    // A plane that is no finite number makes a NaN projection: the stored camera gets its default.
    if (!IsFinite(m_NearClip))
    {
        DebugStringToFile(Format("Camera near clip plane %g is not a finite number and was set to %g",
                                 m_NearClip, kDefaultCameraNearClip),
                          0, "", __LINE__, kWarning, GetInstanceID());
        m_NearClip = kDefaultCameraNearClip;
    }
    if (!IsFinite(m_FarClip))
    {
        DebugStringToFile(Format("Camera far clip plane %g is not a finite number and was set to %g",
                                 m_FarClip, kDefaultCameraFarClip),
                          0, "", __LINE__, kWarning, GetInstanceID());
        m_FarClip = kDefaultCameraFarClip;
    }
    // An orthographic camera may look from behind its position, so only perspective near planes are
    // kept in front of it.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs last, when the near plane has its final value: near 5 with far 2 gives far 5.01. The
    // finite checks must come before both limits, because a NaN compares false and would pass them
    // unchanged.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // A loaded depth or target may have changed: take the camera out and put it back in its place.
    RenderManager* manager = GetRenderManagerPtr();
    // Only a camera that is already registered and was changed in place is re-added; one that was
    // just read from disk is left to AddToManager.
    if ((awakeMode & kDidLoadFromDisk) == 0 && IsAddedToManager() && manager != nullptr)
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
    // Loading writes the fields without going through the setters, so nothing has marked the
    // cached matrices yet.
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    if (m_ImplicitAspect)
        m_Aspect = CalculateImplicitAspect();
    if (m_HDR)
        CheckHDRSupport();
}

// Cameras live in tools and tests without a render manager too; they just take part in no pass.
void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    // The window or target may have changed size while the camera was out, so a derived aspect is
    // worked out again.
    if (m_ImplicitAspect)
        ResetAspect();
    // Starting from the present position with no velocity keeps movement made while the camera was
    // out from counting as motion.
    m_LastPosition = GetWorldPosition();
    m_Velocity = Vector3f::zero;
}

void Camera::RemoveFromManager()
{
    // The nodes point at renderers this camera no longer answers for.
    if (m_Culler != nullptr)
        m_Culler->ClearVisibleNodes();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// ==== Properties =========================================================================================

void Camera::SetProjectionDirty()
{
    // GetWorldToClipMatrix tests only its own flag, so raising the projection flag alone would
    // leave an outdated product in use. The view matrix does not depend on the lens and stays
    // clean.
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    SetProjectionDirty();
}

// The value is stored as given; the limits of CheckConsistency are not applied here, and
// IsValidToRender judges the planes when a cull starts.
void Camera::SetNear(float nearPlane)
{
    m_NearClip = nearPlane;
    SetProjectionDirty();
}

void Camera::SetFar(float farPlane)
{
    m_FarClip = farPlane;
    SetProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    SetProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    SetProjectionDirty();
}

// Pins the aspect: later viewport or target changes leave it alone until ResetAspect makes it
// derived again.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    SetProjectionDirty();
}

float Camera::CalculateImplicitAspect() const
{
    const Rectf rect = GetPixelRect(true);
    // A full 1920x1080 target gives about 1.78, and a viewport over its left half gives 960 /
    // 1080, about 0.89. A rectangle without height gives 1 instead of dividing by zero.
    return rect.height != 0.0f ? rect.width / rect.height : 1.0f;
}

void Camera::ResetAspect()
{
    m_Aspect = CalculateImplicitAspect();
    m_ImplicitAspect = true;
    SetProjectionDirty();
}

// Meant for a change of target size, and does nothing when the aspect was set by hand.
void Camera::UpdateImplicitAspect()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    if (IsActive() && GetEnabled())
    {
        // The manager is given the camera anew so that it sees the new depth. Going through these
        // two methods also clears the culled nodes and restarts the velocity.
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetLayerCullDistances(const float distances[kNumLayers])
{
    // The array parameter is really a pointer, so the compiler does not check its length: the
    // caller must supply kNumLayers floats.
    std::copy(distances, distances + kNumLayers, m_LayerCullDistances);
}

void Camera::SetReplacementShader(int shaderInstanceID, const EngineString& tag)
{
    m_ReplacementShader = shaderInstanceID;
    m_ReplacementTag = tag;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetPixelRect(const Rectf& pixelRect)
{
    // The origin is taken as zero, so pixel rectangles are relative to the target and not to the
    // window's place. On an 800x600 target, (200, 150, 400, 300) becomes (0.25, 0.25, 0.5, 0.5). A
    // target without area gives an empty viewport, which IsValidToRender refuses.
    const Rectf target = GetCameraTargetRect(true);
    if (target.width > 0.0f && target.height > 0.0f)
        SetNormalizedViewportRect(Rectf((pixelRect.x - target.x) / target.width,
                                        (pixelRect.y - target.y) / target.height,
                                        pixelRect.width / target.width, pixelRect.height / target.height));
    else
        SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
}

bool Camera::IsOffscreen() const
{
    // Asks for the texture object and not just its ID, so a reference that no longer resolves
    // counts as on-screen. Directly set buffers are not considered here.
    return static_cast<RenderTexture*>(m_TargetTexture) != nullptr;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    SetTargetTextureAndBuffers(texture, nullptr, nullptr, nullptr);
}

void Camera::SetTargetBuffers(RenderSurfaceHandle color, RenderSurfaceHandle depth, RenderTexture* owner)
{
    SetTargetTextureAndBuffers(nullptr, color, depth, owner);
}

// A camera draws either to a texture or to a pair of buffers: the two public setters pass null for
// the other kind, so setting one drops the other.
void Camera::SetTargetTextureAndBuffers(RenderTexture* texture, RenderSurfaceHandle color,
                                        RenderSurfaceHandle depth, RenderTexture* owner)
{
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // With a texture the ID alone decides whether anything changes; without one, both buffers must
    // match as well.
    if (textureID == m_TargetTexture.GetInstanceID() &&
        (texture != nullptr || (color == m_TargetColorBuffer && depth == m_TargetDepthBuffer)))
        return;

    RenderManager* manager = GetRenderManagerPtr();
    // Both answers must be taken before the fields below change, since IsOffscreen reads
    // m_TargetTexture and the manager is about to drop this camera.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
    const bool wasOffscreen = IsOffscreen() || m_TargetBuffersTexture != nullptr;

    m_TargetTexture = PPtr<RenderTexture>::FromInstanceID(textureID);
    m_TargetColorBuffer = color;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersTexture = owner;

    if (!IsAddedToManager() || manager == nullptr)
        return;
    // Moves the camera between the on-screen and off-screen lists.
    manager->RemoveCamera(this);
    // The manager is called directly, not through RemoveFromManager and AddToManager, so the
    // culled nodes and the velocity survive a change of target.
    manager->AddCamera(this);
    // The camera becomes current again only if it was so before and both its old and its new
    // target are off-screen.
    if (wasCurrent && wasOffscreen && (texture != nullptr || owner != nullptr))
        manager->SetCurrentCamera(this);
}

void Camera::CopyFrom(const Camera& other)
{
    Transform& transform = GetGameObject().GetComponent<Transform>();
    const Transform& otherTransform = other.GetGameObject().GetComponent<Transform>();
    // Scale is copied relative to the parent, while position and rotation are copied in world
    // space, so under differently scaled parents the resulting world scales can differ.
    transform.SetLocalScale(otherTransform.GetLocalScale());
    transform.SetPosition(otherTransform.GetPosition());
    transform.SetRotation(otherTransform.GetRotation());
    GetGameObject().SetLayer(int(other.GetGameObject().GetLayer()));

    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // The cached matrices travel with their dirty flags: a clean flag copied without its matrix
    // would pass off this camera's old matrix as current. The flags are written after the
    // transform, whose setters may have raised them.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    // Plain copies: the camera stays in the render manager list it is in.
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    m_TargetColorBuffer = other.m_TargetColorBuffer;
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetBuffersTexture = other.m_TargetBuffersTexture;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
}

// ==== Matrices ===========================================================================================

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // A matrix set by hand is returned as it is, even while the dirty flag is up. Otherwise this
    // const call writes the cache, so the first read after a change must not run on two threads at
    // once.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        // Camera space looks down -z.
        Matrix4x4f flip;
        // A point 5 units ahead has local z 5 and gets camera z -5.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f worldToLocal;
        // The scale is left out so that a scaled game object does not stretch its view.
        GetGameObject().GetComponent<Transform>().GetWorldToLocalMatrixNoScale(worldToLocal);
        MultiplyMatrices4x4(flip, worldToLocal, m_WorldToCameraMatrix);
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4(GetWorldToCameraMatrix(), cameraToWorld);
    return cameraToWorld;
}

void Camera::CalculateProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    // The orthographic size is half the height of the view: size 100 with aspect 1.5 spans -150 to
    // 150 across and -100 to 100 upwards.
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                     m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

// Lets a caller try another near plane with the camera's own far plane; the cached projection is
// not touched.
void Camera::CalculateProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    CalculateProjectionMatrix(nearPlane, m_FarClip, out);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        CalculateProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        // The view matrix is on the right and so applies first. Both getters refresh their own
        // matrix if needed, so one call here brings all three up to date.
        MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    // From here on transform changes no longer reach the view matrix, and CalculateFrustumPlanes
    // takes the near and far planes from the clip matrix unless told otherwise.
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    // Without raising this flag the getter could find a clean cache and go on returning the matrix
    // that was set by hand.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    // Field of view, size and aspect no longer affect the projection, but the near and far fields
    // keep their values and still bound the cull.
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    SetProjectionDirty();
}

namespace
{
// A custom projection with shear or rotation in its 3x3 block has no plain near and far terms.
bool HasOffDiagonalTerms(const Matrix4x4f& m)
{
    // Only the upper 3x3 block is looked at, so the -1 of an ordinary perspective matrix, in row
    // 3, does not count. An off-centre perspective has terms in column 2 and does count.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return true;
    return false;
}

// m(c, r) of the projection: element of column c, row r.
float ProjectionElement(const Matrix4x4f& m, int column, int row)
{
    return m.Get(row, column);
}
} // namespace

float Camera::GetProjectionNear() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // A derived projection was built from the field itself, so the field is the exact answer; it
    // also serves as the fallback for matrices the plane formula is not used on.
    if (m_ImplicitProjectionMatrix || HasOffDiagonalTerms(m))
        return m_NearClip;
    // The near plane is row 3 + row 2.
    const Vector3f normal(ProjectionElement(m, 0, 2) + ProjectionElement(m, 0, 3),
                          ProjectionElement(m, 1, 2) + ProjectionElement(m, 1, 3),
                          ProjectionElement(m, 2, 2) + ProjectionElement(m, 2, 3));
    // Dividing by the length of the normal turns the plane's constant into a distance. With row 2
    // = (0, 0, -2, -3) and row 3 = (0, 0, -1, 0), the sum is (0, 0, -3, -3), and 3 / 3 gives a
    // near plane at 1.
    return -(ProjectionElement(m, 3, 2) + ProjectionElement(m, 3, 3)) / Magnitude(normal);
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjectionMatrix || HasOffDiagonalTerms(m))
        return m_FarClip;
    // The far plane is row 3 - row 2.
    const Vector3f normal(ProjectionElement(m, 0, 3) - ProjectionElement(m, 0, 2),
                          ProjectionElement(m, 1, 3) - ProjectionElement(m, 1, 2),
                          ProjectionElement(m, 2, 3) - ProjectionElement(m, 2, 2));
    // For the same rows as in GetProjectionNear the difference is (0, 0, 1, 3), which puts the far
    // plane at 3. The sign is not turned here because this normal points the other way.
    return (ProjectionElement(m, 3, 3) - ProjectionElement(m, 3, 2)) / Magnitude(normal);
}

// ==== Rectangles =========================================================================================

Rectf Camera::GetCameraTargetRect(bool zeroOrigin) const
{
    // A target texture wins over a colour buffer, and that over the window. The first two start at
    // the origin anyway, so zeroOrigin matters only for the window.
    if (const RenderTexture* texture = m_TargetTexture)
        return Rectf(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    if (m_TargetColorBuffer != nullptr)
    {
        int width = 0;
        int height = 0;
        GetGfxDevice().GetRenderSurfaceSize(m_TargetColorBuffer, &width, &height);
        return Rectf(0, 0, float(width), float(height));
    }
    const RenderManager* manager = GetRenderManagerPtr();
    Rectf window = manager != nullptr ? manager->GetWindowRect() : kDefaultWindowRect;
    if (zeroOrigin)
        window.x = window.y = 0.0f;
    return window;
}

Rectf Camera::GetPixelRect(bool zeroOrigin) const
{
    const Rectf target = GetCameraTargetRect(zeroOrigin);
    const Rectf& viewport = m_NormalizedViewPortRect;
    // On an 800x600 target a viewport of (0.5, 0, 1, 1) gives x 400 and width 800, which the clamp
    // then cuts at the target's right edge to a width of 400.
    Rectf rect(target.x + viewport.x * target.width, target.y + viewport.y * target.height,
               viewport.width * target.width, viewport.height * target.height);
    rect.Clamp(target);
    return rect;
}

Rectf Camera::GetRenderRectangle() const
{
    const RenderTexture* target = m_TargetTexture;
    // While drawing goes to some texture other than the camera's own target, the whole of that
    // texture is used and the viewport does not apply.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != target)
        return Rectf(0, 0, float(m_CurrentTargetTexture->GetDataWidth()),
                     float(m_CurrentTargetTexture->GetDataHeight()));
    return GetPixelRect(false);
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // Asked as what must hold, so a NaN anywhere in the rectangle fails.
    if (!(v.width > 0.00001f && v.height > 0.00001f))
        return false;
    // The viewport must overlap the unit square: x -0.5 with width 1 still shows its right half,
    // while x -0.5 with width 0.4 ends at -0.1 and is refused.
    if (!(v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f && v.y + v.height > 0.0f))
        return false;
    // An infinite plane passes the order test but makes a NaN projection.
    if (!(m_NearClip < m_FarClip) || !IsFinite(m_NearClip) || !IsFinite(m_FarClip))
        return false;
    // A size near zero would make the projection divide by almost nothing. Negative sizes pass,
    // and the near plane may lie at or behind the camera, unlike in the perspective case below.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

// ==== Point conversions ==================================================================================

Vector3f Camera::GetWorldPosition() const
{
    return GetGameObject().GetComponent<Transform>().GetPosition();
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* canProject) const
{
    Vector3f out;
    const bool projected =
        CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), RectfToRectInt(GetScreenViewportRect()), out);
    // The flag is optional; callers such as WorldToViewportPoint leave it out.
    if (canProject != nullptr)
        *canProject = projected;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p) const
{
    // The z of the point is a depth in world units, not a 0 to 1 value: ScreenPointToRay passes
    // the near distance and ViewWorldWidth its own distance.
    Matrix4x4f clipToWorld;
    InvertMatrix4x4(GetWorldToClipMatrix(), clipToWorld);
    Vector3f out;
    CameraUnProject(p, GetCameraToWorldMatrix(), clipToWorld, RectfToRectInt(GetScreenViewportRect()), out);
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    const Vector3f screen = WorldToScreenPoint(p);
    return ScreenToViewportPoint(screen);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(p));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf rect = GetScreenViewportRect();
    // With a screen rectangle of (100, 50, 400, 200), the point (300, 150) becomes (0.5, 0.5). The
    // depth goes through unchanged, so ViewportToScreenPoint undoes this exactly apart from
    // rounding.
    return Vector3f((p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height, p.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf rect = GetScreenViewportRect();
    return Vector3f(p.x * rect.width + rect.x, p.y * rect.height + rect.y, p.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& p) const
{
    const RectInt rect = RectfToRectInt(GetScreenViewportRect());
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Matrix4x4f clipToWorld;
    InvertMatrix4x4(GetWorldToClipMatrix(), clipToWorld);
    Vector3f nearPoint;
    Vector3f farPoint;
    // Two points under the same pixel, one unit of depth apart, give the direction. This works for
    // both projections: perspective rays spread out and orthographic ones stay parallel. The ray
    // starts on the near plane, not at the camera.
    if (CameraUnProject(Vector3f(p.x, p.y, m_NearClip), cameraToWorld, clipToWorld, rect, nearPoint) &&
        CameraUnProject(Vector3f(p.x, p.y, m_NearClip + 1.0f), cameraToWorld, clipToWorld, rect, farPoint))
        return Ray(nearPoint, Normalize(farPoint - nearPoint));
    // If either point cannot be unprojected, the ray leaves the camera's position along world +z,
    // whichever way the camera faces.
    return Ray(GetWorldPosition(), Vector3f(0, 0, 1));
}

Ray Camera::ViewportPointToRay(const Vector2f& p) const
{
    // The zero depth is just a filler, since ScreenPointToRay takes only x and y.
    const Vector3f screen = ViewportToScreenPoint(Vector3f(p.x, p.y, 0.0f));
    return ScreenPointToRay(Vector2f(screen.x, screen.y));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p) const
{
    // Viewport 0 to 1 is stretched to clip -1 to 1, so 0.25 becomes -0.5 and 0.5 becomes 0. Only x
    // and y of the unprojected point are used; the z returned is the caller's own.
    const Vector3f clip(2.0f * p.x - 1.0f, 2.0f * p.y - 1.0f, 2.0f * ((p.z - m_NearClip) / m_FarClip) - 1.0f);
    Matrix4x4f clipToCamera;
    InvertMatrix4x4(GetProjectionMatrix(), clipToCamera);
    Vector3f q;
    clipToCamera.PerspectiveMultiplyPoint3(clip, q);
    return Vector3f(q.x, q.y, p.z);
}

namespace
{
// The world distance across the camera's view at a distance from it.
float ViewWorldWidth(const Camera& camera, float distance)
{
    // Measures between two corners on the same horizontal edge at equal depth. In a perspective
    // view the result grows with the distance; in an orthographic one it does not.
    const Rectf rect = camera.GetScreenViewportRect();
    const Vector3f left = camera.ScreenToWorldPoint(Vector3f(rect.x, rect.y, distance));
    const Vector3f right = camera.ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, distance));
    return Magnitude(right - left);
}
} // namespace

float Camera::GetFarPlaneWorldWidth() const
{
    return ViewWorldWidth(*this, m_FarClip);
}

float Camera::GetNearPlaneWorldWidth() const
{
    return ViewWorldWidth(*this, m_NearClip);
}

// ==== Culling and rendering ==============================================================================

namespace
{
void (*s_CullAllTerrains)(UInt32 cullingMask) = nullptr;
}

// Passing null takes the hook out, and CustomCull then skips the terrain step.
void Camera::SetTerrainCullFunction(void (*cullAllTerrains)(UInt32 cullingMask))
{
    RecordHookTableInstalled("Camera::TerrainCullFunction", cullAllTerrains != nullptr);
    s_CullAllTerrains = cullAllTerrains;
}

void Camera::Cull()
{
    CustomCull(*this, false, m_OcclusionCulling);
}

// Fills this camera's node list, but with planes, mask and position taken from cullCamera, which
// may be another camera. The force flag lets an inactive or disabled camera cull too.
void Camera::CustomCull(const Camera& cullCamera, bool force, bool useOcclusion)
{
    // A cull from inside this camera's own cull is refused before it touches the list the outer cull
    // is still filling.
    if (m_Culler != nullptr && m_Culler->IsCulling())
    {
        ErrorString(kRecursiveCullingError);
        return;
    }
    // Cleared before the validity test, so a camera that cannot render ends up with no nodes
    // instead of those of its previous cull.
    m_VisibleNodes.clear();
    if (!IsValidToRender())
        return;
    RenderingCounterScope rendering;
    MessageData data;
    // Sent before the parameters are worked out, so a receiver that moves the camera or changes
    // its lens still affects this cull. It goes out even if the active test below then stops the
    // cull.
    SendMessageAny(kOnPreCull, data);
    CullingParameters parameters;
    cullCamera.CalculateCullingParameters(parameters, useOcclusion);
    // The terrains queue their patches as this camera's one-frame renderers, which the cull then sees.
    if (parameters.cullingMask != 0 && s_CullAllTerrains != nullptr)
        s_CullAllTerrains(parameters.cullingMask);
    if ((IsActive() && GetEnabled()) || force)
    {
        // The culler is created at the first real cull, so cameras that never cull do not carry
        // one; the destructor frees it.
        if (m_Culler == nullptr)
            m_Culler = ENGINE_NEW(Culler, kMemRenderer)();
        m_Culler->Cull(parameters, &m_IntermediateRenderers, m_VisibleNodes);
    }
}

void Camera::CalculateFrustumPlanes(Plane planes[kPlaneFrustumNum], const Matrix4x4f& worldToClip,
                                    float farPlane, float& outBaseFarDistance, bool forceCameraPlanes) const
{
    // Fills all six planes from the matrix; the near and far ones may be replaced below.
    ExtractProjectionPlanes(worldToClip, planes);
    if (!m_ImplicitWorldToCameraMatrix && !forceCameraPlanes)
    {
        // The base is what remains of the far plane's distance without farPlane, so base plus
        // farPlane gives the plane back, as in the other branch: 1010 with a far plane of 1000
        // leaves 10.
        outBaseFarDistance = planes[kPlaneFrustumFar].distance - farPlane;
        return;
    }
    // The camera's own near and far planes along its view axis: a custom projection still culls at
    // the camera's clip distances, and the far plane keeps its precision.
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f origin = cameraToWorld.GetPosition();
    // Camera space looks down -z, so the matrix's z axis points backwards.
    const Vector3f backward = SafeNormalize(cameraToWorld.GetAxisZ());
    const Vector3f forward = -backward;
    // For a camera at z 10 looking along +z with near 0.3, the distance is -10.3, so the plane
    // crosses zero at z 10.3 and is positive beyond it. The far plane faces back: base 10 plus far
    // 1000 crosses zero at z 1010.
    planes[kPlaneFrustumNear] = Plane(forward, -Dot(forward, origin) - m_NearClip);
    outBaseFarDistance = -Dot(backward, origin);
    planes[kPlaneFrustumFar] = Plane(backward, outBaseFarDistance + farPlane);
}

// Collects what the culler needs to know about this view. The base far distance from the frustum
// step goes on to the free SetLayerCullDistances, which needs its leading :: because the member of
// the same name would hide it.
void Camera::CalculateCullingParameters(CullingParameters& parameters, bool useOcclusion) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetWorldPosition();
    float baseFarDistance = 0.0f;
    CalculateFrustumPlanes(parameters.cullingPlanes, parameters.worldToClipMatrix, m_FarClip, baseFarDistance,
                           false);
    parameters.cullingPlaneCount = kPlaneFrustumNum;
    parameters.lodPosition = parameters.position;
    parameters.lodFieldOfView = m_FieldOfView;
    parameters.orthoSize = m_OrthographicSize;
    parameters.cameraPixelHeight = int(GetPixelRect(false).height);
    parameters.isOrthographic = m_Orthographic;
    parameters.cullingMask = m_CullingMask.m_Bits;
    parameters.lodMasks = nullptr;
    parameters.occlusionQuery = nullptr;
    parameters.useOcclusionCulling = useOcclusion;
    ::SetLayerCullDistances(parameters, m_LayerCullDistances, m_LayerCullSpherical, m_FarClip, baseFarDistance);
}

// A null camera puts the renderer in the scene's shared list instead of one camera's. The list
// takes the renderer over: what is still in a camera's list is deleted by the camera's destructor.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    if (renderer == nullptr)
        return;
    IntermediateRenderers& list = camera != nullptr ? camera->GetIntermediateRenderers()
                                                    : GetRendererScene().GetIntermediateRenderers();
    list.push_back(renderer); // the capacity doubles, from 1
}
