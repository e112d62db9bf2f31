#include "Platform/PhysicsKit/RecordingKit.h"

#include "Platform/PhysicsKit/KitClothMesh.h"
#include "Platform/PhysicsKit/KitCookedMesh.h"
#include "Platform/PhysicsKit/KitStoredHeightField.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

namespace
{
// Read by CreateRecordingSDK at each creation, so it decides the outcome of later attempts and has
// no effect on an SDK that already exists.
bool s_RefuseSDK = false;

// Formats like printf and appends the result as one entry. The format and arguments must match as
// they do for printf, because nothing here checks them. Floats passed through the ellipsis arrive
// as double, which is why callers use %g with a double.
void Record(const char* format, ...)
{
    // Limits an entry to 511 characters plus the terminator. vsnprintf cuts a longer text off
    // there, so a test looking for something at the end of a very long entry would miss it.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // Cooking may log from a loading thread.
    static std::mutex s_RecordMutex;
    // Taken after formatting, so threads wait for each other only while the entry is appended.
    // Without it, two threads could grow the same vector at once.
    std::lock_guard<std::mutex> lock(s_RecordMutex);
    RecordingKit::Calls().push_back(line);
}

// Gives the ray queries of shapes and scenes one common layout. A ray from (0, 1, 0) towards (0,
// -1, 0) with distance 10 and groups 1 ends up as the call name followed by ((0, 1, 0), (0, -1,
// 0), 10, 0x1).
void RecordRay(const char* call, const KitRay& ray, float maxDistance, unsigned groups)
{
    Record("%s((%g, %g, %g), (%g, %g, %g), %g, 0x%X)", call, double(ray.origin.x), double(ray.origin.y),
           double(ray.origin.z), double(ray.direction.x), double(ray.direction.y), double(ray.direction.z),
           double(maxDistance), groups);
}

// Holds a copy of its descriptor. The index is fixed at construction and equals the material's
// position in the owning scene's list, which GetMaterialFromIndex relies on.
class RecordingMaterial final : public KitMaterial
{
public:
    RecordingMaterial(int sceneNumber, int index, const KitMaterialDesc& desc)
        : m_SceneNumber(sceneNumber), m_Index(index), m_Desc(desc)
    {
    }
    int GetMaterialIndex() const override { return m_Index; }
    // Replaces the whole descriptor, not just the logged values, so SaveToDesc returns everything
    // given here. The scene number and index in the entry tell apart materials that share an index
    // in different scenes.
    void LoadFromDesc(const KitMaterialDesc& desc) override
    {
        Record("Scene%d.Material%d.LoadFromDesc(%g, %g, %g, flags %u, combine %d %d)", m_SceneNumber, m_Index,
               double(desc.dynamicFriction), double(desc.staticFriction), double(desc.restitution), desc.flags,
               desc.frictionCombineMode, desc.restitutionCombineMode);
        m_Desc = desc;
    }
    void SaveToDesc(KitMaterialDesc& desc) const override { desc = m_Desc; }

private:
    int m_SceneNumber;
    int m_Index;
    KitMaterialDesc m_Desc;
};

// Shapes keep a reference to their actor and actors own shapes, so one of the two classes has to
// be declared before it is defined.
class RecordingActor;

// Builds the descriptor text shared by SDK.CreateHeightField and HeightField.LoadFromDesc, so both
// entries describe a field in the same words. The samples themselves are not included. Text beyond
// 255 characters is cut off.
std::string DescribeHeightField(const KitHeightFieldDesc& desc)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  "rows %d, columns %d, format %d, stride %d, extent %g, thickness %g, convex edge %g, flags 0x%X",
                  desc.nbRows, desc.nbColumns, desc.format, desc.sampleStride, double(desc.verticalExtent),
                  double(desc.thickness), double(desc.convexEdgeThreshold), desc.flags);
    return text;
}

// Adds log entries in front of the stored height field, which does the real work and supplies the
// return value. An entry therefore appears even when the base class returns false. The constructor
// logs nothing because RecordingSDK::CreateHeightField already does.
class RecordingHeightField final : public KitStoredHeightField
{
public:
    explicit RecordingHeightField(const KitHeightFieldDesc& desc) : KitStoredHeightField(desc) {}
    bool LoadFromDesc(const KitHeightFieldDesc& desc) override
    {
        Record("HeightField.LoadFromDesc(%s)", DescribeHeightField(desc).c_str());
        return KitStoredHeightField::LoadFromDesc(desc);
    }
    bool ModifySamples(int startRow, int startColumn, int rows, int columns, int rowStrideBytes,
                       const void* samples) override
    {
        Record("HeightField.ModifySamples(%d, %d, %d, %d, %d)", startRow, startColumn, rows, columns, rowStrideBytes);
        return KitStoredHeightField::ModifySamples(startRow, startColumn, rows, columns, rowStrideBytes, samples);
    }
};

