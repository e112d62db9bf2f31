/*
 * Gives a component its shape in the physics scene and keeps the two in step. CreateActor puts the
 * shape either into the actor of the nearest active rigidbody at or above the game object, or into
 * a static actor of its own. The actor's user data tells the two cases apart: it leads to the
 * rigidbody, or is null for a static actor, and Cleanup, GetRigidbody and the group update all
 * depend on that. Property setters store their value first and then push it to the shape if there
 * is one, so that a shape built later picks it up.
 */
#include "Runtime/Dynamics/Collider.h"

#include "Runtime/Dynamics/RaycastCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cmath>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(Collider, &Collider::InitializeClass, nullptr, nullptr)

namespace
{
const char* const kIllegalColliderParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

} // namespace

Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider()
{
    // Concrete colliders release their shape first (Cleanup is virtual); this catches the rest.
    if (m_Shape != nullptr)
        Collider::Cleanup();
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Collider)

// ---- messages ----------------------------------------------------------------------------------------------
void Collider::InitializeClass()
{
    // Handlers are static functions that get the receiver as an untyped pointer, so each casts it
    // back to Collider before use.
    GameObject::RegisterMessageHandler(ClassID(Collider), kOnTransformChanged, &Collider::OnTransformChangedMessage,
                                       kOnTransformChanged.argumentType);
    GameObject::RegisterMessageHandler(ClassID(Collider), kOnLayersChanged, &Collider::OnLayersChangedMessage,
                                       kOnLayersChanged.argumentType);
    GameObject::RegisterMessageHandler(ClassID(Collider), kForceRecreateCollider,
                                       &Collider::OnForceRecreateColliderMessage, kForceRecreateCollider.argumentType);
}

// The physics manager switches this off for every collider class while it writes poses back.
void Collider::OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}

void Collider::OnLayersChangedMessage(void* receiver, int, MessageData&)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    if (collider.m_Shape != nullptr)
        collider.m_Shape->SetGroup(int(collider.GetGameObject().GetLayer()));
}

void Collider::OnForceRecreateColliderMessage(void* receiver, int, MessageData&)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    if (collider.IsActiveAndEnabled())
        collider.Create(nullptr);
}

// ---- life ------------------------------------------------------------------------------------------------------
bool Collider::IsActiveAndEnabled() const
{
    // The pointer is tested first because GetGameObject returns a reference and needs an attached
    // game object.
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && m_Enabled;
}

Transform& Collider::GetTransform() const
{
    return GetGameObject().GetComponent<Transform>();
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsActiveAndEnabled())
    {
        Cleanup();
        return;
    }
    // A shape that survived the load may still carry the old material and trigger flag, so the
    // loaded values are pushed again. If there is no shape, GetShape below builds one from those
    // values.
    if (m_Shape != nullptr)
    {
        SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    GetShape();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

// Creates the shape on demand. The result is null while the collider is inactive or disabled, and
// also when creation failed, so callers have to check it.
KitShape* Collider::GetShape()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
    return m_Shape;
}

// Rebuilds the collider as if the given rigidbody were not there: the shape goes to the next body
// up the hierarchy, or becomes static if there is none.
void Collider::CreateIfActive(const Rigidbody* ignoreRigidbody)
{
    if (IsActiveAndEnabled())
        Create(ignoreRigidbody);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before the test below, since IsActiveAndEnabled reads it. Disabling therefore ends
    // after Cleanup.
    m_Enabled = enabled;
    Cleanup();
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    // Skeleton and actor are fetched while the shape still exists, as both are reached through it.
    KitCCDSkeleton* skeleton = m_Shape->GetCCDSkeleton();
    KitActor& actor = m_Shape->GetActor();
    // An actor with user data belongs to a rigidbody and may hold other colliders' shapes, so only
    // this shape is taken out. Without user data the actor was made for this collider alone and
    // goes as a whole.
    if (actor.GetUserData() != nullptr)
        actor.ReleaseShape(*m_Shape);
    else if (KitScene* scene = GetPhysicsScene())
        scene->ReleaseActor(actor);
    m_Shape = nullptr;
    // Released last, after the shape that referred to it.
    ReleaseCCDSkeleton(skeleton);
}

