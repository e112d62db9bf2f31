// Classes whose stored settings exist ahead of their behaviour: the character controller, the constant
// force, the mesh, raycast and wheel colliders, the two cloth kinds and the cloth renderer load, write back
// byte for byte, reset to their defaults and convert old data.

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Dynamics/WheelCollider.h"

#include <cstring>

// A default, a stored layout, a round trip and a version upgrade are checked in turn. The same
// byte stream serves the last two: read under the current tree it gives a slope of 60, read under
// a tree marked version 1 it gives 45.
TEST_F(PhysicsTest, CharacterControllerStoresItsCapsuleAndKeepsOldSlopesWalkable)
{
    ScopedObject object(Object::Produce(ClassID(CharacterController)));
    CharacterController& controller = static_cast<CharacterController&>(*object);
    controller.Reset();
    EXPECT_EQ(controller.GetHeight(), 2.0f);
    EXPECT_EQ(controller.GetRadius(), 0.3f);
    EXPECT_EQ(controller.GetSlopeLimit(), 45.0f);
    EXPECT_EQ(controller.GetSkinWidth(), 0.08f);

    TypeTree tree;
    GenerateTypeTree(controller, tree);
    // The 44 is the sum of the children: eight bytes for the game object handle and nine floats,
    // which are five settings, the minimum move distance and three centre coordinates. With no
    // single-byte fields there is no padding, so the stream below has the same size.
    Rows expected{Row(0, "Base", "CharacterController", 44, 0, 2)};
    AppendComponentFields(expected);
    for (const char* name : {"m_Height", "m_Radius", "m_SlopeLimit", "m_StepOffset", "m_SkinWidth"})
        expected.push_back(Row(1, name, "float", 4, 0x800));
    expected.push_back(Row(1, "m_MinMoveDistance", "float", 4, 0));
    AppendFloats(expected, 1, "m_Center", "Vector3f", {"x", "y", "z"}, 0);
    EXPECT_EQ(FlattenTree(tree), expected);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(controller, &data);
    // An assertion rather than an expectation, because the write at a fixed offset below relies on
    // this layout and must not run if the size has changed.
    ASSERT_EQ(data.size(), 8u + 9u * 4u);
    const float slope = 60.0f;
    // The slope limit sits at byte 16, after the handle (0 to 7), the height (8 to 11) and the
    // radius (12 to 15). A field added ahead of it moves this offset.
    std::memcpy(data.data() + 16, &slope, 4);
    ScopedObject current(Object::Produce(ClassID(CharacterController)));
    ReadObjectFromVector(current.get(), data);
    EXPECT_EQ(static_cast<CharacterController&>(*current).GetSlopeLimit(), 60.0f);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*current, &again);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(data.begin(), data.end()));

    // Version 1 data: slopes above 45 degrees come down to 45.
    TypeTree stored = tree;
    // The layout is left as it is and the version number alone differs, so the change from 60 to
    // 45 can come from the version conversion and not from a renamed or missing field.
    stored.m_Version = 1;
    ScopedObject old(Object::Produce(ClassID(CharacterController)));
    SafeReadObject(*old, stored, data, 0);
    EXPECT_EQ(static_cast<CharacterController&>(*old).GetSlopeLimit(), 45.0f);
}

