#pragma once
// PhysicsKit: the rigid-body simulation kit the physics subsystem drives. One SDK holds scenes; a
// scene holds actors (a body or a static), each with shapes (box, sphere, capsule, convex or triangle
// mesh) that carry a collision group and a material index; materials live in a scene and are found
// by index (0 is the scene's default material). Kit objects point back to engine objects through
// their user data.
//
// Sections: values and descriptors (height fields among them) · output stream and allocator · material · query records · shape ·
// actor · scene · SDK · back ends. Meshes and cooking: KitMeshes.h.
//
// Descriptors start from the kit's defaults; a create call validates its descriptor and refuses a
// bad one with null, reporting why through the SDK's output stream. The caller owns what it
// creates and releases it through the object that created it.

#include "Platform/PhysicsKit/KitMeshes.h"

#include <cstddef>

// ---- values and descriptors ----------------------------------------------------------------------------
struct KitVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct KitQuat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The SDK-wide parameters the engine reads and sets.
enum KitParameter
{
    kKitSkinWidth,                 // contact tolerance (m)
    kKitDefaultSleepLinVelSquared, // a body below this squared speed may sleep
    kKitDefaultSleepAngVelSquared, // ... and below this squared angular speed
    kKitBounceThreshold,           // negative: contacts slower than -value do not bounce
    kKitMaxAngularVelocity,        // default cap of a body's angular speed (rad/s)
    kKitContinuousCD,              // 1: continuous collision detection allowed
    kKitCCDEpsilon,
    kKitImprovedSpringSolver,
    kKitParameterCount
};

// How two touching surfaces' values combine; when the two differ the larger mode wins.
enum KitCombineMode
{
    kKitCombineAverage = 0,
    kKitCombineMin = 1,
    kKitCombineMultiply = 2,
    kKitCombineMax = 3
};

enum KitMaterialFlags
{
    kKitMaterialAnisotropic = 1,
    kKitMaterialDisableFriction = 0x10
};

struct KitMaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f; // along the anisotropy direction
    float staticFrictionV = 0.0f;
    KitVec3 dirOfAnisotropy = {1.0f, 0.0f, 0.0f};
    unsigned flags = 0;
    int frictionCombineMode = kKitCombineAverage;
    int restitutionCombineMode = kKitCombineAverage;
    // Frictions and restitution must be non-negative, restitution at most 1, the modes 0..3.
    bool IsValid() const;
};

enum KitShapeType
{
    kKitShapeBox,
    kKitShapeSphere,
    kKitShapeCapsule,     // along the shape's local y axis
    kKitShapeConvex,      // a convex mesh's hull
    kKitShapeTriangleMesh, // a triangle mesh's surface
    kKitShapeWheel,        // a wheel rolling on a ray down the shape's local -y axis; adds no mass
    kKitShapeHeightField   // a height field's surface, its sample (0, 0) at the shape's origin; statics only
};

enum KitMeshShapeFlags
{
    kKitMeshSmoothSphereCollisions = 1
};

enum KitShapeFlags
{
    kKitShapeTrigger = 0x1 | 0x2 | 0x4, // reports overlaps instead of colliding
    kKitShapeDisableRaycasting = 0x40,
    kKitShapeDisableCollision = 0x200,
    kKitShapeDynamicDynamicCCD = 0x2000 // continuous detection against dynamic shapes too
};

// A closed triangle mesh around a shape's centre, in the shape's own frame: the volume continuous
// collision detection sweeps for a fast body.
struct KitSimpleTriangleMesh
{
    int numVertices = 0;
    int numTriangles = 0;
    int pointStrideBytes = 0;
    int triangleStrideBytes = 0;
    const void* points = nullptr;    // three floats each
    const void* triangles = nullptr; // three 32-bit indices each
    unsigned flags = 0;
    // Points and triangles present with strides that hold them, at least one triangle, no flags.
    bool IsValid() const;
};

// Made by the SDK; a shape refers to it without owning it, so the caller releases it through the SDK
// after the shapes that use it.
class KitCCDSkeleton
{
public:
    // Its points and triangles (12-byte points, 32-bit indices), valid while it lives.
    virtual void SaveToDesc(KitSimpleTriangleMesh& desc) const = 0;

protected:
    virtual ~KitCCDSkeleton() = default;
};

// Tyre force against slip: rising to the extremum, then settling at the asymptote, scaled by stiffness.
struct KitTireFunction
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
};

enum KitWheelFlags
{
    kKitWheelLateralSlipVelocity = 0x2,     // lateral slip read as a velocity
    kKitWheelLongitudinalSlipVelocity = 0x4 // longitudinal slip read as a velocity
};

// A wheel shape's settings; motor, brake and steering live only here, never in the component.
struct KitWheel
{
    float suspensionTravel = 1.0f;
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f; // 0..1 along the travel
    KitTireFunction longitudinal;
    KitTireFunction lateral;
    float inverseWheelMass = 1.0f;
    unsigned wheelFlags = 0; // KitWheelFlags
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f; // radians about the shape's y axis
};

