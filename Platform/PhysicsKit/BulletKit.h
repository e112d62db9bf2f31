#pragma once
// The Bullet back end of the physics kit (internal to the layer). A scene is one
// btSoftRigidDynamicsWorld, so that cloth (BulletKitCloth.h) and bodies meet in one step; an actor is one btRigidBody (mass 0 for a static) holding a compound of its
// shapes, so that each shape keeps its own group and material; the world's frame of a body is its
// centre of mass, the actor's frame is offset from it by the body's mass-local position.
//
// Hot data: the overlap filter and the contact-added callback read a shape's group and material
// through the child shape's user pointer and the scene's 32 group masks, nothing else.

#include "Platform/PhysicsKit/KitClothMesh.h"
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class btBvhTriangleMeshShape;

btVector3 ToBullet(const KitVec3& v);
btQuaternion ToBullet(const KitQuat& q);
KitVec3 FromBullet(const btVector3& v);
KitQuat FromBullet(const btQuaternion& q);

class BulletKitSDK;
class BulletKitScene;

// The tree a triangle mesh made by the Bullet SDK keeps; its shapes look into it without copying.
btBvhTriangleMeshShape& BulletTriangleMeshTree(KitTriangleMesh& mesh);
// A height-field shape reading the field's heights in place, its sample (0, 0) at the shape's origin.
std::unique_ptr<btCollisionShape> MakeBulletHeightFieldShape(const KitShapeDesc& desc);
// The collision margin of a height field's triangles, by which its shape lies lower than its surface.
const btScalar kBulletHeightFieldMargin = 0.04f;
// Where `triangle` (side A or B of the contact) is a height field's, turns the contact's normal to the
// triangle's upward one.
void AlignHeightFieldContact(btManifoldPoint& point, const btCollisionObjectWrapper& triangle, bool triangleIsA);
// Boxes meet height fields at their corners and the deepest field sample inside them, not triangle by
// triangle.
void RegisterBoxOnHeightFieldAlgorithm(btCollisionDispatcher& dispatcher);
// Boxes meet triangle meshes at the corners of the outline of their contacts in each plane, not at every
// point where an edge between two flat triangles crosses them.
void RegisterBoxOnTriangleMeshAlgorithm(btCollisionDispatcher& dispatcher);
// Boxes and capsules meet triangles, and capsules boxes, at several points from the first step.
void RegisterMultipointConvexPairs(btCollisionDispatcher& dispatcher);
class BulletKitActor;

class BulletKitMaterial final : public KitMaterial
{
public:
    BulletKitMaterial(int index, const KitMaterialDesc& desc) : m_Index(index), m_Desc(desc) {}
    ~BulletKitMaterial() override = default;
    int GetMaterialIndex() const override { return m_Index; }
    void LoadFromDesc(const KitMaterialDesc& desc) override { m_Desc = desc; }
    void SaveToDesc(KitMaterialDesc& desc) const override { desc = m_Desc; }
    const KitMaterialDesc& Desc() const { return m_Desc; }

private:
    int m_Index;
    KitMaterialDesc m_Desc;
};