// Stores what a shape was created with and what was set since. Flags, group, material index and
// user data live in their own members, so after a setter call the same fields in m_Desc are out of
// date and must not be read in their place.
class RecordingShape final : public KitShape
{
public:
    RecordingShape(RecordingActor& actor, const KitShapeDesc& desc)
        : m_Actor(actor), m_Flags(desc.flags), m_UserData(desc.userData), m_Group(desc.group),
          m_MaterialIndex(desc.materialIndex), m_Desc(desc)
    {
    }
    void* GetUserData() const override { return m_UserData; }
    void SetUserData(void* data) override { m_UserData = data; }
    int GetGroup() const override { return m_Group; }
    void SetGroup(int group) override { m_Group = group; }
    int GetMaterialIndex() const override { return m_MaterialIndex; }
    // Changes only this shape's number. The index is not looked up in the scene, so one that has
    // no material is stored as well.
    void SetMaterialIndex(int index) override
    {
        Record("Shape.SetMaterialIndex(%d)", index);
        m_MaterialIndex = index;
    }
    KitActor& GetActor() const override;
    unsigned GetFlags() const override { return m_Flags; }
    void SetFlag(unsigned flag, bool value) override
    {
        Record("Shape.SetFlag(0x%X, %d)", flag, int(value));
        // Sets or clears just the given bits and keeps the others. With m_Flags 0x5, SetFlag(0x4,
        // false) gives 0x5 & ~0x4 = 0x1.
        m_Flags = value ? m_Flags | flag : m_Flags & ~flag;
    }
    // Leaves only a log entry, without the rotation. The pose is not kept, and the same goes for
    // the box extents, radius and capsule height set below.
    void SetLocalPose(const KitVec3& position, const KitQuat&) override
    {
        Record("Shape.SetLocalPose(%g, %g, %g)", double(position.x), double(position.y), double(position.z));
    }
    void SetBoxHalfExtents(const KitVec3& h) override
    {
        Record("Shape.SetBoxHalfExtents(%g, %g, %g)", double(h.x), double(h.y), double(h.z));
    }
    void SetRadius(float radius) override { Record("Shape.SetRadius(%g)", double(radius)); }
    void SetCapsuleHeight(float height) override { Record("Shape.SetCapsuleHeight(%g)", double(height)); }
    // Gives both corners the same default vector, whatever the shape's type, size or pose. Code
    // that depends on real bounds cannot be exercised with this backend.
    void GetWorldBounds(KitVec3& minimum, KitVec3& maximum) const override
    {
        minimum = KitVec3{};
        maximum = KitVec3{};
    }
    KitCCDSkeleton* GetCCDSkeleton() const override { return m_Desc.ccdSkeleton; }
    KitShapeType GetType() const override { return m_Desc.type; }
    KitConvexMesh* GetConvexMesh() const override { return m_Desc.convexMesh; }
    KitTriangleMesh* GetTriangleMesh() const override { return m_Desc.triangleMesh; }
    unsigned GetMeshFlags() const override { return m_Desc.meshFlags; }
    // Reports a miss and leaves the hit structure as the caller passed it. The group mask is
    // logged as 0x0 because a query on a single shape takes none.
    bool Raycast(const KitRay& ray, float maxDistance, KitRaycastHit&) const override
    {
        RecordRay("Shape.Raycast", ray, maxDistance, 0);
        return false;
    }
    const KitWheel& GetWheel() const override { return m_Desc.wheel; }
    // Stores the whole wheel, so GetWheel returns the last one set. The motor, brake and steering
    // values do not influence GetAxleSpeed or GetWheelContact, which return what SetWheelState
    // supplied.
    void SetWheel(const KitWheel& w) override
    {
        Record("Shape.SetWheel(travel %g, spring %g %g %g, inverse mass %g, motor %g, brake %g, steer %g)",
               double(w.suspensionTravel), double(w.spring), double(w.damper), double(w.targetValue),
               double(w.inverseWheelMass), double(w.motorTorque), double(w.brakeTorque), double(w.steerAngle));
        m_Desc.wheel = w;
    }
    // Copies the stored contact out even when it returns false, so the return value decides
    // whether the contact means anything.
    bool GetWheelContact(KitWheelContact& contact) const override
    {
        contact = m_WheelContact;
        return m_HasWheelContact;
    }
    float GetAxleSpeed() const override { return m_AxleSpeed; }
    // What a test makes the wheel report.
    void SetWheelState(bool hasContact, const KitWheelContact& contact, float axleSpeed)
    {
        m_HasWheelContact = hasContact;
        m_WheelContact = contact;
        m_AxleSpeed = axleSpeed;
    }

private:
    // The actor owns this shape through m_Shapes, so the reference stays valid for the shape's
    // lifetime.
    RecordingActor& m_Actor;
    unsigned m_Flags = 0;
    void* m_UserData;
    int m_Group;
    int m_MaterialIndex;
    KitShapeDesc m_Desc; // as created: type, meshes, skeleton; the wheel as last set
    bool m_HasWheelContact = false;
    KitWheelContact m_WheelContact;
    float m_AxleSpeed = 0.0f;
};

// Keeps an actor's pose, velocities and mass values as plain fields that change only when a setter
// is called. No step integrates them: a velocity does not move the actor, and a force does not
// change a velocity.
class RecordingActor final : public KitActor
{
public:
    // A descriptor with a body makes a dynamic actor and one without makes a static actor, and no
    // setter changes this later. A static actor keeps the default values of the body fields, such
    // as mass 1.
    explicit RecordingActor(const KitActorDesc& desc)
        : m_UserData(desc.userData), m_Group(desc.group), m_IsDynamic(desc.body != nullptr),
          m_Position(desc.position), m_Rotation(desc.rotation)
    {
        // Creates the shapes in descriptor order, so GetShape(i) matches desc.shapes[i] until a
        // shape is released. These shapes do not produce an Actor.CreateShape entry; the scene
        // logs their number in its CreateActor entry.
        for (int i = 0; i < desc.shapeCount; ++i)
            m_Shapes.push_back(std::make_unique<RecordingShape>(*this, desc.shapes[i]));
        if (desc.body != nullptr)
        {
            m_LinearVelocity = desc.body->linearVelocity;
            m_AngularVelocity = desc.body->angularVelocity;
            m_Mass = desc.body->mass;
            m_BodyFlags = desc.body->flags;
            m_SolverIterationCount = desc.body->solverIterationCount;
            m_MaxAngularVelocity = desc.body->maxAngularVelocity;
        }
    }
    void* GetUserData() const override { return m_UserData; }
    void SetUserData(void* data) override { m_UserData = data; }
    bool IsDynamic() const override { return m_IsDynamic; }
    int GetShapeCount() const override { return int(m_Shapes.size()); }
    // Does no range check: the index must be at least 0 and below GetShapeCount().
    KitShape& GetShape(int index) const override { return *m_Shapes[size_t(index)]; }
    int GetGroup() const override { return m_Group; }
    void SetGroup(int group) override { m_Group = group; }
    KitVec3 GetGlobalPosition() const override { return m_Position; }
    KitQuat GetGlobalOrientation() const override { return m_Rotation; }
    // Changes the stored pose without a log entry. A test checks it through the getters instead of
    // the call list.
    void SetGlobalPose(const KitVec3& position, const KitQuat& rotation) override
    {
        m_Position = position;
        m_Rotation = rotation;
    }
    KitVec3 GetLinearVelocity() const override { return m_LinearVelocity; }
    void SetLinearVelocity(const KitVec3& velocity) override { m_LinearVelocity = velocity; }
    KitVec3 GetAngularVelocity() const override { return m_AngularVelocity; }
    void SetAngularVelocity(const KitVec3& velocity) override { m_AngularVelocity = velocity; }
    // Stays false even after PutToSleep(), which is only logged. Cloths differ here, as they do
    // remember their sleep state.
    bool IsSleeping() const override { return false; }
    void WakeUp() override { Record("Actor.WakeUp"); }
    void PutToSleep() override { Record("Actor.PutToSleep"); }
    // The actor owns the new shape. The returned pointer stays valid while other shapes are added
    // or removed, because the vector moves the unique_ptr and not the shape.
    KitShape* CreateShape(const KitShapeDesc& desc) override
    {
        Record("Actor.CreateShape(type %d, group %d, material %d, flags 0x%X)", int(desc.type), desc.group,
               desc.materialIndex, desc.flags);
        m_Shapes.push_back(std::make_unique<RecordingShape>(*this, desc));
        return m_Shapes.back().get();
    }
    // Destroys the shape, so references to it end here. Later shapes move down by one: after
    // releasing index 1 of three shapes, the former index 2 is found at index 1. A shape that
    // belongs to another actor is logged but nothing is removed.
    void ReleaseShape(KitShape& shape) override
    {
        Record("Actor.ReleaseShape");
        for (size_t i = 0; i < m_Shapes.size(); ++i)
            if (m_Shapes[i].get() == &shape)
                m_Shapes.erase(m_Shapes.begin() + long(i));
    }
    // Leaves m_Mass and m_Inertia as they are, since no mass is computed from the shapes.
    // GetMass() goes on returning the last value from the descriptor or SetMass().
    void UpdateMassFromShapes(float density, float totalMass) override
    {
        Record("Actor.UpdateMassFromShapes(%g, %g)", double(density), double(totalMass));
    }
    float GetMass() const override { return m_Mass; }
    void SetMass(float mass) override
    {
        Record("Actor.SetMass(%g)", double(mass));
        m_Mass = mass;
    }
    KitVec3 GetCMassLocalPosition() const override { return m_Centre; }
    // Stores the offset for GetCMassLocalPosition and SaveBodyToDesc. The actor's global position
    // is not shifted by it.
    void SetCMassOffsetLocalPosition(const KitVec3& position) override
    {
        Record("Actor.SetCMassOffsetLocalPosition(%g, %g, %g)", double(position.x), double(position.y),
               double(position.z));
        m_Centre = position;
    }
    KitVec3 GetMassSpaceInertiaTensor() const override { return m_Inertia; }
    void SetMassSpaceInertiaTensor(const KitVec3& inertia) override
    {
        Record("Actor.SetMassSpaceInertiaTensor(%g, %g, %g)", double(inertia.x), double(inertia.y),
               double(inertia.z));
        m_Inertia = inertia;
    }
    unsigned GetBodyFlags() const override { return m_BodyFlags; }
    // Works on the body flags, which are separate from the actor flags changed by SetActorFlag.
    // Both setters touch only the bits passed in.
    void SetBodyFlag(unsigned flag, bool value) override
    {
        Record("Actor.SetBodyFlag(0x%X, %d)", flag, int(value));
        m_BodyFlags = value ? m_BodyFlags | flag : m_BodyFlags & ~flag;
    }
    float GetLinearDamping() const override { return m_LinearDamping; }
    void SetLinearDamping(float damping) override { m_LinearDamping = damping; }
    float GetAngularDamping() const override { return m_AngularDamping; }
    void SetAngularDamping(float damping) override { m_AngularDamping = damping; }
    // Records the target but does not move the actor, so GetGlobalPosition() still returns the
    // pose from creation or from the last SetGlobalPose().
    void MoveGlobalPose(const KitVec3& position, const KitQuat&) override
    {
        Record("Actor.MoveGlobalPose(%g, %g, %g)", double(position.x), double(position.y), double(position.z));
    }
    void AddForce(const KitVec3& force, int mode) override
    {
        Record("Actor.AddForce(%g, %g, %g, %d)", double(force.x), double(force.y), double(force.z), mode);
    }
    void AddForceAtPosition(const KitVec3& force, const KitVec3& position, int mode) override
    {
        Record("Actor.AddForceAtPosition(%g, %g, %g at %g, %g, %g, %d)", double(force.x), double(force.y),
               double(force.z), double(position.x), double(position.y), double(position.z), mode);
    }
    void AddTorque(const KitVec3& torque, int mode) override
    {
        Record("Actor.AddTorque(%g, %g, %g, %d)", double(torque.x), double(torque.y), double(torque.z), mode);
    }
    // Ignores the point and the angular velocity and returns the linear velocity for the whole
    // body.
    KitVec3 GetPointVelocity(const KitVec3&) const override { return m_LinearVelocity; }
    // Writes only the eight fields below and leaves the rest of the descriptor as the caller had
    // it. The caller should pass an initialised descriptor. Damping and the sleep thresholds are
    // not among the fields.
    void SaveBodyToDesc(KitBodyDesc& desc) const override
    {
        desc.mass = m_Mass;
        desc.massLocalPosition = m_Centre;
        desc.massSpaceInertia = m_Inertia;
        desc.linearVelocity = m_LinearVelocity;
        desc.angularVelocity = m_AngularVelocity;
        desc.flags = m_BodyFlags;
        desc.solverIterationCount = m_SolverIterationCount;
        desc.maxAngularVelocity = m_MaxAngularVelocity;
    }

