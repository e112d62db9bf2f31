/*
 * Keeps the cloth's settings and the kit cloth built from them in step. Each setter stores its
 * value first and then, if a kit cloth exists, either passes it on or rebuilds the cloth when the
 * kit object cannot simply be updated. CreateCloth is the one place that builds: it reads every
 * setting from the members, then attaches the cloth to the saved colliders. Tearing is looked for
 * after each fixed step and before the render buffers are updated, and it ends pressure until the
 * next build.
 */
#include "Runtime/Dynamics/InteractiveCloth.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(InteractiveCloth)

namespace
{
const float kInteractiveWakeCounter = 0.4f;

// Shared by the saved and the run-time attachments, so both turn their two switches into kit flags
// in the same way.
unsigned AttachmentFlags(bool tearable, bool twoWay)
{
    return (tearable ? unsigned(kKitClothAttachmentTearable) : 0u) | (twoWay ? unsigned(kKitClothAttachmentTwoWay) : 0u);
}
} // namespace

InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode) : Cloth(label, mode)
{
    ResetParameters();
}

// The torn state and the cached mesh ID are not saved: they describe the current kit cloth, not
// the settings.
template <class TransferFunction> void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(InteractiveCloth)

// The attachments stay as they are: they name colliders the user picked, not defaults.
void InteractiveCloth::Reset()
{
    Super::Reset();
    ResetParameters();
}

// Touches the stored settings only; a kit cloth that already exists is not told here.
void InteractiveCloth::ResetParameters()
{
    m_Mesh = PPtr<Mesh>();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_TearFactor = 0.0f;
}

// ---- parameters -------------------------------------------------------------------------------------------
void InteractiveCloth::SetFriction(float value)
{
    // The kit is given the member as StoreInRange left it, not the raw argument. The other setters
    // do the same.
    StoreInRange(m_Friction, value, false, true);
    if (m_ClothObject != nullptr)
        m_ClothObject->SetFriction(m_Friction);
}

void InteractiveCloth::SetDensity(float value)
{
    StoreInRange(m_Density, value, true, false);
    // A new density needs a new kit cloth. The comparison keeps a call with the current value,
    // such as the one in AwakeFromLoad, from rebuilding and so losing the run-time attachments.
    if (m_ClothObject != nullptr && m_ClothObject->GetDensity() != m_Density)
        CreateCloth();
}

void InteractiveCloth::SetPressure(float value)
{
    StoreInRange(m_Pressure, value, false, false);
    if (m_ClothObject == nullptr)
        return;
    // A torn cloth keeps its pressure switched off even for a positive value. The value is still
    // stored, and CreateCloth uses it once a rebuild has cleared the torn state.
    const bool on = m_Pressure > 0.0f && !m_IsTeared;
    if (on)
        m_ClothObject->SetPressure(m_Pressure);
    SetClothFlag(kKitClothPressure, on);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    StoreInRange(m_CollisionResponse, value, false, false);
    if (m_ClothObject == nullptr)
        return;
    // At 0 the coefficient is not sent; clearing the two-way flag is what switches the response
    // off.
    if (m_CollisionResponse > 0.0f)
        m_ClothObject->SetCollisionResponseCoefficient(m_CollisionResponse);
    SetClothFlag(kKitClothCollisionTwoWay, m_CollisionResponse > 0.0f);
}

// The kit cloth's own flag tells whether it was built tearable. Going from 0 to 0.5 rebuilds it,
// going from 0.5 to 0.8 only sends 1.8, and staying at 0 sends nothing.
void InteractiveCloth::SetTearFactor(float value)
{
    StoreInRange(m_TearFactor, value, false, false);
    if (m_ClothObject == nullptr)
        return;
    // Switching tearing changes the buffers' room for torn vertices: the cloth is built again.
    if ((m_TearFactor > 0.0f) != ((m_ClothObject->GetFlags() & kKitClothTearable) != 0))
        CreateCloth();
    else if (m_TearFactor > 0.0f)
        m_ClothObject->SetTearFactor(m_TearFactor + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    StoreInRange(m_AttachmentTearFactor, value, false, false);
    if (m_ClothObject != nullptr && m_AttachmentTearFactor > 0.0f)
        m_ClothObject->SetAttachmentTearFactor(m_AttachmentTearFactor + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    StoreInRange(m_AttachmentResponse, value, false, true);
    if (m_ClothObject != nullptr)
        m_ClothObject->SetAttachmentResponseCoefficient(m_AttachmentResponse);
}

// An inactive game object only stores the mesh: its cloth is built at activation.
void InteractiveCloth::SetMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_CachedMesh)
        return;
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        CreateCloth();
}

