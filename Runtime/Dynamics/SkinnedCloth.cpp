#include "Runtime/Dynamics/SkinnedCloth.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(SkinnedCloth)

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1.0f)
{
}

SkinnedCloth::~SkinnedCloth()
{
    ReleaseCloth();
    BehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

template <class TransferFunction> void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(SkinnedCloth)

// The coefficients stay: there is one per vertex of the mesh, painted by the user.
void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1);
}

void SkinnedCloth::RemoveFromManager()
{
    BehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

// Every enabling starts pinned to the skinned pose and frees the cloth over 0.1 s.
void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Cloth::SetEnabled(enabled);
    if (!enabled)
    {
        Unlink();
        return;
    }
    m_TeleportPending = true;
    m_FadeValue = 0.0f;
    m_FadeTarget = 1.0f;
    m_FadeTime = 0.1f;
    if (SkinnedMeshRenderer* renderer = FindRenderer())
        LinkTo(*renderer);
    m_LastRootPosition = RootPosition();
    m_LastRootMotion = Vector3f(0, 0, 0);
}

SkinnedMeshRenderer* SkinnedCloth::FindRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

void SkinnedCloth::LinkTo(SkinnedMeshRenderer& renderer)
{
    renderer.SetCloth(this);
    m_LinkedRendererID = renderer.GetInstanceID();
}

// The renderer is found by its instance ID, not through the game object: while a hierarchy is deleted
// the game object still lists components already gone, and a renderer deleted before the cloth is no
// longer in the table.
void SkinnedCloth::Unlink()
{
    SkinnedMeshRenderer* renderer = dynamic_pptr_cast<SkinnedMeshRenderer>(Object::IDToPointer(m_LinkedRendererID));
    if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    m_LinkedRendererID = 0;
}

// Called from the renderer's destructor: the renderer is half gone, so nothing of it is touched. The
// kit cloth stays; it gets no pose and writes nowhere until a renderer links again.
void SkinnedCloth::RendererDestroyed()
{
    m_LinkedRendererID = 0;
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
}

Vector3f SkinnedCloth::RootPosition() const
{
    if (SkinnedMeshRenderer* renderer = FindRenderer())
        return renderer->GetActualRootBone().GetPosition();
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponent<Transform>().GetPosition() : Vector3f(0, 0, 0);
}

// ---- the kit cloth ----------------------------------------------------------------------------------------
void SkinnedCloth::CreateCloth()
{
    ReleaseCloth();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr || renderer->GetMesh() == nullptr)
        return;
    m_LastRootPosition = RootPosition();
    m_LastRootMotion = Vector3f(0, 0, 0);
    LinkTo(*renderer);
    m_Mesh = renderer->GetMesh();
    if (!SetupMeshData(false, true, 1))
    {
        Cloth::ReleaseCloth();
        return;
    }
    KitClothDesc desc;
    SetupClothDesc(desc, false);
    desc.flags |= kKitClothDisableCollision;
    KitScene* scene = PhysicsManager::GetClothScene();
    m_ClothScene = scene;
    m_ClothObject = scene != nullptr && desc.clothMesh != nullptr ? scene->CreateCloth(desc) : nullptr;
    if (m_ClothObject == nullptr && desc.clothMesh != nullptr)
        GetPhysicsSDK()->ReleaseClothMesh(*desc.clothMesh);
    // Without a kit cloth there are no vertices to show; the renderer stays linked (see SetSkinnedOutput).
    if (m_ClothObject == nullptr)
        Cloth::ReleaseCloth();
    ApplyCoefficients();
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
}

// The renderer stops handing its skin over; it skins for itself again.
void SkinnedCloth::ReleaseCloth()
{
    Cloth::ReleaseCloth();
    Unlink();
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
}

void SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count)
{
    std::copy(coefficients, coefficients + std::min(count, m_Coefficients.size()), m_Coefficients.begin());
    ApplyCoefficients();
}

void SkinnedCloth::ApplyCoefficients()
{
    // Without a kit cloth the vertex count is 0: the stored coefficients are kept for the next one.
    if (m_ClothObject == nullptr)
        return;
    m_Coefficients.resize(m_NumVertices);
    if (m_Coefficients.empty())
        return;
    static_assert(sizeof(ClothConstrainCoefficients) == sizeof(KitClothConstrainCoefficients));
    if (m_FadeValue == 1.0f)
    {
        m_ClothObject->SetConstrainCoefficients(
            reinterpret_cast<const KitClothConstrainCoefficients*>(m_Coefficients.data()), 16);
        return;
    }
    std::vector<ClothConstrainCoefficients> faded = m_Coefficients;
    for (ClothConstrainCoefficients& coefficient : faded)
        coefficient.maxDistance *= m_FadeValue;
    m_ClothObject->SetConstrainCoefficients(reinterpret_cast<const KitClothConstrainCoefficients*>(faded.data()), 16);
}