TEST_F(PhysicsTest, ConstantForceStoresItsFourVectors)
{
    // There is no Reset before the first write, so the zeros expected later in x and y of the
    // relative force are those of a freshly produced object.
    ScopedObject object(Object::Produce(ClassID(ConstantForce)));
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    // The tree counts 57 bytes, 8 for the handle, 1 for the enabled byte and 48 for four vectors.
    // The stream has 60, because the enabled byte is padded to four before the first vector.
    Rows expected{Row(0, "Base", "ConstantForce", 57, 0x8000)};
    AppendComponentFields(expected);
    expected.push_back(Row(1, "m_Enabled", "UInt8", 1, 0x4101));
    for (const char* name : {"m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque"})
        AppendFloats(expected, 1, name, "Vector3f", {"x", "y", "z"}, 0);
    EXPECT_EQ(FlattenTree(tree), expected);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*object, &data);
    ASSERT_EQ(data.size(), 12u + 4u * 12u);
    const float push = 10.0f;
    // Byte 32: 12 for the handle and the padded enabled byte, 12 for m_Force, then 8 to pass x and
    // y.
    std::memcpy(data.data() + 12 + 12 + 8, &push, 4); // m_RelativeForce.z
    ScopedObject copy(Object::Produce(ClassID(ConstantForce)));
    ReadObjectFromVector(copy.get(), data);
    EXPECT_EQ(static_cast<ConstantForce&>(*copy).GetRelativeForce(), Vector3f(0, 0, 10));
    ScopedObject swapped(Object::Produce(ClassID(ConstantForce)));
    // The source is the patched copy, so the value that crosses the byte swap is 10 and not a
    // zero, which would read the same in either byte order.
    ReadSwappedObject(*swapped, WriteSwappedObject(*copy));
    EXPECT_EQ(static_cast<ConstantForce&>(*swapped).GetRelativeForce(), Vector3f(0, 0, 10));
    static_cast<ConstantForce&>(*copy).Reset();
    EXPECT_EQ(static_cast<ConstantForce&>(*copy).GetRelativeForce(), Vector3f(0, 0, 0));
}

TEST_F(PhysicsTest, RaycastColliderStoresItsProbe)
{
    ScopedObject object(Object::Produce(ClassID(RaycastCollider)));
    RaycastCollider& probe = static_cast<RaycastCollider&>(*object);
    probe.Reset();
    EXPECT_EQ(probe.GetLength(), 1.0f);
    TypeTree tree;
    GenerateTypeTree(probe, tree);
    // The tree's 34 bytes are two handles of 8, two flags of 1, a centre of 12 and a length of 4.
    // The stream has 36, since the two flags together are padded to four.
    Rows expected{Row(0, "Base", "RaycastCollider", 34, 0x8000)};
    AppendComponentFields(expected);
    AppendPPtr(expected, 1, "m_Material", "PPtr<PhysicMaterial>", 0x800);
    expected.push_back(Row(1, "m_IsTrigger", "bool", 1, 0x800));
    expected.push_back(Row(1, "m_Enabled", "bool", 1, 0x4101));
    AppendFloats(expected, 1, "m_Center", "Vector3f", {"x", "y", "z"}, 0x800);
    expected.push_back(Row(1, "m_Length", "float", 4, 0x800));
    EXPECT_EQ(FlattenTree(tree), expected);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(probe, &data);
    ASSERT_EQ(data.size(), 8u + 8u + 4u + 16u);
    ScopedObject copy(Object::Produce(ClassID(RaycastCollider)));
    // The probe goes out byte-swapped and comes back into a new object, whose native bytes must
    // then equal the ones written directly. A field swapped in one direction alone would show up
    // as a difference.
    ReadSwappedObject(*copy, WriteSwappedObject(probe));
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(data.begin(), data.end()));
}

