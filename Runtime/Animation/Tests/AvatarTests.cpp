// The avatar: its serialized form through every reader (native, swapped on a converted copy, safe),
// the blob image, the queries and setters, the check of its blob and the messages to its users.

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Skeletal/AvatarConstant.h"
#include "Runtime/Animation/Tests/AvatarTestSupport.h"
#include "Runtime/Animation/Tests/StreamByteSwapper.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/BlobWrite.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Builds small avatars in memory, writes them to bytes and reads them back, comparing streams to
// decide whether two avatars hold the same data. Write gives the bytes of the whole object,
// WriteBlob those of the blob alone. The fixture initializes the object model before a test body
// runs, so avatars are produced after that, and Get downcasts without a check, so it may be given
// nothing but objects from NewAvatar. Damaged input is made either by patching written bytes or by
// changing a built blob before it is written.
class AvatarTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
    static Avatar& Get(ScopedObject& object) { return static_cast<Avatar&>(*object); }
    static Object* NewAvatar() { return Object::Produce(ClassID(Avatar)); }
};

dynamic_array<UInt8> Write(Avatar& avatar)
{
    dynamic_array<UInt8> bytes(kMemDynamicArray);
    WriteObjectToVector(avatar, &bytes);
    return bytes;
}

// The blob alone in its native stream: two blobs with the same stream hold the same fields.
dynamic_array<UInt8> WriteBlob(AvatarConstant& avatar)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(cacher);
    writer.Transfer(avatar, "m_Avatar");
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// One written human avatar goes through three readers, and writing each result again has to give
// the bytes it came from. A field that a reader drops or misplaces shows up as a difference in
// those bytes, without a check per field.
TEST_F(AvatarTest, EveryReaderReadsWhatTheWriterWrote)
{
    ScopedObject written(NewAvatar());
    Get(written).SetName("Figure");
    avatartest::BuildTestAvatar(Get(written), true);
    const dynamic_array<UInt8> bytes = Write(Get(written));
    TypeTree tree;
    GenerateTypeTree(Get(written), tree);

    ScopedObject native(NewAvatar());
    ReadObjectFromVector(native.get(), bytes);
    ScopedObject safe(NewAvatar());
    // The safe read is steered by the type tree of the written object, while the swapped read
    // takes a copy of the bytes that was converted with the help of the same tree.
    SafeReadObject(*safe, tree, bytes, 0);
    ScopedObject swapped(NewAvatar());
    ReadSwappedObject(*swapped, swaptest::SwappedByTree(tree, bytes));

    for (ScopedObject* read : {&native, &safe, &swapped})
    {
        Avatar& avatar = Get(*read);
        ASSERT_NE(avatar.GetAsset(), nullptr);
        EXPECT_TRUE(avatar.IsHuman());
        EXPECT_EQ(StreamBytes(Write(avatar)), StreamBytes(bytes));
        EXPECT_EQ(avatar.TOSPathFromID(UInt32(StringToHash("Hips/Spine"))), "Hips/Spine");
        // The first read takes one arena block.
        EXPECT_EQ(avatar.GetBlobArena().GetBlockCount(), 1u);
    }

    // These names are part of the stored form: the safe read above relies on the tree to find its
    // fields, so a renamed type or level would matter to data already written.
    EXPECT_EQ(FindByPath(tree, "m_Avatar")->m_Type, "AvatarConstant");
    EXPECT_EQ(FindByPath(tree, "m_Avatar.m_Skeleton")->m_Type, "OffsetPtr");
    EXPECT_EQ(FindByPath(tree, "m_Avatar.m_Skeleton.data")->m_Type, "Skeleton");
    EXPECT_EQ(FindByPath(tree, "m_Avatar.m_Skeleton.data.m_Node")->m_Type, "vector");
    EXPECT_EQ(FindByPath(tree, "m_Avatar.m_Human.data.m_HumanBoneIndex")->m_Type, "staticvector");
    EXPECT_EQ(FindByPath(tree, "m_Avatar.m_Human.data.m_ColliderArray.Array.data")->m_Type, "Collider");
    EXPECT_EQ(FindByPath(tree, "m_TOS")->m_Type, "map");
}

