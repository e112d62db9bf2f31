// The muscle clip constant: defaults, type tree and streamed layout, round trips in both byte orders
// inside one arena block, fixed arrays that take at most their capacity, and refused allocations.

#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace
{
// A blob transfer: the constant is allocated in `arena` (when it has none yet) and transferred there.
template <class TransferFunction>
ClipMuscleConstant* TransferConstantInArena(TransferFunction& transfer, ArenaAllocator& arena,
                                            ClipMuscleConstant* constant, bool* failed = nullptr)
{
    // Lives only for this call, while the records it hands out stay in the arena.
    BlobTransferAllocator allocator(arena);
    transfer.SetUserData(&allocator);
    // This applies to writing as well as reading: a null constant is first created with its
    // defaults. If the arena refuses, the transfer is skipped and null is returned.
    if (constant == nullptr)
        constant = allocator.NewRecords<ClipMuscleConstant>(1);
    if (constant != nullptr)
        constant->Transfer(transfer);
    // The transfer outlives the local allocator, so its pointer must be cleared before returning.
    transfer.SetUserData(nullptr);
    if (failed != nullptr)
        *failed = allocator.Failed();
    return constant;
}

// Writing needs an arena too, since the transfer may have to create records behind null pointers.
// A null `constant` writes a default one.
template <bool kSwap> dynamic_array<UInt8> WriteConstant(ArenaAllocator& arena, ClipMuscleConstant* constant)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(0).InitWrite(cacher);
    TransferConstantInArena(writer, arena, constant);
    // Completes the cached output, so it has to come before `bytes` is returned.
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// With no `constant`, the result lives in `arena` and is valid only as long as that arena. With
// one, the stream is read over it, and only the records it points to come from the arena.
template <bool kSwap>
ClipMuscleConstant* ReadConstant(const dynamic_array<UInt8>& bytes, ArenaAllocator& arena,
                                 ClipMuscleConstant* constant = nullptr, bool* failed = nullptr)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(0).InitRead(cacher, 0, UInt32(bytes.size()));
    constant = TransferConstantInArena(reader, arena, constant, failed);
    reader.GetCachedReader().End();
    return constant;
}

// Gives a constant recognisable values, mostly in the last element of a fixed array (goal 3, value
// 51, index 133), where a wrong count or a stream out of step would show. Each count is set
// together with the array it describes, because the transfer relies on both.
void FillConstant(ArenaAllocator& arena, ClipMuscleConstant& constant)
{
    BlobTransferAllocator allocator(arena);
    Clip* clip = allocator.NewRecords<Clip>(1);
    clip->m_StreamedClip.curveCount = 2;
    clip->m_StreamedClip.dataSize = 3;
    clip->m_StreamedClip.data.Reset(allocator.NewRecords<UInt32>(3));
    // The words run from 0xA0B0C0D0 to 0xA0B0C0D2. Their four bytes all differ, so a missed or
    // doubled byte swap changes the value.
    for (UInt32 i = 0; i < 3; ++i)
        clip->m_StreamedClip.data[i] = 0xA0B0C0D0u + i;
    clip->m_DenseClip.m_FrameCount = 7;
    clip->m_DenseClip.m_SampleArraySize = 2;
    clip->m_DenseClip.m_SampleArray.Reset(allocator.NewRecords<float>(2));
    clip->m_DenseClip.m_SampleArray[1] = -2.5f;
    // m_Type of the single value is left at its default, which the round trip also checks.
    ValueArrayConstant* binding = allocator.NewRecords<ValueArrayConstant>(1);
    binding->m_Count = 1;
    binding->m_ValueArray.Reset(allocator.NewRecords<ValueConstant>(1));
    binding->m_ValueArray->m_ID = 1234;
    clip->m_Binding.Reset(binding);
    constant.m_Clip.Reset(clip);
    constant.m_DeltaPose.m_GoalArray[3].m_WeightR = 0.75f;
    constant.m_DeltaPose.m_RightHandPose.m_Grab = 0.5f;
    constant.m_DeltaPose.m_DoFArray[51] = 9;
    constant.m_MotionStopX.q.y = 0.25f;
    constant.m_IndexArray[133] = 17;
    constant.m_ValueArrayDeltaCount = 1;
    constant.m_ValueArrayDelta.Reset(allocator.NewRecords<ValueDelta>(1));
    constant.m_ValueArrayDelta->m_Stop = 3;
    constant.m_HeightFromFeet = true;
}

