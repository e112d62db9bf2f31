// Sampling clips: the stream cache read forward and rewound, dense interpolation and extrapolation,
// the normalised clip time, a stream checked against the legacy curves it was written from, and the
// load check that keeps the sampler inside a clip's data.

#include "Runtime/Animation/Skeletal/ClipSampling.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/MuscleClipCheck.h"
#include "Runtime/Animation/Skeletal/Tests/ClipTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace cliptest;

namespace
{
// No finite sample time reaches a frame at +infinity, so a reader that stops at the first frame
// not before t stops there and needs no separate end test.
constexpr float kEndOfStream = std::numeric_limits<float>::infinity();

// Two curves: curve 0 a line from frame 0, then a constant from t = 1; curve 1 a parabola throughout.
std::vector<StreamFrame> TwoCurveFrames()
{
    // Each key reads {curve, a, b, c, d} and gives a·s³ + b·s² + c·s + d, with s the time since
    // its own frame. Curve 0 starts as 2s + 1, then is 10 from t = 1 and 20 from t = 2. Curve 1 is
    // keyed in frame 0 alone, so its s² keeps counting from t = 0: at t = 2.5 it gives 6.25.
    return {{0.0f, {{0, 0, 0, 2, 1}, {1, 0, 1, 0, 0}}}, {1.0f, {{0, 0, 0, 0, 10}}}, {2.0f, {{0, 0, 0, 0, 20}}},
            {kEndOfStream, {{0, 0, 0, 0, 0}}}};
}

// The clip lives in the arena, while its cache and output values come from the heap and go back in
// the destructor. The two allocators are declared first because members are initialised in
// declaration order and make(arena) already uses the arena.
struct SampledClip
{
    ArenaAllocator arena{kMemAnimation};
    HeapAllocator heap{kMemAnimation};
    Clip* clip;
    ClipMemory* memory;
    ValueArray* values;

    explicit SampledClip(Clip* (*make)(ArenaAllocator&)) : clip(make(arena))
    {
        memory = CreateClipMemory(*clip, heap);
        // The value array is laid out from the clip's binding, so the clip that `make` returns
        // must carry one.
        values = CreateValueArray(*clip->m_Binding, heap);
    }
    ~SampledClip()
    {
        DestroyValueArray(values, heap);
        DestroyClipMemory(memory, heap);
    }
    // Float slot i holds curve i because FloatBinding numbers the slots in curve order.
    float Value(UInt32 i) const { return values->m_FloatValues[i]; }
};

Clip* TwoCurveClip(ArenaAllocator& arena) { return StreamedTestClip(arena, TwoCurveFrames(), 2); }

// Byte offset of frame `index` in the two-curve stream (two keys in frame 0, one after).
UInt32 FrameOffset(int index) { return index == 0 ? 0 : 48 + 28 * (index - 1); }
} // namespace