class BulletKitShape final : public KitShape
{
public:
    BulletKitShape(BulletKitActor& actor, const KitShapeDesc& desc);
    ~BulletKitShape() override;
    void* GetUserData() const override { return m_UserData; }
    void SetUserData(void* data) override { m_UserData = data; }
    int GetGroup() const override { return m_Group; }
    void SetGroup(int group) override;
    int GetMaterialIndex() const override { return m_MaterialIndex; }
    void SetMaterialIndex(int index) override { m_MaterialIndex = index; }
    KitActor& GetActor() const override;
    unsigned GetFlags() const override { return m_Flags; }
    void SetFlag(unsigned flag, bool value) override;
    void SetLocalPose(const KitVec3& position, const KitQuat& rotation) override;
    void SetBoxHalfExtents(const KitVec3& halfExtents) override;
    void SetRadius(float radius) override;
    void SetCapsuleHeight(float height) override;
    void GetWorldBounds(KitVec3& minimum, KitVec3& maximum) const override;
    KitCCDSkeleton* GetCCDSkeleton() const override { return m_Desc.ccdSkeleton; }
    KitShapeType GetType() const override { return m_Desc.type; }
    KitConvexMesh* GetConvexMesh() const override { return m_Desc.convexMesh; }
    KitTriangleMesh* GetTriangleMesh() const override { return m_Desc.triangleMesh; }
    unsigned GetMeshFlags() const override { return m_Desc.meshFlags; }
    // Boxes, spheres and capsules answer in closed form, meshes through Bullet (BulletKitRaycast.cpp).
    bool Raycast(const KitRay& ray, float maxDistance, KitRaycastHit& hit) const override;
    // Wheels: settings as last set.
    const KitWheel& GetWheel() const override { return m_Desc.wheel; }
    void SetWheel(const KitWheel& wheel) override;
    bool GetWheelContact(KitWheelContact& contact) const override;
    float GetAxleSpeed() const override { return m_AxleSpeed; }
    // Before a step: suspension and tyre forces on the body, the axle's new speed, the contact
    // (BulletKitWheels.cpp).
    void SimulateWheel(BulletKitScene& scene, float dt);

    BulletKitActor& Actor() const { return m_Actor; }
    // The actor's scene, kept here too: the contact callback reads it for every contact point, and
    // the actor is one more cache line away.
    BulletKitScene& Scene() const { return m_Scene; }
    btCollisionShape& Collision() { return *m_Collision; }
    unsigned Flags() const { return m_Flags; }
    const btTransform& LocalPose() const { return m_LocalPose; }
    bool IsTrigger() const { return (m_Flags & kKitShapeTrigger) != 0; }
    btTransform WorldPose() const;
    // A stand-alone collision object of this shape at its world pose, for overlap tests.
    btCollisionObject& PlacedGhost();
    // The same object wherever it was last placed: only its shape is to be read.
    const btCollisionObject& Ghost() const { return m_Ghost; }
    // Volume, the centre of that volume in the actor's frame, and the inertia of a unit mass about
    // that centre in the shape's axes. A mesh counts as the box around it.
    float Volume() const;
    btVector3 LocalCentre() const;
    btVector3 UnitInertia() const;
    // The radius of the sphere Bullet sweeps for this shape: the skeleton's inner radius, 0 without one.
    float SweptSphereRadius() const { return m_SweptSphereRadius; }

private:
    // A new size: the Bullet shape is made again from the descriptor.
    void Resize(const KitShapeDesc& desc);

    // What the contact callback and the pair filters read for every contact comes first, in one
    // cache line; the descriptor and the ghost object are large and seldom read.
    BulletKitActor& m_Actor;
    BulletKitScene& m_Scene;
    int m_Group;         // 0..31
    int m_MaterialIndex; // a material of the actor's scene
    unsigned m_Flags;    // KitShapeFlags
    KitShapeDesc m_Desc; // sizes and type as last given
    std::unique_ptr<btCollisionShape> m_Collision; // its user pointer is this shape
    btCollisionObject m_Ghost;                     // never in a world
    btTransform m_LocalPose; // in the actor's frame
    void* m_UserData;
    float m_SweptSphereRadius; // read from the skeleton once: the caller may release it first
    // Wheels: the contact found before the last step, the compression then and the axle's speed.
    bool m_HasWheelContact = false;
    KitWheelContact m_WheelContact;
    float m_Compression = 0.0f;
    float m_AxleSpeed = 0.0f; // radians per second
};

class BulletKitActor final : public KitActor, public btMotionState
{
public:
    BulletKitActor(BulletKitScene& scene, const KitActorDesc& desc);
    ~BulletKitActor() override;
    void* GetUserData() const override { return m_UserData; }
    void SetUserData(void* data) override { m_UserData = data; }
    bool IsDynamic() const override { return m_IsDynamic; }
    int GetShapeCount() const override { return int(m_Shapes.size()); }
    KitShape& GetShape(int index) const override { return *m_Shapes[size_t(index)]; }
    int GetGroup() const override { return m_Group; }
    void SetGroup(int group) override;