// Where a wheel touches the ground.
struct KitWheelContact
{
    KitVec3 point;
    KitVec3 normal;
    KitVec3 longitudinalDirection;
    KitVec3 lateralDirection;
    float force = 0.0f;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
    class KitShape* otherShape = nullptr;
};

struct KitShapeDesc
{
    KitShapeType type = kKitShapeBox;
    KitVec3 localPosition;
    KitQuat localRotation;
    KitVec3 halfExtents = {1.0f, 1.0f, 1.0f}; // box
    float radius = 1.0f;                       // sphere, capsule
    float height = 1.0f;                       // capsule: distance between the two cap centres
    unsigned flags = 0;
    int group = 0;         // 0..31
    int materialIndex = 0; // a material of the actor's scene
    void* userData = nullptr;
    KitCCDSkeleton* ccdSkeleton = nullptr; // for a body's shape: swept when the body moves fast
    // Convex and triangle-mesh shapes: the mesh (which must outlive the shape) and KitMeshShapeFlags.
    KitConvexMesh* convexMesh = nullptr;
    KitTriangleMesh* triangleMesh = nullptr;
    unsigned meshFlags = 0;
    KitWheel wheel; // wheel shapes; `radius` is the wheel's
    // Height-field shapes: the field (which must outlive the shape), the height of one sample step and
    // the spacing of rows (along x) and columns (along z). The materials are not simulated.
    class KitHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    int materialIndexHighBits = 0;
    int holeMaterial = 0;
    // Sizes positive and finite (a mesh shape: its mesh present), group 0..31.
    bool IsValid() const;
};

enum KitBodyFlags
{
    kKitBodyDisableGravity = 0x1,
    kKitBodyFrozenPositionX = 0x2,
    kKitBodyFrozenPositionY = 0x4,
    kKitBodyFrozenPositionZ = 0x8,
    kKitBodyFrozenRotationX = 0x10,
    kKitBodyFrozenRotationY = 0x20,
    kKitBodyFrozenRotationZ = 0x40,
    kKitBodyFrozen = 0x7E,
    kKitBodyKinematic = 0x80
};

enum KitActorFlags
{
    kKitActorDisableCollision = 0x1, // its shapes meet nothing
    kKitActorForceConeFriction = 0x20
};

enum KitForceMode
{
    kKitForce = 0,               // mass × acceleration, over the next step
    kKitImpulse = 1,             // mass × velocity change, at once
    kKitVelocityChange = 2,      // velocity change, whatever the mass
    kKitSmoothImpulse = 3,       // an impulse spread over the next step
    kKitSmoothVelocityChange = 4, // a velocity change spread over the next step
    kKitAcceleration = 5         // acceleration over the next step, whatever the mass
};

// Present in an actor descriptor for a dynamic or kinematic actor; absent for a static one.
struct KitBodyDesc
{
    float mass = 1.0f;
    KitVec3 massLocalPosition;           // centre of mass in the actor's frame
    KitVec3 massSpaceInertia = {1, 1, 1}; // diagonal inertia about the centre of mass
    KitVec3 linearVelocity;
    KitVec3 angularVelocity;
    float linearDamping = 0.0f;       // coefficient of dv/dt = -damping * v: any finite value >= 0
    float angularDamping = 0.05f;     // the same for the angular velocity
    float maxAngularVelocity = -1.0f; // < 0: the SDK's parameter
    int solverIterationCount = 4;
    unsigned flags = 0;
};

// Whether a damping coefficient can be simulated (finite, not negative).
bool IsKitDamping(float damping);

struct KitActorDesc
{
    KitVec3 position;
    KitQuat rotation;
    const KitBodyDesc* body = nullptr; // null: a static actor
    const KitShapeDesc* shapes = nullptr;
    int shapeCount = 0;
    int group = 0; // actor group 0..2: which contact reports the actor's pairs raise
    void* userData = nullptr;
    bool IsValid() const;
};

struct KitSceneDesc
{
    KitVec3 gravity;
    unsigned flags = 0x4; // the kit's default: simulate on a thread of its own
};

// A height field's samples, 32 bits each: bits 0-15 the signed height, 16-22 and 24-30 the materials of
// the cell's two triangles, bit 23 the tessellation flag. Sample (row, column) is at
// row * sampleStride * nbColumns + column * sampleStride bytes.
struct KitHeightFieldDesc
{
    int nbRows = 0;
    int nbColumns = 0;
    int format = 1; // 16-bit heights with the two materials and the flag
    int sampleStride = 4;
    const void* samples = nullptr;
    float verticalExtent = 0.0f;
    float thickness = 0.0f;
    float convexEdgeThreshold = 0.0f;
    unsigned flags = 0;
    // At least 2 x 2 samples in format 1, a stride of at least 4 bytes, the samples present.
    bool IsValid() const;
};

// Made by the SDK; a shape looks into its heights without copying them, so a change of samples moves
// every shape at once. The caller releases it through the SDK after the shapes that use it, and
// rebuilds those shapes after a load that changes its size.
class KitHeightField
{
public:
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual short GetHeight(int row, int column) const = 0;
    // False (nothing changed) for a refused descriptor.
    virtual bool LoadFromDesc(const KitHeightFieldDesc& desc) = 0;
    // Replaces rows x columns samples from (startRow, startColumn); row r of the block starts at
    // r * rowStrideBytes. False (nothing changed) for a block outside the field.
    virtual bool ModifySamples(int startRow, int startColumn, int rows, int columns, int rowStrideBytes,
                               const void* samples) = 0;

protected:
    virtual ~KitHeightField() = default;
};