void Collider::ReleaseCCDSkeleton(KitCCDSkeleton* skeleton)
{
    KitSDK* sdk = GetPhysicsSDK();
    if (skeleton != nullptr && sdk != nullptr)
        sdk->ReleaseCCDSkeleton(*skeleton);
}

// The base supplies no skeleton, so a shape whose class does not provide one is created with a
// null skeleton even if its body asks for continuous detection.
KitCCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    return nullptr;
}

void Collider::ReCreate()
{
    // A collider without a shape stays without one, so this never brings an inactive collider into
    // the scene.
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

// ---- creating the shape -------------------------------------------------------------------------------------------
Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody) const
{
    // The walk starts at the collider's own transform, so a body on the same game object wins over
    // one on a parent. Inactive or ignored bodies are passed over without ending the search. With
    // a body on A and another on B in the chain A > B > C, a collider on C gets B, or A when B is
    // ignored.
    for (const Transform* transform = &GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        const GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        Rigidbody* body = gameObject->QueryComponent<Rigidbody>();
        if (body != nullptr && body != ignoreRigidbody && gameObject->IsActive())
            return body;
    }
    return nullptr;
}

// Completes a description whose geometry the caller has already filled in. On any failure m_Shape
// is not assigned; an invalid description or a refused actor is logged, while a missing scene
// returns silently.
void Collider::CreateActor(KitShapeDesc& desc, bool setMaterial, const Rigidbody* ignoreRigidbody)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    KitScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    if (m_IsTrigger)
    {
        desc.flags |= kKitShapeTrigger;
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.flags |= kKitShapeDisableRaycasting;
    }
    Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody);
    // Leads from the kit shape back to this collider. The user data of the actor is a different
    // link and leads to the rigidbody.
    desc.userData = this;
    if (setMaterial)
        desc.materialIndex = GetMaterialIndex();
    // Keeps the group within 0 to 31; a layer value of 33, for instance, would become 1.
    desc.group = int(GetGameObject().GetLayer() & 31u);
    if (!desc.IsValid())
    {
        ErrorStringObject(kIllegalColliderParameters, GetInstanceID());
        return;
    }

    if (body != nullptr)
    {
        CreateInBody(desc, *body);
        return;
    }

    // No user data is set on this actor, which is what marks it as a static one owned by this
    // collider.
    KitActorDesc actorDesc;
    actorDesc.shapes = &desc;
    actorDesc.shapeCount = 1;
    KitActor* actor = scene->CreateActor(actorDesc);
    if (actor == nullptr)
    {
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    // Has to be set before the two calls below, as both do nothing while m_Shape is null.
    m_Shape = &actor->GetShape(0);
    SyncStaticPose();
    SupportedMessagesDidChange(int(GetGameObject().GetSupportedMessages()));
}

// Adds the shape to the body's actor. m_Shape must be null on entry, because the test after
// creation uses it to tell whether a shape took the skeleton.
void Collider::CreateInBody(KitShapeDesc& desc, Rigidbody& body)
{
    const int detection = body.GetCollisionDetectionMode();
    // Any nonzero mode asks for a skeleton; only mode 2 also sets the flag for pairs of dynamic
    // bodies.
    if (detection != 0)
    {
        if (detection == 2)
            desc.flags |= kKitShapeDynamicDynamicCCD;
        desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
    }
    // The body needs an actor before a shape can be added to it, whichever of the two components
    // is set up first.
    body.Create(true);
    KitActor* actor = body.GetActor();
    if (actor == nullptr)
        ErrorStringObject(kCouldNotCreateActor, GetInstanceID());
    Vector3f position;
    Quaternionf rotation;
    // The shape is placed relative to the body's transform. If that pose is not finite, no shape
    // is made and the skeleton is released below.
    if (actor != nullptr &&
        GetRelativeToParentPositionAndRotation(GetTransform(), body.GetGameObject().GetComponent<Transform>(),
                                               position, rotation))
    {
        desc.localPosition = ToKitVector(position);
        desc.localRotation = ToKitQuaternion(rotation);
        m_Shape = actor->CreateShape(desc);
    }
    // A skeleton no shape took would be lost.
    if (m_Shape == nullptr)
        ReleaseCCDSkeleton(desc.ccdSkeleton);
    if (actor != nullptr && CountsForMass())
        actor->UpdateMassFromShapes(0.0f, body.GetMass());
}