// Places a pointer and its target in one buffer and copies the raw bytes to another address. The
// copied pointer must find the target in its own buffer, which an absolute address could not do.
TEST(MuscleClipTest, OffsetPtrsPointRelativeToThemselvesAndSurviveABlockCopy)
{
    struct Pair
    {
        OffsetPtr<int> pointer;
        int value = 0;
    };
    // Raw aligned storage lets the pair be built in one place and moved as plain bytes, without
    // running a constructor or assignment on the copy.
    alignas(16) unsigned char first[sizeof(Pair)];
    alignas(16) unsigned char second[sizeof(Pair)];
    Pair* pair = new (first) Pair();
    EXPECT_TRUE(pair->pointer.IsNull());
    pair->value = 42;
    pair->pointer.Reset(&pair->value);
    EXPECT_FALSE(pair->pointer.IsNull());
    std::memcpy(second, first, sizeof(Pair));
    const Pair* copy = reinterpret_cast<const Pair*>(second);
    EXPECT_EQ(copy->pointer.Get(), &copy->value);
    EXPECT_EQ(*copy->pointer, 42);
    // Null must be a state of its own, distinct from any offset to a real target.
    pair->pointer.Reset(nullptr);
    EXPECT_TRUE(pair->pointer.IsNull());
}

// Checks the values a fresh constant starts with, then the tree generated from it. The paths below
// m_Clip resolve although the pointer is null, so the tree describes the pointed-to types and not
// the data present.
TEST(MuscleClipTest, ANewConstantHasTheDefaultsAndTheTypeTreeOfTheFormat)
{
    ClipMuscleConstant constant;
    EXPECT_EQ(constant.m_StopTime, 1.0f);
    EXPECT_TRUE(constant.m_KeepOriginalPositionY);
    EXPECT_FALSE(constant.m_KeepOriginalPositionXZ);
    EXPECT_EQ(constant.m_IndexArray[0], -1);
    EXPECT_EQ(constant.m_IndexArray[133], -1);
    EXPECT_EQ(constant.m_DeltaPose.m_GoalArray[2].m_X.q.w, 1.0f);
    EXPECT_EQ(constant.m_DeltaPose.m_LeftHandPose.m_GrabX.s.x, 1.0f);
    EXPECT_TRUE(constant.m_Clip.IsNull());
    EXPECT_EQ(ValueConstant().m_Type, 6u);
    EXPECT_EQ(alignof(ClipMuscleConstant), 16u);

    const TypeTree tree = GenerateStoredTree(constant);
    ASSERT_EQ(tree.m_Children.size(), 26u);
    EXPECT_EQ(tree.m_Children.front().m_Type, "HumanPose");
    const TypeTree* clip = FindByPath(tree, "m_Clip");
    // The checks below dereference `clip`, so a missing node has to end the test here.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->m_Type, "OffsetPtr");
    ASSERT_EQ(clip->m_Children.size(), 1u);
    EXPECT_EQ(clip->m_Children.front().m_Name, "data");
    EXPECT_EQ(clip->m_Children.front().m_Type, "Clip");
    EXPECT_EQ(FindByPath(tree, "m_Clip.data.m_Binding.data")->m_Type, "ValueArrayConstant");
    EXPECT_EQ(FindByPath(tree, "m_Clip.data.m_DenseClip.m_FrameCount")->m_Type, "int");
    EXPECT_EQ(FindByPath(tree, "m_IndexArray")->m_Type, "staticvector");
    EXPECT_EQ(FindByPath(tree, "m_IndexArray.Array.data")->m_Type, "SInt32");
    EXPECT_EQ(FindByPath(tree, "m_ValueArrayDelta")->m_Type, "vector");
    EXPECT_EQ(FindByPath(tree, "m_DeltaPose.m_GoalArray.Array.data")->m_Type, "HumanGoal");
    EXPECT_EQ(FindByPath(tree, "m_StartX.q.w")->m_Type, "float");
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_HeightFromFeet");
    EXPECT_TRUE(constant.m_Clip.IsNull()); // the type-tree pass allocates nothing
}

