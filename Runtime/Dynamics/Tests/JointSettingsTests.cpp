// The joints' stored settings: the hinge's layout, which joints store an anchor and an axis, the
// defaults, byte-identical write-back in both byte orders, and old drives without a force limit.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <cfloat>
#include <cstring>

// Pins down how joint settings are stored: the hinge's field tree, the stream size and defaults of
// five joint classes, and the reading of older drives. Objects are produced without a game object,
// written to a byte buffer and read back, so no simulation step is run. The expected sizes and
// offsets are added up by hand from the fields, so a field added, removed or moved in a joint has
// to be followed here.
TEST_F(PhysicsTest, HingeJointLayout)
{
    ScopedObject hinge(Object::Produce(ClassID(HingeJoint)));
    TypeTree tree;
    GenerateTypeTree(*hinge, tree);
    // The root's 91 bytes are the plain sum of the fields: 8 for the handle, 32 for the joint
    // head, 3 for the bools, 12 + 12 + 16 for spring, motor and limits, and 8 for the break
    // thresholds.
    Rows expected{Row(0, "Base", "HingeJoint", 91, 0x8000)};
    AppendComponentFields(expected);
    AppendPPtr(expected, 1, "m_ConnectedBody", "PPtr<Rigidbody>", 0x800);
    AppendFloats(expected, 1, "m_Anchor", "Vector3f", {"x", "y", "z"}, 0x800);
    AppendFloats(expected, 1, "m_Axis", "Vector3f", {"x", "y", "z"}, 0x800);
    expected.push_back(Row(1, "m_UseSpring", "bool", 1, 0x4000));
    expected.push_back(Row(1, "m_Spring", "JointSpring", 12, 0));
    for (const char* name : {"spring", "damper", "targetPosition"})
        expected.push_back(Row(2, name, "float", 4, 0x800));
    expected.push_back(Row(1, "m_UseMotor", "bool", 1, 0x4000));
    expected.push_back(Row(1, "m_Motor", "JointMotor", 12, 0));
    expected.push_back(Row(2, "targetVelocity", "float", 4, 0x800));
    expected.push_back(Row(2, "force", "float", 4, 0));
    expected.push_back(Row(2, "freeSpin", "int", 4, 0x100));
    expected.push_back(Row(1, "m_UseLimits", "bool", 1, 0x4000));
    expected.push_back(Row(1, "m_Limits", "JointLimits", 16, 0));
    for (const char* name : {"min", "max", "minBounce", "maxBounce"})
        expected.push_back(Row(2, name, "float", 4, 0x800));
    expected.push_back(Row(1, "m_BreakForce", "float", 4, 0));
    expected.push_back(Row(1, "m_BreakTorque", "float", 4, 0));
    EXPECT_EQ(FlattenTree(tree), expected);
}

TEST_F(PhysicsTest, JointsStoreTheirOwnHeadsAndDefaults)
{
    // In the stream each bool of the hinge takes 4 bytes, so it comes to 100 bytes against 91 in
    // the tree. The head varies by joint: 32 bytes with connected body, anchor and axis, 20
    // without the axis for the spring joint, and 8 with the body alone for the fixed joint.
    const struct
    {
        int classID;
        size_t bytes; // component handle, joint head, own fields, break thresholds
    } cases[] = {
        {ClassID(HingeJoint), 8 + 32 + 4 + 12 + 4 + 12 + 4 + 16 + 8},
        {ClassID(FixedJoint), 8 + 8 + 8},
        {ClassID(SpringJoint), 8 + 20 + 16 + 8},
        {ClassID(CharacterJoint), 8 + 32 + 12 + 64 + 8},
        {ClassID(ConfigurableJoint), 8 + 32 + 12 + 24 + 80 + 24 + 3 * 16 + 16 + 12 + 4 + 3 * 16 + 12 + 4 + 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.classID);
        ScopedObject joint(Object::Produce(c.classID));
        joint->Reset();
        EXPECT_EQ(static_cast<Joint&>(*joint).GetBreakForce(), std::numeric_limits<float>::infinity());
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(*joint, &data);
        EXPECT_EQ(data.size(), c.bytes);
        ScopedObject copy(Object::Produce(c.classID));
        // The copy is filled from the byte-swapped stream and then written in native order, so
        // equal bytes show that both orders carry the same settings.
        ReadSwappedObject(*copy, WriteSwappedObject(*joint));
        dynamic_array<UInt8> again(kMemDynamicArray);
        WriteObjectToVector(*copy, &again);
        EXPECT_EQ(StreamBytes(again), StreamBytes(data));
    }
    // The spring and configurable joints are read straight after Produce, without the Reset call
    // the character joint gets.
    ScopedObject spring(Object::Produce(ClassID(SpringJoint)));
    EXPECT_EQ(static_cast<SpringJoint&>(*spring).GetSpring(), 2.0f);
    EXPECT_EQ(static_cast<SpringJoint&>(*spring).GetMaxDistance(), 0.5f);
    ScopedObject character(Object::Produce(ClassID(CharacterJoint)));
    character->Reset();
    EXPECT_EQ(static_cast<CharacterJoint&>(*character).GetLowTwistLimit().limit, -20.0f);
    EXPECT_EQ(static_cast<CharacterJoint&>(*character).GetRotationDrive().maximumForce, 20.0f);
    ScopedObject configurable(Object::Produce(ClassID(ConfigurableJoint)));
    EXPECT_EQ(static_cast<ConfigurableJoint&>(*configurable).GetXMotion(), 2);
    EXPECT_EQ(static_cast<ConfigurableJoint&>(*configurable).GetProjectionAngle(), 5.0f);
    EXPECT_EQ(static_cast<ConfigurableJoint&>(*configurable).GetXDrive().maximumForce, FLT_MAX);
}

TEST_F(PhysicsTest, OldPositionDrivesLoseTheirForceLimit)
{
    ScopedObject joint(Object::Produce(ClassID(ConfigurableJoint)));
    TypeTree tree;
    GenerateTypeTree(*joint, tree);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*joint, &data);
    // m_XDrive after the handle, head, secondary axis, six motions, five limits and two vectors.
    const size_t xDrive = 8 + 32 + 12 + 24 + 80 + 24;
    const struct
    {
        int mode;
        float expected;
    } cases[] = {{1, FLT_MAX}, {2, 5.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const float force = 5.0f;
        // The mode is the drive's first field and the force limit its last, 12 bytes on: bytes 180
        // and 192 of the stream.
        std::memcpy(data.data() + xDrive, &c.mode, 4);
        std::memcpy(data.data() + xDrive + 12, &force, 4);
        // Only the version of the drives differs from the current tree, while the data and layout
        // stay the same, so a different result can come only from the version handling.
        TypeTree stored = tree;
        for (TypeTree& field : stored.m_Children)
            if (field.m_Type == "JointDrive")
                field.m_Version = 1;
        ScopedObject old(Object::Produce(ClassID(ConfigurableJoint)));
        SafeReadObject(*old, stored, data, 0);
        // For a version 1 drive, mode 1 replaces the stored limit of 5 with FLT_MAX, while mode 2
        // keeps the 5.
        EXPECT_EQ(static_cast<ConfigurableJoint&>(*old).GetXDrive().maximumForce, c.expected);
        // Control read with the unchanged tree: the stored limit of 5 is kept in both modes.
        ScopedObject current(Object::Produce(ClassID(ConfigurableJoint)));
        SafeReadObject(*current, tree, data, 0);
        EXPECT_EQ(static_cast<ConfigurableJoint&>(*current).GetXDrive().maximumForce, 5.0f);
    }
}
