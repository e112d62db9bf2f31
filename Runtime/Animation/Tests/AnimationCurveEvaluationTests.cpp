// Evaluating keyframe curves: the scipy Hermite reference, wrap modes, steps, degenerate curves and the
// evaluation caches.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Math/FloatConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Checks the three ways to evaluate a curve against known values: Evaluate, which wraps and
// caches, EvaluateUncached, which wraps without the cache, and EvaluateClamp, which ignores the
// wrap modes. Records of this type pair a reference curve with its samples, and MakeCurve turns
// their keys and modes into a real curve. Samples outside the key range hold wrapped values, so
// the clamped test compares with them only inside the range. Order matters in the cache tests,
// because an earlier evaluation leaves behind the segment that a later one may reuse.
struct HermiteReferenceCurve
{
    const char* name;
    int preInfinity;
    int postInfinity;
    std::vector<Keyframe> keys;
    std::vector<std::pair<float, double>> samples; // time, expected value
};

// The included file supplies the initializers, so its entries depend on the order of the struct's
// members.
const HermiteReferenceCurve kHermiteReferenceCurves[] = {
#include "Runtime/Animation/Tests/Fixtures/HermiteReference.inc"
};

// Takes the internal infinity modes, not the wrap mode codes that SetPreInfinity and
// SetPostInfinity accept. The keys are stored as given, so they must already be in time order.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, int pre = kInfinityClamp,
                         int post = kInfinityClamp)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.GetKeys().push_back(key);
    curve.SetPreInfinityInternal(pre);
    curve.SetPostInfinityInternal(post);
    return curve;
}

// Keys (0, 0) and (1, 1) with flat slopes: a smoothstep.
AnimationCurve MakeSmoothstep(int pre, int post)
{
    return MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}, pre, post);
}

TEST(AnimationCurveEvaluateTest, MatchesTheHermiteReferenceInsideAndWrappedOutsideTheKeys)
{
    for (const HermiteReferenceCurve& reference : kHermiteReferenceCurves)
    {
        SCOPED_TRACE(reference.name);
        AnimationCurve forward = MakeCurve(reference.keys, reference.preInfinity, reference.postInfinity);
        // Copied before the first evaluation, so the backward pass starts with a cache of its own
        // that the forward pass has not touched.
        AnimationCurve backward = forward;
        for (const auto& sample : reference.samples)
        {
            EXPECT_NEAR(forward.Evaluate(sample.first), sample.second, 1e-5)
                << "cached, t = " << sample.first;
            EXPECT_NEAR(forward.EvaluateUncached(sample.first), sample.second, 1e-5)
                << "t = " << sample.first;
        }
        // Going back through the samples leaves cached segments through their start instead of
        // their end, which checks the other bound of the cache.
        for (auto it = reference.samples.rbegin(); it != reference.samples.rend(); ++it)
            EXPECT_NEAR(backward.Evaluate(it->first), it->second, 1e-5) << "backward, t = " << it->first;
    }
}

TEST(AnimationCurveEvaluateTest, ClampedEvaluationMatchesTheReferenceInsideAndHoldsTheEndValues)
{
    for (const HermiteReferenceCurve& reference : kHermiteReferenceCurves)
    {
        SCOPED_TRACE(reference.name);
        // Repeat and ping-pong would give other values outside the keys, so holding the end values
        // shows that EvaluateClamp does not look at the modes.
        AnimationCurve curve = MakeCurve(reference.keys, kInfinityRepeat, kInfinityPingPong);
        const std::pair<float, float> range = curve.GetRange();
        for (const auto& sample : reference.samples)
        {
            const float t = sample.first;
            if (t < range.first)
                EXPECT_EQ(curve.EvaluateClamp(t), reference.keys.front().value) << t;
            else if (t > range.second)
                EXPECT_EQ(curve.EvaluateClamp(t), reference.keys.back().value) << t;
            else
                EXPECT_NEAR(curve.EvaluateClamp(t), sample.second, 1e-5) << t;
        }
    }
}

TEST(AnimationCurveEvaluateTest, EmptyAndOneKeyCurvesAreConstantWhateverTheModes)
{
    for (int mode : {kInfinityPingPong, kInfinityRepeat, kInfinityClamp})
    {
        AnimationCurve empty = MakeCurve({}, mode, mode);
        // The slope of 2 must have no effect: with a single key there is no segment to
        // interpolate, and the value stays 4 on both sides.
        AnimationCurve one = MakeCurve({{1, 4, 2, 2}}, mode, mode);
        for (float t : {-3.0f, 0.0f, 1.0f, 7.5f})
        {
            EXPECT_EQ(empty.Evaluate(t), 0.0f);
            EXPECT_EQ(empty.EvaluateUncached(t), 0.0f);
            EXPECT_EQ(one.Evaluate(t), 4.0f);
            EXPECT_EQ(one.EvaluateClamp(t), 4.0f);
        }
    }
}