    KitVec3 GetGlobalPosition() const override;
    KitQuat GetGlobalOrientation() const override;
    void GetGlobalPose(KitVec3& position, KitQuat& rotation) const override;
    void SetGlobalPose(const KitVec3& position, const KitQuat& rotation) override;
    KitVec3 GetLinearVelocity() const override;
    void SetLinearVelocity(const KitVec3& velocity) override;
    KitVec3 GetAngularVelocity() const override;
    void SetAngularVelocity(const KitVec3& velocity) override;
    bool IsSleeping() const override;
    void WakeUp() override;
    void PutToSleep() override;

    KitShape* CreateShape(const KitShapeDesc& desc) override;
    void ReleaseShape(KitShape& shape) override;
    void UpdateMassFromShapes(float density, float totalMass) override;
    float GetMass() const override { return m_IsDynamic ? m_Mass : 0.0f; }
    void SetMass(float mass) override;
    KitVec3 GetCMassLocalPosition() const override { return FromBullet(m_CentreOffset.getOrigin()); }
    void SetCMassOffsetLocalPosition(const KitVec3& position) override;
    KitVec3 GetMassSpaceInertiaTensor() const override { return FromBullet(m_Inertia); }
    void SetMassSpaceInertiaTensor(const KitVec3& inertia) override;
    unsigned GetBodyFlags() const override { return m_BodyFlags; }
    void SetBodyFlag(unsigned flag, bool value) override;
    float GetLinearDamping() const override;
    void SetLinearDamping(float damping) override;
    float GetAngularDamping() const override;
    void SetAngularDamping(float damping) override;
    void MoveGlobalPose(const KitVec3& position, const KitQuat& rotation) override;
    void AddForce(const KitVec3& force, int mode) override;
    void AddForceAtPosition(const KitVec3& force, const KitVec3& position, int mode) override;
    void AddTorque(const KitVec3& torque, int mode) override;
    KitVec3 GetPointVelocity(const KitVec3& point) const override;
    void SaveBodyToDesc(KitBodyDesc& desc) const override;
    unsigned GetActorFlags() const override { return m_ActorFlags; }
    void SetActorFlag(unsigned flag, bool value) override;
    KitQuat GetCMassLocalOrientation() const override { return m_MassOrientation; }
    void SetCMassOffsetLocalOrientation(const KitQuat& rotation) override { m_MassOrientation = rotation; }
    int GetSolverIterationCount() const override { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count) override;
    float GetSleepLinearVelocity() const override;
    void SetSleepLinearVelocity(float velocity) override;
    float GetSleepAngularVelocity() const override;
    void SetSleepAngularVelocity(float velocity) override;
    float GetMaxAngularVelocity() const override;
    void SetMaxAngularVelocity(float velocity) override { m_MaxAngularVelocity = velocity < 0.0f ? -1.0f : velocity; }
    int LinearSweep(const KitVec3& motion, bool allHits, KitSweepHit* hits, int maxHits) override;

    // btMotionState, set on kinematic bodies only: they take their pose from the actor's target each step.
    void getWorldTransform(btTransform& centreOfMass) const override;
    void setWorldTransform(const btTransform&) override {}

    BulletKitScene& Scene() const { return m_Scene; }
    btRigidBody& Body() { return *m_Body; }
    // Where the actor's frame sits in the body's (whose origin is the centre of mass).
    btTransform ActorFrameInBody() const { return m_CentreOffset.inverse(); }
    float MaxAngularVelocity() const { return m_MaxAngularVelocity; }
    // Whether any shape of this actor may overlap any shape of the other (groups and ignored pairs).
    bool MayOverlapWith(const BulletKitActor& other) const;
    void ApplySleepThresholds();
    // Scales the velocities by the damping factors of one step of dt seconds (see m_LinearDamping).
    void ApplyDamping(float dt);
    // A shape's pose or size changed: its child in the compound follows.
    void ShapeChanged();

private:
    bool IsKinematic() const { return (m_BodyFlags & kKitBodyKinematic) != 0; }
    bool IsMoving() const { return m_IsDynamic && !IsKinematic(); }
    btTransform ActorPose() const;
    // Children relative to the centre of mass; the body out of the world and back so that no
    // contact keeps pointing at an old child.
    void RebuildCompound(const btTransform& pose);
    // Mass, inertia, gravity, kinematic state and frozen axes onto the Bullet body.
    void ApplyBodyState();
    // Bullet's continuous detection: one swept sphere per body, the largest of its shapes' skeletons.
    void ApplyContinuousDetection();
    // The actor's pose onto the body (its centre of mass) and the kinematic target.
    void PlaceBody(const btTransform& pose);
    void MoveCentre(const btVector3& centre);