// ---- output stream and allocator: the engine's, handed to the SDK ------------------------------------------
class KitOutputStream
{
public:
    virtual void ReportError(int code, const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;

protected:
    ~KitOutputStream() = default;
};

class KitAllocator
{
public:
    virtual void* Allocate(size_t size) = 0;
    virtual void Free(void* memory) = 0;

protected:
    ~KitAllocator() = default;
};

// The error code of a refused descriptor or a bad argument.
const int kKitErrorInvalidParameter = 1;

// ---- material ---------------------------------------------------------------------------------------------
class KitMaterial
{
public:
    virtual int GetMaterialIndex() const = 0; // 0..65535 within its scene
    virtual void LoadFromDesc(const KitMaterialDesc& desc) = 0;
    virtual void SaveToDesc(KitMaterialDesc& desc) const = 0;

protected:
    virtual ~KitMaterial() = default;
};

// ---- query records ----------------------------------------------------------------------------------
// Queries run on the caller's thread against the shapes of one scene; a 32-bit groups mask selects
// shapes by collision group (bit n: group n). Any argument that is not finite, but for an infinite
// distance, answers no hit.
class KitShape;

struct KitRay
{
    KitVec3 origin;
    KitVec3 direction; // of unit length
};

// Which actors' shapes a scene query visits: those without a body, those with one, or both.
enum KitShapesType
{
    kKitStaticShapes = 1,
    kKitDynamicShapes = 2,
    kKitAllShapes = 3
};

struct KitRaycastHit
{
    KitShape* shape = nullptr;
    KitVec3 worldImpact;
    KitVec3 worldNormal;
    unsigned faceID = 0;   // the triangle of a triangle-mesh shape, else 0
    float distance = 0.0f; // from the ray's origin
    // Inside a triangle-mesh shape's triangle: the weights of its second and third corners.
    float u = 0.0f, v = 0.0f;
};

struct KitSweepHit
{
    KitShape* hitShape = nullptr;
    KitVec3 point;
    KitVec3 normal;
    unsigned faceID = 0;
    float t = 0.0f; // the fraction of the motion swept before the hit
};

class KitRaycastReport
{
public:
    // One hit of an all-hits raycast; false stops the query.
    virtual bool OnHit(const KitRaycastHit& hit) = 0;

protected:
    ~KitRaycastReport() = default;
};

class KitShapeReport
{
public:
    // One shape of an overlap query; false stops the query.
    virtual bool OnShape(KitShape& shape) = 0;

protected:
    ~KitShapeReport() = default;
};

// ---- shape ------------------------------------------------------------------------------------------------
class KitShape
{
public:
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual int GetGroup() const = 0;
    virtual void SetGroup(int group) = 0;
    virtual int GetMaterialIndex() const = 0;
    virtual void SetMaterialIndex(int index) = 0;
    virtual class KitActor& GetActor() const = 0;
    virtual unsigned GetFlags() const = 0;
    virtual void SetFlag(unsigned flag, bool value) = 0;
    // The pose in the actor's frame.
    virtual void SetLocalPose(const KitVec3& position, const KitQuat& rotation) = 0;
    // Sizes of the shape's own type, validated as in its descriptor (a refused size changes nothing).
    virtual void SetBoxHalfExtents(const KitVec3& halfExtents) = 0;
    virtual void SetRadius(float radius) = 0;
    virtual void SetCapsuleHeight(float height) = 0;
    // The world-space box around the shape.
    virtual void GetWorldBounds(KitVec3& minimum, KitVec3& maximum) const = 0;
    virtual KitCCDSkeleton* GetCCDSkeleton() const = 0; // as its descriptor gave it
    virtual KitShapeType GetType() const = 0;
    // The mesh of a convex or triangle-mesh shape (null for the other types) and its mesh flags.
    virtual KitConvexMesh* GetConvexMesh() const = 0;
    virtual KitTriangleMesh* GetTriangleMesh() const = 0;
    virtual unsigned GetMeshFlags() const = 0;
    // This shape alone against a ray, within the distance (raycasting flag and group not consulted).
    virtual bool Raycast(const KitRay& ray, float maxDistance, KitRaycastHit& hit) const = 0;

    // Wheel shapes: the settings, the ground contact (false when airborne) and the axle's speed in
    // radians per second.
    virtual const KitWheel& GetWheel() const = 0;
    virtual void SetWheel(const KitWheel& wheel) = 0;
    virtual bool GetWheelContact(KitWheelContact& contact) const = 0;
    virtual float GetAxleSpeed() const = 0;

protected:
    virtual ~KitShape() = default;
};

// ---- actor ------------------------------------------------------------------------------------------------
class KitActor
{
public:
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual bool IsDynamic() const = 0; // has a body (dynamic or kinematic)
    virtual int GetShapeCount() const = 0;
    virtual KitShape& GetShape(int index) const = 0;
    virtual int GetGroup() const = 0;
    virtual void SetGroup(int group) = 0;

