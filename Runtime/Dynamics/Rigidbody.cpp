/*
 * Ties a game object's physics settings and pose to a kit actor that Create places in one of two
 * scenes. Loading creates the actor, applies the settings, syncs the pose and enters the body in
 * the manager's write-back list; deactivation moves the actor to the other scene. Setters such as
 * SetMass and SetDrag store the serialized field and push it to the actor, while their getters
 * read the actor. Apart from the few methods that test m_Actor, this code dereferences it
 * directly, so Create must have succeeded before settings, forces or poses are used.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/AnimatorRootMotion.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

IMPLEMENT_CLASS_WITH_CALLBACKS(Rigidbody, &Rigidbody::InitializeClass, nullptr, nullptr)

namespace
{
const float kMinimumMass = 1e-7f;
const float kDefaultDrag = 0.0f;
const float kDefaultAngularDrag = 0.05f;
const int kConstraintMask = kKitBodyFrozen; // 126: bits 1 and 128 are never kept
const int kFreezeRotation = kKitBodyFrozenRotationX | kKitBodyFrozenRotationY | kKitBodyFrozenRotationZ;

// Masses that the kit could not take (zero, negative, not a number) become the smallest it can.
float ConsistentMass(float mass)
{
    // NaN fails every comparison and so takes the minimum; testing for `mass < kMinimumMass`
    // instead would let it through.
    return mass > kMinimumMass ? mass : kMinimumMass;
}

// Drag is an unbounded coefficient the kit simulates while it is finite and not negative: a negative
// drag is none, and one that is not a number (from data or a script) is the default rather than a
// NaN in every pose.
float ConsistentDrag(float drag, float fallback)
{
    // Tested first, as the min and max below would hand a NaN on unchanged.
    if (std::isnan(drag))
        return fallback;
    // For example, -2 becomes 0, 3 stays 3 and infinity becomes the largest finite float.
    return std::min(std::max(drag, 0.0f), std::numeric_limits<float>::max());
}

// A loaded drag the kit cannot take is replaced, with a line naming the setting.
void MakeLoadedDragConsistent(float& drag, float fallback, const char* setting)
{
    const float consistent = ConsistentDrag(drag, fallback);
    // A NaN drag compares unequal to its replacement, so it gets past this test and is reported
    // too.
    if (consistent == drag)
        return;
    WarningString(Format("Rigidbody %s %g cannot be simulated; it is set to %g", setting, drag, consistent));
    drag = consistent;
}
} // namespace

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f), m_UseGravity(true),
      m_IsKinematic(false), m_Interpolate(0), m_Constraints(0), m_CollisionDetection(0), m_Actor(nullptr),
      m_ActorInMainScene(false), m_ImplicitMassDistribution(true), m_AppliedCollisionDetection(0),
      m_KinematicFollowsTransform(false), m_SortedNode(this)
{
}

Rigidbody::~Rigidbody()
{
    // The colliders are detached but not rebuilt, since the body they belonged to is going away.
    ReleaseActor(false);
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Version 2 stores the constraint bits in place of the single freeze flag. The order of the
    // calls below is the data layout, so a new or moved field needs a new version.
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Three one-byte fields come before this, so the stream is realigned before the next field.
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data froze all three rotations or none.
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        transfer.TransferWithTypeString(m_Constraints, "m_Constraints", "int", 0x400001);
    transfer.TransferWithTypeString(m_CollisionDetection, "m_CollisionDetection", "int");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Rigidbody)

// ---- messages --------------------------------------------------------------------------------------------------
void Rigidbody::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(Rigidbody), kOnTransformChanged, &Rigidbody::OnTransformChangedMessage,
                                       kOnTransformChanged.argumentType);
    GameObject::RegisterMessageHandler(
        ClassID(Rigidbody), kOnAnimatorMoveBuiltin,
        [](void* receiver, int, MessageData& data) {
            // The motion is passed by pointer, so setting `handled` changes the object the message
            // points at and a later receiver can see it.
            static_cast<Rigidbody*>(receiver)->OnAnimatorMoveBuiltin(
                *reinterpret_cast<AnimatorRootMotion*>(data.data));
        },
        kOnAnimatorMoveBuiltin.argumentType);
}

// An animator's root motion: a kinematic body is placed, a dynamic one driven by velocity, its vertical
// speed kept from physics as far as the gravity weight asks.
void Rigidbody::OnAnimatorMoveBuiltin(AnimatorRootMotion& motion)
{
    if (m_Actor == nullptr || motion.handled)
        return;
    if (GetIsKinematic())
    {
        // SetPosition keeps the actor's rotation and SetRotation keeps its position, so the two
        // calls together place the whole pose.
        SetPosition(GetPosition() + motion.deltaPosition);
        SetRotation(motion.rotation);
    }
    else
    {
        // The blend runs in the body's own frame, so the y speed it mixes is along the body's up
        // axis, which is the world's only while the body stands upright.
        const Quaternionf rotation = GetRotation();
        const Quaternionf inverse = Inverse(rotation);
        const Vector3f current = RotateVectorByQuaternion(inverse, GetVelocity());
        // Turns a step into a speed: 0.1 units in a frame of 0.02 seconds is 5 units per second.
        Vector3f target = RotateVectorByQuaternion(inverse, motion.deltaPosition * GetTimeManager().GetInvDeltaTime());
        const float w = motion.gravityWeight;
        // Weight 1 keeps the physics speed and weight 0 takes the animation's. With 0.25, a target
        // of 4 and a current speed of -2, the result is 0.75 * 4 - 0.25 * 2 = 2.5.
        target.y = (1 - w) * target.y + w * current.y;
        if (GetUseGravity())
            AddForce(GetPhysicsManager().GetGravity() * (w - 1), 0);
        SetVelocity(RotateVectorByQuaternion(rotation, target));
        MoveRotation(motion.rotation);
    }
    motion.handled = true;
}

// The physics manager switches this off for the class while it writes interpolated poses.
void Rigidbody::OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

// Carries a transform change into the actor. In the mask, 1 is position, 2 is rotation, 8 stands
// for both, and 16 marks a move that should only set a kinematic body's target.
void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool kinematic = GetIsKinematic();
    // An awake dynamic body gets its pose from the simulation, so while transform messages are off
    // it ignores the change. Kinematic and sleeping bodies still take it.
    if (manager != nullptr && !manager->IsTransformMessageEnabled() && !kinematic && !m_Actor->IsSleeping())
        return;
    const bool position = (mask & 1) != 0, rotation = (mask & 2) != 0;
    const bool whole = (position && rotation) || (mask & 8) != 0;
    if (!whole && !position && !rotation)
        return;
    Vector3f newPosition;
    Quaternionf newRotation;
    GetGameObject().GetComponent<Transform>().GetPositionAndRotation(newPosition, newRotation);
    // The half that did not change is read from the actor, so that a position-only change does not
    // overwrite the simulated rotation with the transform's, and the reverse.
    const KitVec3 kitPosition = whole || position ? ToKitVector(newPosition) : m_Actor->GetGlobalPosition();
    const KitQuat kitRotation = whole || rotation ? ToKitQuaternion(newRotation) : m_Actor->GetGlobalOrientation();
    if (kinematic)
    {
        // Moved by an animation in the physics step: only the target, so that the body pushes.
        if ((mask & 16) == 0)
            m_Actor->SetGlobalPose(kitPosition, kitRotation);
        // Runs for both kinds of move: after a teleport the target equals the new pose, so the two
        // do not disagree.
        m_Actor->MoveGlobalPose(kitPosition, kitRotation);
        m_KinematicFollowsTransform = true;
        return;
    }
    m_Actor->SetGlobalPose(kitPosition, kitRotation);
    DisableInterpolationOnce();
}

// ---- actor --------------------------------------------------------------------------------------------------------
void Rigidbody::Create(bool inMainScene)
{
    // Lets callers ask for the same scene repeatedly without rebuilding the actor.
    if (m_Actor != nullptr && m_ActorInMainScene == inMainScene)
        return;
    KitScene* scene = inMainScene ? GetPhysicsScene() : GetInactivePhysicsScene();
    // Leaving before anything is released keeps an existing actor intact when the wanted scene is
    // missing.
    if (scene == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    KitBodyDesc body;
    body.solverIterationCount = manager != nullptr ? manager->GetSolverIterationCount() : 6;
    if (m_Actor != nullptr)
    {
        // Moving between scenes: the body's state goes along.
        m_Actor->SaveBodyToDesc(body);
        // Comes after the save, which needs the old actor. Its colliders are detached here and
        // asked to create their shapes again.
        ReleaseActor(true);
    }
    else
    {
        body.mass = ConsistentMass(m_Mass);
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // Built from the serialized fields, because GetIsKinematic and GetConstraints read an
        // actor that does not exist yet.
        body.flags = (m_UseGravity ? 0u : unsigned(kKitBodyDisableGravity)) |
                     (m_IsKinematic ? unsigned(kKitBodyKinematic) : 0u) | unsigned(m_Constraints & kConstraintMask);
    }
    KitActorDesc actor;
    actor.body = &body;
    actor.userData = this;
    m_Actor = scene->CreateActor(actor);
    m_ActorInMainScene = inMainScene;
    // Message changes that came while there was no actor were ignored, so the group is worked out
    // again for the new one.
    if (m_Actor != nullptr && inMainScene)
        SupportedMessagesDidChange(int(GetGameObject().GetSupportedMessages()));
    UpdateInterpolationNode();
}

void Rigidbody::ReleaseActor(bool reattachColliders)
{
    if (m_Actor != nullptr)
    {
        std::vector<Collider*> colliders;
        // Takes the last shape until none is left. The loop ends only because each pass removes a
        // shape, so Collider::Cleanup has to take the collider's shape off this actor.
        while (m_Actor->GetShapeCount() > 0)
        {
            KitShape& shape = m_Actor->GetShape(m_Actor->GetShapeCount() - 1);
            Collider* collider = static_cast<Collider*>(shape.GetUserData());
            // A shape without user data has no collider to clean it up or rebuild it, so it is
            // released directly.
            if (collider == nullptr)
            {
                m_Actor->ReleaseShape(shape);
                continue;
            }
            colliders.push_back(collider);
            collider->Cleanup();
        }
        KitScene* scene = m_ActorInMainScene ? GetPhysicsScene() : GetInactivePhysicsScene();
        if (scene != nullptr)
            scene->ReleaseActor(*m_Actor);
        // Cleared before the colliders are rebuilt, so that nothing they call can reach the
        // released actor through this body.
        m_Actor = nullptr;
        if (reattachColliders)
            for (Collider* collider : colliders)
                collider->CreateIfActive(this);
        m_InterpolationInfo.reset();
        // No shape built for an older mode is left, so there is no mode change to catch up with.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    // Outside the test, so that a body without an actor leaves the write-back list as well.
    m_SortedNode.RemoveFromList();
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    Create(active);
    if (m_Actor == nullptr)
        return;
    // After a load from disk the fields went into the actor through Create's description. In the
    // other modes the actor may be older than the fields, so they are pushed again.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplySerializedSettings();
    UpdateInterpolationNode();
    // Must follow the settings: SetIsKinematic clears m_KinematicFollowsTransform, and the sync
    // sets it again for a kinematic body. An inactive body gets its pose when it is activated.
    if (active)
        SyncPoseFromTransform();
    if (!GetIsKinematic())
        m_KinematicFollowsTransform = false;
    // Sent once the actor exists and has its pose, so that colliders rebuilt on this object or
    // below it can find the body ready.
    if ((mode & kActivateAwakeFromLoad) != 0)
    {
        MessageData none;
        GetGameObject().GetComponent<Transform>().BroadcastMessageAny(kForceRecreateCollider, none);
    }
    UpdateSortedList();
}

void Rigidbody::ApplySerializedSettings()
{
    // Each setter receives its own field, so the serialized values survive and only the actor
    // changes.
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    ApplyConstraints(m_Constraints);
}

void Rigidbody::UpdateSortedList()
{
    // Unlinking first lets a body whose depth in the hierarchy has changed move to the list of its
    // new depth.
    m_SortedNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Actor != nullptr && m_ActorInMainScene && manager != nullptr)
        manager->AddBodyAtDepth(GetTransformDepth(&GetGameObject().GetComponent<Transform>()), m_SortedNode);
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // When the whole game object is about to be destroyed, a move to the inactive scene would be
    // wasted work; the destructor releases the actor.
    if (operation != kWillDestroyGameObjectDeactivate)
        Create(false);
    // A move between scenes has unlinked the node already; this covers the destroy path, where
    // Create is not called.
    m_SortedNode.RemoveFromList();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Create copies both drags into the actor as they are, so bad loaded values have to be
    // replaced in the fields. The mass is corrected without a warning.
    m_Mass = ConsistentMass(m_Mass);
    MakeLoadedDragConsistent(m_Drag, kDefaultDrag, "drag");
    MakeLoadedDragConsistent(m_AngularDrag, kDefaultAngularDrag, "angular drag");
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.05f;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Interpolate = 0;
    m_Constraints = 0;
    m_CollisionDetection = 0;
    // The setters below need an actor; without one, resetting the fields is enough, as Create
    // reads them later.
    if (m_Actor == nullptr)
    {
        m_AppliedCollisionDetection = 0;
        return;
    }
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    ApplyConstraints(0);
    SetIsKinematic(false);
    SetUseGravity(true);
    SetCollisionDetectionMode(0);
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor != nullptr)
        m_Actor->SetGroup(ActorGroupForSupportedMessages(mask));
}

// Needs an actor. A kinematic body gets its target set along with its pose, and is marked as
// following the transform so that the write-back leaves the transform alone.
void Rigidbody::SyncPoseFromTransform()
{
    Vector3f position;
    Quaternionf rotation;
    GetGameObject().GetComponent<Transform>().GetPositionAndRotation(position, rotation);
    m_Actor->SetGlobalPose(ToKitVector(position), ToKitQuaternion(rotation));
    if (GetIsKinematic())
    {
        m_Actor->MoveGlobalPose(ToKitVector(position), ToKitQuaternion(rotation));
        m_KinematicFollowsTransform = true;
    }
}

// ---- interpolation ---------------------------------------------------------------------------------------------------
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != 0 && m_Actor != nullptr && m_ActorInMainScene && manager != nullptr)
    {
        // An existing record is kept, so switching between interpolating and extrapolating does
        // not restart it.
        if (m_InterpolationInfo == nullptr)
        {
            m_InterpolationInfo = std::make_unique<RigidbodyInterpolationInfo>(this);
            manager->AddInterpolation(m_InterpolationInfo->node);
        }
        return;
    }
    // Reached when smoothing is off or the body is not simulated in the main scene, so inactive
    // bodies carry no record.
    m_InterpolationInfo.reset();
}

// Used when a dynamic body is teleported, so that the jump is not drawn as a glide. Bodies without
// an interpolation record are unaffected.
void Rigidbody::DisableInterpolationOnce()
{
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = UInt8(interpolation);
    UpdateInterpolationNode();
}

// ---- mass ------------------------------------------------------------------------------------------------------------
float Rigidbody::GetMass() const
{
    return m_Actor->GetMass();
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = ConsistentMass(mass);
    // While the distribution follows the shapes, a new mass also changes the inertia. Once a
    // script has set the centre or the tensor, only the mass may change, or its values would be
    // lost.
    if (m_ImplicitMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->SetMass(m_Mass);
}

void Rigidbody::UpdateMassDistribution()
{
    if (!m_ImplicitMassDistribution || m_Actor == nullptr)
        return;
    // One shape that counts is enough to let the kit compute the mass frame. A shape without a
    // collider counts unless it is a trigger.
    for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
    {
        const Collider* collider = static_cast<const Collider*>(m_Actor->GetShape(i).GetUserData());
        if (collider == nullptr ? (m_Actor->GetShape(i).GetFlags() & kKitShapeTrigger) == 0 : collider->CountsForMass())
        {
            m_Actor->UpdateMassFromShapes(0.0f, m_Mass);
            return;
        }
    }
    // Nothing solid to derive a distribution from, as with a body that has only triggers. The
    // centre goes to the body's origin and the inertia to (1, 1, 1), whatever the mass.
    m_Actor->SetMass(m_Mass);
    m_Actor->SetCMassOffsetLocalPosition(KitVec3{});
    m_Actor->SetMassSpaceInertiaTensor(KitVec3{1, 1, 1});
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return FromKitVector(m_Actor->GetCMassLocalPosition());
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    // Stops UpdateMassDistribution from replacing the chosen centre when the shapes or the mass
    // change.
    m_ImplicitMassDistribution = false;
    m_Actor->SetCMassOffsetLocalPosition(ToKitVector(centre));
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    // The centre of mass is in the body's frame, so it is rotated first and then moved; the
    // transform's scale plays no part.
    return RotateVectorByQuaternion(GetRotation(), GetCenterOfMass()) + GetPosition();
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return FromKitVector(m_Actor->GetMassSpaceInertiaTensor());
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    m_ImplicitMassDistribution = false;
    m_Actor->SetMassSpaceInertiaTensor(ToKitVector(inertia));
}

// ---- simple settings ---------------------------------------------------------------------------------------------------
Vector3f Rigidbody::GetVelocity() const
{
    return FromKitVector(m_Actor->GetLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    m_Actor->SetLinearVelocity(ToKitVector(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return FromKitVector(m_Actor->GetAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    m_Actor->SetAngularVelocity(ToKitVector(velocity));
}

float Rigidbody::GetDrag() const
{
    return m_Actor->GetLinearDamping();
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = ConsistentDrag(drag, kDefaultDrag);
    m_Actor->SetLinearDamping(m_Drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor->GetAngularDamping();
}

void Rigidbody::SetAngularDrag(float drag)
{
    // A NaN falls back to 0.05 here, but to 0 for the linear drag.
    m_AngularDrag = ConsistentDrag(drag, kDefaultAngularDrag);
    m_Actor->SetAngularDamping(m_AngularDrag);
}

bool Rigidbody::GetUseGravity() const
{
    return (m_Actor->GetBodyFlags() & kKitBodyDisableGravity) == 0;
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    // The kit's flag disables gravity, hence the negation. A sleeping body is woken when gravity
    // comes on, as it would otherwise stay hanging; switching gravity off wakes nothing.
    m_Actor->SetBodyFlag(kKitBodyDisableGravity, !use);
    if (use)
        m_Actor->WakeUp();
}

bool Rigidbody::GetIsKinematic() const
{
    return (m_Actor->GetBodyFlags() & kKitBodyKinematic) != 0;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    m_Actor->SetBodyFlag(kKitBodyKinematic, kinematic);
    UpdateInterpolationNode();
    // Ends the following of the transform until the next sync or transform change of a kinematic
    // body sets it again.
    m_KinematicFollowsTransform = false;
}

bool Rigidbody::GetFreezeRotation() const
{
    // True only with all three axes frozen; one or two frozen axes read as false.
    return (GetConstraints() & kFreezeRotation) == kFreezeRotation;
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // The position bits are carried over, so freezing or freeing the rotation leaves frozen
    // positions as they were.
    const int position = GetConstraints() & (kKitBodyFrozenPositionX | kKitBodyFrozenPositionY | kKitBodyFrozenPositionZ);
    SetConstraints(freeze ? position | kFreezeRotation : position);
}

int Rigidbody::GetConstraints() const
{
    return int(m_Actor->GetBodyFlags()) & kConstraintMask;
}

void Rigidbody::SetConstraints(int constraints)
{
    ApplyConstraints(constraints);
}

void Rigidbody::ApplyConstraints(int constraints)
{
    m_Constraints = constraints & kConstraintMask;
    // All six flags are cleared before the wanted ones are set; setting alone would leave axes
    // from earlier constraints frozen.
    m_Actor->SetBodyFlag(kConstraintMask, false);
    m_Actor->SetBodyFlag(unsigned(m_Constraints), true);
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied mode, not the field: Reset and loading write the field first, and
    // a comparison with it would skip the rebuild of the colliders.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    ReCreateAttachedColliders();
}

void Rigidbody::ReCreateAttachedColliders()
{
    if (m_Actor == nullptr)
        return;
    // Collected first, because recreating a collider changes the actor's shape list and would
    // upset a loop running over it.
    std::vector<Collider*> colliders;
    for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->GetShape(i).GetUserData()))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

// ---- forces ----------------------------------------------------------------------------------------------------------
bool Rigidbody::IsMovedByKinematics() const
{
    return GetIsKinematic();
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (!IsMovedByKinematics())
        m_Actor->AddForce(ToKitVector(force), mode);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    // Goes through AddForce, so the kinematic test there holds for relative forces too.
    AddForce(RotateVectorByQuaternion(GetRotation(), force), mode);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (!IsMovedByKinematics())
        m_Actor->AddTorque(ToKitVector(torque), mode);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    AddTorque(RotateVectorByQuaternion(GetRotation(), torque), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (!IsMovedByKinematics())
        m_Actor->AddForceAtPosition(ToKitVector(force), ToKitVector(position), mode);
}

// Pushes the body away from a point, at the closest point of its bounds. The strength falls off
// with the distance from the real centre, while the direction is taken from a centre lowered by
// upwardsModifier, which tilts the push upwards.
void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier,
                                  int mode)
{
    const Vector3f lowered = position - Vector3f(0, upwardsModifier, 0);
    float squaredDistance = 0.0f;
    Vector3f closest = ClosestPointOnBounds(position, squaredDistance);
    if (upwardsModifier != 0.0f)
    {
        float ignored = 0.0f;
        // Only the point of attack is moved; squaredDistance stays that of the real centre, so the
        // modifier does not weaken the push.
        closest = ClosestPointOnBounds(lowered, ignored);
    }
    float falloff = 1.0f;
    // A radius of about zero or less means no falloff: full force at any distance. Otherwise
    // distance 4 with radius 10 gives 1 - 0.4 = 0.6, and from the radius outwards the force is 0.
    if (radius > 1e-5f)
    {
        const float ratio = std::sqrt(squaredDistance) / radius;
        falloff = 1.0f - (ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio));
    }
    Vector3f direction = closest - lowered;
    const float length = Magnitude(direction);
    // When the lowered centre lies inside a box, the closest point is that centre and there is no
    // direction to normalize, so the push goes straight up.
    direction = length > 1e-5f ? direction / length : Vector3f(0, 1, 0);
    AddForceAtPosition(direction * (falloff * force), closest, mode);
}

Vector3f Rigidbody::ClosestPointOnBounds(const Vector3f& point, float& squaredDistance) const
{
    // A body without shapes has no bounds, so its centre of mass stands in for them.
    if (m_Actor->GetShapeCount() == 0)
    {
        const Vector3f centre = GetWorldCenterOfMass();
        squaredDistance = SqrMagnitude(point - centre);
        return centre;
    }
    squaredDistance = std::numeric_limits<float>::infinity();
    Vector3f best = point;
    for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
    {
        KitVec3 low, high;
        m_Actor->GetShape(i).GetWorldBounds(low, high);
        const Vector3f minimum = FromKitVector(low), maximum = FromKitVector(high);
        Vector3f candidate;
        // Clamping each axis gives the closest point of the box: (5, 1, 0) against a box from -1
        // to 1 gives (1, 1, 0), squared distance 16. A point inside gives itself and 0.
        for (int axis = 0; axis < 3; ++axis)
            candidate[axis] = std::min(std::max(point[axis], minimum[axis]), maximum[axis]);
        const float distance = SqrMagnitude(point - candidate);
        // Strictly less, so of two boxes equally near the first one wins.
        if (distance < squaredDistance)
        {
            squaredDistance = distance;
            best = candidate;
        }
    }
    return best;
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return FromKitVector(m_Actor->GetPointVelocity(ToKitVector(worldPoint)));
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    // The local point is rotated and moved but not scaled, so it is measured in world units along
    // the body's axes.
    return GetPointVelocity(RotateVectorByQuaternion(GetRotation(), localPoint) + GetPosition());
}

// ---- pose ------------------------------------------------------------------------------------------------------------
Vector3f Rigidbody::GetPosition() const
{
    return FromKitVector(m_Actor->GetGlobalPosition());
}

Quaternionf Rigidbody::GetRotation() const
{
    return FromKitQuaternion(m_Actor->GetGlobalOrientation());
}

void Rigidbody::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    KitVec3 kitPosition;
    KitQuat kitRotation;
    m_Actor->GetGlobalPose(kitPosition, kitRotation);
    position = FromKitVector(kitPosition);
    rotation = FromKitQuaternion(kitRotation);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    const KitQuat rotation = m_Actor->GetGlobalOrientation();
    if (GetIsKinematic())
    {
        // Pose and target are set together so that the body stays where it was put. Clearing the
        // flag below lets the write-back carry the new pose to the transform.
        m_Actor->SetGlobalPose(ToKitVector(position), rotation);
        m_Actor->MoveGlobalPose(ToKitVector(position), rotation);
        m_KinematicFollowsTransform = false;
        return;
    }
    DisableInterpolationOnce();
    m_Actor->SetGlobalPose(ToKitVector(position), rotation);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    const KitVec3 position = m_Actor->GetGlobalPosition();
    if (GetIsKinematic())
    {
        m_Actor->SetGlobalPose(position, ToKitQuaternion(rotation));
        m_Actor->MoveGlobalPose(position, ToKitQuaternion(rotation));
        m_KinematicFollowsTransform = false;
        return;
    }
    DisableInterpolationOnce();
    m_Actor->SetGlobalPose(position, ToKitQuaternion(rotation));
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (GetIsKinematic())
    {
        // Sets only the target; the current pose is left for the simulation step to change.
        m_Actor->MoveGlobalPose(ToKitVector(position), m_Actor->GetGlobalOrientation());
        m_KinematicFollowsTransform = false;
        return;
    }
    // A dynamic body jumps as in SetPosition, but its interpolation is not interrupted, so the
    // move can still be smoothed on screen.
    m_Actor->SetGlobalPose(ToKitVector(position), m_Actor->GetGlobalOrientation());
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (GetIsKinematic())
    {
        m_Actor->MoveGlobalPose(m_Actor->GetGlobalPosition(), ToKitQuaternion(rotation));
        m_KinematicFollowsTransform = false;
        return;
    }
    // The interpolation stays on here too, unlike in SetRotation.
    m_Actor->SetGlobalPose(m_Actor->GetGlobalPosition(), ToKitQuaternion(rotation));
}

void Rigidbody::Sleep()
{
    m_Actor->PutToSleep();
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor->IsSleeping();
}

void Rigidbody::WakeUp()
{
    m_Actor->WakeUp();
}