// The image is copied as raw bytes to another buffer and used there in place. That works because
// links inside it do not depend on the address where it was built; an absolute pointer would still
// lead into the old buffer.
TEST_F(AvatarTest, ABlobImageCopiedElsewhereIsTheSameRecordTree)
{
    ScopedObject object(NewAvatar());
    AvatarConstant* root = avatartest::BuildTestAvatar(Get(object), true);
    BlobWrite::container_type image;
    BlobWrite writer(image, 0, -2);
    writer.Transfer(*root, "m_Avatar");

    BlobWrite::container_type copy;
    copy.resize(image.size());
    std::memcpy(copy.data(), image.data(), image.size());
    AvatarConstant& moved = *reinterpret_cast<AvatarConstant*>(copy.data());
    // Human node 3 is the left foot and its parent, node 2, the left upper leg, so this follows
    // three links inside the copy before it reads a value.
    EXPECT_EQ(moved.m_Human->m_Skeleton->m_Node[3].m_ParentId, 2);
    // The native streams are compared rather than the memory, since records in the arena and in
    // the image may be laid out differently and still hold the same fields.
    EXPECT_EQ(StreamBytes(WriteBlob(moved)), StreamBytes(WriteBlob(*root)));
}

TEST_F(AvatarTest, ValidityAndTheHumanQueries)
{
    ScopedObject empty(NewAvatar());
    EXPECT_FALSE(Get(empty).IsValid());
    ScopedObject noNodes(NewAvatar());
    ArenaAllocator& arena = Get(noNodes).GetBlobArena();
    AvatarConstant* root = ConstructRecords<AvatarConstant>(arena, 1);
    // This skeleton is present but gets no nodes, a case apart from the avatar above that has no
    // blob at all. Both count as not valid.
    root->m_Skeleton.Reset(ConstructRecords<Skeleton>(arena, 1));
    Get(noNodes).SetAsset(root, 0, {});
    EXPECT_FALSE(Get(noNodes).IsValid());
    EXPECT_EQ(Get(noNodes).GetAsset(), nullptr);
    EXPECT_FALSE(Get(noNodes).IsHuman());

    ScopedObject generic(NewAvatar());
    avatartest::BuildTestAvatar(Get(generic), false);
    EXPECT_TRUE(Get(generic).IsValid());
    EXPECT_FALSE(Get(generic).IsHuman());
    for (int bone : {0, 7, 24, 53})
        EXPECT_EQ(Get(generic).HumanBoneToSkeletonIndex(bone), -1);
    Get(generic).SetParameter(0, 0.9f); // no human: nothing happens

    ScopedObject humanoid(NewAvatar());
    AvatarConstant* human = avatartest::BuildTestAvatar(Get(humanoid), true);
    Avatar& avatar = Get(humanoid);
    // The result is a node of the human skeleton, not of the avatar skeleton: the head is human
    // node 7 here, though it is avatar node 8.
    EXPECT_EQ(avatar.HumanBoneToSkeletonIndex(human::kSpine), 1);
    EXPECT_EQ(avatar.HumanBoneToSkeletonIndex(human::kHead), 7);
    EXPECT_EQ(avatar.HumanBoneToSkeletonIndex(human::kChest), -1);
    // Bones from 24 on belong to the left hand and those from 39 on to the right one. Bone 24 is
    // therefore the left hand's slot 0, which the builder set to node 1, and 54 is already past
    // the end.
    EXPECT_EQ(avatar.HumanBoneToSkeletonIndex(24), 1);
    EXPECT_EQ(avatar.HumanBoneToSkeletonIndex(39), -1); // no right hand
    EXPECT_EQ(avatar.HumanBoneToSkeletonIndex(54), -1);
    EXPECT_EQ(avatar.TOSPathFromID(12345), "");

    // The stream is taken before a run of calls that have to be ignored: parameters 7 and -1 and
    // muscles 92 and -1 are out of range. Equal bytes afterwards show that none of them wrote
    // anywhere in the object.
    const dynamic_array<UInt8> before = Write(avatar);
    avatar.SetParameter(7, 3.0f);
    avatar.SetParameter(-1, 3.0f);
    avatar.SetMuscleMinMax(92, -10, 10);
    avatar.SetMuscleMinMax(-1, -10, 10);
    avatar.SetMuscleMinMax(3, -10, 10); // the chest is absent
    EXPECT_EQ(StreamBytes(Write(avatar)), StreamBytes(before));

    avatar.SetParameter(6, 0.25f);
    EXPECT_EQ(human->m_Human->m_FeetSpacing, 0.25f);
    avatar.SetMuscleMinMax(1, -30, 45); // spine, about y
    // The spine is human node 1 and the builder gives node i the axes i - 1, hence entry 0. Limits
    // go in as degrees and are kept in radians: -30 becomes about -0.524 and 45 about 0.785. The x
    // limit stays at 1, so setting y leaves it alone.
    const Limit& limit = human->m_Human->m_Skeleton->m_AxesArray[0].m_Limit;
    EXPECT_EQ(limit.m_Min.y, -30 * 0.017453292f);
    EXPECT_EQ(limit.m_Max.y, 45 * 0.017453292f);
    EXPECT_EQ(limit.m_Min.x, 1.0f);
}