// Fills a constant in one arena, writes it, and reads it into a second arena that has a single
// block prepared. The values are then compared through the pointers of the read constant, so
// nothing can come from the source by accident.
template <bool kSwap> void ExpectRoundTripInOneBlock()
{
    ArenaAllocator source(kMemAnimation);
    ClipMuscleConstant* written = BlobTransferAllocator(source).NewRecords<ClipMuscleConstant>(1);
    ASSERT_NE(written, nullptr);
    FillConstant(source, *written);
    const dynamic_array<UInt8> bytes = WriteConstant<kSwap>(source, written);

    ArenaAllocator arena(kMemAnimation);
    // Added before the read so that the constant and its records have a block to share. Any
    // allocation that did not fit would raise the block count above 1.
    ASSERT_TRUE(arena.AddBlock(4096));
    // Starts as true, so the check for false also proves that the helper wrote the result.
    bool failed = true;
    ClipMuscleConstant* read = ReadConstant<kSwap>(bytes, arena, nullptr, &failed);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    ASSERT_FALSE(read->m_Clip.IsNull());
    const Clip& clip = *read->m_Clip;
    EXPECT_EQ(clip.m_StreamedClip.curveCount, 2u);
    // Fatal, because the next check indexes element 2 of this array.
    ASSERT_EQ(clip.m_StreamedClip.dataSize, 3u);
    EXPECT_EQ(clip.m_StreamedClip.data[2], 0xA0B0C0D2u);
    EXPECT_EQ(clip.m_DenseClip.m_FrameCount, 7);
    ASSERT_EQ(clip.m_DenseClip.m_SampleArraySize, 2u);
    EXPECT_EQ(clip.m_DenseClip.m_SampleArray[1], -2.5f);
    ASSERT_FALSE(clip.m_Binding.IsNull());
    ASSERT_EQ(clip.m_Binding->m_Count, 1u);
    EXPECT_EQ(clip.m_Binding->m_ValueArray->m_ID, 1234u);
    EXPECT_EQ(clip.m_Binding->m_ValueArray->m_Type, 6u);
    EXPECT_EQ(read->m_DeltaPose.m_GoalArray[3].m_WeightR, 0.75f);
    EXPECT_EQ(read->m_DeltaPose.m_RightHandPose.m_Grab, 0.5f);
    EXPECT_EQ(read->m_DeltaPose.m_DoFArray[51], 9.0f);
    EXPECT_EQ(read->m_MotionStopX.q.y, 0.25f);
    EXPECT_EQ(read->m_IndexArray[133], 17);
    // Only index 133 was filled. The others must arrive with their default of -1.
    EXPECT_EQ(read->m_IndexArray[0], -1);
    // A count of zero must leave the pointer null, not pointing at an empty allocation.
    EXPECT_EQ(read->m_AdditionalCurveIndexCount, 0u);
    EXPECT_TRUE(read->m_AdditionalCurveIndexArray.IsNull());
    ASSERT_EQ(read->m_ValueArrayDeltaCount, 1u);
    EXPECT_EQ(read->m_ValueArrayDelta->m_Stop, 3.0f);
    EXPECT_TRUE(read->m_HeightFromFeet);
    EXPECT_TRUE(read->m_KeepOriginalPositionY);
    // Writing the read constant again gives the same bytes.
    EXPECT_EQ(ToVector(WriteConstant<kSwap>(arena, read)), ToVector(bytes));
}