    unsigned GetActorFlags() const override { return m_ActorFlags; }
    void SetActorFlag(unsigned flag, bool value) override
    {
        Record("Actor.SetActorFlag(0x%X, %d)", flag, int(value));
        m_ActorFlags = value ? m_ActorFlags | flag : m_ActorFlags & ~flag;
    }
    KitQuat GetCMassLocalOrientation() const override { return m_MassOrientation; }
    void SetCMassOffsetLocalOrientation(const KitQuat& q) override
    {
        Record("Actor.SetCMassOffsetLocalOrientation(%g, %g, %g, %g)", double(q.x), double(q.y), double(q.z),
               double(q.w));
        m_MassOrientation = q;
    }
    int GetSolverIterationCount() const override { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count) override
    {
        Record("Actor.SetSolverIterationCount(%d)", count);
        m_SolverIterationCount = count;
    }
    float GetSleepLinearVelocity() const override { return m_SleepLinearVelocity; }
    void SetSleepLinearVelocity(float velocity) override { m_SleepLinearVelocity = velocity; }
    float GetSleepAngularVelocity() const override { return m_SleepAngularVelocity; }
    void SetSleepAngularVelocity(float velocity) override { m_SleepAngularVelocity = velocity; }
    float GetMaxAngularVelocity() const override { return m_MaxAngularVelocity; }
    void SetMaxAngularVelocity(float velocity) override { m_MaxAngularVelocity = velocity; }
    // Returns zero hits and does not write to the hit buffer, whatever maxHits says.
    int LinearSweep(const KitVec3& m, bool allHits, KitSweepHit*, int maxHits) override
    {
        Record("Actor.LinearSweep((%g, %g, %g), %d, %d)", double(m.x), double(m.y), double(m.z), int(allHits), maxHits);
        return 0;
    }

private:
    unsigned m_ActorFlags = 0;
    KitQuat m_MassOrientation;
    // The initial values here and below hold until the constructor copies the body's values or a
    // setter runs. The constructor takes the iteration count and maximum angular velocity from the
    // body, but not the sleep thresholds.
    int m_SolverIterationCount = 4;
    float m_SleepLinearVelocity = -1.0f;
    float m_SleepAngularVelocity = -1.0f;
    float m_MaxAngularVelocity = -1.0f;
    // Owns the shapes. Holding them by pointer keeps their addresses fixed when the vector grows,
    // which callers holding a KitShape pointer depend on.
    std::vector<std::unique_ptr<RecordingShape>> m_Shapes;
    void* m_UserData;
    int m_Group;
    bool m_IsDynamic;
    KitVec3 m_Position;
    KitQuat m_Rotation;
    KitVec3 m_LinearVelocity;
    KitVec3 m_AngularVelocity;
    float m_Mass = 1.0f;
    KitVec3 m_Centre;
    KitVec3 m_Inertia = {1, 1, 1};
    unsigned m_BodyFlags = 0;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
};

// Defined here and not in the class because converting RecordingActor to its base KitActor needs
// the complete class, and that is known only from this point on.
KitActor& RecordingShape::GetActor() const
{
    return m_Actor;
}