// ---- the kit cloth ----------------------------------------------------------------------------------------
void InteractiveCloth::CreateCloth()
{
    // Also serves as the rebuild, so the old cloth goes first.
    ReleaseCloth();
    // Recorded before the early exits: if this mesh gives no cloth, setting the same mesh again
    // does not repeat the attempt.
    m_CachedMesh = m_Mesh.GetInstanceID();
    KitScene* scene = GetPhysicsScene();
    if (static_cast<Mesh*>(m_Mesh) == nullptr || scene == nullptr)
        return;
    // A new cloth starts whole, so it may hold pressure again.
    m_IsTeared = false;
    // A mesh that cannot be set up or cooked leaves no cloth, so no vertices either.
    if (!SetupMeshData(true, false, m_TearFactor > 0.0f ? 2 : 1))
    {
        ReleaseCloth();
        return;
    }
    KitClothDesc desc;
    SetupClothDesc(desc, true);
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // The engine's factor counts from 0 and the kit's from 1: a stored 0.5 is sent as 1.5. An
    // untearable cloth leaves the descriptor's own value in place.
    if (m_TearFactor > 0.0f)
        desc.tearFactor = m_TearFactor + 1.0f;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // The values above are copied even when they are 0; these flags decide whether pressure,
    // two-way collision and tearing take effect.
    if (m_Pressure > 0.0f)
        desc.flags |= kKitClothPressure;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= kKitClothCollisionTwoWay;
    if (m_TearFactor > 0.0f)
        desc.flags |= kKitClothTearable;
    m_ClothScene = scene;
    // Without a cooked mesh the kit is not asked at all, and the failure path below handles both
    // cases.
    m_ClothObject = desc.clothMesh != nullptr ? scene->CreateCloth(desc) : nullptr;
    if (m_ClothObject == nullptr)
    {
        // The cooked mesh got no cloth to use it, so it is handed back to the SDK here.
        if (desc.clothMesh != nullptr)
            GetPhysicsSDK()->ReleaseClothMesh(*desc.clothMesh);
        ReleaseCloth();
        return;
    }
    // GetShape may build a collider's shape on demand. An entry with no collider, or whose
    // collider yields no shape, is skipped without failing the cloth.
    for (const ClothAttachment& attachment : m_AttachedColliders)
    {
        Collider* collider = attachment.m_Collider;
        KitShape* shape = collider != nullptr ? collider->GetShape() : nullptr;
        if (shape == nullptr)
            continue;
        m_ClothObject->AttachToShape(*shape, AttachmentFlags(attachment.m_Tearable, attachment.m_TwoWayInteraction));
        m_ParametersChanged = true;
    }
}

void InteractiveCloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Passes freshly loaded values to an existing kit cloth by running each setter on its own
    // member, which also brings the value into range. The mesh comes first, since a new one
    // rebuilds everything. If that leaves no kit cloth, the setters still store and do nothing
    // more.
    if (m_ClothObject != nullptr)
    {
        if (m_Mesh.GetInstanceID() != m_CachedMesh)
            CreateCloth();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AwakeFromLoad(mode);
}

void InteractiveCloth::DetectTearing()
{
    // With 100 known vertices, 100 simulated ones change nothing, while 102 mark the cloth as
    // torn. The stored pressure keeps its value; only the kit flag is cleared.
    if (m_ClothObject == nullptr || m_NumVertices >= m_NumSimulatedVertices)
        return;
    m_IsTeared = true;
    SetClothFlag(kKitClothPressure, false);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    DetectTearing();
}

void InteractiveCloth::UpdateRenderBuffers()
{
    DetectTearing();
    Super::UpdateRenderBuffers();
}

// A suspended cloth neither moves nor collides, even if something wakes it.
void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    SetClothFlag(kKitClothStatic | kKitClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    // Clears exactly the two flags that PauseSimulation set; a flag added there must be added here
    // too.
    SetClothFlag(kKitClothStatic | kKitClothDisableCollision, false);
}

// ---- forces and attachments -------------------------------------------------------------------------------
void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int forceMode)
{
    if (m_ClothObject == nullptr)
        return;
    // A cloth that the engine itself put to sleep is not woken by a force, though the force is
    // still passed on.
    if (!m_SleptByEngine)
        m_ClothObject->WakeUp(kInteractiveWakeCounter);
    m_ClothObject->AddDirectedForceAtPos(ToKitVector(position), ToKitVector(force), radius, forceMode);
}

void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction)
{
    if (collider == nullptr || m_ClothObject == nullptr)
        return;
    // GetShape builds a missing shape if the collider is active and enabled; otherwise nothing is
    // attached, and the request is not remembered.
    if (KitShape* shape = collider->GetShape())
    {
        m_ClothObject->AttachToShape(*shape, AttachmentFlags(tearable, twoWayInteraction));
        m_ParametersChanged = true;
    }
}

void InteractiveCloth::DetachFromCollider(Collider* collider)
{
    if (collider == nullptr || m_ClothObject == nullptr)
        return;
    // A collider on an inactive game object has no shape to detach from.
    GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Only an existing shape is used: building one just to detach from it would be pointless.
    if (KitShape* shape = collider->GetShapeIfExists())
    {
        m_ClothObject->DetachFromShape(*shape);
        m_ParametersChanged = true;
    }
}