TEST(MuscleClipTest, AConstantRoundTripsInOneArenaBlockInBothByteOrders)
{
    // Writer and reader use the same swap setting, so each pass tests a matching pair of streams.
    ExpectRoundTripInOneBlock<false>();
    ExpectRoundTripInOneBlock<true>();
}

// Passes no constant, so the helper creates a default one, and checks the exact size and two known
// offsets. The parts add up as 816 + 256 + 32 + 24 + 540 + 8 + 12 = 1688.
TEST(MuscleClipTest, ADefaultConstantWritesItsRecordsInlineWithFullFixedArrays)
{
    ArenaAllocator arena(kMemAnimation);
    const dynamic_array<UInt8> bytes = WriteConstant<false>(arena, nullptr);
    // Pose 816, sixteen float4 256, the clip 32, six floats 24, 134 indices with their count 540, two
    // empty arrays 8, nine bools padded to 12.
    EXPECT_EQ(bytes.size(), 1688u);
    // The goal count follows the root transform of 48 bytes and two float4 values of 16 each,
    // which puts it at offset 80.
    UInt32 goalCount = 0;
    std::memcpy(&goalCount, bytes.data() + 80, 4);
    EXPECT_EQ(goalCount, 4u);
    // The nine bools begin 12 bytes before the end. Offset 6 among them is the seventh, at byte
    // 1682.
    EXPECT_EQ(bytes[1688 - 12 + 6], 1); // m_KeepOriginalPositionY
    // Writing gave the constant its Clip and binding records in the arena.
    EXPECT_EQ(arena.GetBlockCount(), 1u);
}

// The stored shape of a pose with any number of goals and body muscle values.
struct StoredPoseShape
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    std::vector<HumanGoal> m_GoalArray;
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    std::vector<float> m_DoFArray;

    // Answers with the pose's type name, so the tree written from this struct passes for that of a
    // HumanPose when the tree-guided reader compares the two.
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_LookAtPosition);
        TRANSFER(m_LookAtWeight);
        // The type name is given explicitly so that a growable vector is stored under the name
        // used for fixed arrays. The field order must match the pose, as the plain reader goes by
        // position alone.
        transfer.TransferWithTypeString(m_GoalArray, "m_GoalArray", "staticvector", 0);
        TRANSFER(m_LeftHandPose);
        TRANSFER(m_RightHandPose);
        transfer.TransferWithTypeString(m_DoFArray, "m_DoFArray", "staticvector", 0);
    }
};