TEST_F(AvatarTest, ARepeatedPathKeyKeepsTheFirstPath)
{
    ScopedObject written(NewAvatar());
    ArenaAllocator& arena = Get(written).GetBlobArena();
    Get(written).SetAsset(ConstructRecords<AvatarConstant>(arena, 1), 0, {{1, "first"}, {2, "second"}});
    // A map cannot hold the same key twice, so the duplicate has to be made in the written bytes.
    dynamic_array<UInt8> bytes = Write(Get(written));
    // The second key is the last pair's: 4 bytes, then "second" (4 + 6 bytes, padded to 12).
    const size_t secondKey = bytes.size() - 16;
    UInt32 key;
    std::memcpy(&key, bytes.data() + secondKey, 4);
    // Guards the offset computed from the end: if the layout changes, the test stops here instead
    // of patching unrelated bytes.
    ASSERT_EQ(key, 2u);
    key = 1;
    std::memcpy(bytes.data() + secondKey, &key, 4);

    ScopedObject read(NewAvatar());
    ReadObjectFromVector(read.get(), bytes);
    ASSERT_EQ(Get(read).GetTOS().size(), 1u);
    EXPECT_EQ(Get(read).TOSPathFromID(1), "first");
}

TEST_F(AvatarTest, ABrokenBlobIsRefusedWithItsReason)
{
    // Each case changes one field of a valid human avatar and names a part of the message expected
    // for it. Many values sit just outside the range: the avatar has 16 nodes, so 16 is one too
    // far; the human has 15 nodes, 14 axes and one collider, so 15, 14 and 1 are. A parent has to
    // come before its child, which is why node 2 may not have parent 3.
    struct Case
    {
        const char* reason;
        void (*breakIt)(AvatarConstant&);
    } const cases[] = {
        {"node 2 has parent 3", [](AvatarConstant& a) { a.m_Skeleton->m_Node[2].m_ParentId = 3; }},
        {"node 0 has parent 0", [](AvatarConstant& a) { a.m_Skeleton->m_Node[0].m_ParentId = 0; }},
        {"node 1 has axes 14", [](AvatarConstant& a) { a.m_Human->m_Skeleton->m_Node[1].m_AxesId = 14; }},
        {"default pose", [](AvatarConstant& a) { a.m_SkeletonPose->m_Count = 4; }},
        {"human reference pose", [](AvatarConstant& a) { a.m_Human->m_SkeletonPose->m_Count = 5; }},
        {"human skeleton index 3 is 16", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray[3] = 16; }},
        {"index map does not hold", [](AvatarConstant& a) { a.m_HumanSkeletonIndexCount = 3; }},
        {"human bone 7 is 15", [](AvatarConstant& a) { a.m_Human->m_HumanBoneIndex[7] = 15; }},
        {"lacks body bone 10", [](AvatarConstant& a) { a.m_Human->m_HumanBoneIndex[human::kHead] = -1; }},
        {"lacks body bone 4", [](AvatarConstant& a) { a.m_Human->m_HumanBoneIndex[human::kRightLowerLeg] = -1; }},
        {"hand bone 0 is -2", [](AvatarConstant& a) { a.m_Human->m_LeftHand->m_HandBoneIndex[0] = -2; }},
        {"root-motion node 16", [](AvatarConstant& a) { a.m_RootMotionBoneIndex = 16; }},
        {"collider index 7 is 1", [](AvatarConstant& a) { a.m_Human->m_ColliderIndex[7] = 1; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.reason);
        ScopedObject written(NewAvatar());
        Get(written).SetName("Broken");
        AvatarConstant* root = avatartest::BuildTestAvatar(Get(written), true);
        // The blob is broken after the avatar has accepted it, so the write carries the damage and
        // the refusal is left to the read.
        test.breakIt(*root);
        const dynamic_array<UInt8> bytes = Write(Get(written));

        // Opened after the write, so that the message looked for comes from reading.
        ScopedLogCatcher log;
        ScopedObject read(NewAvatar());
        ReadObjectFromVector(read.get(), bytes);
        EXPECT_TRUE(log.Contains("The avatar 'Broken' has invalid data"));
        EXPECT_TRUE(log.Contains(test.reason));
        // A refused blob is hidden from users, yet the object still holds it, as the write below
        // gives back the same bytes.
        EXPECT_EQ(Get(read).GetAsset(), nullptr);
        EXPECT_FALSE(Get(read).IsHuman());
        // The bytes stay as read.
        EXPECT_EQ(StreamBytes(Write(Get(read))), StreamBytes(bytes));
    }
}
} // namespace