// Remembers its type and user data, and nothing else. The connected actors are not kept, and the
// angle and velocity stay 0 whatever drive targets are set.
class RecordingJoint final : public KitJoint
{
public:
    RecordingJoint(KitJointType type, const KitJointDesc& desc) : m_Type(type), m_UserData(desc.userData) {}
    KitJointType GetType() const override { return m_Type; }
    // Reports a simulating joint under all circumstances. A break queued with QueueJointBreak
    // calls the notify object but does not alter this state.
    int GetState() const override { return kKitJointSimulating; }
    void SetBreakable(float maxForce, float maxTorque) override
    {
        Record("Joint.SetBreakable(%g, %g)", double(maxForce), double(maxTorque));
    }
    void* GetUserData() const override { return m_UserData; }
    float GetAngle() const override { return 0.0f; }
    float GetVelocity() const override { return 0.0f; }
    void SetDriveTargets(const KitD6DriveTargets& t) override
    {
        Record("Joint.SetDriveTargets((%g, %g, %g), (%g, %g, %g, %g), (%g, %g, %g), (%g, %g, %g))", double(t.position.x),
               double(t.position.y), double(t.position.z), double(t.orientation.x), double(t.orientation.y),
               double(t.orientation.z), double(t.orientation.w), double(t.linearVelocity.x),
               double(t.linearVelocity.y), double(t.linearVelocity.z), double(t.angularVelocity.x),
               double(t.angularVelocity.y), double(t.angularVelocity.z));
    }

private:
    KitJointType m_Type;
    void* m_UserData;
};

// Keeps its flags and density; logs every other call. Simulates nothing and writes no buffers.
class RecordingCloth final : public KitCloth
{
public:
    // Copies the descriptor, including the pointer to the cloth mesh. The mesh itself belongs to
    // the SDK's mesh store and has to outlive the cloth.
    explicit RecordingCloth(const KitClothDesc& desc) : m_Desc(desc) {}
    KitClothMesh* GetClothMesh() const override { return m_Desc.clothMesh; }
    void* GetUserData() const override { return m_Desc.userData; }
    unsigned GetFlags() const override { return m_Desc.flags; }
    // Replaces the complete flag word, unlike the SetFlag methods of shapes and actors, which
    // change single bits. The entries of this class spell the method with a small first letter,
    // and Called() is case-sensitive, so a test has to search for Cloth.setFlags.
    void SetFlags(unsigned flags) override
    {
        Record("Cloth.setFlags(0x%X)", flags);
        m_Desc.flags = flags;
    }
    void SetBendingStiffness(float value) override { Record("Cloth.setBendingStiffness(%g)", double(value)); }
    void SetStretchingStiffness(float value) override { Record("Cloth.setStretchingStiffness(%g)", double(value)); }
    void SetDampingCoefficient(float value) override { Record("Cloth.setDampingCoefficient(%g)", double(value)); }
    void SetThickness(float value) override { Record("Cloth.setThickness(%g)", double(value)); }
    void SetSelfCollisionThickness(float value) override
    {
        Record("Cloth.setSelfCollisionThickness(%g)", double(value));
    }
    void SetFriction(float value) override { Record("Cloth.setFriction(%g)", double(value)); }
    void SetPressure(float value) override { Record("Cloth.setPressure(%g)", double(value)); }
    void SetTearFactor(float value) override { Record("Cloth.setTearFactor(%g)", double(value)); }
    void SetAttachmentTearFactor(float value) override { Record("Cloth.setAttachmentTearFactor(%g)", double(value)); }
    void SetCollisionResponseCoefficient(float value) override
    {
        Record("Cloth.setCollisionResponseCoefficient(%g)", double(value));
    }
    void SetAttachmentResponseCoefficient(float value) override
    {
        Record("Cloth.setAttachmentResponseCoefficient(%g)", double(value));
    }
    float GetDensity() const override { return m_Desc.density; }
    // Takes the count from the mesh, so the descriptor must hold a mesh pointer that is not null.
    int GetNumberOfParticles() const override { return m_Desc.clothMesh->GetVertexCount(); }
    void SetExternalAcceleration(const KitVec3& a) override
    {
        Record("Cloth.setExternalAcceleration(%g, %g, %g)", double(a.x), double(a.y), double(a.z));
    }
    bool IsSleeping() const override { return m_Sleeping; }
    void PutToSleep() override
    {
        Record("Cloth.putToSleep");
        m_Sleeping = true;
    }
    // Clears the sleep flag at once. The counter is only logged, and the cloth does not fall
    // asleep again until PutToSleep() is called.
    void WakeUp(float wakeCounter) override
    {
        Record("Cloth.wakeUp(%g)", double(wakeCounter));
        m_Sleeping = false;
    }
    void AttachToShape(KitShape&, unsigned flags) override { Record("Cloth.attachToShape(0x%X)", flags); }
    void DetachFromShape(KitShape&) override { Record("Cloth.detachFromShape"); }
    void AddDirectedForceAtPos(const KitVec3& p, const KitVec3& f, float radius, int mode) override
    {
        Record("Cloth.addDirectedForceAtPos((%g, %g, %g), (%g, %g, %g), %g, %d)", double(p.x), double(p.y), double(p.z),
               double(f.x), double(f.y), double(f.z), double(radius), mode);
    }
    // The skinned-cloth calls show the first particle's entry.
    void SetPositions(const void* positions, int stride) override { RecordVectors("setPositions", positions, stride); }
    void SetConstrainPositions(const void* positions, int stride) override
    {
        RecordVectors("setConstrainPositions", positions, stride);
    }
    void SetConstrainNormals(const void* normals, int stride) override
    {
        RecordVectors("setConstrainNormals", normals, stride);
    }
    // Reads the first element only, so the pointer must refer to at least one. The stride is
    // logged but not used to step through the rest.
    void SetConstrainCoefficients(const KitClothConstrainCoefficients* c, int stride) override
    {
        Record("Cloth.setConstrainCoefficients((%g, %g, %g, %g), stride %d)", double(c->maxDistance),
               double(c->maxDistanceBias), double(c->collisionSphereRadius), double(c->collisionSphereDistance), stride);
    }

private:
    // Treats the start of the buffer as three floats, so it must not be null and must hold at
    // least 12 bytes with the usual 4-byte float. The data is read during the call and no pointer
    // to it is kept.
    void RecordVectors(const char* call, const void* vectors, int stride)
    {
        const float* first = static_cast<const float*>(vectors);
        Record("Cloth.%s((%g, %g, %g), stride %d)", call, double(first[0]), double(first[1]), double(first[2]), stride);
    }

    KitClothDesc m_Desc;
    bool m_Sleeping = false;
};