// Triggers and colliders derived from RaycastCollider add nothing to the mass of their body. Since
// the trigger flag is part of the answer, SetIsTrigger has to refresh the mass.
bool Collider::CountsForMass() const
{
    return !m_IsTrigger && !ClassDerivesFrom(GetClassID(), ClassID(RaycastCollider));
}

// ---- pose ------------------------------------------------------------------------------------------------------
void Collider::FollowTransformKeepingMass(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    if (Rigidbody* body = GetRigidbody())
    {
        Vector3f position;
        Quaternionf rotation;
        if (GetRelativeToParentPositionAndRotation(
                GetTransform(), body->GetGameObject().GetComponent<Transform>(), position, rotation))
            m_Shape->SetLocalPose(ToKitVector(position), ToKitQuaternion(rotation));
    }
    else
        SyncStaticPose();
    if ((changeMask & kTransformScaleChanged) != 0)
        ScaleChanged();
}

// Both the static pose and the pose relative to a body are derived from this one.
void Collider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    GetTransform().GetPositionAndRotation(position, rotation);
}

bool Collider::GetRelativeToParentPositionAndRotation(const Transform& transform, const Transform& parent,
                                                      Vector3f& position, Quaternionf& rotation) const
{
    // A collider on the body's own game object gets the exact identity, free of the rounding that
    // inverting and multiplying the same rotation would bring.
    if (&transform == &parent)
    {
        position = Vector3f(0, 0, 0);
        rotation = Quaternionf(0, 0, 0, 1);
        return true;
    }
    return RelativeWorldPose(parent, position, rotation);
}

bool Collider::RelativeWorldPose(const Transform& parent, Vector3f& position, Quaternionf& rotation) const
{
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetWorldPose(worldPosition, worldRotation);
    Vector3f parentPosition;
    Quaternionf parentRotation;
    parent.GetPositionAndRotation(parentPosition, parentRotation);
    // The world offset is turned into the parent's axes. With the parent at (10, 0, 0) turned 180
    // degrees about y and the collider at (10, 0, 5), the offset (0, 0, 5) becomes (0, 0, -5). The
    // parent's scale is not divided out, so distances stay in world units.
    const Quaternionf toParent = Inverse(parentRotation);
    position = RotateVectorByQuaternion(toParent, worldPosition - parentPosition);
    rotation = toParent * worldRotation;
    // One bad component is enough to reject the pose. The outputs have been written by then, so
    // callers must use them only when the result is true.
    if (!IsFinite(position.x) || !IsFinite(position.y) || !IsFinite(position.z) || !IsFinite(rotation.x) ||
        !IsFinite(rotation.y) || !IsFinite(rotation.z) || !IsFinite(rotation.w))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", GetInstanceID());
        return false;
    }
    return true;
}

void Collider::SyncStaticPose()
{
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetWorldPose(position, rotation);
    m_Shape->GetActor().SetGlobalPose(ToKitVector(position), ToKitQuaternion(rotation));
}

// Handles only a change of parent. It compares the body the hierarchy now calls for with the one
// the shape is in, and rebuilds only if they differ, so moving within the same body keeps the
// shape.
void Collider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr || (changeMask & kTransformParentChanged) == 0)
        return;
    if (FindNewAttachedRigidbody(nullptr) != GetRigidbody())
        ReCreate();
}

