#pragma once
// Rigidbody: puts its game object under the simulation. It owns one dynamic actor of the kit; the
// colliders of its game object, and of descendants without a nearer body, are that actor's shapes.
// While the game object is active the actor lives in the main scene, otherwise in the inactive-body
// scene with its state kept. The physics manager writes the actor's pose back to the transform after
// each fixed step (parents first) and interpolates it between steps.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/RigidbodyInterpolationInfo.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <memory>
#include <vector>

class KitActor;

struct AnimatorRootMotion;

class Rigidbody : public Component
{
    REGISTER_DERIVED_CLASS(Rigidbody, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Rigidbody(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // ---- engine side ------------------------------------------------------------------------------
    // Makes sure the actor exists in the main scene (true) or the inactive-body scene (false).
    void Create(bool inMainScene);
    void SyncPoseFromTransform();
    // Mass frame and inertia from the solid shapes, while they follow the shapes.
    void UpdateMassDistribution();
    KitActor* GetActor() const { return m_Actor; }
    bool IsActorInMainScene() const { return m_ActorInMainScene; }
    int GetInterpolation() const { return m_Interpolate; }
    bool GetKinematicFollowsTransform() const { return m_KinematicFollowsTransform; }
    ListNode<Rigidbody>& GetSortedNode() { return m_SortedNode; }

    // ---- script side ------------------------------------------------------------------------------
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    float GetMass() const;
    // Masses at or below 1e-7 (NaN included) become 1e-7, as loaded data does.
    void SetMass(float mass);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    int GetConstraints() const;
    void SetConstraints(int constraints);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    void SetInterpolation(int interpolation);

    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    // The point of the shapes' world boxes closest to `point` and its squared distance.
    Vector3f ClosestPointOnBounds(const Vector3f& point, float& squaredDistance) const;
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;

    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& centre);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& inertia);

    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);

    void Sleep();
    bool IsSleeping() const;
    void WakeUp();

    // ---- kit-only settings and sweeps (RigidbodyKitSettings.cpp); without an actor nothing changes
    // and the getters read the kit's defaults ----
    // The kit recomputes the mass from the shapes' volumes at this density; m_Mass keeps its value.
    void SetDensity(float density);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    // The body's shapes swept along a unit direction (an infinite distance sweeps 1e6): the closest
    // hit, or every hit (at most 128) in one shared array the next call refills.
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
    const std::vector<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance);

protected:
    ~Rigidbody() override;

private:
    static void OnTransformChangedMessage(void* receiver, int, MessageData& data);
    void OnAnimatorMoveBuiltin(AnimatorRootMotion& motion);
    void TransformChanged(int mask);
    void ReleaseActor(bool reattachColliders);
    void UpdateInterpolationNode();
    void UpdateSortedList();
    void ApplyConstraints(int constraints);
    void ApplySerializedSettings();
    void DisableInterpolationOnce();
    void ReCreateAttachedColliders();
    bool IsMovedByKinematics() const;

    // ---- serialized --------------------------------------------------------------------------------
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_UseGravity;
    bool m_IsKinematic;
    UInt8 m_Interpolate; // 0 none, 1 interpolate, 2 extrapolate
    int m_Constraints;   // frozen axes, masked with 126
    int m_CollisionDetection;

    // ---- run time ------------------------------------------------------------------------------------
    KitActor* m_Actor;               // its user data is this body; null until created
    bool m_ActorInMainScene;
    bool m_ImplicitMassDistribution; // mass frame and inertia follow the shapes
    int m_AppliedCollisionDetection; // the mode the attached colliders were last built for
    bool m_KinematicFollowsTransform; // the write-back leaves the transform alone
    std::unique_ptr<RigidbodyInterpolationInfo> m_InterpolationInfo;
    ListNode<Rigidbody> m_SortedNode; // in one of the physics manager's write-back lists
};