TEST_F(PhysicsTest, WheelColliderStoresItsSuspensionAndTyres)
{
    ScopedObject object(Object::Produce(ClassID(WheelCollider)));
    WheelCollider& wheel = static_cast<WheelCollider&>(*object);
    // Read before Reset, because Reset replaces both friction curves and the starting stiffness
    // could no longer be seen.
    EXPECT_EQ(wheel.GetForwardFriction().stiffnessFactor, 1000000.0f); // the kit's tyre until reset
    wheel.Reset();
    EXPECT_EQ(wheel.GetForwardFriction().extremumValue, 20000.0f);
    EXPECT_EQ(wheel.GetSuspensionSpring().spring, 1.0f);
    TypeTree tree;
    GenerateTypeTree(wheel, tree);
    std::vector<std::string> fields;
    // Direct children alone are listed, by name and type, so the insides of the spring and the two
    // curves are covered by the size check and the round trip below instead.
    for (const TypeTree& field : tree.m_Children)
        fields.push_back(field.m_Name + ":" + field.m_Type);
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Center:Vector3f",
                                                "m_Radius:float", "m_SuspensionDistance:float",
                                                "m_SuspensionSpring:JointSpring", "m_Mass:float",
                                                "m_ForwardFriction:WheelFrictionCurve",
                                                "m_SidewaysFriction:WheelFrictionCurve", "m_Enabled:bool"}));
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(wheel, &data);
    // In stored order: handle, centre, radius, suspension distance, a spring of three floats,
    // mass, two curves of five floats, and the enabled flag padded from one byte to four. That
    // makes 88 bytes.
    ASSERT_EQ(data.size(), 8u + 12u + 4u + 4u + 12u + 4u + 20u + 20u + 4u);
    ScopedObject copy(Object::Produce(ClassID(WheelCollider)));
    ReadSwappedObject(*copy, WriteSwappedObject(wheel));
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));
}

namespace
{
// The native bytes of a copy read from the source's byte-swapped form.
auto SwappedCopyBytes(Object& source)
{
    // Produced from the source's own class ID, so the helper serves different classes. The bytes
    // returned match the source's native stream if the fields survive being swapped on the way out
    // and back on the way in.
    ScopedObject copy(Object::Produce(source.GetClassID()));
    ReadSwappedObject(*copy, WriteSwappedObject(source));
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(*copy, &bytes);
    return StreamBytes(bytes);
}
} // namespace

TEST_F(PhysicsTest, MeshColliderStoresItsMeshAndFlags)
{
    ScopedObject object(Object::Produce(ClassID(MeshCollider)));
    MeshCollider& collider = static_cast<MeshCollider&>(*object);
    collider.Reset();
    EXPECT_FALSE(collider.GetConvex());
    EXPECT_FALSE(collider.GetSmoothSphereCollisions());
    EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), 0);
    TypeTree tree;
    GenerateTypeTree(collider, tree);
    // The 28 counts three handles of 8 and four flags of 1. Padding after each pair of flags
    // brings the stream to 32 bytes.
    Rows expected{Row(0, "Base", "MeshCollider", 28, 0x8000, 2)};
    AppendComponentFields(expected);
    AppendPPtr(expected, 1, "m_Material", "PPtr<PhysicMaterial>", 0x800);
    expected.push_back(Row(1, "m_IsTrigger", "bool", 1, 0x800));
    expected.push_back(Row(1, "m_Enabled", "bool", 1, 0x4101));
    expected.push_back(Row(1, "m_SmoothSphereCollisions", "bool", 1, 0));
    expected.push_back(Row(1, "m_Convex", "bool", 1, 0x4000));
    AppendPPtr(expected, 1, "m_Mesh", "PPtr<Mesh>", 0);
    EXPECT_EQ(FlattenTree(tree), expected);

    // The two flags, padding to 4, then the mesh handle.
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(collider, &data);
    ASSERT_EQ(data.size(), 8u + 8u + 4u + 4u + 8u);
    // Two handles fill bytes 0 to 15, the trigger and enabled flags with their padding 16 to 19,
    // and m_SmoothSphereCollisions is byte 20. Setting the second flag of the pair alone shows
    // that the two aren't read in the wrong order.
    data[21] = 1; // m_Convex
    ScopedObject loaded(Object::Produce(ClassID(MeshCollider)));
    ReadObjectFromVector(loaded.get(), data);
    EXPECT_TRUE(static_cast<MeshCollider&>(*loaded).GetConvex());
    EXPECT_FALSE(static_cast<MeshCollider&>(*loaded).GetSmoothSphereCollisions());
    EXPECT_EQ(SwappedCopyBytes(*loaded), StreamBytes(data));
}