    virtual KitVec3 GetGlobalPosition() const = 0;
    virtual KitQuat GetGlobalOrientation() const = 0;
    // Both at once, for readers of every body in every step: a back end may find them together.
    virtual void GetGlobalPose(KitVec3& position, KitQuat& rotation) const
    {
        position = GetGlobalPosition();
        rotation = GetGlobalOrientation();
    }
    virtual void SetGlobalPose(const KitVec3& position, const KitQuat& rotation) = 0;
    virtual KitVec3 GetLinearVelocity() const = 0;
    virtual void SetLinearVelocity(const KitVec3& velocity) = 0;
    virtual KitVec3 GetAngularVelocity() const = 0;
    virtual void SetAngularVelocity(const KitVec3& velocity) = 0;
    virtual bool IsSleeping() const = 0;
    virtual void WakeUp() = 0;
    virtual void PutToSleep() = 0;

    // ---- bodies only (a static actor ignores these and reads zeros) ----
    virtual KitShape* CreateShape(const KitShapeDesc& desc) = 0;
    virtual void ReleaseShape(KitShape& shape) = 0;
    // Mass frame and inertia from the shapes (triggers excluded): with a total mass > 0 the shapes
    // share it by volume, else each weighs volume × density.
    virtual void UpdateMassFromShapes(float density, float totalMass) = 0;
    virtual float GetMass() const = 0;
    virtual void SetMass(float mass) = 0;
    virtual KitVec3 GetCMassLocalPosition() const = 0;
    virtual void SetCMassOffsetLocalPosition(const KitVec3& position) = 0;
    virtual KitVec3 GetMassSpaceInertiaTensor() const = 0;
    virtual void SetMassSpaceInertiaTensor(const KitVec3& inertia) = 0;
    virtual unsigned GetBodyFlags() const = 0;
    virtual void SetBodyFlag(unsigned flag, bool value) = 0; // KitBodyFlags and frozen bits
    virtual float GetLinearDamping() const = 0;
    virtual void SetLinearDamping(float damping) = 0;
    virtual float GetAngularDamping() const = 0;
    virtual void SetAngularDamping(float damping) = 0;
    // The pose a kinematic actor reaches within the next step, pushing what is in its way.
    virtual void MoveGlobalPose(const KitVec3& position, const KitQuat& rotation) = 0;
    virtual void AddForce(const KitVec3& force, int mode) = 0; // KitForceMode
    virtual void AddForceAtPosition(const KitVec3& force, const KitVec3& position, int mode) = 0;
    virtual void AddTorque(const KitVec3& torque, int mode) = 0;
    virtual KitVec3 GetPointVelocity(const KitVec3& point) const = 0;
    // The body's state as a descriptor (to carry it into another scene).
    virtual void SaveBodyToDesc(KitBodyDesc& desc) const = 0;
    // Per-body settings. The sleep velocities and the angular-velocity cap read the SDK's values
    // until set; a negative value given returns to them.
    virtual unsigned GetActorFlags() const = 0;
    virtual void SetActorFlag(unsigned flag, bool value) = 0; // KitActorFlags
    virtual KitQuat GetCMassLocalOrientation() const = 0;     // the inertia tensor's axes
    virtual void SetCMassOffsetLocalOrientation(const KitQuat& rotation) = 0;
    virtual int GetSolverIterationCount() const = 0;
    virtual void SetSolverIterationCount(int count) = 0; // 1..255
    virtual float GetSleepLinearVelocity() const = 0;
    virtual void SetSleepLinearVelocity(float velocity) = 0;
    virtual float GetSleepAngularVelocity() const = 0;
    virtual void SetSleepAngularVelocity(float velocity) = 0;
    virtual float GetMaxAngularVelocity() const = 0;
    virtual void SetMaxAngularVelocity(float velocity) = 0;
    // Every solid shape of the actor swept along the motion against the other actors' shapes: the
    // closest hit, or with `allHits` up to `maxHits` hits (one per shape met, nearest first).
    virtual int LinearSweep(const KitVec3& motion, bool allHits, KitSweepHit* hits, int maxHits) = 0;

protected:
    virtual ~KitActor() = default;
};

// ---- reports: called inside FetchResults, on the thread that calls it --------------------------------------
enum KitTriggerStatus
{
    kKitTriggerOnEnter = 1,
    kKitTriggerOnLeave = 2,
    kKitTriggerOnStay = 4
};

struct KitContactPoint
{
    KitShape* shape0; // of the pair's first actor; null when the shape was released
    KitShape* shape1;
    KitVec3 point;
    KitVec3 normal; // from the second shape towards the first
};

struct KitContactPair
{
    KitActor* actors[2];
    KitVec3 sumNormalForce;
    KitVec3 sumFrictionForce;
    const KitContactPoint* points;
    int pointCount;
};

class KitContactReport
{
public:
    // `events`: kKitNotifyOnStartTouch, kKitNotifyOnEndTouch, kKitNotifyOnTouch, as the pair's actor
    // groups ask for.
    virtual void OnContactNotify(const KitContactPair& pair, unsigned events) = 0;

protected:
    ~KitContactReport() = default;
};

class KitTriggerReport
{
public:
    virtual void OnTrigger(KitShape& triggerShape, KitShape& otherShape, int status) = 0;

protected:
    ~KitTriggerReport() = default;
};

class KitNotify
{
public:
    // A joint broke (it acts no more); true lets the kit release it. `jointUserData` is the joint's
    // user data.
    virtual bool OnJointBreak(float breakingImpulse, void* jointUserData) = 0;

protected:
    ~KitNotify() = default;
};

// ---- joints ------------------------------------------------------------------------------------------------
// A joint ties actor 0 to actor 1 (or to the world where one is null) through a frame on each side:
// an anchor, an axis and a normal in that actor's frame (in world space for the world's side).
enum KitJointType
{
    kKitJointRevolute,
    kKitJointD6,
    kKitJointDistance
};

enum KitJointState
{
    kKitJointSimulating = 1,
    kKitJointBroken = 2
};

struct KitJointLimit
{
    float value = 0.0f; // radians for angles
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct KitJointDesc
{
    KitActor* actors[2] = {nullptr, nullptr};
    KitVec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
    KitVec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    KitVec3 localAnchor[2];
    float maxForce = 3.4028235e38f; // the joint breaks past either
    float maxTorque = 3.4028235e38f;
    void* userData = nullptr;
    // Two different actors, at least one, each a body; unit axes and normals (within 0.1),
    // perpendicular (|dot| within 0.1); positive thresholds.
    bool IsValid() const;
};

enum KitRevoluteJointFlags
{
    kKitRevoluteLimitEnabled = 0x1,
    kKitRevoluteMotorEnabled = 0x2,
    kKitRevoluteSpringEnabled = 0x4
};

// Turns about the axis only.
struct KitRevoluteJointDesc : KitJointDesc
{
    KitJointLimit low, high;  // angles about the axis, low <= high
    float motorVelocity = 0.0f; // rad/s
    float motorMaxForce = 0.0f;
    bool motorFreeSpin = false; // the motor only drives, never brakes
    float spring = 0.0f, damper = 0.0f, springTarget = 0.0f;
    unsigned flags = 0;         // KitRevoluteJointFlags
    bool IsValid() const;
};

enum KitD6Motion
{
    kKitD6Locked = 0,
    kKitD6Limited = 1,
    kKitD6Free = 2
};

enum KitD6DriveType
{
    kKitD6DrivePosition = 0x1,
    kKitD6DriveVelocity = 0x2
};

// Pulls one degree of freedom (or, as the slerp drive, the whole rotation) towards the targets.
struct KitD6Drive
{
    int type = 0; // KitD6DriveType bits
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.4028235e38f;
};

enum KitD6JointFlags
{
    kKitD6SlerpDrive = 0x1 // the slerp drive turns the body instead of the twist and swing drives
};

enum KitProjectionMode
{
    kKitProjectionNone = 0,
    kKitProjectionPointDistance = 1,
    kKitProjectionLinearDistance = 2
};

// What the drives pull towards: actor 1's frame relative to actor 0's.
struct KitD6DriveTargets
{
    KitVec3 position;
    KitQuat orientation;
    KitVec3 linearVelocity;
    KitVec3 angularVelocity;
    bool IsFinite() const;
};

// Each of x, y, z, swing 1, swing 2 and twist locked, limited or free, with a drive each.
struct KitD6JointDesc : KitJointDesc
{
    int xMotion = kKitD6Free, yMotion = kKitD6Free, zMotion = kKitD6Free;
    int swing1Motion = kKitD6Free, swing2Motion = kKitD6Free, twistMotion = kKitD6Free;
    KitJointLimit linearLimit, swing1Limit, swing2Limit, twistLow, twistHigh;
    KitD6Drive xDrive, yDrive, zDrive, swingDrive, twistDrive, slerpDrive;
    int projectionMode = kKitProjectionNone;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872665f; // radians
    unsigned flags = 0;                 // KitD6JointFlags
    KitD6DriveTargets targets;
    // Besides the motions and limits: drives of no negative setting, a slerp drive only while no
    // rotation is locked, a limited swing past 90 degrees only while the other swing is not free,
    // finite targets.
    bool IsValid() const;
};

enum KitDistanceJointFlags
{
    kKitDistanceMinEnabled = 0x1,
    kKitDistanceMaxEnabled = 0x2,
    kKitDistanceSpringEnabled = 0x4
};

// Keeps the two anchors within [minDistance, maxDistance], with a spring pulling them back.
struct KitDistanceJointDesc : KitJointDesc
{
    float minDistance = 0.0f, maxDistance = 0.0f;
    float spring = 0.0f, damper = 0.0f;
    unsigned flags = 0; // KitDistanceJointFlags
    bool IsValid() const;
};

class KitJoint
{
public:
    virtual KitJointType GetType() const = 0;
    virtual int GetState() const = 0; // KitJointState
    virtual void SetBreakable(float maxForce, float maxTorque) = 0;
    virtual void* GetUserData() const = 0;
    // A revolute joint's angle (radians) and angular velocity (rad/s) about its axis; 0 for others.
    virtual float GetAngle() const = 0;
    virtual float GetVelocity() const = 0;
    // A D6 joint's drives pull towards these from now on; other joints, and non-finite targets, are
    // left as they are.
    virtual void SetDriveTargets(const KitD6DriveTargets& targets) = 0;

protected:
    virtual ~KitJoint() = default;
};

// ---- cloth -------------------------------------------------------------------------------------------------
// A cloth is a triangle mesh of particles simulated on its own, in a scene with the actors it meets.
// Its mesh is cooked from 16-bit triangles (KitMeshes.h's streams); each step the kit writes the
// particles into the caller's receive buffers, growing the counts as tearing adds particles.

enum KitClothMeshFlags
{
    kKitClothMesh16BitIndices = 0x2,
    kKitClothMeshTearable = 0x100 // may split vertices
};

struct KitClothMeshDesc
{
    int numVertices = 0;
    int numTriangles = 0;
    int pointStrideBytes = 0;
    int triangleStrideBytes = 0;
    const void* points = nullptr;    // three floats each
    const void* triangles = nullptr; // three 16-bit indices each
    unsigned flags = 0;
    // Points and 16-bit triangles present with strides that hold them, at least one triangle.
    bool IsValid() const;
};

class KitClothMesh
{
public:
    virtual int GetVertexCount() const = 0;
    virtual bool IsTearable() const = 0;

protected:
    virtual ~KitClothMesh() = default;
};

enum KitMeshDataFlags
{
    kKitMeshData16BitIndices = 1
};

// The caller's buffers the kit writes after each step; a count pointer receives how many it wrote.
struct KitMeshData
{
    void* positions = nullptr; // three floats each
    void* normals = nullptr;   // may be null
    int positionStrideBytes = 0;
    int normalStrideBytes = 0;
    int maxVertices = 0;
    unsigned* numVerticesPtr = nullptr;
    void* indices = nullptr; // 16-bit
    int indexStrideBytes = 0;
    int maxIndices = 0;
    unsigned* numIndicesPtr = nullptr;
    void* parentIndices = nullptr; // 16-bit: the vertex each one was torn from (itself when original)
    int parentIndexStrideBytes = 0;
    int maxParentIndices = 0;
    unsigned* numParentIndicesPtr = nullptr;
    unsigned flags = 0;
};

enum KitClothFlags
{
    kKitClothPressure = 0x1,
    kKitClothStatic = 0x2,           // does not move
    kKitClothDisableCollision = 0x4, // touches nothing
    kKitClothSelfCollision = 0x8,
    kKitClothGravity = 0x20,
    kKitClothBending = 0x40,
    kKitClothDamping = 0x100,
    kKitClothCollisionTwoWay = 0x200, // pushes the bodies it touches
    kKitClothTearable = 0x1000
};

enum KitClothAttachmentFlags
{
    kKitClothAttachmentTwoWay = 1,  // the cloth pulls the body too
    kKitClothAttachmentTearable = 2 // lets go when stretched past the attachment tear factor
};

// How far a particle of a skinned cloth may leave its constrain position, and the sphere it is kept out
// of: centred collisionSphereDistance behind the constrain position (against its normal), used when
// that distance is above 0. This kit does not reshape the region by maxDistanceBias.
struct KitClothConstrainCoefficients
{
    float maxDistance;
    float maxDistanceBias;
    float collisionSphereRadius;
    float collisionSphereDistance;
};

struct KitClothDesc
{
    KitClothMesh* clothMesh = nullptr;
    KitVec3 globalPosition;
    KitQuat globalOrientation;
    float thickness = 0.01f;
    float selfCollisionThickness = 0.2f;
    float density = 1.0f; // mass per square metre
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float hardStretchLimitationFactor = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f;
    float attachmentTearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    float toFluidResponseCoefficient = 1.0f;
    float fromFluidResponseCoefficient = 1.0f;
    float minAdhereVelocity = 1.0f;
    int solverIterations = 5;
    int hierarchicalSolverIterations = 2;
    KitVec3 externalAcceleration;
    KitVec3 windAcceleration;
    float wakeUpCounter = 0.4f;
    float sleepLinearVelocity = -1.0f; // negative: the SDK's default
    int collisionGroup = 0;
    unsigned flags = kKitClothGravity; // KitClothFlags
    KitMeshData meshData;
    void* userData = nullptr;
    // A mesh, finite pose, thickness, density and stretching above 0, bending, stretching, damping and
    // friction at most 1, tear factors at least 1, 1..255 iterations, group 0..31, receive buffers
    // holding the mesh.
    bool IsValid() const;
};

class KitCloth
{
public:
    virtual KitClothMesh* GetClothMesh() const = 0;
    virtual void* GetUserData() const = 0;
    virtual unsigned GetFlags() const = 0;
    virtual void SetFlags(unsigned flags) = 0;
    virtual void SetBendingStiffness(float value) = 0;
    virtual void SetStretchingStiffness(float value) = 0;
    virtual void SetDampingCoefficient(float value) = 0;
    virtual void SetThickness(float value) = 0;
    virtual void SetSelfCollisionThickness(float value) = 0;
    virtual void SetFriction(float value) = 0;
    virtual void SetPressure(float value) = 0;
    virtual void SetTearFactor(float value) = 0;
    virtual void SetAttachmentTearFactor(float value) = 0;
    virtual void SetCollisionResponseCoefficient(float value) = 0;
    virtual void SetAttachmentResponseCoefficient(float value) = 0;
    virtual float GetDensity() const = 0;
    virtual int GetNumberOfParticles() const = 0;
    virtual void SetExternalAcceleration(const KitVec3& acceleration) = 0;
    virtual bool IsSleeping() const = 0;
    virtual void PutToSleep() = 0;
    virtual void WakeUp(float wakeCounter) = 0;
    // The particles within the shape's volume follow its actor; those of a static actor stay put.
    virtual void AttachToShape(KitShape& shape, unsigned flags) = 0; // KitClothAttachmentFlags
    virtual void DetachFromShape(KitShape& shape) = 0;
    // A force on the particles within the radius of the position, by the force mode.
    virtual void AddDirectedForceAtPos(const KitVec3& position, const KitVec3& force, float radius, int mode) = 0;
    // Skinned cloth; each array holds one entry per particle at the stride. Moves the particles there
    // and stops them.
    virtual void SetPositions(const void* positions, int strideBytes) = 0;
    // The pose the particles are held near, after every step, by their coefficients.
    virtual void SetConstrainPositions(const void* positions, int strideBytes) = 0;
    virtual void SetConstrainNormals(const void* normals, int strideBytes) = 0;
    virtual void SetConstrainCoefficients(const KitClothConstrainCoefficients* coefficients, int strideBytes) = 0;

protected:
    virtual ~KitCloth() = default;
};

// ---- scene ------------------------------------------------------------------------------------------------
class KitScene
{
public:
    virtual KitVec3 GetGravity() const = 0;
    virtual void SetGravity(const KitVec3& gravity) = 0;
    // Each simulate call advances by the time given, in one step.
    virtual void SetTiming(float maxTimestep, int maxIterations, bool variableTimestep) = 0;

