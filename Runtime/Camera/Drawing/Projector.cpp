/*
 * Registers a queue entry with the render manager and, when that entry is called, draws the
 * projector's material over the renderers in its frustum. RenderProjector first collects the
 * accepted renderers through a cull callback, then draws them one by one with matrices that turn
 * their vertices into projector texture coordinates. The projection, the texture matrices and the
 * culling planes all come from the same clip, angle and size fields, which CheckConsistency keeps
 * usable. The queue number is read only on registration.
 */
#include "Runtime/Camera/Drawing/Projector.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <vector>

IMPLEMENT_CLASS_WITH_CALLBACKS(Projector, &Projector::InitializeClass, nullptr, nullptr)

namespace
{
const int kProjectorDefaultQueue = 2501;
const int kGeometryQueue = 2000;
const float kMinimumDepthRange = 0.01f;
const float kMinimumMagnitude = 1e-8f;

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The identity with its first row replaced by (0, 0, 1, 0): x becomes the view-space depth.
Matrix4x4f DepthToX()
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

// Keeps the sign and raises only the magnitude: 0 becomes 1e-8 and -1e-9 becomes -1e-8, while -5
// is returned as it is.
float AwayFromZero(float value)
{
    if (std::fabs(value) >= kMinimumMagnitude)
        return value;
    return value < 0.0f ? -kMinimumMagnitude : kMinimumMagnitude;
}

// What a projector's cull accepted, drawn after the cull so no drawing happens on the culling thread.
struct AcceptedRenderers
{
    // Points into the caller's culling parameters, which must outlive the cull.
    const Plane* planes;
    std::vector<BaseRenderer*> renderers;
};

// Cull callback; userData must be an AcceptedRenderers. Nodes without a renderer are refused, the
// others are tested by their bounds against the projector's planes.
bool AcceptRenderer(void* userData, const SceneNode& node, const AABB& bounds)
{
    AcceptedRenderers& accepted = *static_cast<AcceptedRenderers*>(userData);
    if (node.renderer == nullptr || !IntersectAABBPlaneBounds(bounds, accepted.planes, kPlaneFrustumNum))
        return false;
    accepted.renderers.push_back(node.renderer);
    return true;
}

// A slot without a material or shader counts as not ignoring projectors, so it is still drawn.
bool IgnoresProjectors(const PPtr<Material>& slot)
{
    Material* material = slot.Get();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    return shader != nullptr && shader->GetParsedForm()->GetIgnoreProjector();
}

void SetBuiltinMatrix(GfxDevice& device, int param, const Matrix4x4f& textureMatrix, const Matrix4x4f& world)
{
    // World is applied first, so the product takes object-space vertices straight to texture
    // space. It has to be rebuilt for each renderer.
    const Matrix4x4f value = Multiply(textureMatrix, world);
    std::memcpy(device.GetBuiltinParamValues().GetMatrixParam(param), value.GetPtr(), sizeof(float) * 16);
}
} // namespace

// The queue entry only stores the reference here, so it may be given the object before
// construction ends. Reset supplies the starting values of the other fields.
Projector::Projector(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_QueueEntry(*this)
{
    Reset();
}

Projector::~Projector() = default;

void Projector::InitializeClass()
{
    // Data stored under the first name is read into the field transferred under the second.
    RegisterAllowNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_Material = PPtr<Material>();
    m_IgnoreLayers.m_Bits = 0;
}

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", 0x800);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", 0x800);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", 0x800);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // The bool before this takes less than a float, so the stream is padded before the next value.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(Projector)

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic range may be negative or reversed, so only the gap is enforced, on the
        // side where far already lies. Near 5 with far 5 gives far 5.01; with far 4.995 it gives
        // 4.99.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < kMinimumDepthRange)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - kMinimumDepthRange
                                                              : m_NearClipPlane + kMinimumDepthRange;
    }
    else
    {
        // A perspective range must start in front of the projector and run forward. Near is
        // corrected first because far is measured from it: near 0 and far 0 become 0.01 and 0.02.
        if (m_NearClipPlane < kMinimumDepthRange)
            m_NearClipPlane = kMinimumDepthRange;
        if (m_NearClipPlane + kMinimumDepthRange > m_FarClipPlane)
            m_FarClipPlane = m_NearClipPlane + kMinimumDepthRange;
    }
    // A zero in one of these would flatten the projection or divide by zero while building it.
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

void Projector::SetMaterial(int materialInstanceID)
{
    m_Material = PPtr<Material>::FromInstanceID(materialInstanceID);
    // The manager was given the old material's queue as a number, so a registered projector has to
    // register again.
    if (IsAddedToManager())
        AddToManager();
}

int Projector::GetRenderQueue() const
{
    Material* material = m_Material.Get();
    if (material == nullptr)
        return kProjectorDefaultQueue;
    const int queue = material->GetRenderQueue();
    // At 2000 the projector would share the queue of the geometry it is laid over, so it moves
    // behind it. A material at 3000 keeps 3000.
    return queue == kGeometryQueue ? kProjectorDefaultQueue : queue;
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    // Removing first leaves a single entry when SetMaterial calls this on a registered projector.
    manager.RemoveQueueRenderable(&m_QueueEntry);
    manager.AddQueueRenderable(&m_QueueEntry, GetRenderQueue());
}

