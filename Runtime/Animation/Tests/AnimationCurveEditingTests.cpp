// Editing keyframe curves: adding, moving and smoothing keys, key searches, range extraction, loop
// frames, quaternion continuity and building vector curves from float curves.

#include "Runtime/Animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds short curves from literal keys, applies editing calls to them and checks the returned
// indices and the times, values and slopes left behind. The keys go straight into the curve's list
// without sorting or smoothing, so the literals are written in ascending time; a key reads time,
// value, in slope, out slope. KeyTimes reduces a curve to its times, so one comparison shows
// order, count and retiming together. Each test makes its own curves, so nothing carries over from
// one to the next.
AnimationCurve MakeEditCurve(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.GetKeys().push_back(key);
    return curve;
}

std::vector<float> KeyTimes(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Keyframe& key : curve.GetKeys())
        times.push_back(key.time);
    return times;
}

TEST(AnimationCurveEditTest, AddKeyRefusesAnExistingTimeAndInsertsInOrder)
{
    AnimationCurve curve = MakeEditCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_EQ(curve.AddKey({1, 9, 0, 0}), -1);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);
    // 0.5 falls between the keys at 0 and 1, so the new key gets index 1. The key at -1 then goes
    // in front and shifts the indices of the others up by one.
    EXPECT_EQ(curve.AddKey({0.5f, 9, 0, 0}), 1);
    EXPECT_EQ(curve.AddKey({-1, 9, 0, 0}), 0);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float>{-1, 0, 0.5f, 1}));
}

TEST(AnimationCurveEditTest, AddKeyAndSmoothSmoothsTheKeyAndItsNeighbours)
{
    // The slopes of 5 fit none of the expected results, so a neighbour that was not smoothed again
    // would show at once.
    AnimationCurve curve = MakeEditCurve({{0, 0, 5, 5}, {2, 0, 5, 5}});
    EXPECT_EQ(curve.AddKeyAndSmooth(1, 2), 1);
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f); // secant to the new key
    EXPECT_EQ(curve.GetKey(1).inSlope, 0.0f);  // average of +2 and -2
    EXPECT_EQ(curve.GetKey(2).inSlope, -2.0f);
    EXPECT_EQ(curve.AddKeyAndSmooth(1, 3), -1);
    // Changing keys drops the cache: the new key shows at once.
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f);
}

TEST(AnimationCurveEditTest, MoveKeyKeepsOffNeighboursAndLosesAKeyMovedOntoAnEnd)
{
    AnimationCurve curve = MakeEditCurve({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}});
    // 2.000005 almost touches the key at 2, so the moved key takes the new data but stays at time
    // 1, index 1.
    EXPECT_EQ(curve.MoveKey(1, {2.000005f, 1, 0, 0}), 1);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float>{0, 1, 2, 3}));
    // Moving past the key at 2 changes the index from 1 to 2, so a caller has to go on with the
    // returned index.
    EXPECT_EQ(curve.MoveKey(1, {2.5f, 1, 0, 0}), 2);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float>{0, 2, 2.5f, 3}));
    // Landing exactly on the last key's time returns -1 and drops the moved key: four keys become
    // three.
    EXPECT_EQ(curve.MoveKey(2, {3, 1, 0, 0}), -1);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float>{0, 2, 3}));
}

TEST(AnimationCurveEditTest, FindClosestKeyPrefersTheEarlierKeyOnTiesAndTheLastPastTheEnd)
{
    const AnimationCurve curve = MakeEditCurve({{0, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}});
    // 0.5 is equally far from 0 and 1, and 2.0 from 1 and 3; both ties go to the earlier key. 2.1
    // is 0.9 from 3 but 1.1 from 1.
    EXPECT_EQ(curve.FindClosestKeyIndex(0.5f), 0);
    EXPECT_EQ(curve.FindClosestKeyIndex(2.0f), 1);
    EXPECT_EQ(curve.FindClosestKeyIndex(2.1f), 2);
    EXPECT_EQ(curve.FindClosestKeyIndex(9.0f), 2);
    EXPECT_EQ(curve.FindClosestKeyIndex(-9.0f), 0);
    // FindIndex gives the left key of the segment around a time. The times of the first and last
    // key give -1, while 2.0 lies between keys 1 and 2.
    EXPECT_EQ(curve.FindIndex(0.0f), -1);
    EXPECT_EQ(curve.FindIndex(3.0f), -1);
    EXPECT_EQ(curve.FindIndex(2.0f), 1);
}