    // Shapes of groups a and b collide only while the flag of (a, b) is set (all are at start).
    virtual void SetGroupCollisionFlag(int group1, int group2, bool collide) = 0;
    virtual bool GetGroupCollisionFlag(int group1, int group2) const = 0;
    // Report flags (kKitNotifyOn...) for contacts between actors of the two actor groups.
    virtual void SetActorGroupPairFlags(int group1, int group2, unsigned flags) = 0;
    virtual unsigned GetActorGroupPairFlags(int group1, int group2) const = 0;
    // kKitIgnorePair keeps the two shapes apart; 0 lets them collide again.
    virtual void SetShapePairFlags(KitShape& a, KitShape& b, unsigned flags) = 0;
    virtual unsigned GetShapePairFlags(KitShape& a, KitShape& b) const = 0;

    // Material 0 exists from the start and cannot be released.
    virtual KitMaterial* CreateMaterial(const KitMaterialDesc& desc) = 0;
    virtual KitMaterial* GetMaterialFromIndex(int index) = 0;
    virtual void ReleaseMaterial(KitMaterial& material) = 0;

    virtual KitActor* CreateActor(const KitActorDesc& desc) = 0;
    virtual void ReleaseActor(KitActor& actor) = 0;
    virtual int GetActorCount() const = 0;
    virtual int GetStaticShapeCount() const = 0;
    virtual int GetJointCount() const = 0;
    // Null, with the reason on the output stream, for a refused descriptor. A joint whose actor is
    // released stops acting and reads as broken, without a report.
    virtual KitJoint* CreateRevoluteJoint(const KitRevoluteJointDesc& desc) = 0;
    virtual KitJoint* CreateD6Joint(const KitD6JointDesc& desc) = 0;
    virtual KitJoint* CreateDistanceJoint(const KitDistanceJointDesc& desc) = 0;
    virtual void ReleaseJoint(KitJoint& joint) = 0;
    // Null, with the reason on the output stream, for a refused descriptor. Releasing a cloth leaves
    // its mesh to the caller.
    virtual KitCloth* CreateCloth(const KitClothDesc& desc) = 0;
    virtual void ReleaseCloth(KitCloth& cloth) = 0;
    virtual int GetClothCount() const = 0;
    virtual KitCloth* GetCloth(int index) const = 0; // in creation order