TEST(AnimationCurveEvaluateTest, ClampedEvaluationOfAnEmptyCurveIsZeroForEveryValueType)
{
    AnimationCurve scalar;
    AnimationCurveVector3 vector;
    AnimationCurveQuaternion rotation;
    EXPECT_EQ(scalar.EvaluateClamp(1.0f), 0.0f);
    EXPECT_EQ(vector.EvaluateClamp(1.0f), Vector3f(0, 0, 0));
    // The result is the zero quaternion, not the identity, so it is not a usable rotation until a
    // caller deals with it.
    EXPECT_EQ(rotation.EvaluateClamp(-1.0f), Quaternionf(0, 0, 0, 0));
}

TEST(AnimationCurveEvaluateTest, SmoothstepWrapsByMode)
{
    struct Case
    {
        int mode;
        float t;
        float expected;
    };
    // Smoothstep: 0.25 -> 0.15625, 0.75 -> 0.84375.
    const Case cases[] = {
        {kInfinityClamp, 0.5f, 0.5f},        {kInfinityClamp, 2.0f, 1.0f},
        {kInfinityRepeat, 2.0f, 0.0f},       {kInfinityPingPong, 2.0f, 0.0f},
        {kInfinityRepeat, 1.25f, 0.15625f},  {kInfinityPingPong, 1.25f, 0.84375f},
        {kInfinityRepeat, -0.75f, 0.15625f}, {kInfinityPingPong, -0.25f, 0.15625f},
    };
    // Over the range 0 to 1, repeat takes 1.25 to 0.25 and -0.75 to 0.25. Ping-pong runs back
    // after 1, so 1.25 becomes 0.75, and -0.25 is mirrored to 0.25.
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeSmoothstep(c.mode, c.mode);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-6) << "mode " << c.mode << " t " << c.t;
        EXPECT_NEAR(curve.EvaluateUncached(c.t), c.expected, 1e-6) << "mode " << c.mode << " t " << c.t;
    }
}

TEST(AnimationCurveEvaluateTest, RepeatGivesTheFirstValueAtTheLastKeyWhileClampedGivesTheLast)
{
    AnimationCurve curve = MakeSmoothstep(kInfinityRepeat, kInfinityRepeat);
    // Under repeat, the last key's time already belongs to the next repetition and wraps to 0.
    // EvaluateClamp does not wrap, so it reaches the last key's value.
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(1.0f), 1.0f);
    // The repeat cache covers one repetition of the segment: later times in it still evaluate right.
    EXPECT_NEAR(curve.Evaluate(3.5f), 0.5f, 1e-6);
    // 3.75 lies in the same repetition, 3 to 4, as the call before it. It must be evaluated as
    // 0.75 within the segment, not from the earlier 0.5.
    EXPECT_NEAR(curve.Evaluate(3.75f), 0.84375f, 1e-6);
}

TEST(AnimationCurveEvaluateTest, PositiveInfiniteSlopesHoldTheLeftValueAndNegativeOnesDoNot)
{
    struct Case
    {
        float leftOut;
        float rightIn;
        bool stepped;
    };
    // One positive infinite slope is enough, on either side of the segment, to hold the left value
    // of 2. For the negative one the test asks only that the result is not 2.
    const Case cases[] = {{kInfinity, 0, true}, {0, kInfinity, true}, {-kInfinity, 0, false}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({{0, 2, 0, c.leftOut}, {1, 6, c.rightIn, 0}});
        for (float t : {0.25f, 0.5f, 0.9f})
        {
            if (c.stepped)
            {
                EXPECT_EQ(curve.Evaluate(t), 2.0f) << t;
                EXPECT_EQ(curve.EvaluateClamp(t), 2.0f) << t;
                EXPECT_EQ(curve.EvaluateUncached(t), 2.0f) << t;
            }
            else
                EXPECT_NE(curve.Evaluate(t), 2.0f) << t;
        }
    }
}

