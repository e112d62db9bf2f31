// Runtime records built through an allocator, their release (also when an allocation is refused
// part way), and the value array operations of the controller parameters.

#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"

#include <cmath>

using namespace skeletaltest;

namespace
{
// A small set of controller constants with a clip and a three-node skeleton. The arena must come
// before the skeleton, which is built in it during initialisation. The clip's binding points at
// the values member and the muscle constant at the clip, so a copy of this struct would still
// refer to the original's values.
struct Constants
{
    ArenaAllocator arena{kMemAnimation};
    ValueArrayConstant values;
    ClipMuscleConstant muscle;
    Skeleton* skeleton = MakeSkeleton(arena, {-1, 0, 1});

    Constants()
    {
        values.m_Count = 6;
        values.m_ValueArray.Reset(ConstructRecords<ValueConstant>(arena, 6));
        // Each slot counts within the array of its own type: the two floats take slots 0 and 1,
        // while the others start again at 0. Identifiers are 100 plus the index, so 102 is the
        // second float.
        const UInt32 types[6] = {kVectorType, kFloatType, kFloatType, kUnstoredType, kIntType, kBoolType};
        const UInt32 slots[6] = {0, 0, 1, 0, 0, 0};
        for (UInt32 i = 0; i < 6; ++i)
            values.m_ValueArray[i] = ValueConstant{100 + i, 0, types[i], slots[i]};
        Clip* clip = ConstructRecords<Clip>(arena, 1);
        // Two streamed and three dense curves give the clip the five channels that the memory test
        // walks through.
        clip->m_StreamedClip.curveCount = 2;
        clip->m_DenseClip.m_CurveCount = 3;
        clip->m_Binding.Reset(&values);
        muscle.m_Clip.Reset(clip);
    }
};
} // namespace

TEST(RuntimeMemoryTest, RecordsAreBuiltAsTheirConstantsSay)
{
    Constants constants;
    HeapAllocator heap(kMemAnimation);
    ValueArray* values = CreateValueArray(constants.values, heap);
    ASSERT_NE(values, nullptr);
    // The six constants yield five stored values; the one of the unstored type is counted nowhere.
    EXPECT_EQ(values->m_BoolCount, 1u);
    EXPECT_EQ(values->m_IntCount, 1u);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_VectorCount, 1u);
    EXPECT_EQ(values->m_FloatValues[1], 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_VectorValues.Get()) % 16, 0u);
    DestroyValueArray(values, heap);

    LeafClipMemory* leaf = CreateLeafClipMemory(constants.muscle, true, constants.skeleton, heap);
    ASSERT_NE(leaf, nullptr);
    const ClipMemory& clip = *leaf->m_ClipMemory;
    for (int i = 0; i < 5; ++i)
    {
        // Node 0 and channel 0 are real indices, so an entry that is not mapped yet has to start
        // at -1 and not at zero.
        EXPECT_EQ(clip.m_ChannelMap[i].m_Node, -1);
        EXPECT_EQ(clip.m_ChannelMap[i].m_Channel, -1);
    }
    EXPECT_NE(clip.m_Keys, nullptr);
    EXPECT_EQ(clip.m_CurveCount, 2u);
    // Minus infinity comes before every clip time, so a new cache cannot pass for one already
    // filled at the time asked for.
    EXPECT_TRUE(std::isinf(clip.m_CacheTime) && clip.m_CacheTime < 0);
    // The reference pose takes its size from the skeleton passed in, which has three nodes.
    EXPECT_EQ(leaf->m_ReferenceSkeletonPose->m_Count, 3u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(leaf->m_ReferencePose) % 16, 0u);
    DestroyLeafClipMemory(leaf, heap);

    // Dense curves only: no keys.
    constants.muscle.m_Clip->m_StreamedClip.curveCount = 0;
    ClipMemory* dense = CreateClipMemory(*constants.muscle.m_Clip, heap);
    EXPECT_EQ(dense->m_Keys, nullptr);
    // With the streamed curves gone the map covers the three dense ones, and index 2 is its last
    // entry.
    EXPECT_EQ(dense->m_ChannelMap[2].m_Node, -1);
    DestroyClipMemory(dense, heap);

    ClipOutput* output = CreateClipOutput(constants.muscle, heap);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->m_Values->m_Values->m_FloatCount, 2u);
    // The tolerance of 0 asks for exactly the identity transform.
    EXPECT_TRUE(Near(output->m_TargetX, xform{}, 0));
    DestroyClipOutput(output, heap);

    const SkeletonMaskElement elements[2] = {{7, 0.5f}, {9, 1}};
    SkeletonMask* mask = CreateSkeletonMask(2, elements, heap);
    EXPECT_EQ(mask->m_Data[1].m_Index, 9u);
    DestroySkeletonMask(mask, heap);
    // Null has to be accepted here, because cleaning up after a refusal hands the destroy
    // functions whatever was not built.
    DestroySkeletonMask(nullptr, heap);
    DestroyClipOutput(nullptr, heap);
}