    virtual void Simulate(float elapsedTime) = 0;
    virtual void FlushStream() = 0;
    virtual void FetchResults() = 0; // blocking, rigid-body completion; the reports run in here
    virtual void FlushCaches() = 0;

    // Null removes a report; the scene does not own them.
    virtual void SetUserContactReport(KitContactReport* report) = 0;
    virtual KitContactReport* GetUserContactReport() const = 0;
    virtual void SetUserTriggerReport(KitTriggerReport* report) = 0;
    virtual KitTriggerReport* GetUserTriggerReport() const = 0;
    virtual void SetUserNotify(KitNotify* notify) = 0;
    virtual KitNotify* GetUserNotify() const = 0;

    // ---- queries (records above); shapes with kKitShapeDisableRaycasting are unseen by raycasts ----
    virtual bool RaycastAnyShape(const KitRay& ray, float maxDistance, unsigned groups) = 0;
    virtual bool RaycastClosestShape(const KitRay& ray, float maxDistance, unsigned groups, KitRaycastHit& hit) = 0;
    // Every hit shape, in no particular order; the number reported.
    virtual int RaycastAllShapes(const KitRay& ray, float maxDistance, unsigned groups, KitRaycastReport& report) = 0;
    // The capsule between the two points swept along the motion: the closest hit, or with `allHits`
    // up to `maxHits` hits (one per shape, nearest first); the number written.
    virtual int LinearCapsuleSweep(const KitVec3& point0, const KitVec3& point1, float radius, const KitVec3& motion,
                                   unsigned groups, bool allHits, KitSweepHit* hits, int maxHits) = 0;
    virtual bool CheckOverlapSphere(const KitVec3& centre, float radius, unsigned groups) = 0;
    virtual bool CheckOverlapCapsule(const KitVec3& point0, const KitVec3& point1, float radius, unsigned groups) = 0;
    // Every shape overlapping the sphere; the number reported.
    virtual int OverlapSphereShapes(const KitVec3& centre, float radius, unsigned groups, KitShapeReport& report) = 0;
    // The shapes of the type and groups whose world bounds meet the box: the number found, of which the
    // first `maxShapes` are written. Safe from several threads while the scene does not change.
    virtual int OverlapAABBShapes(const KitVec3& minimum, const KitVec3& maximum, KitShapesType type,
                                  unsigned groups, KitShape** shapes, int maxShapes) = 0;

protected:
    virtual ~KitScene() = default;
};

enum KitPairFlags
{
    kKitIgnorePair = 0x1,
    kKitNotifyOnStartTouch = 0x2,
    kKitNotifyOnEndTouch = 0x4,
    kKitNotifyOnTouch = 0x8
};

// ---- SDK --------------------------------------------------------------------------------------------------
class KitSDK
{
public:
    virtual bool SetParameter(KitParameter parameter, float value) = 0;
    virtual float GetParameter(KitParameter parameter) const = 0;
    // Scenes start with gravity from the descriptor and a default material 0.
    virtual KitScene* CreateScene(const KitSceneDesc& desc) = 0;
    virtual void ReleaseScene(KitScene& scene) = 0;
    // Releases the SDK itself; every scene and mesh must have been released.
    virtual void Release() = 0;