// Owns the objects created through it and holds the events waiting for delivery. Its number goes
// into its log entries, so a test with several scenes can tell which one was called.
class RecordingScene final : public KitScene
{
public:
    RecordingScene(int number, const KitSceneDesc& desc) : m_Number(number), m_Gravity(desc.gravity)
    {
        // Turns every bit on, so each of the 32 groups collides with all groups, itself included,
        // until SetGroupCollisionFlag clears a pair.
        for (unsigned& mask : m_GroupMasks)
            mask = 0xFFFFFFFFu;
        // Puts a default material at index 0 without a log entry. The first material a caller
        // creates therefore gets index 1.
        m_Materials.push_back(std::make_unique<RecordingMaterial>(m_Number, 0, KitMaterialDesc()));
    }
    KitVec3 GetGravity() const override { return m_Gravity; }
    void SetGravity(const KitVec3& gravity) override
    {
        Record("Scene%d.SetGravity(%g, %g, %g)", m_Number, double(gravity.x), double(gravity.y), double(gravity.z));
        m_Gravity = gravity;
    }
    void SetTiming(float maxTimestep, int maxIterations, bool variableTimestep) override
    {
        Record("Scene%d.SetTiming(%g, %d, %d)", m_Number, double(maxTimestep), maxIterations, int(variableTimestep));
    }
    // Keeps the table symmetric by updating both groups' masks, so the order of the two arguments
    // does not matter to GetGroupCollisionFlag. A call with a group outside 0 to 31 is logged and
    // then ignored; going on would index past the array and shift by an invalid amount.
    void SetGroupCollisionFlag(int group1, int group2, bool collide) override
    {
        Record("Scene%d.SetGroupCollisionFlag(%d, %d, %d)", m_Number, group1, group2, int(collide));
        if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
            return;
        // Bit n of a group's mask tells whether it collides with group n. Disabling groups 2 and 5
        // from full masks clears bit 5 in mask 2, giving 0xFFFFFFDF, and bit 2 in mask 5, giving
        // 0xFFFFFFFB. With equal groups both lines change the same bit.
        m_GroupMasks[group1] = collide ? m_GroupMasks[group1] | 1u << group2 : m_GroupMasks[group1] & ~(1u << group2);
        m_GroupMasks[group2] = collide ? m_GroupMasks[group2] | 1u << group1 : m_GroupMasks[group2] & ~(1u << group1);
    }
    bool GetGroupCollisionFlag(int group1, int group2) const override
    {
        // The & 31 keeps the index and the shift within range, so group 33 is read as group 1. The
        // shift is done before the final & 1u, which picks out the one bit.
        return (m_GroupMasks[group1 & 31] >> (group2 & 31) & 1u) != 0;
    }
    void SetActorGroupPairFlags(int group1, int group2, unsigned flags) override
    {
        Record("Scene%d.SetActorGroupPairFlags(%d, %d, %u)", m_Number, group1, group2, flags);
    }
    // Does not reflect SetActorGroupPairFlags, whose flags are only logged. The shape pair flags
    // below behave the same way.
    unsigned GetActorGroupPairFlags(int, int) const override { return 0; }
    void SetShapePairFlags(KitShape&, KitShape&, unsigned flags) override
    {
        Record("Scene%d.SetShapePairFlags(%u)", m_Number, flags);
    }
    unsigned GetShapePairFlags(KitShape&, KitShape&) const override { return 0; }
    KitMaterial* CreateMaterial(const KitMaterialDesc& desc) override
    {
        Record("Scene%d.CreateMaterial(%g, %g, %g, flags %u)", m_Number, double(desc.dynamicFriction),
               double(desc.staticFriction), double(desc.restitution), desc.flags);
        // The vector's size is read before the element is added, which makes the new index equal
        // to the position the material will occupy.
        m_Materials.push_back(std::make_unique<RecordingMaterial>(m_Number, int(m_Materials.size()), desc));
        return m_Materials.back().get();
    }
    // Returns null for a negative index or one past the end, so callers can probe for a material.
    KitMaterial* GetMaterialFromIndex(int index) override
    {
        return index >= 0 && size_t(index) < m_Materials.size() ? m_Materials[size_t(index)].get() : nullptr;
    }
    // Logs the release but keeps the material in the list. Removing it would shift the later ones
    // and break the match between index and position, so a released index can still be looked up
    // and is not given out again.
    void ReleaseMaterial(KitMaterial& material) override
    {
        Record("Scene%d.ReleaseMaterial(%d)", m_Number, material.GetMaterialIndex());
    }
    // Logs the actor first and then one extra entry for each height field shape, in shape order.
    // An actor with a box and a height field produces a CreateActor entry with 2 shapes followed
    // by a single Shape.HeightField entry. Such a shape must have its heightField pointer set, as
    // its row and column counts are read here.
    KitActor* CreateActor(const KitActorDesc& desc) override
    {
        Record("Scene%d.CreateActor(%s, %d shapes)", m_Number, desc.body != nullptr ? "body" : "static",
               desc.shapeCount);
        for (int i = 0; i < desc.shapeCount; ++i)
            if (const KitShapeDesc& shape = desc.shapes[i]; shape.type == kKitShapeHeightField)
                Record("Shape.HeightField(%dx%d, height scale %g, row scale %g, column scale %g, high material bits "
                       "%d, hole material %d, mesh flags %u)",
                       shape.heightField->GetRowCount(), shape.heightField->GetColumnCount(),
                       double(shape.heightScale), double(shape.rowScale), double(shape.columnScale),
                       shape.materialIndexHighBits, shape.holeMaterial, shape.meshFlags);
        m_Actors.push_back(std::make_unique<RecordingActor>(desc));
        return m_Actors.back().get();
    }
    // Destroys the actor together with its shapes. Queued contacts and triggers hold references to
    // them, so deliver those with FetchResults() before releasing the actor.
    void ReleaseActor(KitActor& actor) override
    {
        Record("Scene%d.ReleaseActor", m_Number);
        for (size_t i = 0; i < m_Actors.size(); ++i)
            if (m_Actors[i].get() == &actor)
                m_Actors.erase(m_Actors.begin() + long(i));
    }
    int GetActorCount() const override { return int(m_Actors.size()); }
    int GetStaticShapeCount() const override { return 0; }
    int GetJointCount() const override { return int(m_Joints.size()); }
    KitJoint* CreateRevoluteJoint(const KitRevoluteJointDesc& desc) override
    {
        // Validity is asked of the specific descriptor here, because AddJoint sees it only as the
        // common KitJointDesc.
        return AddJoint("Revolute", kKitJointRevolute, desc, desc.IsValid());
    }
    KitJoint* CreateD6Joint(const KitD6JointDesc& desc) override
    {
        return AddJoint("D6", kKitJointD6, desc, desc.IsValid());
    }
    KitJoint* CreateDistanceJoint(const KitDistanceJointDesc& desc) override
    {
        return AddJoint("Distance", kKitJointDistance, desc, desc.IsValid());
    }
    // Removes the joint from the count and destroys it. The notify object is not told, since a
    // release is not a break.
    void ReleaseJoint(KitJoint& joint) override
    {
        Record("Scene%d.ReleaseJoint", m_Number);
        for (size_t i = 0; i < m_Joints.size(); ++i)
            if (m_Joints[i].get() == &joint)
                m_Joints.erase(m_Joints.begin() + long(i));
    }
    // Logs the descriptor in either case and adds " -> refused" when it is invalid, so a test can
    // tell a rejected cloth from one that was never requested. A refused cloth is not counted and
    // the caller gets null.
    KitCloth* CreateCloth(const KitClothDesc& d) override
    {
        Record("Scene%d.CreateCloth(flags 0x%X, thickness %g, density %g, bending %g, stretching %g, damping %g, "
               "friction %g, pressure %g, tear %g, attachment tear %g, response %g, attachment response %g, group %d, "
               "vertices %d, indices %d, parents %d)%s",
               m_Number, d.flags, double(d.thickness), double(d.density), double(d.bendingStiffness),
               double(d.stretchingStiffness), double(d.dampingCoefficient), double(d.friction), double(d.pressure),
               double(d.tearFactor), double(d.attachmentTearFactor), double(d.collisionResponseCoefficient),
               double(d.attachmentResponseCoefficient), d.collisionGroup, d.meshData.maxVertices, d.meshData.maxIndices,
               d.meshData.maxParentIndices, d.IsValid() ? "" : " -> refused");
        if (!d.IsValid())
            return nullptr;
        m_Cloths.push_back(std::make_unique<RecordingCloth>(d));
        return m_Cloths.back().get();
    }
    void ReleaseCloth(KitCloth& cloth) override
    {
        Record("Scene%d.ReleaseCloth", m_Number);
        for (size_t i = 0; i < m_Cloths.size(); ++i)
            if (m_Cloths[i].get() == &cloth)
                m_Cloths.erase(m_Cloths.begin() + long(i));
    }
    int GetClothCount() const override { return int(m_Cloths.size()); }
    // Expects an index from 0 to below GetClothCount(). Releasing a cloth moves the later ones
    // down by one.
    KitCloth* GetCloth(int index) const override { return m_Cloths[size_t(index)].get(); }
    // Advances nothing and delivers nothing. Queued events wait for FetchResults(), which does not
    // check that Simulate() ran first.
    void Simulate(float elapsedTime) override { Record("Scene%d.Simulate(%g)", m_Number, double(elapsedTime)); }
    void FlushStream() override { Record("Scene%d.FlushStream", m_Number); }
    // Delivers the queued events in the order they were added, on the calling thread.
    void FetchResults() override
    {
        Record("Scene%d.FetchResults", m_Number);
        std::vector<std::function<void()>> queued;
        // Empties the member before any callback runs. A callback that queues another event then
        // appends to m_Queued and not to the vector being looped over, where growth would
        // invalidate the iterators. The new event is delivered by the next FetchResults().
        queued.swap(m_Queued);
        for (const std::function<void()>& deliver : queued)
            deliver();
    }
    void FlushCaches() override { Record("Scene%d.FlushCaches", m_Number); }
    // Stores the pointer without taking ownership. It is read when an event is delivered, so a
    // report set after the event was queued still receives it.
    void SetUserContactReport(KitContactReport* report) override { m_ContactReport = report; }
    KitContactReport* GetUserContactReport() const override { return m_ContactReport; }
    void SetUserTriggerReport(KitTriggerReport* report) override { m_TriggerReport = report; }
    KitTriggerReport* GetUserTriggerReport() const override { return m_TriggerReport; }
    void SetUserNotify(KitNotify* notify) override { m_Notify = notify; }
    KitNotify* GetUserNotify() const override { return m_Notify; }

