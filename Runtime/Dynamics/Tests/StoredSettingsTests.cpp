// Classes whose stored settings exist ahead of their behaviour: the character controller, the constant
// force, the mesh, raycast and wheel colliders load, write back byte for byte, reset to their defaults and convert
// old data.

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <cstring>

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
    Rows expected{Row(0, "Base", "CharacterController", 44, 0, 2)};
    AppendComponentFields(expected);
    for (const char* name : {"m_Height", "m_Radius", "m_SlopeLimit", "m_StepOffset", "m_SkinWidth"})
        expected.push_back(Row(1, name, "float", 4, 0x800));
    expected.push_back(Row(1, "m_MinMoveDistance", "float", 4, 0));
    AppendFloats(expected, 1, "m_Center", "Vector3f", {"x", "y", "z"}, 0);
    EXPECT_EQ(FlattenTree(tree), expected);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(controller, &data);
    ASSERT_EQ(data.size(), 8u + 9u * 4u);
    const float slope = 60.0f;
    std::memcpy(data.data() + 16, &slope, 4);
    ScopedObject current(Object::Produce(ClassID(CharacterController)));
    ReadObjectFromVector(current.get(), data);
    EXPECT_EQ(static_cast<CharacterController&>(*current).GetSlopeLimit(), 60.0f);
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*current, &again);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(data.begin(), data.end()));

    // Version 1 data: slopes above 45 degrees come down to 45.
    TypeTree stored = tree;
    stored.m_Version = 1;
    ScopedObject old(Object::Produce(ClassID(CharacterController)));
    SafeReadObject(*old, stored, data, 0);
    EXPECT_EQ(static_cast<CharacterController&>(*old).GetSlopeLimit(), 45.0f);
}

TEST_F(PhysicsTest, ConstantForceStoresItsFourVectors)
{
    ScopedObject object(Object::Produce(ClassID(ConstantForce)));
    TypeTree tree;
    GenerateTypeTree(*object, tree);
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
    std::memcpy(data.data() + 12 + 12 + 8, &push, 4); // m_RelativeForce.z
    ScopedObject copy(Object::Produce(ClassID(ConstantForce)));
    ReadObjectFromVector(copy.get(), data);
    EXPECT_EQ(static_cast<ConstantForce&>(*copy).GetRelativeForce(), Vector3f(0, 0, 10));
    ScopedObject swapped(Object::Produce(ClassID(ConstantForce)));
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
    ReadSwappedObject(*copy, WriteSwappedObject(probe));
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(data.begin(), data.end()));
}

TEST_F(PhysicsTest, WheelColliderStoresItsSuspensionAndTyres)
{
    ScopedObject object(Object::Produce(ClassID(WheelCollider)));
    WheelCollider& wheel = static_cast<WheelCollider&>(*object);
    EXPECT_EQ(wheel.GetForwardFriction().stiffnessFactor, 1000000.0f); // the kit's tyre until reset
    wheel.Reset();
    EXPECT_EQ(wheel.GetForwardFriction().extremumValue, 20000.0f);
    EXPECT_EQ(wheel.GetSuspensionSpring().spring, 1.0f);
    TypeTree tree;
    GenerateTypeTree(wheel, tree);
    std::vector<std::string> fields;
    for (const TypeTree& field : tree.m_Children)
        fields.push_back(field.m_Name + ":" + field.m_Type);
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Center:Vector3f", "m_Radius:float",
                                                "m_SuspensionDistance:float", "m_SuspensionSpring:JointSpring",
                                                "m_Mass:float", "m_ForwardFriction:WheelFrictionCurve",
                                                "m_SidewaysFriction:WheelFrictionCurve", "m_Enabled:bool"}));
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(wheel, &data);
    ASSERT_EQ(data.size(), 8u + 12u + 4u + 4u + 12u + 4u + 20u + 20u + 4u);
    ScopedObject copy(Object::Produce(ClassID(WheelCollider)));
    ReadSwappedObject(*copy, WriteSwappedObject(wheel));
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));
}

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
    data[21] = 1; // m_Convex
    ScopedObject loaded(Object::Produce(ClassID(MeshCollider)));
    ReadObjectFromVector(loaded.get(), data);
    EXPECT_TRUE(static_cast<MeshCollider&>(*loaded).GetConvex());
    EXPECT_FALSE(static_cast<MeshCollider&>(*loaded).GetSmoothSphereCollisions());
    ScopedObject copy(Object::Produce(ClassID(MeshCollider)));
    ReadSwappedObject(*copy, WriteSwappedObject(*loaded));
    dynamic_array<UInt8> again(kMemDynamicArray);
    WriteObjectToVector(*copy, &again);
    EXPECT_EQ(StreamBytes(again), StreamBytes(data));
}