// Stores poses whose arrays are shorter than, equal to or longer than the fixed ones, and reads
// each with both readers. Elements beyond a short array keep their old value, and surplus elements
// are consumed but not stored.
TEST(MuscleClipTest, FixedArraysTakeAtMostTheirCapacityAndKeepWhatAShortArrayDoesNotReach)
{
    struct Case
    {
        size_t goals;
        size_t dofs;
    };
    // The cases are too few goals with exactly enough values, too many of both, and exactly enough
    // goals with too few values.
    for (const Case& c : {Case{2, 52}, Case{6, 60}, Case{4, 10}})
    {
        SCOPED_TRACE(testing::Message() << c.goals << " goals, " << c.dofs << " values");
        StoredPoseShape stored;
        stored.m_GoalArray.resize(c.goals);
        for (size_t i = 0; i < c.goals; ++i)
            stored.m_GoalArray[i].m_WeightT = float(i + 1);
        stored.m_RightHandPose.m_Grab = 0.5f;
        stored.m_DoFArray.assign(c.dofs, 7.0f);
        const StoredData data = WriteStoredData(stored);
        // Pass 0 reads by position only, pass 1 by matching the stored tree. Both must give the
        // same pose.
        for (int safe = 0; safe < 2; ++safe)
        {
            // Prefilled with -1, a value never stored, so an element that the read did not touch
            // can be told apart.
            HumanPose pose;
            for (HumanGoal& goal : pose.m_GoalArray)
                goal.m_WeightT = -1;
            std::fill(std::begin(pose.m_DoFArray), std::end(pose.m_DoFArray), -1.0f);
            if (safe != 0)
                SafeReadStoredData(data.tree, data.bytes, pose);
            else
                ReadValue<false>(data.bytes, pose);
            // With 2 stored goals the weights are 1, 2, -1, -1. With 6 they are 1, 2, 3, 4, and
            // the last two stored goals are dropped.
            for (size_t i = 0; i < HumanPose::kGoalCount; ++i)
                EXPECT_EQ(pose.m_GoalArray[i].m_WeightT, i < c.goals ? float(i + 1) : -1.0f) << i;
            EXPECT_EQ(pose.m_RightHandPose.m_Grab, 0.5f); // the stream stays in step after surplus goals
            EXPECT_EQ(pose.m_DoFArray[0], 7.0f);
            // Element 51 is the last one. It is reached by 52 or 60 stored values but not by 10.
            EXPECT_EQ(pose.m_DoFArray[51], c.dofs > 51 ? 7.0f : -1.0f);
        }
    }
}

// Overwrites one stored count with a huge one. The reader must compare the count with the data
// left before it allocates, and record 0 instead.
TEST(MuscleClipTest, ArrayCountsThatTheDataCannotHoldAreNotAllocated)
{
    ArenaAllocator source(kMemAnimation);
    dynamic_array<UInt8> bytes = WriteConstant<false>(source, nullptr);
    // The streamed clip's word count claims far more words than the data holds.
    const UInt32 huge = 0x40000000;
    // The clip follows the pose and the sixteen float4 values, so its first word is at 816 + 256 =
    // 1072. The claimed 0x40000000 words of four bytes make 4 GiB, a product that wraps to 0 in 32
    // bits.
    std::memcpy(bytes.data() + 816 + 256, &huge, 4);
    ArenaAllocator arena(kMemAnimation);
    ClipMuscleConstant* read = ReadConstant<false>(bytes, arena);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_Clip->m_StreamedClip.dataSize, 0u);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
}

// Covers two levels of refusal: a caller's constant whose records cannot be allocated, and a
// constant that cannot be allocated itself. Both must report failure, and neither may crash.
TEST(MuscleClipTest, AnArenaThatRefusesMemoryFailsTheTransferWithoutWritingThroughNull)
{
    ArenaAllocator source(kMemAnimation);
    ClipMuscleConstant* written = BlobTransferAllocator(source).NewRecords<ClipMuscleConstant>(1);
    FillConstant(source, *written);
    const dynamic_array<UInt8> bytes = WriteConstant<false>(source, written);

    // A constant that exists, in an arena that refuses every further block: its Clip and arrays
    // cannot be allocated.
    ArenaAllocator refusing(kMemAnimation, std::numeric_limits<size_t>::max());
    ClipMuscleConstant constant;
    bool failed = false;
    ReadConstant<false>(bytes, refusing, &constant, &failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(constant.m_Clip.IsNull());
    // The stream says 1, but the count must drop to 0 together with the null array, or a later
    // loop over the count would dereference null.
    EXPECT_EQ(constant.m_ValueArrayDeltaCount, 0u);
    EXPECT_TRUE(constant.m_ValueArrayDelta.IsNull());
    // Every stored element was still walked: the fields after the refused ones are read in step.
    EXPECT_EQ(constant.m_IndexArray[133], 17);
    EXPECT_TRUE(constant.m_HeightFromFeet);

    // Here the very first allocation is refused, so the helper never calls Transfer.
    ClipMuscleConstant* none = ReadConstant<false>(bytes, refusing, nullptr, &failed);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(failed);
}
} // namespace