TEST(AnimationCurveEditTest, ExtractCurveRangeCutsAndRetimesTheRange)
{
    const AnimationCurve source = MakeEditCurve({{0, 0, 0, 2}, {1, 1, 1, 1}, {2, 3, 0, 0}});
    AnimationCurve inner;
    // The cuts at 0.5 and 1.5 become interpolated keys, and the start is subtracted from the
    // times: 0.5, 1 and 1.5 turn into 0, 0.5 and 1.
    ASSERT_TRUE(ExtractCurveRange(source, inner, 0.5f, 1.5f));
    EXPECT_EQ(KeyTimes(inner), (std::vector<float>{0, 0.5f, 1}));
    const Keyframe expectedStart = InterpolateKeyframe(source.GetKey(0), source.GetKey(1), 0.5f);
    EXPECT_EQ(inner.GetKey(0).value, expectedStart.value);
    EXPECT_EQ(inner.GetKey(0).outSlope, expectedStart.outSlope);
    AnimationCurve sourceCopy = source;
    for (float t : {0.0f, 0.3f, 0.5f, 0.9f})
        EXPECT_NEAR(inner.EvaluateClamp(t), sourceCopy.EvaluateClamp(t + 0.5f), 1e-5) << t;

    AnimationCurve shifted;
    // No key is made at -1, where the source has none yet. The keys at 0 and 1 move to 1 and 2.
    ASSERT_TRUE(ExtractCurveRange(source, shifted, -1.0f, 1.0f));
    EXPECT_EQ(KeyTimes(shifted), (std::vector<float>{1, 2}));
    EXPECT_EQ(shifted.GetKey(1).value, 1.0f);

    AnimationCurve untouched = MakeEditCurve({{5, 5, 0, 0}});
    // A range of 0.0005 and a source with one key are both refused, and the destination must keep
    // its key at 5.
    EXPECT_FALSE(ExtractCurveRange(source, untouched, 1.0f, 1.0005f));
    EXPECT_FALSE(ExtractCurveRange(MakeEditCurve({{0, 1, 0, 0}}), untouched, 0.0f, 1.0f));
    EXPECT_EQ(KeyTimes(untouched), (std::vector<float>{5}));
}

TEST(AnimationCurveEditTest, InterpolatedKeysKeepStepsAndClampOutsideTheSegment)
{
    const Keyframe left{0, 1, 0, kInfinity};
    const Keyframe right{2, 5, 0, 0};
    const Keyframe inside = InterpolateKeyframe(left, right, 1.0f);
    EXPECT_EQ(inside.value, 1.0f);
    EXPECT_EQ(inside.outSlope, kInfinity);
    const Keyframe after = InterpolateKeyframe(left, right, 3.0f);
    EXPECT_EQ(after.value, 5.0f);
    EXPECT_EQ(after.inSlope, 0.0f);
}

TEST(AnimationCurveEditTest, AddLoopFrameRepeatsTheFirstKeyWithLoopedSlopes)
{
    AnimationCurve curve = MakeEditCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    curve.AddLoopFrame(2.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 0.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, -1.0f);
}

TEST(AnimationCurveEditTest, QuaternionKeysAreMadeContinuousAgainstTheLastKeyFirst)
{
    const Quaternionf q(0.5f, 0.5f, 0.5f, 0.5f);
    const Quaternionf zero(0, 0, 0, 0);
    struct Case
    {
        std::vector<Quaternionf> in;
        Quaternionf out;
    };
    const Case cases[] = {{{q, -q, q}, q}, {{q, q, -q}, -q}};
    for (const Case& c : cases)
    {
        AnimationCurveQuaternion curve;
        float t = 0;
        for (const Quaternionf& value : c.in)
            curve.GetKeys().push_back({t++, value, zero, zero});
        // The first key is aligned with the last before the others follow it. In the second case
        // the last is -q, so the first flips to -q and the rest come after it.
        curve.MakeQuaternionKeysContinuous();
        for (const KeyframeQuaternion& key : curve.GetKeys())
            EXPECT_EQ(key.value, c.out);
    }

    AnimationCurveQuaternion flipped;
    flipped.GetKeys().push_back({0, q, zero, zero});
    flipped.GetKeys().push_back({1, -q, zero, zero});
    flipped.AlignLastQuaternionKey();
    EXPECT_EQ(flipped.GetKey(1).value, q);
}

TEST(AnimationCurveEditTest, ScaleCurveTimeStretchesTimesAndFlattensSlopes)
{
    AnimationCurve curve = MakeEditCurve({{0, 0, 2, 2}, {1, 1, 4, 4}});
    // This call also fills the cache, so the evaluation at 0.6 below would be wrong if scaling
    // kept the old segment.
    const float before = curve.Evaluate(0.3f);
    ScaleCurveTime(curve, 2.0f);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float>{0, 2}));
    EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_NEAR(curve.Evaluate(0.6f), before, 1e-6);
}

TEST(AnimationCurveEditTest, FloatCurvesBuildAVectorCurveComponentByComponent)
{
    const AnimationCurve x = MakeEditCurve({{0, 0, 2, 2}, {1, 2, 2, 2}});
    const AnimationCurve y = MakeEditCurve({{0.5f, 1, 0, 0}, {1, 3, 0, 0}});
    AnimationCurveVector3 position;
    InsertCurveComponent(x, 0, position);
    // y adds a key at 0.5, where x is evaluated as 1. At time 0, before y's first key, y holds its
    // first value 1; z stays 0.
    InsertCurveComponent(y, 1, position);
    ASSERT_EQ(position.GetKeyCount(), 3);
    const Vector3f expected[] = {{0, 1, 0}, {1, 1, 0}, {2, 3, 0}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(position.GetKey(i).time, 0.5f * float(i));
        EXPECT_EQ(position.GetKey(i).value, expected[i]) << i;
    }
    EXPECT_EQ(position.GetKey(1).outSlope.x, 2.0f);
}
} // namespace