    // What the passes over every body in every step read (damping, the angular cap, sleep and pose
    // for the write-back) comes first, in the object's first two cache lines; the compound and the
    // rest are seldom read.
    BulletKitScene& m_Scene;
    std::unique_ptr<btRigidBody> m_Body;
    unsigned m_BodyFlags; // KitBodyFlags
    bool m_IsDynamic;
    float m_MaxAngularVelocity; // < 0: the SDK's
    // Unbounded coefficients of dv/dt = -damping * v, applied by the kit once per step as the factor
    // exp(-damping * dt); Bullet's own damping (clamped to [0, 1]) stays off.
    float m_LinearDamping;
    float m_AngularDamping;
    btTransform m_CentreOffset;    // centre of mass in the actor's frame (translation only)
    std::vector<std::unique_ptr<BulletKitShape>> m_Shapes;
    btCompoundShape m_Compound;
    btTransform m_KinematicTarget; // the actor's pose a kinematic body moves to
    btVector3 m_Inertia;           // mass-space diagonal inertia
    float m_Mass;
    void* m_UserData;
    int m_Group;
    int m_SolverIterationCount; // kept: Bullet's solver iterates for the whole world
    float m_SleepLinearVelocity;  // < 0: the SDK's
    float m_SleepAngularVelocity; // < 0: the SDK's
    unsigned m_ActorFlags;        // KitActorFlags; cone friction is kept, Bullet has one friction model
    KitQuat m_MassOrientation;    // kept: the body's inertia stays on the actor's axes
};

class BulletKitScene final : public KitScene, public btOverlapFilterCallback
{
public:
    BulletKitScene(BulletKitSDK& sdk, const KitSceneDesc& desc);
    ~BulletKitScene() override;