    // Queries: logged, nothing is ever hit.
    bool RaycastAnyShape(const KitRay& ray, float maxDistance, unsigned groups) override
    {
        // The string made by SceneCall lives until the end of the full statement, so its c_str()
        // stays valid while RecordRay formats it.
        RecordRay(SceneCall("RaycastAnyShape").c_str(), ray, maxDistance, groups);
        return false;
    }
    bool RaycastClosestShape(const KitRay& ray, float maxDistance, unsigned groups, KitRaycastHit&) override
    {
        RecordRay(SceneCall("RaycastClosestShape").c_str(), ray, maxDistance, groups);
        return false;
    }
    // Returns 0 without calling the report object. OverlapSphereShapes treats its report the same
    // way.
    int RaycastAllShapes(const KitRay& ray, float maxDistance, unsigned groups, KitRaycastReport&) override
    {
        RecordRay(SceneCall("RaycastAllShapes").c_str(), ray, maxDistance, groups);
        return 0;
    }
    int LinearCapsuleSweep(const KitVec3& point0, const KitVec3& point1, float radius, const KitVec3& motion,
                           unsigned groups, bool allHits, KitSweepHit*, int maxHits) override
    {
        Record("Scene%d.LinearCapsuleSweep((%g, %g, %g), (%g, %g, %g), %g, (%g, %g, %g), 0x%X, %d, %d)", m_Number,
               double(point0.x), double(point0.y), double(point0.z), double(point1.x), double(point1.y),
               double(point1.z), double(radius), double(motion.x), double(motion.y), double(motion.z), groups,
               int(allHits), maxHits);
        return 0;
    }
    bool CheckOverlapSphere(const KitVec3& c, float radius, unsigned groups) override
    {
        Record("Scene%d.CheckOverlapSphere((%g, %g, %g), %g, 0x%X)", m_Number, double(c.x), double(c.y), double(c.z),
               double(radius), groups);
        return false;
    }
    bool CheckOverlapCapsule(const KitVec3& p0, const KitVec3& p1, float radius, unsigned groups) override
    {
        Record("Scene%d.CheckOverlapCapsule((%g, %g, %g), (%g, %g, %g), %g, 0x%X)", m_Number, double(p0.x),
               double(p0.y), double(p0.z), double(p1.x), double(p1.y), double(p1.z), double(radius), groups);
        return false;
    }
    int OverlapSphereShapes(const KitVec3& c, float radius, unsigned groups, KitShapeReport&) override
    {
        Record("Scene%d.OverlapSphereShapes((%g, %g, %g), %g, 0x%X)", m_Number, double(c.x), double(c.y), double(c.z),
               double(radius), groups);
        return 0;
    }
    // Writes nothing to the shape array. The returned 0 tells the caller that no entry of it may
    // be read.
    int OverlapAABBShapes(const KitVec3& low, const KitVec3& high, KitShapesType type, unsigned groups, KitShape**,
                          int maxShapes) override
    {
        Record("Scene%d.OverlapAABBShapes((%g, %g, %g), (%g, %g, %g), %d, 0x%X, %d)", m_Number, double(low.x),
               double(low.y), double(low.z), double(high.x), double(high.y), double(high.z), int(type), groups,
               maxShapes);
        return 0;
    }

    // Accepts deliveries from the RecordingKit functions. Anything still waiting when the scene is
    // destroyed is dropped without being called.
    void Queue(std::function<void()> deliver) { m_Queued.push_back(std::move(deliver)); }

private:
    // Logs the call with the frames and thresholds; a refused descriptor gives null.
    KitJoint* AddJoint(const char* kind, KitJointType type, const KitJointDesc& desc, bool valid)
    {
        // Shows part of the frames only: axis and normal of the first side and the anchor of the
        // second. The kind is placed inside the method name, as in Scene1.CreateD6Joint. The
        // suffix for a rejected joint is " refused", without the arrow used by the other entries.
        Record("Scene%d.Create%sJoint(axis0 (%g, %g, %g), normal0 (%g, %g, %g), anchor1 (%g, %g, %g), %g, %g)%s",
               m_Number, kind, double(desc.localAxis[0].x), double(desc.localAxis[0].y), double(desc.localAxis[0].z),
               double(desc.localNormal[0].x), double(desc.localNormal[0].y), double(desc.localNormal[0].z),
               double(desc.localAnchor[1].x), double(desc.localAnchor[1].y), double(desc.localAnchor[1].z),
               double(desc.maxForce), double(desc.maxTorque), valid ? "" : " refused");
        if (!valid)
            return nullptr;
        m_Joints.push_back(std::make_unique<RecordingJoint>(type, desc));
        return m_Joints.back().get();
    }
    std::string SceneCall(const char* name) const { return "Scene" + std::to_string(m_Number) + "." + name; }