void Collider::FollowTransform(int changeMask, int massBits)
{
    // GetRigidbody finds a body only through an existing shape, so m_Shape needs no test of its
    // own inside this branch.
    if (Rigidbody* body = GetRigidbody())
    {
        Vector3f position;
        Quaternionf rotation;
        if (GetRelativeToParentPositionAndRotation(GetTransform(), body->GetGameObject().GetComponent<Transform>(),
                                                   position, rotation))
            m_Shape->SetLocalPose(ToKitVector(position), ToKitQuaternion(rotation));
        // A collider on a child object shifts relative to the body when it moves, so the mass is
        // always redone. On the body's own object the relative pose stays the identity, and only
        // the changes named in massBits matter.
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || (changeMask & massBits) != 0)
            UpdateAttachedRigidbodyMass();
    }
    else
        SyncStaticPose();
    if ((changeMask & kTransformScaleChanged) != 0)
        ScaleChanged();
}

// ---- properties -----------------------------------------------------------------------------------------------
void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->SetFlag(kKitShapeTrigger, trigger);
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Follows the same rule as CreateActor: only a trigger is hidden from raycasts, and only if
    // the manager says raycasts do not hit triggers. Clearing the trigger makes the shape visible
    // to raycasts again.
    m_Shape->SetFlag(kKitShapeDisableRaycasting, trigger && manager != nullptr && !manager->GetRaycastsHitTriggers());
    UpdateAttachedRigidbodyMass();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    m_Material = material;
    // A wheel keeps the kit's friction-free material: its tyre curves alone make its friction.
    if (m_Shape != nullptr && m_Shape->GetType() != kKitShapeWheel)
        m_Shape->SetMaterialIndex(GetMaterialIndex());
}

PhysicMaterial* Collider::GetInstantiatedMaterial()
{
    PhysicMaterial* shared = m_Material;
    PhysicMaterial* own = PhysicMaterial::GetInstantiatedMaterial(shared, this);
    // A different material means this collider now has its own instance. Going through SetMaterial
    // also moves the existing shape to the new index.
    if (own != shared)
        SetMaterial(own);
    return own;
}

int Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material;
    // A material the kit refused has no index: its shapes use the default material.
    return material != nullptr && material->GetMaterialIndex() > 0 ? material->GetMaterialIndex() : 0;
}

// Reports the body the shape is in at present, which can differ from what FindNewAttachedRigidbody
// returns until the collider is rebuilt. Null means a static collider or no shape.
Rigidbody* Collider::GetRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->GetActor().GetUserData()) : nullptr;
}

void Collider::UpdateAttachedRigidbodyMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SupportedMessagesDidChange(int mask)
{
    // The group belongs to the whole actor, so it is set only where the actor is this collider's
    // own and not a rigidbody's.
    if (m_Shape != nullptr && m_Shape->GetActor().GetUserData() == nullptr)
        m_Shape->GetActor().SetGroup(ActorGroupForSupportedMessages(mask));
}

// ---- bounds ----------------------------------------------------------------------------------------------------
void Collider::GetBounds(Vector3f& centre, Vector3f& extents) const
{
    if (m_Shape == nullptr)
    {
        centre = GetTransform().GetPosition();
        extents = Vector3f(0, 0, 0);
        return;
    }
    KitVec3 minimum, maximum;
    m_Shape->GetWorldBounds(minimum, maximum);
    // Turns the corners into centre and half size: (1, 0, 0) and (5, 2, 2) give centre (3, 1, 1)
    // and extents (2, 1, 1).
    centre = (FromKitVector(minimum) + FromKitVector(maximum)) * 0.5f;
    extents = (FromKitVector(maximum) - FromKitVector(minimum)) * 0.5f;
}

void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& point, float& squaredDistance) const
{
    squaredDistance = std::numeric_limits<float>::infinity();
    if (m_Shape == nullptr)
    {
        point = GetTransform().GetPosition();
        squaredDistance = SqrMagnitude(position - point);
        return;
    }
    Vector3f centre, extents;
    GetBounds(centre, extents);
    // Clamps each axis on its own. With x bounds 1 to 5, a position of 7 gives 5 and adds 4 to the
    // squared distance. A position inside the box is returned unchanged with distance 0.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = centre[axis] - extents[axis], high = centre[axis] + extents[axis];
        point[axis] = position[axis] < low ? low : (position[axis] > high ? high : position[axis]);
    }
    squaredDistance = SqrMagnitude(position - point);
}