    KitVec3 GetGravity() const override;
    void SetGravity(const KitVec3& gravity) override;
    void SetTiming(float maxTimestep, int maxIterations, bool variableTimestep) override;
    void SetGroupCollisionFlag(int group1, int group2, bool collide) override;
    bool GetGroupCollisionFlag(int group1, int group2) const override;
    void SetActorGroupPairFlags(int group1, int group2, unsigned flags) override;
    unsigned GetActorGroupPairFlags(int group1, int group2) const override;
    void SetShapePairFlags(KitShape& a, KitShape& b, unsigned flags) override;
    unsigned GetShapePairFlags(KitShape& a, KitShape& b) const override;
    KitMaterial* CreateMaterial(const KitMaterialDesc& desc) override;
    KitMaterial* GetMaterialFromIndex(int index) override;
    void ReleaseMaterial(KitMaterial& material) override;
    KitActor* CreateActor(const KitActorDesc& desc) override;
    void ReleaseActor(KitActor& actor) override;
    int GetActorCount() const override { return int(m_Actors.size()); }
    int GetStaticShapeCount() const override;
    int GetJointCount() const override { return int(m_Joints.size()); }
    // Joints (BulletKitJoints.cpp).
    KitJoint* CreateRevoluteJoint(const KitRevoluteJointDesc& desc) override;
    KitJoint* CreateD6Joint(const KitD6JointDesc& desc) override;
    KitJoint* CreateDistanceJoint(const KitDistanceJointDesc& desc) override;
    void ReleaseJoint(KitJoint& joint) override;
    // Cloth (BulletKitCloth.cpp).
    KitCloth* CreateCloth(const KitClothDesc& desc) override;
    void ReleaseCloth(KitCloth& cloth) override;
    int GetClothCount() const override { return int(m_Cloths.size()); }
    KitCloth* GetCloth(int index) const override;
    // After the bodies' part of a step, before the cloths': the velocities one-way cloths must not change.
    void KeepBodyVelocities();
    // The joints on a released actor stop acting.
    void DetachJoints(const BulletKitActor& actor);
    void Simulate(float elapsedTime) override;
    void FlushStream() override {}
    void FetchResults() override;
    void FlushCaches() override {}
    void SetUserContactReport(KitContactReport* report) override { m_ContactReport = report; }
    KitContactReport* GetUserContactReport() const override { return m_ContactReport; }
    void SetUserTriggerReport(KitTriggerReport* report) override { m_TriggerReport = report; }
    KitTriggerReport* GetUserTriggerReport() const override { return m_TriggerReport; }
    void SetUserNotify(KitNotify* notify) override { m_Notify = notify; }
    KitNotify* GetUserNotify() const override { return m_Notify; }
    // Queries (BulletKitQueries.cpp): the broadphase gives the candidate actors, each shape answers.
    bool RaycastAnyShape(const KitRay& ray, float maxDistance, unsigned groups) override;
    bool RaycastClosestShape(const KitRay& ray, float maxDistance, unsigned groups, KitRaycastHit& hit) override;
    int RaycastAllShapes(const KitRay& ray, float maxDistance, unsigned groups, KitRaycastReport& report) override;
    int LinearCapsuleSweep(const KitVec3& point0, const KitVec3& point1, float radius, const KitVec3& motion,
                           unsigned groups, bool allHits, KitSweepHit* hits, int maxHits) override;
    bool CheckOverlapSphere(const KitVec3& centre, float radius, unsigned groups) override;
    bool CheckOverlapCapsule(const KitVec3& point0, const KitVec3& point1, float radius, unsigned groups) override;
    int OverlapSphereShapes(const KitVec3& centre, float radius, unsigned groups, KitShapeReport& report) override;
    int OverlapAABBShapes(const KitVec3& minimum, const KitVec3& maximum, KitShapesType type, unsigned groups,
                          KitShape** shapes, int maxShapes) override;
    // A convex shape cast from a pose along the travel against the shapes of the groups (not those of
    // `ignored`): every hit shape, or the closest only, in no order.
    std::vector<KitSweepHit> SweepConvex(const btConvexShape& shape, const btTransform& from, const btVector3& travel,
                                         unsigned groups, bool allHits, const BulletKitActor* ignored);

    // btOverlapFilterCallback
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    BulletKitSDK& SDK() const { return m_SDK; }
    btDiscreteDynamicsWorld& World() { return *m_World; }
    // Shape-level filters: whether two shapes may overlap (groups, ignored pairs) and whether they
    // then collide (neither is a trigger).
    bool MayOverlap(const BulletKitShape& a, const BulletKitShape& b) const;
    bool ShapesMayCollide(const BulletKitShape& a, const BulletKitShape& b) const;
    const KitMaterialDesc& MaterialDesc(int index) const;
    void ForgetShapePairs(const BulletKitActor& actor);
    void ForgetShapePairs(const KitShape& shape);
    // A released actor or shape leaves the touching sets without an end-of-touch report.
    void ForgetContacts(const BulletKitActor& actor);
    // A shape came (+1) or went (-1), or its flags are about to change (-1) or have changed (+1).
    void CountShape(const BulletKitShape& shape, int delta);
    // An actor came into the group (+1) or left it (-1).
    void CountActorGroup(int group, int delta);
    void ForgetTriggers(const KitShape& shape);

private:
    struct TouchingPair
    {
        BulletKitActor* actors[2];
        std::vector<KitContactPoint> points;
        btVector3 normalImpulse;
        btVector3 frictionImpulse;
    };
    typedef std::pair<const BulletKitActor*, const BulletKitActor*> ActorPair;
    typedef std::pair<KitShape*, KitShape*> ShapePair; // trigger shape first