// One cache runs through rising times, so each step depends on the position the step before left
// behind. The steps must stay in this order.
TEST(ClipSamplingTest, TheStreamIsReadForwardOnceAndAFrameAtTheTimeIsNotYetRead)
{
    SampledClip sampled(TwoCurveClip);
    struct Step
    {
        float time;
        UInt32 position; // cache position after the sample
        float curve0, curve1;
    };
    // At t = 1 the position stays at 48: frame 1 is still unread, and curve 0 gives the end of its
    // line, 2 · 1 + 1 = 3, not the new constant 10. At 1.5 frame 1 has been read, the position is
    // 76 and curve 0 is 10.
    const Step steps[] = {
        {0.5f, FrameOffset(1), 2.0f, 0.25f},
        {0.5f, FrameOffset(1), 2.0f, 0.25f}, // the same time reads nothing
        {1.0f, FrameOffset(1), 3.0f, 1.0f},  // frame 1 lies at t: the segment before ends there
        {1.5f, FrameOffset(2), 10.0f, 2.25f},
        {2.5f, FrameOffset(3), 20.0f, 6.25f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        SampleClip(*sampled.clip, step.time, *sampled.memory, *sampled.values);
        EXPECT_EQ(sampled.memory->m_CachePosition, step.position);
        EXPECT_EQ(sampled.memory->m_CacheTime, step.time);
        EXPECT_FLOAT_EQ(sampled.Value(0), step.curve0);
        EXPECT_FLOAT_EQ(sampled.Value(1), step.curve1);
        // The single-curve read uses the cache that SampleClip has just brought to this time, so
        // both paths must agree on the same segments.
        EXPECT_FLOAT_EQ(SampleClipCurve(*sampled.clip, step.time, *sampled.memory, 1), step.curve1);
    }
}

// The first frame is read even though it lies after t, since there is no earlier segment to use.
// At t = 0.5 the offset into it is -0.5, which gives 2 · (-0.5) + 1 = 0.
TEST(ClipSamplingTest, ATimeBeforeTheFirstFrameExtrapolatesItsSegments)
{
    ArenaAllocator arena(kMemAnimation);
    HeapAllocator heap(kMemAnimation);
    Clip* clip = StreamedTestClip(arena, {{1.0f, {{0, 0, 0, 2, 1}}}, {kEndOfStream, {{0, 0, 0, 0, 0}}}}, 1);
    ClipMemory* memory = CreateClipMemory(*clip, heap);
    EXPECT_FLOAT_EQ(SampleClipCurve(*clip, 0.5f, *memory, 0), 0.0f);
    // One frame with one key is 7 words, so byte 28 shows that the first frame has been taken in
    // and the closing one has not.
    EXPECT_EQ(memory->m_CachePosition, 28u);
    EXPECT_FLOAT_EQ(SampleClipCurve(*clip, 1.5f, *memory, 0), 2.0f);
    DestroyClipMemory(memory, heap);
}

// Sampling at 2 moves the cache past frame 1, whose keys replace curve 0's line. Going back to 1
// has to restore that line, which is done by reading the stream from its start again. The
// comparison is exact, as both caches must end up with the same segments.
TEST(ClipSamplingTest, GoingBackRewindsToWhatAFreshCacheReads)
{
    SampledClip rewound(TwoCurveClip);
    SampledClip fresh(TwoCurveClip);
    SampleClip(*rewound.clip, 2.0f, *rewound.memory, *rewound.values);
    SampleClip(*rewound.clip, 1.0f, *rewound.memory, *rewound.values);
    SampleClip(*fresh.clip, 1.0f, *fresh.memory, *fresh.values);
    EXPECT_EQ(rewound.memory->m_CachePosition, fresh.memory->m_CachePosition);
    for (UInt32 i = 0; i < 2; ++i)
        EXPECT_EQ(rewound.Value(i), fresh.Value(i));
}

TEST(ClipSamplingTest, AStreamWrittenFromHermiteKeysSamplesAsTheLegacyCurves)
{
    // A fixed seed gives the same sequence of random numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f), gap(0.05f, 0.6f);
    std::vector<AnimationCurve> curves(6);
    for (AnimationCurve& curve : curves)
    {
        // Every curve gets its first key at time 0, as the gap is added only after a key.
        // FramesFromCurves needs that common start, or a curve would have no segment in the first
        // frame.
        float time = 0;
        for (int k = 0; k < 6; ++k, time += gap(random))
        {
            // The values are drawn in separate declarators, which run left to right. Drawn inside
            // the Keyframe initialiser of a function call with parentheses, their order would be
            // open.
            const float keyValue = value(random), inSlope = value(random), outSlope = value(random);
            curve.AddKey(Keyframe{time, keyValue, inSlope, outSlope});
        }
    }
    // The last curve has a stepped key.
    curves.back().GetKeys()[2].outSlope = std::numeric_limits<float>::infinity();
    // The slope was changed in place through GetKeys(), so any segment the curve has cached must
    // be dropped before it is evaluated or converted.
    curves.back().InvalidateCache();
    ArenaAllocator arena(kMemAnimation);
    Clip* clip = StreamedTestClip(arena, FramesFromCurves(curves), UInt32(curves.size()));
    HeapAllocator heap(kMemAnimation);
    ClipMemory* memory = CreateClipMemory(*clip, heap);
    ValueArray* values = CreateValueArray(*clip->m_Binding, heap);
    // Sampling stops at the end of the shortest curve. FramesFromCurves writes no key for a
    // curve's last key, so past it the stream would go on along the last cubic while the legacy
    // curve no longer does.
    float end = std::numeric_limits<float>::infinity();
    for (AnimationCurve& curve : curves)
        end = std::min(end, curve.GetRange().second);
    // Time only rises, so this loop tests the forward path of the cache. The uneven step lets
    // samples fall at varying places inside the segments.
    for (float time = 0.001f; time < end; time += 0.0137f)
    {
        SampleClip(*clip, time, *memory, *values);
        for (size_t c = 0; c < curves.size(); ++c)
            EXPECT_NEAR(values->m_FloatValues[c], curves[c].Evaluate(time), 1e-4f) << "curve " << c << " at " << time;
    }
    DestroyValueArray(values, heap);
    DestroyClipMemory(memory, heap);
}

TEST(ClipSamplingTest, DenseClipsInterpolateFramesAndExtrapolateOneFrameBeforeTheStart)
{
    ArenaAllocator arena(kMemAnimation);
    HeapAllocator heap(kMemAnimation);
    // Two curves at 10 frames a second from t = 1: curve 0 = 0, 1, 4, 9; curve 1 = 5 throughout.
    Clip* clip = DenseTestClip(arena, {0, 5, 1, 5, 4, 5, 9, 5}, 2, 10.0f, 1.0f);
    // With one frame there is no neighbour to interpolate with or extrapolate from, so each time
    // below must return that frame exactly.
    Clip* single = DenseTestClip(arena, {3, 7}, 2, 10.0f, 1.0f);
    ClipMemory* memory = CreateClipMemory(*clip, heap);
    struct Case
    {
        float time, curve0;
    };
    // The frame position is (t - 1) · 10. At 1.25 it is 2.5, halfway between 4 and 9, so 6.5. At
    // 0.95 it is -0.5, and the slope of the first two frames gives -0.5. At 0.5 it is -5, more
    // than one frame early, and the first frame's 0 is returned. Past the end the last frame
    // holds.
    const Case cases[] = {{1.0f, 0}, {1.1f, 1}, {1.2f, 4}, {1.3f, 9}, {1.25f, 6.5f}, {5.0f, 9},
                          {0.95f, -0.5f}, {0.5f, 0}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(SampleClipCurve(*clip, c.time, *memory, 0), c.curve0, 1e-5f) << c.time;
        EXPECT_NEAR(SampleClipCurve(*clip, c.time, *memory, 1), 5.0f, 1e-5f) << c.time;
        EXPECT_EQ(SampleClipCurve(*single, c.time, *memory, 0), 3.0f);
        EXPECT_EQ(SampleClipCurve(*single, c.time, *memory, 1), 7.0f);
    }
    // Frame k at exactly its time, for every frame of a longer clip.
    std::vector<float> frames(30);
    for (size_t k = 0; k < frames.size(); ++k)
        frames[k] = float(k * k) * 0.37f;
    Clip* longer = DenseTestClip(arena, frames, 1, 30.0f, 0.0f);
    // k / 30 is rounded in float for every k here but 0 and 15, so scaling it back by the rate can
    // land just beside k. Exact equality demands that none of the neighbouring frame, whose value
    // differs, is mixed in.
    for (size_t k = 0; k < frames.size(); ++k)
        EXPECT_EQ(SampleClipCurve(*longer, float(k) / 30.0f, *memory, 0), frames[k]) << k;
    DestroyClipMemory(memory, heap);
}

TEST(ClipSamplingTest, TheNormalisedTimeLoopsReversesAndKeepsTheSignOfTheFraction)
{
    struct Case
    {
        bool loop, reverse;
        float time, expected;
    };
    // Looping keeps the fraction of the time and its sign, so -0.25 stays -0.25 instead of
    // wrapping to 0.75. Without looping the time is clamped to 0..1. Reversing comes last: 1.25
    // loops to 0.25 and then becomes 1 - 0.25 = 0.75, or clamps to 1 and becomes 0.
    const Case cases[] = {{true, false, 1.25f, 0.25f}, {true, true, 1.25f, 0.75f}, {false, false, 1.25f, 1.0f},
                          {false, true, 1.25f, 0.0f},  {true, false, -0.25f, -0.25f}, {false, false, -0.25f, 0.0f},
                          {false, false, 0.4f, 0.4f}};
    for (const Case& c : cases)
    {
        ClipMuscleConstant constant;
        constant.m_LoopBlend = c.loop;
        EXPECT_FLOAT_EQ(ClipNormalizedTime(constant, c.time, 0, c.reverse), c.expected)
            << c.time << (c.loop ? " looping" : "") << (c.reverse ? " reversed" : "");
    }
    ClipMuscleConstant looping;
    looping.m_LoopBlend = true;
    looping.m_CycleOffset = 0.5f;
    float loops = 0;
    // The time, the offset passed in and the clip's own cycle offset add up: 2 + 0.25 + 0.5 =
    // 2.75, which splits into 2 whole loops and the fraction 0.75.
    EXPECT_FLOAT_EQ(ClipNormalizedTime(looping, 2.0f, 0.25f, false, &loops), 0.75f);
    EXPECT_EQ(loops, 2.0f);
}

TEST(ClipSamplingTest, EvaluatingSamplesAtTheClipTimeAndAClipWithoutCurvesWritesNothing)
{
    SampledClip sampled(TwoCurveClip);
    ClipMuscleConstant constant;
    constant.m_Clip.Reset(sampled.clip);
    constant.m_StartTime = 1.0f;
    constant.m_StopTime = 3.0f;
    // The holder points at the array of `sampled`, so Value() reads what EvaluateClip writes.
    ValueArrayHolder holder{sampled.values};
    ClipOutput output;
    output.m_Values = &holder;
    ClipInput input;
    // The input time is normalised over the clip's range: 1 + 0.25 · (3 - 1) = 1.5 s in the
    // stream, where curve 0 is 10 and curve 1 is 1.5² = 2.25.
    input.m_Time = 0.25f;
    EvaluateClip(constant, input, output, *sampled.memory);
    EXPECT_EQ(output.m_NormalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(sampled.Value(0), 10.0f);
    EXPECT_FLOAT_EQ(sampled.Value(1), 2.25f);

    ArenaAllocator arena(kMemAnimation);
    Clip* empty = ConstructRecords<Clip>(arena, 1);
    ClipMemory* memory = CreateClipMemory(*empty, sampled.heap);
    constant.m_Clip.Reset(empty);
    // 42 is a value neither curve gives here, so finding it again shows that the slot was left
    // alone.
    sampled.values->m_FloatValues[0] = 42.0f;
    EvaluateClip(constant, input, output, *memory);
    EXPECT_EQ(sampled.Value(0), 42.0f);
    DestroyClipMemory(memory, sampled.heap);
}

TEST(ClipSamplingTest, AStreamThatBreaksItsPromisesIsNotReadPastItsEnd)
{
    ArenaAllocator arena(kMemAnimation);
    HeapAllocator heap(kMemAnimation);
    // No closing frame at +infinity, and a last frame claiming more keys than it holds.
    std::vector<StreamFrame> frames = TwoCurveFrames();
    frames.pop_back();
    Clip* clip = StreamedTestClip(arena, frames, 2);
    ClipMemory* memory = CreateClipMemory(*clip, heap);
    EXPECT_FLOAT_EQ(SampleClipCurve(*clip, 100.0f, *memory, 0), 20.0f);
    // dataSize counts words and the cache position counts bytes. Without the closing frame the
    // reader runs to the end of the data, 26 words or byte 104, and must stop there.
    EXPECT_EQ(memory->m_CachePosition, clip->m_StreamedClip.dataSize * 4);
    UInt32* words = clip->m_StreamedClip.data.Get();
    // The second word of a frame is its key count. Frame 2 now claims 5 keys, or 25 words, while 5
    // words remain after its header.
    words[FrameOffset(2) / 4 + 1] = 5;
    // The time must lie before the last one, 100, so that the cache rewinds and meets the changed
    // count. Frame 2 is then refused whole: the position stays at its start and curve 0 keeps
    // frame 1's value, 10.
    EXPECT_FLOAT_EQ(SampleClipCurve(*clip, 50.0f, *memory, 0), 10.0f);
    EXPECT_EQ(memory->m_CachePosition, FrameOffset(2));
    DestroyClipMemory(memory, heap);
}

TEST(MuscleClipCheckTest, EachBrokenPartOfAClipIsRefusedWithItsReason)
{
    struct Case
    {
        const char* reason;
        void (*breakIt)(ClipMuscleConstant&, ArenaAllocator&);
    };
    // The lambdas address the two-curve stream by word: 0 is frame 0's time, 1 its key count, 2
    // the curve of its first key and 7 that of its second. Writing 0 to word 7 keys curve 0 twice
    // and leaves curve 1 without a key in the first frame. An empty reason marks the unbroken
    // clip, which must pass.
    const Case cases[] = {
        {"", [](ClipMuscleConstant&, ArenaAllocator&) {}},
        {"does not come after",
         [](ClipMuscleConstant& c, ArenaAllocator& a) {
             // Both frames lie at time 0, and a frame's time must be greater than the one before
             // it.
             c.m_Clip.Reset(StreamedTestClip(a, {{0, {{0, 0, 0, 0, 0}}}, {0, {{0, 0, 0, 0, 0}}}}, 1));
         }},
        {"outside its data",
         [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_Clip->m_StreamedClip.data.Get()[1] = 1000; }},
        {"outside its data",
         [](ClipMuscleConstant& c, ArenaAllocator& a) { c.m_Clip.Reset(StreamedTestClip(a, {{0, {}}}, 0)); }},
        {"cut short", [](ClipMuscleConstant& c, ArenaAllocator&) { ++c.m_Clip->m_StreamedClip.dataSize; }},
        {"names 4000000000 curves, more than its first frame can key",
         [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_Clip->m_StreamedClip.curveCount = 4000000000u; }},
        {"names 2 curves but holds no frames",
         [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_Clip->m_StreamedClip.dataSize = 0; }},
        {"keys curve 2 of 2",
         [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_Clip->m_StreamedClip.data.Get()[2] = 2; }},
        {"does not key curve 1",
         [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_Clip->m_StreamedClip.data.Get()[7] = 0; }},
        {"float values for 2 curves",
         [](ClipMuscleConstant& c, ArenaAllocator& a) { c.m_Clip->m_Binding.Reset(FloatBinding(a, 1)); }},
        {"binding is missing", [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_Clip->m_Binding.Reset(nullptr); }},
        {"has slot 7", [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_Clip->m_Binding->m_ValueArray[0].m_Index = 7; }},
        {"samples for",
         [](ClipMuscleConstant& c, ArenaAllocator& a) {
             // Two frames of two curves need 4 samples, and the lowered size offers 3.
             c.m_Clip.Reset(DenseTestClip(a, {1, 2, 3, 4}, 2, 30, 0));
             --c.m_Clip->m_DenseClip.m_SampleArraySize;
         }},
        {"0 frames",
         [](ClipMuscleConstant& c, ArenaAllocator& a) {
             // Building with no curves gives a frame count of 0, and the curve count raised
             // afterwards leaves a curve without a frame.
             c.m_Clip.Reset(DenseTestClip(a, {}, 0, 30, 0));
             c.m_Clip->m_DenseClip.m_CurveCount = 1;
         }},
        {"channel index 42 is 2", [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_IndexArray[42] = 2; }},
        {"channel index 0 is -2", [](ClipMuscleConstant& c, ArenaAllocator&) { c.m_IndexArray[0] = -2; }},
        {"additional curve index 1 is 5",
         [](ClipMuscleConstant& c, ArenaAllocator& a) {
             // Entry 0 names curve 1, which exists, so the check has to go on to entry 1 to find
             // the 5.
             c.m_AdditionalCurveIndexCount = 2;
             c.m_AdditionalCurveIndexArray.Reset(CopyToArena<SInt32>(a, {1, 5}));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        // The lambdas write into the clip itself, so each case gets a new one.
        ArenaAllocator arena(kMemAnimation);
        ClipMuscleConstant constant;
        constant.m_Clip.Reset(TwoCurveClip(arena));
        // 1 is the highest index two curves allow, so the unbroken case also covers the upper edge
        // of the range that index 42's value of 2 just exceeds.
        constant.m_IndexArray[7] = 1;
        c.breakIt(constant, arena);
        EngineString problem;
        const bool valid = CheckMuscleClip(constant, problem);
        EXPECT_EQ(valid, *c.reason == '\0');
        if (!valid)
        {
            EXPECT_NE(problem.find(c.reason), EngineString::npos) << problem.c_str();
        }
    }
}
