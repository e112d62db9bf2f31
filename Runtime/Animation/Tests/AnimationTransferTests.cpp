// The Animation component's serialized form: its fields in order with their flags, and version-2 data
// whose visibility switch becomes the culling type.

#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
// Version-2 data is derived from a version-3 stream by editing the bytes and the type tree alike,
// since SafeReadObject steps through the bytes by the tree. The exact order of names matters
// below: the edits rely on two bools following the wrap mode and on the last two fields being the
// ones dropped.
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
    // Tries each byte offset and stops at the first match, so the marker must not occur earlier in
    // the stream. An offset of 0 stands for "not found", which the assertion below rules out
    // before the bytes after it are read.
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
    // The new node goes before "m_PlayAutomatically", where its byte stands in the old stream.
    // insert returns the node's place in the list, so the fields are filled in there.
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

namespace
{
TEST_F(AnimationComponentTest, LoadedCurvesWithKeyTimesThatAreNotFiniteAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    AnimationClip& written = MakeClip("walk", kWrapModeLoop);
    // Both broken curves start with a good key of value 5, so only a check of the later keys finds
    // them, and playing either one would show as 5. The three curves end up in the position, float
    // and scale lists.
    AddCurve(written, "", ClassID(Transform), "m_LocalPosition.x", {{0, 5}, {nan, 6}}, 1.0f);
    AddCurve(written, "", ClassID(AnimatedTestComponent), "m_Speed", {{0, 5}, {infinity, 6}}, 1.0f);
    AddCurve(written, "", ClassID(Transform), "m_LocalScale.y", {{0, 2}, {1, 3}}, 1.0f);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(written, &data);

    // Made without a name: the 'walk' in the messages, and later in Play, comes from the stream.
    AnimationClip& loaded = MakeClip("", kWrapModeLoop);
    ScopedLogCatcher log;
    ReadObjectFromVector(&loaded, data);
    EXPECT_TRUE(
        log.Contains("The animation curve '' of clip 'walk' has a key time that is not a finite number"));
    EXPECT_TRUE(log.Contains("The animation curve '.m_Speed' of clip 'walk'"));
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_TRUE(loaded.GetPositionCurves().empty());
    EXPECT_TRUE(loaded.GetFloatCurves().empty());
    ASSERT_EQ(loaded.GetScaleCurves().size(), 1u);

    // Played, the refused curves leave their properties alone; the others animate.
    Transform& root = m_Objects->Make("Root");
    AnimatedTestComponent& field =
        AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));
    Animation& animation = MakeAnimation(root, {&loaded});
    animation.Play("walk", Animation::kStopSameLayer);
    // The clock still stands at 0, so the scale is sampled at its first key, 2. A refused curve
    // that was kept would have written 5 here.
    m_Manager->Update();
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(field.m_Speed, 0.0f);
    EXPECT_NEAR(root.GetLocalScale().y, 2.0f, 1e-4f);
}
} // namespace