    void ClampAngularVelocities();
    // Bodies touched or held only by one-way cloths get back the velocities kept before the cloths solved.
    void UndoOneWayClothPushes();
    bool MayTouchCloth(const btCollisionObject& object0, const btCollisionObject& object1) const;
    // Joints whose feedback passed a threshold in the last step break and are reported.
    void BreakJoints();
    // Distance joints with a spring push and pull their bodies before a step.
    void ApplyJointSprings(float dt);
    void SimulateWheels(float dt);
    KitJoint* AddJoint(KitJointType type, const KitJointDesc& desc, std::unique_ptr<btTypedConstraint> constraint);
    // The touching and overlapping sets after a step, compared with the ones before (BulletKitReports.cpp).
    void ReportContacts();
    void ReportTriggers();
    std::map<ActorPair, TouchingPair> FindTouchingPairs();
    std::map<ShapePair, bool> FindTriggerOverlaps();
    bool HasTriggerShapes() const { return m_TriggerShapeCount > 0; }
    // Whether the actor groups in the scene ask for any contact report between them.
    bool MayReportContacts() const;
    // Shapes of the groups whose actors' bounds the segment or the box meets; along a segment each
    // bound may first be grown by a reach (a swept shape's own box about its centre).
    std::vector<BulletKitShape*> ShapesAlongRay(const btVector3& from, const btVector3& to, unsigned groups,
                                                const btVector3& reachMinimum = btVector3(0, 0, 0),
                                                const btVector3& reachMaximum = btVector3(0, 0, 0));
    std::vector<BulletKitShape*> ShapesInBox(const btVector3& minimum, const btVector3& maximum, unsigned groups);
    // Ray visits for the three raycasts: each hit shape in turn until `visit` returns false.
    template <class Visit> int VisitRayHits(const KitRay& ray, float maxDistance, unsigned groups, Visit visit);
    // Shapes of the groups overlapping a query shape at a pose, until `visit` returns false.
    template <class Visit>
    int VisitOverlaps(const btCollisionShape& query, const btTransform& pose, unsigned groups, Visit visit);

    BulletKitSDK& m_SDK;
    btSoftBodyRigidBodyCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    std::unique_ptr<btSoftRigidDynamicsWorld> m_World;
    unsigned m_GroupMasks[32];       // bit j of mask i: groups i and j collide
    unsigned m_ActorPairFlags[3][3]; // report flags by actor group
    std::map<std::pair<const KitShape*, const KitShape*>, unsigned> m_ShapePairFlags; // lower address first
    std::vector<std::unique_ptr<BulletKitMaterial>> m_Materials; // by index; null where released
    std::vector<std::unique_ptr<BulletKitActor>> m_Actors;
    // Trigger and wheel shapes, counted as shapes come, change and go: a step walks the actors for
    // them only when there are any.
    int m_TriggerShapeCount = 0;
    int m_WheelShapeCount = 0;
    // Actors by actor group, counted the same way: without a group pair that reports, a step does not
    // walk its contacts.
    int m_ActorGroupCounts[3] = {0, 0, 0};
    std::vector<std::unique_ptr<class BulletKitJoint>> m_Joints;
    std::vector<std::unique_ptr<class BulletKitCloth>> m_Cloths;
    struct KeptVelocity
    {
        btRigidBody* body;
        btVector3 linear;
        btVector3 angular;
    };
    std::vector<KeptVelocity> m_KeptVelocities;
    KitContactReport* m_ContactReport = nullptr;
    KitTriggerReport* m_TriggerReport = nullptr;
    KitNotify* m_Notify = nullptr;
    bool m_Stepped = false;  // a step ran since the last FetchResults
    float m_LastStep = 0.0f; // its length, for forces from impulses
    std::map<ActorPair, TouchingPair> m_Touching;
    std::map<ShapePair, bool> m_Overlapping;
};

// One of Bullet's closest-result callbacks (ray or sweep), keeping the triangle the result came from.
template <class Closest, class Result> struct ClosestWithTriangle : Closest
{
    using Closest::Closest;
    int triangle = 0;
    btScalar addSingleResult(Result& result, bool normalInWorldSpace) override
    {
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        return Closest::addSingleResult(result, normalInWorldSpace);
    }
};