TEST(RuntimeMemoryTest, ARefusedAllocationReleasesWhatWasBuilt)
{
    Constants constants;
    const SkeletonMaskElement element{7, 0.5f};
    // Each constructor, refused at each of its allocations in turn: null, and nothing left held.
    for (int refuse = 0;; ++refuse)
    {
        RefusingAllocator allocator(refuse);
        LeafClipMemory* leaf = CreateLeafClipMemory(constants.muscle, true, constants.skeleton, allocator);
        // Each constructor runs only if the one before succeeded. The allocator refuses a single
        // call and serves later ones, so going on after a failure would hide which constructor was
        // refused.
        ClipOutput* output = leaf != nullptr ? CreateClipOutput(constants.muscle, allocator) : nullptr;
        SkeletonMask* mask = output != nullptr ? CreateSkeletonMask(1, &element, allocator) : nullptr;
        if (mask != nullptr)
        {
            // No call was refused in this pass, so the count of calls equals the number meant to
            // be refused. If the three constructors made nine allocations, passes 0 to 8 would
            // fail and pass 9 would end the loop.
            EXPECT_EQ(allocator.Calls(), refuse) << "every allocation was refused once";
            DestroySkeletonMask(mask, allocator);
            DestroyClipOutput(output, allocator);
            DestroyLeafClipMemory(leaf, allocator);
            EXPECT_EQ(allocator.Held(), 0u);
            break;
        }
        // The constructor that failed returned null, so its partial allocations cannot be released
        // from here. Nothing being held afterwards proves that it released them itself.
        DestroyClipOutput(output, allocator);
        DestroyLeafClipMemory(leaf, allocator);
        EXPECT_EQ(allocator.Held(), 0u) << "refused at " << refuse;
    }
}

