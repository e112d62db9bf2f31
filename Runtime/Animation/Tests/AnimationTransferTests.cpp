// The Animation component's serialized form: its fields in order with their flags, and version-2 data
// whose visibility switch becomes the culling type.

#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST_F(AnimationComponentTest, SerializedFieldsInOrderAndVersionTwoCulling)
{
    Transform& root = m_Objects->Make("Root");
    Animation& animation = AddTestComponent<Animation>(root, ClassID(Animation));
    animation.SetWrapMode(0x11223344); // a marker in the stream
    TypeTree tree;
    GenerateTypeTree(animation, tree);
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Animation", "m_Animations",
                                                 "m_WrapMode", "m_PlayAutomatically", "m_AnimatePhysics",
                                                 "m_CullingType", "m_UserAABB"}));
    for (const char* flagged : {"m_Animation", "m_Animations", "m_PlayAutomatically"})
        EXPECT_NE(FindByPath(tree, flagged)->m_MetaFlag & 0x800, 0) << flagged;
    EXPECT_EQ(FindByPath(tree, "m_Animations.Array.data")->m_Type, "PPtr<AnimationClip>");

    // Version 2: a bool "m_AnimateOnlyIfVisible" after the wrap mode, no culling type or user box.
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(animation, &data);
    const UInt32 marker = 0x11223344;
    size_t wrapEnd = 0;
    for (size_t i = 0; i + 4 <= data.size() && wrapEnd == 0; ++i)
        if (std::memcmp(data.data() + i, &marker, 4) == 0)
            wrapEnd = i + 4;
    ASSERT_NE(wrapEnd, 0u);
    dynamic_array<UInt8> old(kMemDynamicArray);
    old.assign(data.begin(), data.begin() + wrapEnd);
    for (UInt8 byte : {UInt8(1), data[wrapEnd], data[wrapEnd + 1], UInt8(0)}) // visible, play, physics, pad
        old.push_back(byte);
    TypeTree oldTree = tree;
    oldTree.m_Version = 2;
    auto child = oldTree.m_Children.begin();
    while (child->m_Name != "m_PlayAutomatically")
        ++child;
    TypeTree& visible = *oldTree.m_Children.insert(child, TypeTree());
    visible.m_Father = &oldTree;
    visible.m_Type = "bool";
    visible.m_Name = "m_AnimateOnlyIfVisible";
    visible.m_ByteSize = 1;
    oldTree.m_Children.pop_back();
    oldTree.m_Children.pop_back();

    Animation& read = AddTestComponent<Animation>(m_Objects->Make("Read"), ClassID(Animation));
    SafeReadObject(read, oldTree, old, 0);
    EXPECT_EQ(read.GetCullingType(), Animation::kBasedOnRenderers);
    EXPECT_EQ(read.GetWrapMode(), 0x11223344);
    EXPECT_TRUE(read.GetPlayAutomatically());
}
} // namespace