namespace
{
// Gives each direct child as name:type:flags, with the flags in decimal. What lies inside a vector
// or a struct isn't listed, so a change there has to be caught by the byte checks.
std::vector<std::string> StoredFieldsOf(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree);
    std::vector<std::string> fields;
    for (const TypeTree& field : tree.m_Children)
        fields.push_back(field.m_Name + ":" + field.m_Type + ":" + std::to_string(field.m_MetaFlag));
    return fields;
}

// The leading fields shared by both cloth kinds, in stored order; the tests append the fields of
// their own class. The flags are decimal here: 16641 is the 0x4101 used for the enabled field in
// the rows above, and 16384 is 0x4000.
const std::vector<std::string> kClothFields = {"m_GameObject:PPtr<GameObject>:65601",
                                               "m_Enabled:UInt8:16641",
                                               "m_BendingStiffness:float:0",
                                               "m_StretchingStiffness:float:0",
                                               "m_Damping:float:0",
                                               "m_Thickness:float:0",
                                               "m_UseGravity:bool:0",
                                               "m_SelfCollision:bool:16384",
                                               "m_ExternalAcceleration:Vector3f:0",
                                               "m_RandomAcceleration:Vector3f:0"};
} // namespace

TEST_F(PhysicsTest, InteractiveClothStoresItsParametersAndAttachments)
{
    ScopedObject object(Object::Produce(ClassID(InteractiveCloth)));
    InteractiveCloth& cloth = static_cast<InteractiveCloth&>(*object);
    // These starting values are read without a Reset, so they pin what a newly produced cloth
    // holds.
    EXPECT_EQ(cloth.GetStretchingStiffness(), 1.0f);
    EXPECT_EQ(cloth.GetThickness(), 0.2f);
    EXPECT_TRUE(cloth.GetUseGravity());
    EXPECT_EQ(cloth.GetDensity(), 1.0f);
    std::vector<std::string> expected = kClothFields;
    for (const char* field :
         {"m_Mesh:PPtr<Mesh>:0", "m_Friction:float:0", "m_Density:float:0", "m_Pressure:float:0",
          "m_CollisionResponse:float:0", "m_AttachmentTearFactor:float:0", "m_AttachmentResponse:float:0",
          "m_TearFactor:float:0", "m_AttachedColliders:vector:0"})
        expected.push_back(field);
    EXPECT_EQ(StoredFieldsOf(cloth), expected);

    // One attachment: its handle and two bytes, with no padding after them.
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(cloth, &data);
    // 12 for the handle and padded enabled byte, 44 for the shared settings (four floats, two
    // flags padded to four, two vectors), 8 for the mesh, 28 for seven floats and 4 for the
    // attachment count: 96 bytes.
    ASSERT_EQ(data.size(), 12u + 44u + 8u + 28u + 4u);
    const UInt32 one = 1;
    // An empty list is stored as its count alone, at the very end. Overwriting those four bytes
    // with 1 and appending one element's bytes therefore makes a valid stream with one attachment.
    std::memcpy(data.data() + data.size() - 4, &one, 4);
    // Eight zero bytes are an empty collider handle, then 1 is the two-way flag and 0 the tearable
    // flag. Different values for the two flags would expose a swapped order.
    for (UInt8 byte : {0, 0, 0, 0, 0, 0, 0, 0, 1, 0})
        data.push_back(byte);
    ScopedObject loaded(Object::Produce(ClassID(InteractiveCloth)));
    ReadObjectFromVector(loaded.get(), data);
    InteractiveCloth& loadedCloth = static_cast<InteractiveCloth&>(*loaded);
    ASSERT_EQ(loadedCloth.GetAttachedColliders().size(), 1u);
    EXPECT_TRUE(loadedCloth.GetAttachedColliders()[0].m_TwoWayInteraction);
    EXPECT_FALSE(loadedCloth.GetAttachedColliders()[0].m_Tearable);
    // The expected stream is now 106 bytes, not a multiple of four, so padding written after the
    // element would fail here.
    EXPECT_EQ(SwappedCopyBytes(loadedCloth), StreamBytes(data));

    // Reset keeps the attachments the user picked.
    loadedCloth.Reset();
    EXPECT_EQ(loadedCloth.GetAttachedColliders().size(), 1u);
}