TEST(AnimationCurveEvaluateTest, VectorStepsPerComponentAndQuaternionStepsWhole)
{
    AnimationCurveVector3 vector;
    // Only y has an infinite slope, so y holds 0 while x and z, with flat slopes, are halfway from
    // 0 to 2.
    vector.GetKeys().push_back({0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, kInfinity, 0)});
    vector.GetKeys().push_back({1, Vector3f(2, 2, 2), Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
    const Vector3f v = vector.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 1.0f);

    AnimationCurveQuaternion rotation;
    const Quaternionf zero(0, 0, 0, 0);
    // A single infinite component is enough to hold the entire quaternion at the left key, since
    // its components are not stepped separately.
    rotation.GetKeys().push_back({0, Quaternionf(0, 0, 0, 1), zero, Quaternionf(0, kInfinity, 0, 0)});
    rotation.GetKeys().push_back({1, Quaternionf(1, 1, 1, 0), zero, zero});
    EXPECT_EQ(rotation.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurveEvaluateTest, EqualKeyTimesEvaluateWithoutDividingByZero)
{
    // Two keys share time 1, so the segment between them has length zero. At exactly 1.0 the later
    // key wins and gives 3.
    AnimationCurve curve = MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}, {1, 3, 1, 1}, {2, 0, 1, 1}});
    for (float t : {0.5f, 1.0f, 1.00005f, 1.5f})
    {
        EXPECT_TRUE(std::isfinite(curve.Evaluate(t))) << t;
        EXPECT_TRUE(std::isfinite(curve.EvaluateClamp(t))) << t;
    }
    EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
}

TEST(AnimationCurveEvaluateTest, AZeroLengthKeyRangeWrapsToItsStart)
{
    EXPECT_EQ(RepeatTime(3.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(PingPongTime(3.0f, 0.0f), 0.0f);
    for (int mode : {kInfinityRepeat, kInfinityPingPong})
    {
        // Both keys are at time 1, so the range has no length to divide by. They share the value
        // 5, so the result does not depend on which one is used.
        AnimationCurve curve = MakeCurve({{1, 5, 0, 0}, {1, 5, 0, 0}}, mode, mode);
        EXPECT_EQ(curve.WrapTime(3.0f), 1.0f);
        EXPECT_EQ(curve.Evaluate(3.0f), 5.0f) << mode;
        EXPECT_EQ(curve.Evaluate(-3.0f), 5.0f) << mode;
    }
}

TEST(AnimationCurveEvaluateTest, ClampedCacheBeforeTheFirstKeyReachesAThousandSecondsBack)
{
    AnimationCurve curve = MakeSmoothstep(kInfinityClamp, kInfinityClamp);
    EXPECT_EQ(curve.EvaluateClamp(-5.0f), 0.0f);
    // Change a key behind the cache's back: a hit still answers from the cache, a miss sees the change.
    curve.GetKeys()[0].value = 7.0f;
    // -5.5 is answered from the cache filled at -5, so it still gives 0. -1005.5 is over a
    // thousand seconds before both that time and the first key, so it reads the keys again. Code
    // that writes through GetKeys cannot count on the cache noticing.
    EXPECT_EQ(curve.EvaluateClamp(-5.5f), 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(-1005.5f), 7.0f);
}

TEST(AnimationCurveEvaluateTest, SettingAModeDropsWhatTheCacheHeld)
{
    AnimationCurve curve = MakeSmoothstep(kInfinityClamp, kInfinityClamp);
    EXPECT_EQ(curve.Evaluate(2.0f), 1.0f);
    // Code 2 is repeat, which wraps 2.0 to 0. The clamped segment cached by the call above would
    // still answer 1.
    curve.SetPostInfinity(2);
    EXPECT_EQ(curve.Evaluate(2.0f), 0.0f);
}

TEST(AnimationCurveEvaluateTest, WrapModeCodesMapToInfinityModesAndBack)
{
    const std::pair<int, int> set[] = {{0, kInfinityClamp},
                                       {1, kInfinityClamp},
                                       {2, kInfinityRepeat},
                                       {4, kInfinityPingPong},
                                       {8, kInfinityClamp}};
    for (const auto& c : set)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.first);
        curve.SetPostInfinity(c.first);
        EXPECT_EQ(curve.GetPreInfinityInternal(), c.second) << c.first;
        EXPECT_EQ(curve.GetPostInfinityInternal(), c.second) << c.first;
        // The way back loses detail: codes 0, 1 and 8 all become clamp, and clamp reads back as 8.
        EXPECT_EQ(curve.GetPostInfinity(), c.first == 2 || c.first == 4 ? c.first : 8) << c.first;
    }
}
} // namespace