// A ray a query can run: finite origin and direction, a distance from 0 to +infinity.
bool IsQueryRay(const KitRay& ray, float maxDistance);

// A joint: one Bullet constraint, its feedback checked against the thresholds after each step.
class BulletKitJoint final : public KitJoint
{
public:
    BulletKitJoint(KitJointType type, const KitJointDesc& desc, std::unique_ptr<btTypedConstraint> constraint);
    KitJointType GetType() const override { return m_Type; }
    int GetState() const override { return m_State; }
    void SetBreakable(float maxForce, float maxTorque) override;
    void* GetUserData() const override { return m_UserData; }
    float GetAngle() const override;
    float GetVelocity() const override;
    void SetDriveTargets(const KitD6DriveTargets& targets) override;

    btTypedConstraint& Constraint() { return *m_Constraint; }
    bool Involves(const KitActor& actor) const { return m_Actors[0] == &actor || m_Actors[1] == &actor; }
    // Stops acting: the scene takes the constraint out of its world first.
    void MarkBroken() { m_State = kKitJointBroken; }
    // The force the last step needed, when it passed a threshold.
    bool PassedThresholds(float& force) const;
    const KitDistanceJointDesc* DistanceSpring() const;
    void SetDistanceDesc(const KitDistanceJointDesc& desc) { m_Distance = desc; }
    void SetD6Desc(const KitD6JointDesc& desc) { m_D6 = desc; }

private:
    KitJointType m_Type;
    std::unique_ptr<btTypedConstraint> m_Constraint;
    btJointFeedback m_Feedback;
    const KitActor* m_Actors[2];
    float m_MaxForce;
    float m_MaxTorque;
    void* m_UserData;
    int m_State;
    KitDistanceJointDesc m_Distance; // a distance joint's settings
    KitD6JointDesc m_D6;             // a D6 joint's drives
};

// Whether two stand-alone collision objects touch or interpenetrate.
bool ObjectsOverlap(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b);

class BulletKitSDK final : public KitSDK
{
public:
    explicit BulletKitSDK(KitOutputStream* output);
    ~BulletKitSDK() override = default;
    bool SetParameter(KitParameter parameter, float value) override;
    float GetParameter(KitParameter parameter) const override;
    KitScene* CreateScene(const KitSceneDesc& desc) override;
    void ReleaseScene(KitScene& scene) override;
    void Release() override;
    bool CookConvexMesh(const KitConvexMeshDesc& desc, KitMemoryStream& stream) const override;
    bool CookTriangleMesh(const KitTriangleMeshDesc& desc, KitMemoryStream& stream) const override;
    KitConvexMesh* CreateConvexMesh(KitMemoryStream& stream) override;
    KitTriangleMesh* CreateTriangleMesh(KitMemoryStream& stream) override;
    void ReleaseConvexMesh(KitConvexMesh& mesh) override;
    void ReleaseTriangleMesh(KitTriangleMesh& mesh) override;
    KitCCDSkeleton* CreateCCDSkeleton(const KitSimpleTriangleMesh& desc) override;
    void ReleaseCCDSkeleton(KitCCDSkeleton& skeleton) override;
    KitHeightField* CreateHeightField(const KitHeightFieldDesc& desc) override;
    void ReleaseHeightField(KitHeightField& heightField) override;
    bool CookClothMesh(const KitClothMeshDesc& desc, KitMemoryStream& stream) const override;
    KitClothMesh* CreateClothMesh(KitMemoryStream& stream) override;
    void ReleaseClothMesh(KitClothMesh& mesh) override;

    // Sends a refusal to the output stream.
    void ReportError(const char* message) const;

private:
    KitOutputStream* m_Output;
    float m_Parameters[kKitParameterCount];
    KitClothMeshStore m_ClothMeshes; // after the scenes go, whose cloths use them
    std::vector<std::unique_ptr<BulletKitScene>> m_Scenes;
};