    int m_Number;
    KitVec3 m_Gravity;
    // One 32-bit mask per group. The mask of group a has bit b set exactly when the mask of group
    // b has bit a set.
    unsigned m_GroupMasks[32];
    // A material's position here is its index, so entries are only ever appended.
    std::vector<std::unique_ptr<RecordingMaterial>> m_Materials;
    std::vector<std::unique_ptr<RecordingActor>> m_Actors;
    std::vector<std::unique_ptr<RecordingJoint>> m_Joints;
    std::vector<std::unique_ptr<RecordingCloth>> m_Cloths;
    KitContactReport* m_ContactReport = nullptr;
    KitTriggerReport* m_TriggerReport = nullptr;
    KitNotify* m_Notify = nullptr;
    // Deliveries waiting for FetchResults(), oldest first.
    std::vector<std::function<void()>> m_Queued;
};

// The root object, which owns the scenes and the cloth meshes. Convex meshes, triangle meshes,
// skeletons and height fields are handed to the caller, who has to give them back through the
// matching Release method.
class RecordingSDK final : public KitSDK
{
public:
    RecordingSDK()
    {
        for (float& value : m_Parameters)
            value = 0.0f;
    }
    // Accepts every value and reports success. The parameter is used directly as an array index,
    // so it must be below kKitParameterCount.
    bool SetParameter(KitParameter parameter, float value) override
    {
        Record("SDK.SetParameter(%d, %g)", int(parameter), double(value));
        m_Parameters[parameter] = value;
        return true;
    }
    float GetParameter(KitParameter parameter) const override { return m_Parameters[parameter]; }
    KitScene* CreateScene(const KitSceneDesc& desc) override
    {
        // Counts up and is not lowered on release, so a number names one scene for the SDK's
        // lifetime. After creating two scenes and releasing Scene1, the next one is Scene3. A new
        // SDK starts again at Scene1.
        ++m_SceneCount;
        Record("SDK.CreateScene(flags 0x%X) -> Scene%d", desc.flags, m_SceneCount);
        m_Scenes.push_back(std::make_unique<RecordingScene>(m_SceneCount, desc));
        return m_Scenes.back().get();
    }
    // Unlike the release methods of a scene, this logs only when the scene is found in the list.
    // The entry carries no scene number.
    void ReleaseScene(KitScene& scene) override
    {
        for (size_t i = 0; i < m_Scenes.size(); ++i)
            if (m_Scenes[i].get() == &scene)
            {
                Record("SDK.ReleaseScene");
                m_Scenes.erase(m_Scenes.begin() + long(i));
            }
    }
    // Ends the object's life, so the pointer must not be used afterwards. This requires an SDK
    // made with new, as CreateRecordingSDK does. Scenes that are still open are destroyed with it
    // and leave no SDK.ReleaseScene entry.
    void Release() override
    {
        Record("SDK.Release");
        delete this;
    }
    // Cooking logs the descriptor and stores the points (and triangles) as they are: no hull.
    bool CookConvexMesh(const KitConvexMeshDesc& desc, KitMemoryStream& stream) const override
    {
        Record("Cooking.CookConvexMesh(vertices %d, triangles %d, point stride %d, flags 0x%X)", desc.numVertices,
               desc.numTriangles, desc.pointStrideBytes, desc.flags);
        KitCookedMesh cooked;
        // The descriptor is checked before its points are gathered, and the stream is written only
        // once both steps succeed. A failed cook thus adds nothing to the stream. The log entry
        // above is the same for success and failure, so a test must look at the return value.
        if (!desc.IsValid() || !GatherKitConvexPoints(desc, cooked))
            return false;
        WriteKitCookedMesh(kKitCookedConvexTag, cooked, stream);
        return true;
    }
    // Follows the same steps as convex cooking but writes the triangle tag, which is the one
    // CreateTriangleMesh asks for when reading. The material indices and the pmap are logged only
    // as 1 or 0 for present or absent.
    bool CookTriangleMesh(const KitTriangleMeshDesc& desc, KitMemoryStream& stream) const override
    {
        Record("Cooking.CookTriangleMesh(vertices %d, triangles %d, point stride %d, triangle stride %d, flags 0x%X, "
               "materials %d, axis %d, extent %g, pmap %d, convex edge %g)",
               desc.numVertices, desc.numTriangles, desc.pointStrideBytes, desc.triangleStrideBytes, desc.flags,
               int(desc.materialIndices != nullptr), desc.heightFieldVerticalAxis,
               double(desc.heightFieldVerticalExtent), int(desc.pmap != nullptr), double(desc.convexEdgeThreshold));
        KitCookedMesh cooked;
        if (!desc.IsValid() || !GatherKitTriangleMesh(desc, cooked))
            return false;
        WriteKitCookedMesh(kKitCookedTriangleTag, cooked, stream);
        return true;
    }
    // Reads what CookConvexMesh wrote. The entry is logged after reading because the vertex count
    // comes from the stream. The caller gets null when the read fails.
    KitConvexMesh* CreateConvexMesh(KitMemoryStream& stream) override
    {
        KitCookedMesh data;
        const bool read = ReadKitCookedMesh(kKitCookedConvexTag, stream, data);
        Record("SDK.CreateConvexMesh(vertices %d)%s", int(data.points.size()), read ? "" : " -> refused");
        return read ? new KitStoredConvexMesh(std::move(data)) : nullptr;
    }
    KitTriangleMesh* CreateTriangleMesh(KitMemoryStream& stream) override
    {
        KitCookedMesh data;
        const bool read = ReadKitCookedMesh(kKitCookedTriangleTag, stream, data);
        // The index list holds three entries per triangle, so 12 indices are logged as 4
        // triangles.
        Record("SDK.CreateTriangleMesh(triangles %d)%s", int(data.triangles.size() / 3), read ? "" : " -> refused");
        return read ? new KitStoredTriangleMesh(std::move(data)) : nullptr;
    }
    void ReleaseConvexMesh(KitConvexMesh& mesh) override
    {
        Record("SDK.ReleaseConvexMesh");
        // The cast does no check at run time. The mesh must come from CreateConvexMesh, which
        // creates exactly this type; the same pairing holds for the other Release methods that
        // delete.
        delete static_cast<KitStoredConvexMesh*>(&mesh);
    }
    void ReleaseTriangleMesh(KitTriangleMesh& mesh) override
    {
        Record("SDK.ReleaseTriangleMesh");
        delete static_cast<KitStoredTriangleMesh*>(&mesh);
    }
    // Builds the skeleton straight from the descriptor, with no cooked stream in between.
    // Gathering is skipped when the descriptor is invalid, and both failures are logged alike and
    // give null.
    KitCCDSkeleton* CreateCCDSkeleton(const KitSimpleTriangleMesh& desc) override
    {
        KitCookedMesh data;
        const bool valid = desc.IsValid() && GatherKitSkeleton(desc, data);
        Record("SDK.CreateCCDSkeleton(vertices %d, triangles %d, point stride %d, triangle stride %d, flags 0x%X)%s",
               desc.numVertices, desc.numTriangles, desc.pointStrideBytes, desc.triangleStrideBytes, desc.flags,
               valid ? "" : " -> refused");
        return valid ? new KitStoredCCDSkeleton(std::move(data)) : nullptr;
    }
    void ReleaseCCDSkeleton(KitCCDSkeleton& skeleton) override
    {
        Record("SDK.ReleaseCCDSkeleton");
        delete static_cast<KitStoredCCDSkeleton*>(&skeleton);
    }
    // Creates the recording subclass, so later LoadFromDesc and ModifySamples calls on the field
    // are logged too. ReleaseHeightField casts back to the same subclass.
    KitHeightField* CreateHeightField(const KitHeightFieldDesc& desc) override
    {
        Record("SDK.CreateHeightField(%s)%s", DescribeHeightField(desc).c_str(), desc.IsValid() ? "" : " -> refused");
        return desc.IsValid() ? new RecordingHeightField(desc) : nullptr;
    }
    void ReleaseHeightField(KitHeightField& heightField) override
    {
        Record("SDK.ReleaseHeightField");
        delete static_cast<RecordingHeightField*>(&heightField);
    }
    bool CookClothMesh(const KitClothMeshDesc& desc, KitMemoryStream& stream) const override
    {
        KitCookedMesh cooked;
        const bool valid = desc.IsValid() && GatherKitClothMesh(desc, cooked);
        Record("Cooking.CookClothMesh(vertices %d, triangles %d, point stride %d, triangle stride %d, flags 0x%X)%s",
               desc.numVertices, desc.numTriangles, desc.pointStrideBytes, desc.triangleStrideBytes, desc.flags,
               valid ? "" : " -> refused");
        // The cloth flags are written beside the mesh data, and CreateClothMesh reads them back
        // from the stream. A refused mesh leaves the stream without new data.
        if (valid)
            WriteKitClothMesh(cooked, desc.flags, stream);
        return valid;
    }
    KitClothMesh* CreateClothMesh(KitMemoryStream& stream) override
    {
        KitCookedMesh data;
        unsigned flags = 0;
        const bool read = ReadKitClothMesh(stream, data, flags);
        Record("SDK.CreateClothMesh(vertices %d)%s", int(data.points.size()), read ? "" : " -> refused");
        // The store takes the data and keeps the mesh, so it has to be released through
        // ReleaseClothMesh() and not with delete.
        return read ? m_ClothMeshes.Add(std::move(data), flags) : nullptr;
    }
    void ReleaseClothMesh(KitClothMesh& mesh) override
    {
        Record("SDK.ReleaseClothMesh");
        m_ClothMeshes.Release(mesh);
    }

private:
    float m_Parameters[kKitParameterCount];
    int m_SceneCount = 0;
    KitClothMeshStore m_ClothMeshes; // after the scenes go, whose cloths use them
    // Members are destroyed in reverse order of declaration, so this list goes before
    // m_ClothMeshes. Swapping the two would destroy the meshes while cloths still point to them.
    std::vector<std::unique_ptr<RecordingScene>> m_Scenes;
};