// ---- the skinning hand-over -------------------------------------------------------------------------------
namespace
{
Vector3f ReadSkinned(const UInt8* base, int stride, size_t index)
{
    Vector3f value;
    std::memcpy(&value, base + index * size_t(stride), sizeof(value));
    return value;
}

void WriteSkinned(UInt8* base, int stride, size_t index, const Vector3f& value)
{
    std::memcpy(base + index * size_t(stride), &value, sizeof(value));
}
} // namespace

void SkinnedCloth::SetSkinnedOutput(UInt8* positions, UInt8* normals, UInt8* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr)
        return;
    Mesh* mesh = renderer->GetMesh();
    if (static_cast<Mesh*>(m_Mesh) != mesh || (mesh != nullptr && mesh->GetVertexCount() != m_VertexRemap.size()))
        CreateCloth();
    // A renderer whose cloth could not be made stays linked, and no kit call is made.
    if (m_ClothObject == nullptr)
        return;
    QuaternionToMatrix3x3(Conjugate(renderer->GetActualRootBone().GetRotation()), m_InverseRootRotation);
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const UInt16 s = m_VertexRemap[i];
        m_Vertices[s] = ReadSkinned(positions, stride, i);
        if (normals != nullptr)
            m_Normals[s] = ReadSkinned(normals, stride, i);
    }
    if (m_TeleportPending)
    {
        m_TeleportPending = false;
        m_ClothObject->SetPositions(m_Vertices.data(), 12);
    }
    m_ClothObject->SetConstrainPositions(m_Vertices.data(), 12);
    if (normals != nullptr)
        m_ClothObject->SetConstrainNormals(m_Normals.data(), 12);
    m_SkinnedPositions = positions;
    m_SkinnedNormals = normals;
    m_SkinnedTangents = tangents;
    m_SkinnedStride = stride;
}

void SkinnedCloth::WriteSimulationToSkin()
{
    if (m_SkinnedPositions == nullptr)
        return;
    for (UInt32 i = 0; i < m_NumVertices; ++i)
    {
        m_Vertices[i] = m_InverseRootRotation.MultiplyVector3(m_Vertices[i]);
        m_Normals[i] = m_InverseRootRotation.MultiplyVector3(m_Normals[i]);
    }
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const UInt16 s = m_VertexRemap[i];
        WriteSkinned(m_SkinnedPositions, m_SkinnedStride, i, m_Vertices[s]);
        if (m_SkinnedNormals != nullptr)
            WriteSkinned(m_SkinnedNormals, m_SkinnedStride, i, m_Normals[s]);
        if (m_SkinnedTangents != nullptr)
            WriteSkinned(m_SkinnedTangents, m_SkinnedStride, i,
                         m_InverseRootRotation.MultiplyVector3(ReadSkinned(m_SkinnedTangents, m_SkinnedStride, i)));
    }
}

void SkinnedCloth::SetEnabledFading(bool enabled, float interpolationTime)
{
    if (enabled)
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = interpolationTime;
}

void SkinnedCloth::LateUpdate()
{
    if (m_ClothObject != nullptr)
        FeedRootMotion();
    AdvanceFade();
}

// The root's velocity, negated, drags the cloth by its square; its change swings the cloth (inertia).
void SkinnedCloth::FeedRootMotion()
{
    Vector3f acceleration = GetExternalAcceleration() + DrawRandomAcceleration();
    const Vector3f root = RootPosition();
    const float inverseTime = GetTimeManager().GetInvDeltaTime();
    const Vector3f motion = (m_LastRootPosition - root) * inverseTime;
    acceleration += motion * Magnitude(motion) * m_WorldVelocityScale;
    acceleration -= (m_LastRootMotion - motion) * inverseTime * m_WorldAccelerationScale;
    m_LastRootPosition = root;
    m_LastRootMotion = motion;
    FeedStepAcceleration(acceleration);
}

void SkinnedCloth::AdvanceFade()
{
    if (m_FadeValue == m_FadeTarget)
        return;
    if (m_FadeTime == 0.0f)
        m_FadeValue = m_FadeTarget;
    else
    {
        const float step = GetTimeManager().GetDeltaTime() / m_FadeTime;
        m_FadeValue = m_FadeValue < m_FadeTarget ? std::min(m_FadeValue + step, m_FadeTarget)
                                                 : std::max(m_FadeValue - step, m_FadeTarget);
    }
    ApplyCoefficients();
    if (m_FadeValue == 0.0f && m_FadeTarget == 0.0f)
        SetEnabled(false);
}
