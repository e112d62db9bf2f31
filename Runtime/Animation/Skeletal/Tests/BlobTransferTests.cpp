// Blob records through the streamed and safe readers: fixed arrays stored longer than their capacity,
// fields a stored type tree lacks, arrays sharing one count stored with different counts.

#include "Runtime/Animation/ConstantBlobTransfer.h"
#include "Runtime/Animation/Skeletal/AvatarConstant.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"

#include <cstring>

namespace
{
// Reads `bytes` into a root built in `arena` the way an owning asset does.
template <class Root>
ConstantBlobResult ReadBlob(const dynamic_array<UInt8>& bytes, ArenaAllocator& arena, Root*& root)
{
    // The root and its records are placed in `arena`, so the arena must outlive any use of `root`.
    // The result says whether the stored counts agreed.
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
    const ConstantBlobResult result = TransferConstantBlob(reader, arena, root, 0, "root");
    reader.GetCachedReader().End();
    return result;
}

template <class Root> dynamic_array<UInt8> WriteBlob(Root& root)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(cacher);
    writer.Transfer(root, "root");
    // The writer works through a cache, so `bytes` is complete only after this call.
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// The type name is the same for each N, so a record written with one array length can be read into
// another as the same type. m_Scale comes straight after the array and shows whether the reader
// ended at the right byte.
template <size_t N> struct IndexRecord
{
    SInt32 m_HumanBoneIndex[N];
    float m_Scale = 2.5f;
    static const char* GetTypeString() { return "IndexRecord"; }
    template <class T> void Transfer(T& transfer)
    {
        TRANSFER_STATIC_ARRAY(m_HumanBoneIndex);
        TRANSFER(m_Scale);
    }
};

// The stored shape of an avatar constant without its references.
struct BareAvatarConstant
{
    SInt32 m_RootMotionBoneIndex = 3;
    // Taking the name of the real type lets its stored tree be matched against AvatarConstant,
    // with the reference fields simply absent.
    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class T> void Transfer(T& transfer) { TRANSFER(m_RootMotionBoneIndex); }
};
} // namespace

TEST(BlobTransferTest, AFixedArrayStoredLongerFillsItsCapacityAndTheNextFieldReadsRight)
{
    IndexRecord<30> wide;
    // Each element holds its own index, so element 23 proves the last slot was filled. Elements 24
    // to 29 have no slot and must be skipped, or element 24 would be read as the scale.
    for (SInt32 i = 0; i < 30; ++i)
        wide.m_HumanBoneIndex[i] = i;
    const StoredData stored = WriteStoredData(wide);

    IndexRecord<24> streamed{};
    ReadValue<false>(stored.bytes, streamed);
    IndexRecord<24> safe{};
    SafeReadStoredData(stored.tree, stored.bytes, safe);
    for (IndexRecord<24>* read : {&streamed, &safe})
    {
        EXPECT_EQ(read->m_HumanBoneIndex[23], 23);
        EXPECT_EQ(read->m_Scale, 2.5f);
    }
    EXPECT_EQ(stored.tree.m_Children.front().m_Type, "staticvector");
}

TEST(BlobTransferTest, ASafeReadLackingAReferenceAllocatesNothing)
{
    BareAvatarConstant bare;
    const StoredData stored = WriteStoredData(bare);

    ArenaAllocator arena(kMemAnimation);
    AvatarConstant* root = ConstructRecords<AvatarConstant>(arena, 1);
    // Counted after the root was built, so a later difference can only come from the read.
    const size_t blocks = arena.GetBlockCount();
    MemoryCacherVectorRead cacher(stored.bytes);
    SafeBinaryRead reader;
    reader.Init(stored.tree, 0, int(stored.bytes.size()), 0).InitRead(cacher, 0, UInt32(stored.bytes.size()));
    BlobTransferAllocator allocator(arena);
    // The transfer functions reach the arena through the reader's user data, so this must be set
    // before the transfer begins.
    reader.SetUserData(&allocator);
    // The fields are read, and the transfer ended, only if the stored type was matched.
    if (reader.BeginTransfer("Base", "AvatarConstant", nullptr) > 0)
    {
        root->Transfer(reader);
        reader.EndTransfer();
    }
    reader.GetCachedReader().End();
    EXPECT_EQ(root->m_RootMotionBoneIndex, 3);
    EXPECT_TRUE(root->m_Skeleton.IsNull());
    EXPECT_TRUE(root->m_Human.IsNull());
    EXPECT_EQ(arena.GetBlockCount(), blocks);

    // The streamed readers give every reference a record.
    AvatarConstant* streamed = nullptr;
    AvatarConstant written;
    const dynamic_array<UInt8> bytes = WriteBlob(written);
    ArenaAllocator readArena(kMemAnimation);
    EXPECT_EQ(ReadBlob(bytes, readArena, streamed), kConstantBlobTransferred);
    EXPECT_FALSE(streamed->m_Human.IsNull());
    // The hand record is reached through the human record, so nested references are filled in too,
    // although `written` was never given either of them.
    EXPECT_FALSE(streamed->m_Human->m_LeftHand.IsNull());
    EXPECT_EQ(streamed->m_Human->m_HumanBoneIndex[5], -1);
}

TEST(BlobTransferTest, ArraysSharingACountStoredWithDifferentCountsAreInconsistent)
{
    ArenaAllocator arena(kMemAnimation);
    // The parent list {-1, 0} makes a root and one child, so the blob starts with two nodes.
    Skeleton* skeleton = MakeSkeleton(arena, {-1, 0});
    dynamic_array<UInt8> bytes = WriteBlob(*skeleton);
    // The node count (4), two nodes (16), then the identifier count.
    UInt32 idCount;
    std::memcpy(&idCount, bytes.data() + 20, 4);
    // The edits below use fixed byte offsets, so the test stops here if the layout is not the
    // expected one.
    ASSERT_EQ(idCount, 2u);

    Skeleton* read = nullptr;
    ArenaAllocator readArena(kMemAnimation);
    EXPECT_EQ(ReadBlob(bytes, readArena, read), kConstantBlobTransferred);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_ID[1], 101u);

    // One identifier fewer than nodes.
    idCount = 1;
    std::memcpy(bytes.data() + 20, &idCount, 4);
    // The two identifiers lie at bytes 24 to 27 and 28 to 31. Removing the second along with
    // lowering the count keeps the rest of the stream aligned, so the only thing wrong is one
    // identifier against two nodes.
    bytes.erase(bytes.begin() + 28, bytes.begin() + 32);
    Skeleton* broken = nullptr;
    ArenaAllocator brokenArena(kMemAnimation);
    EXPECT_EQ(ReadBlob(bytes, brokenArena, broken), kConstantBlobInconsistent);
}