// The factory that Install() registers. The attempt is logged before the refusal check, so a test
// sees the requested version even when it gets null. The version is not compared with anything and
// the allocator is not used.
KitSDK* CreateRecordingSDK(unsigned version, KitAllocator*, KitOutputStream* output)
{
    Record("CreateKitSDK(0x%08X)", version);
    if (s_RefuseSDK)
    {
        // The output stream is optional, so a refusal without one is visible only as the null
        // result.
        if (output != nullptr)
            output->ReportError(kKitErrorInvalidParameter, "The recording kit refuses the SDK", __FILE__, __LINE__);
        return nullptr;
    }
    return new RecordingSDK();
}
} // namespace

namespace RecordingKit
{
// Starts a fresh recording: the list is emptied, so it holds only what happens from here on. With
// refuseSDK true, later creations fail, which lets a test follow the caller's error path.
void Install(bool refuseSDK)
{
    s_RefuseSDK = refuseSDK;
    Calls().clear();
    SetKitBackend(&CreateRecordingSDK);
}

// Only withdraws the factory. The recorded calls remain readable, and an SDK that was already
// created lives on until its Release().
void Uninstall()
{
    SetKitBackend(nullptr);
}

// Returns the one list itself and not a copy, so a caller may also clear it between steps. As a
// local static it is constructed on first use, which makes it ready for whichever call is recorded
// first.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Tells whether some entry begins with the prefix. Because only the start is compared, "Scene1"
// also matches an entry of Scene12, while "Scene1." does not. An empty prefix matches as soon as
// one call is recorded.
bool Called(const std::string& prefix)
{
    for (const std::string& call : Calls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// Prepares a contact between two actors for the next FetchResults(). The scene must be a
// RecordingScene, and both actors must still exist at delivery, as the lambda holds references to
// them.
void QueueContact(KitScene& scene, KitActor& actor0, KitActor& actor1, unsigned events)
{
    RecordingScene& recording = static_cast<RecordingScene&>(scene);
    // Capturing the reference variables by reference binds to the objects they refer to, so the
    // lambda remains usable after this function returns. The events value is copied.
    recording.Queue([&recording, &actor0, &actor1, events]() {
        if (recording.GetUserContactReport() == nullptr)
            return;
        // Chosen at delivery, not when queued: each side uses the actor's first shape at that
        // time, or null if it has none. The normal is (0, 1, 0) regardless of the actors' poses.
        KitContactPoint point = {actor0.GetShapeCount() > 0 ? &actor0.GetShape(0) : nullptr,
                                 actor1.GetShapeCount() > 0 ? &actor1.GetShape(0) : nullptr, KitVec3{},
                                 KitVec3{0, 1, 0}};
        // Points to the local contact point above, so the pair is valid only during the callback.
        // A report that needs the data later has to copy it.
        const KitContactPair pair = {{&actor0, &actor1}, KitVec3{}, KitVec3{}, &point, 1};
        recording.GetUserContactReport()->OnContactNotify(pair, events);
    });
}

// Queues a trigger event in the same manner. Both shapes must stay alive until FetchResults(), and
// the status is passed on unchanged. Without a trigger report at that time the event is lost.
void QueueTrigger(KitScene& scene, KitShape& triggerShape, KitShape& otherShape, int status)
{
    RecordingScene& recording = static_cast<RecordingScene&>(scene);
    recording.Queue([&recording, &triggerShape, &otherShape, status]() {
        if (recording.GetUserTriggerReport() != nullptr)
            recording.GetUserTriggerReport()->OnTrigger(triggerShape, otherShape, status);
    });
}

// Takes effect immediately, without FetchResults() and without a log entry. The values stay until
// the next call, so a test that lifts a wheel off the ground has to pass hasContact false itself.
void SetWheelState(KitShape& wheel, bool hasContact, const KitWheelContact& contact, float axleSpeed)
{
    static_cast<RecordingShape&>(wheel).SetWheelState(hasContact, contact, axleSpeed);
}

// Identifies the joint only by its user data, which is handed to the notify object as it is. The
// joint stays in the scene and in GetJointCount() until ReleaseJoint() is called for it.
void QueueJointBreak(KitScene& scene, float breakingImpulse, void* jointUserData)
{
    RecordingScene& recording = static_cast<RecordingScene&>(scene);
    recording.Queue([&recording, breakingImpulse, jointUserData]() {
        if (recording.GetUserNotify() != nullptr)
            recording.GetUserNotify()->OnJointBreak(breakingImpulse, jointUserData);
    });
}
} // namespace RecordingKit