    // Cooking (KitMeshes.h): any thread; false, with the reason on the output stream, for a refused
    // descriptor or a hull that cannot be computed. The stream is appended to.
    virtual bool CookConvexMesh(const KitConvexMeshDesc& desc, KitMemoryStream& stream) const = 0;
    virtual bool CookTriangleMesh(const KitTriangleMeshDesc& desc, KitMemoryStream& stream) const = 0;
    // A mesh from a cooked stream, read from its read position; null for a stream that is not one.
    virtual KitConvexMesh* CreateConvexMesh(KitMemoryStream& stream) = 0;
    virtual KitTriangleMesh* CreateTriangleMesh(KitMemoryStream& stream) = 0;
    virtual void ReleaseConvexMesh(KitConvexMesh& mesh) = 0;
    virtual void ReleaseTriangleMesh(KitTriangleMesh& mesh) = 0;
    // Null, with the reason on the output stream, for a refused descriptor.
    virtual KitCCDSkeleton* CreateCCDSkeleton(const KitSimpleTriangleMesh& desc) = 0;
    virtual void ReleaseCCDSkeleton(KitCCDSkeleton& skeleton) = 0;
    // Null, with the reason on the output stream, for a refused descriptor.
    virtual KitHeightField* CreateHeightField(const KitHeightFieldDesc& desc) = 0;
    virtual void ReleaseHeightField(KitHeightField& heightField) = 0;
    // Cloth meshes: cooking as for the other meshes; the mesh must outlive its cloths.
    virtual bool CookClothMesh(const KitClothMeshDesc& desc, KitMemoryStream& stream) const = 0;
    virtual KitClothMesh* CreateClothMesh(KitMemoryStream& stream) = 0;
    virtual void ReleaseClothMesh(KitClothMesh& mesh) = 0;

protected:
    virtual ~KitSDK() = default;
};

const unsigned kKitVersion = 0x02080300;

// Creates the SDK of the current back end; null when the back end refuses (wrong version, or the
// back end cannot start), with the reason sent to the output stream.
KitSDK* CreateKitSDK(unsigned version, KitAllocator* allocator, KitOutputStream* output);

// ---- back ends --------------------------------------------------------------------------------------------
// The back end CreateKitSDK uses: Bullet unless a test installed another (null restores Bullet).
typedef KitSDK* (*KitBackendFactory)(unsigned version, KitAllocator* allocator, KitOutputStream* output);
void SetKitBackend(KitBackendFactory factory);
KitSDK* CreateBulletKitSDK(unsigned version, KitAllocator* allocator, KitOutputStream* output);