TEST_F(PhysicsTest, SkinnedClothStoresOneCoefficientRecordPerVertex)
{
    // As with the interactive cloth, the stream of an object with an empty list is extended by
    // hand, this time with two records of four floats.
    ScopedObject object(Object::Produce(ClassID(SkinnedCloth)));
    SkinnedCloth& cloth = static_cast<SkinnedCloth&>(*object);
    EXPECT_EQ(cloth.GetWorldVelocityScale(), 0.5f);
    std::vector<std::string> expected = kClothFields;
    for (const char* field :
         {"m_WorldVelocityScale:float:0", "m_WorldAccelerationScale:float:0", "m_Coefficients:vector:1"})
        expected.push_back(field);
    EXPECT_EQ(StoredFieldsOf(cloth), expected);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(cloth, &data);
    // The shared part is 12 and 44 bytes as in the other cloth, then come two velocity and
    // acceleration scales of 4 each and the coefficient count: 68 bytes.
    ASSERT_EQ(data.size(), 12u + 44u + 8u + 4u);
    const UInt32 two = 2;
    std::memcpy(data.data() + data.size() - 4, &two, 4);
    // Two records, the first 0.05, 0, 0.5, 0 and the second 1, 2, 3, 4. The distinct values in the
    // second let one read of its last member prove both the record size and the position within
    // it.
    for (float value : {0.05f, 0.0f, 0.5f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f})
    {
        UInt8 bytes[4];
        std::memcpy(bytes, &value, 4);
        for (UInt8 byte : bytes)
            data.push_back(byte);
    }
    ScopedObject loaded(Object::Produce(ClassID(SkinnedCloth)));
    ReadObjectFromVector(loaded.get(), data);
    SkinnedCloth& loadedCloth = static_cast<SkinnedCloth&>(*loaded);
    ASSERT_EQ(loadedCloth.GetCoefficients().size(), 2u);
    EXPECT_EQ(loadedCloth.GetCoefficients()[1].collisionSphereDistance, 4.0f);
    EXPECT_EQ(SwappedCopyBytes(loadedCloth), StreamBytes(data));
    // Like the attachments, the per-vertex records outlive a Reset.
    loadedCloth.Reset();
    EXPECT_EQ(loadedCloth.GetCoefficients().size(), 2u);
}

TEST_F(PhysicsTest, ClothRendererStoresItsPauseSwitchAfterTheRenderersFields)
{
    ScopedObject object(Object::Produce(ClassID(ClothRenderer)));
    ClothRenderer& renderer = static_cast<ClothRenderer&>(*object);
    EXPECT_TRUE(renderer.GetPauseWhenNotVisible());
    const std::vector<std::string> fields = StoredFieldsOf(renderer);
    // Stops the test when the list is empty, since front and back may not be called on an empty
    // vector.
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), "m_GameObject:PPtr<GameObject>:65601");
    // The first and last names are pinned and the renderer's fields between them are not, so those
    // can change without touching this test.
    EXPECT_EQ(fields.back(), "m_PauseWhenNotVisible:bool:0");

    // The switch is the last byte, with no padding after it.
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(renderer, &data);
    // Confirms that the final byte holds the switch's starting value of true before it is
    // overwritten; otherwise the next line could clear some other field.
    ASSERT_EQ(data.back(), 1);
    data.back() = 0;
    ScopedObject loaded(Object::Produce(ClassID(ClothRenderer)));
    ReadObjectFromVector(loaded.get(), data);
    ClothRenderer& loadedRenderer = static_cast<ClothRenderer&>(*loaded);
    EXPECT_FALSE(loadedRenderer.GetPauseWhenNotVisible());
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(loadedRenderer, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));
    // The loaded value was false, so true afterwards shows that Reset itself restores the default.
    loadedRenderer.Reset();
    EXPECT_TRUE(loadedRenderer.GetPauseWhenNotVisible());
}