TEST(ValueArrayOperationsTest, LookupsCopiesAndCurveParameters)
{
    Constants constants;
    ArenaAllocator& arena = constants.arena;
    constants.values.m_ValueArray[4].m_ID = 101; // shares the float's identifier
    // Constants 1 and 4 now both carry 101, and the search answers with the first of them.
    EXPECT_EQ(FindValueIndex(&constants.values, 101), 1);
    EXPECT_EQ(FindValueIndex(&constants.values, 7), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 101), -1);
    // Remembered searches answer as searches do, past the memo's capacity and a second time alike.
    ValueIndexMemo memo;
    // The identifiers start at 95, below the first constant's 100, so the memo also meets some
    // that have no constant. The second pass repeats them once the memo has been filled.
    for (int pass = 0; pass < 2; ++pass)
        for (UInt32 id = 95; id < 95 + ValueIndexMemo::kCapacity + 4; ++id)
            EXPECT_EQ(FindValueIndex(&constants.values, id, &memo), FindValueIndex(&constants.values, id)) << id;
    EXPECT_EQ(FindValueIndex(nullptr, 101, &memo), -1) << "a slot without values has no constant";

    ValueArray* big = CreateValueArray(constants.values, arena);
    ValueArrayConstant one;
    one.m_Count = 1;
    one.m_ValueArray.Reset(ConstructRecords<ValueConstant>(arena, 1));
    one.m_ValueArray[0] = ValueConstant{101, 0, kFloatType, 0};
    ValueArray* small = CreateValueArray(one, arena);
    big->m_FloatValues[0] = 3;
    big->m_FloatValues[1] = 4;
    // The destination has room for one float and the source has two, so the copy must stop at the
    // smaller count.
    ValueArrayCopy(*big, *small);
    EXPECT_EQ(small->m_FloatValues[0], 3.0f);

    // A clip curve of another type than the parameter of its identifier is skipped.
    ValueArray* layer = CreateValueArray(constants.values, arena);
    float weights[6];
    ValueArrayConstant intCurve;
    intCurve.m_Count = 1;
    intCurve.m_ValueArray.Reset(ConstructRecords<ValueConstant>(arena, 1));
    intCurve.m_ValueArray[0] = ValueConstant{102, 0, kIntType, 0};
    ValueArray* intValues = CreateValueArray(intCurve, arena);
    CopyClipValuesToParameters(*intValues, intCurve, nullptr, 1, constants.values, *layer, weights);
    // The weights start out uninitialised, so this zero shows that the call also writes the weight
    // of a parameter it skips.
    EXPECT_EQ(weights[2], 0.0f);
    CopyClipValuesToParameters(*small, one, nullptr, 1, constants.values, *layer, weights);
    // The curve finds its parameter by identifier, not position: its only value, 3, lands in float
    // slot 0 of the layer, with the full weight at parameter index 1.
    EXPECT_EQ(weights[1], 1.0f);
    EXPECT_EQ(layer->m_FloatValues[0], 3.0f);

    // 0.25 of a clip without the curve (the default) and 0.75 of one with it.
    ValueArray* defaults = CreateValueArray(constants.values, arena);
    defaults->m_FloatValues[1] = 2;
    ValueArrayConstant curve2;
    curve2.m_Count = 1;
    curve2.m_ValueArray.Reset(ConstructRecords<ValueConstant>(arena, 1));
    curve2.m_ValueArray[0] = ValueConstant{102, 0, kFloatType, 0};
    ValueArray* curve2Values = CreateValueArray(curve2, arena);
    curve2Values->m_FloatValues[0] = 6;
    const ValueArrayConstant* clipConstants[2] = {&intCurve, &curve2};
    const ValueArray* clipValues[2] = {intValues, curve2Values};
    const float blend[2] = {0.25f, 0.75f};
    BlendClipValuesToParameters(clipConstants, clipValues, blend, 2, constants.values, *defaults, *layer, weights);
    // The first clip does have a curve for 102, but of the wrong type, so its share falls back to
    // the default: 0.25 * 2 + 0.75 * 6 = 5.
    EXPECT_FLOAT_EQ(layer->m_FloatValues[1], 0.25f * 2 + 0.75f * 6);
    // The share filled with the default counts as well, so the weight is 1 and not 0.75.
    EXPECT_FLOAT_EQ(weights[2], 1.0f);

    // Flagged float parameters only.
    bool flags[6] = {false, false, true, false, false, false};
    ValueArray* destination = CreateValueArray(constants.values, arena);
    BlendParametersOverride(constants.values, *destination, *layer, 1, nullptr, flags);
    EXPECT_FLOAT_EQ(destination->m_FloatValues[1], 5.0f);
    EXPECT_EQ(destination->m_FloatValues[0], 0.0f);
    BlendParametersAdditive(constants.values, *destination, *layer, 0.5f, weights, flags);
    // Adding at half strength to the 5 already there gives 5 + 0.5 * 5 = 7.5. The parameter's own
    // weight is 1 from the blend above and changes nothing.
    EXPECT_FLOAT_EQ(destination->m_FloatValues[1], 7.5f);
    ResetCurveParameters(*destination, constants.values, *defaults, flags);
    // The reset writes the default of 2 back and does not clear the parameter to zero.
    EXPECT_EQ(destination->m_FloatValues[1], 2.0f);
}