void Projector::RemoveFromManager()
{
    // The manager may already be gone, and then there is no list to leave.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveQueueRenderable(&m_QueueEntry);
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The size is half the height: size 10 with aspect 1.5 spans -15..15 across and -10..10
        // up.
        const float size = m_OrthographicSize;
        projection.SetOrtho(-m_AspectRatio * size, m_AspectRatio * size, -size, size, m_NearClipPlane,
                            m_FarClipPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return projection;
}

void Projector::CalculateTextureMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip) const
{
    Matrix4x4f worldToLocal;
    // Leaving out the transform's scale keeps near, far and size in world units.
    GetGameObject().GetComponent<Transform>().GetWorldToLocalMatrixNoScale(worldToLocal);
    // The projector faces its local +z, while the projection matrix looks along -z.
    const Matrix4x4f flipZ = Scale(1.0f, 1.0f, -1.0f);
    const Matrix4x4f toTexture = Multiply(Translation(0.5f, 0.5f, 0.0f), GetProjectionMatrix());
    // Read from right to left: world to local, x and y halved, z flipped, projected, then moved by
    // half. A point on the right edge would project to 1; halved it is 0.5, and the shift makes it
    // 1. The left edge goes from -1 to -0.5 to 0.
    projector = Multiply(Multiply(Multiply(toTexture, flipZ), Scale(0.5f, 0.5f, 1.0f)), worldToLocal);
    const float farPlane = m_FarClipPlane;
    // With far 100, a point 25 in front of the projector gets x = 0.25.
    distance = Multiply(Multiply(DepthToX(), Scale(1.0f / farPlane, 1.0f / farPlane, 1.0f / farPlane)), worldToLocal);
    const float range = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    const float nearPlane = m_NearClipPlane;
    // The near distance is subtracted before scaling. With near 10 and far 110 the factor is 0.01,
    // so depth 60 gives (60 - 10) * 0.01 = 0.5.
    clip = Multiply(Multiply(Multiply(DepthToX(), Scale(range, range, range)),
                             Translation(-nearPlane, -nearPlane, -nearPlane)),
                    worldToLocal);
}

void Projector::RenderProjector(bool skip)
{
    Material* material = m_Material.Get();
    if (skip || material == nullptr)
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    // The projector's own layer must be visible to the camera; layer 3 is tested as bit value 8.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetGameObject().GetLayer())) == 0)
        return;

    Matrix4x4f projector, distance, clip;
    CalculateTextureMatrices(projector, distance, clip);
    Matrix4x4f worldToLocal;
    GetGameObject().GetComponent<Transform>().GetWorldToLocalMatrixNoScale(worldToLocal);
    // Same chain as the projector texture matrix but without the halving and shift, since plane
    // extraction needs the full clip volume.
    const Matrix4x4f frustum = Multiply(Multiply(GetProjectionMatrix(), Scale(1.0f, 1.0f, -1.0f)), worldToLocal);

    GfxDevice& device = GetGfxDevice();
    Matrix4x4f savedView, savedWorld;
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);

    CullingParameters parameters;
    // Starts from the camera's parameters, then replaces the planes, mask and layer culling with
    // the projector's, so this call has to come before those assignments.
    camera->CalculateCullingParameters(parameters, camera->GetUseOcclusionCulling());
    ExtractProjectionPlanes(frustum, parameters.cullingPlanes);
    parameters.cullingPlaneCount = kPlaneFrustumNum;
    // Ignored layers are inverted into a mask of wanted ones: ignore bits 6 leave out layers 1 and
    // 2.
    parameters.cullingMask = ~m_IgnoreLayers.m_Bits;
    parameters.layerCull = 0;
    AcceptedRenderers accepted{parameters.cullingPlanes, {}};
    GetRendererScene().CullRenderers(parameters, &AcceptRenderer, &accepted, &camera->GetIntermediateRenderers());

    Shader* shader = material->GetShader();
    const int passCount = material->GetPassCount();
    for (BaseRenderer* renderer : accepted.renderers)
    {
        // Brings the world matrix up to date before it is read for the three products and the
        // draw.
        renderer->RefreshTransformInfo();
        const TransformInfo& info = renderer->GetTransformInfo();
        SetBuiltinMatrix(device, kShaderMatProjector, projector, info.worldMatrix);
        SetBuiltinMatrix(device, kShaderMatProjectorDistance, distance, info.worldMatrix);
        SetBuiltinMatrix(device, kShaderMatProjectorClip, clip, info.worldMatrix);
        device.SetWorldMatrixAndType(info.worldMatrix.GetPtr(), int(info.transformType));
        for (int pass = 0; pass < passCount; ++pass)
        {
            const ChannelAssigns* channels = material->SetPassWithShader(pass, shader, 0);
            // A pass that yields no channels is skipped; the remaining passes still run.
            if (channels == nullptr)
                continue;
            // The projector's pass stays set while the renderer's own slots are walked, only to
            // choose what to draw. Three slots, one of them ignoring projectors, and two usable
            // passes make four draws.
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                if (!IgnoresProjectors(renderer->GetMaterial(slot)))
                    renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }

    // The loop left the last renderer's world matrix on the device, so the render loop's matrices
    // are put back.
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
