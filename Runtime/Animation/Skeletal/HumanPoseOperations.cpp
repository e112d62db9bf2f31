/*
 * Combines human poses part by part: copying, adding, subtracting, weighting, mirroring, blending
 * and layering. Whole-pose operations go through two visitors, one for muscle values and one for
 * transforms, while masked ones share a third that tests each part's bit first. Muscles are
 * combined as plain numbers; transforms are composed, so operand order matters for them. Look-at
 * data, goal weights and the hand poses' fields other than their muscles are left untouched
 * throughout.
 */
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"

#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/XformBlend.h"

#include <algorithm>
#include <utility>

using namespace math;

namespace
{
constexpr size_t kBodyMuscles = HumanPose::kDoFCount;
constexpr size_t kHandMuscles = HandPose::kDoFCount;
constexpr size_t kGoals = HumanPose::kGoalCount;

int GoalBit(size_t goal) { return HumanPoseMask::kFirstGoalBit + int(goal); }
// Muscle 31 lands on bit 32, the first bit of the mask's second word, so the body muscles span
// both words.
int MuscleBit(size_t muscle) { return HumanPoseMask::kFirstMuscleBit + int(muscle); }

// Applies `f` to every muscle value of the three poses side by side: the body's, then each hand's.
template <class F> void ForEachMuscle(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    for (size_t i = 0; i < kBodyMuscles; ++i)
        out.m_DoFArray[i] = f(a.m_DoFArray[i], b.m_DoFArray[i]);
    for (size_t i = 0; i < kHandMuscles; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[i] = f(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i]);
        out.m_RightHandPose.m_DoFArray[i] = f(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i]);
    }
}

// Applies `f` to the body transform and every goal transform side by side.
template <class F> void ForEachTransform(HumanPose& out, const HumanPose& a, const HumanPose& b, F f)
{
    out.m_RootX = f(a.m_RootX, b.m_RootX);
    for (size_t g = 0; g < kGoals; ++g)
        out.m_GoalArray[g].m_X = f(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
}

void CopyHandMuscles(HandPose& destination, const HandPose& source)
{
    std::copy(source.m_DoFArray, source.m_DoFArray + kHandMuscles, destination.m_DoFArray);
}

// Visits every masked part: `value(destination, source)` for each muscle value of a set bit,
// `transform(destination, source)` for the body transform and each goal of a set bit.
template <class V, class T>
void ForEachMaskedPart(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, V value, T transform)
{
    if (mask.Test(HumanPoseMask::kRootBit))
        transform(destination.m_RootX, source.m_RootX);
    for (size_t g = 0; g < kGoals; ++g)
        if (mask.Test(GoalBit(g)))
            transform(destination.m_GoalArray[g].m_X, source.m_GoalArray[g].m_X);
    for (size_t i = 0; i < kBodyMuscles; ++i)
        if (mask.Test(MuscleBit(i)))
            value(destination.m_DoFArray[i], source.m_DoFArray[i]);
    // A hand's muscles are selected all together by its one bit. That bit is separate from the
    // hand's goal bit, so a mask can take the fingers without the goal, or the reverse.
    for (size_t i = 0; i < kHandMuscles; ++i)
    {
        if (mask.Test(HumanPoseMask::kLeftHandBit))
            value(destination.m_LeftHandPose.m_DoFArray[i], source.m_LeftHandPose.m_DoFArray[i]);
        if (mask.Test(HumanPoseMask::kRightHandBit))
            value(destination.m_RightHandPose.m_DoFArray[i], source.m_RightHandPose.m_DoFArray[i]);
    }
}
} // namespace

// Zeroes the muscles only. The transforms keep their values, so callers that need a full reset
// handle those separately.
void HumanPoseClear(HumanPose& pose)
{
    std::fill(pose.m_DoFArray, pose.m_DoFArray + kBodyMuscles, 0.0f);
    std::fill(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + kHandMuscles, 0.0f);
    std::fill(pose.m_RightHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray + kHandMuscles, 0.0f);
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
        ForEachTransform(destination, source, source, [](const xform& x, const xform&) { return x; });
    std::copy(source.m_DoFArray, source.m_DoFArray + kBodyMuscles, destination.m_DoFArray);
    CopyHandMuscles(destination.m_LeftHandPose, source.m_LeftHandPose);
    CopyHandMuscles(destination.m_RightHandPose, source.m_RightHandPose);
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // With every part selected nothing would survive the reset below, so a plain copy gives the
    // same result.
    if (mask == HumanPoseMask::Full())
    {
        HumanPoseCopy(destination, source);
        return;
    }
    // Reset everything, then copy what the mask selects.
    ForEachTransform(destination, destination, destination, [](const xform&, const xform&) { return xform{}; });
    // The reset happens before the source is read, so with a partial mask `source` must not be the
    // same pose as `destination`.
    HumanPoseClear(destination);
    ForEachMaskedPart(
        destination, source, mask, [](float& d, float s) { d = s; }, [](xform& d, const xform& s) { d = s; });
}

void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    ForEachTransform(out, a, b, [](const xform& x, const xform& y) { return xformMul(x, y); });
    ForEachMuscle(out, a, b, [](float x, float y) { return x + y; });
}

// The inverse of `b` is applied on the left, so that HumanPoseAdd(b, result) composes back to `a`.
// Swapping the operands in either function would break that pairing.
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    ForEachTransform(out, a, b, [](const xform& x, const xform& y) { return xformInvMul(y, x); });
    ForEachMuscle(out, a, b, [](float x, float y) { return x - y; });
}

void HumanPoseWeight(HumanPose& out, const HumanPose& a, float weight)
{
    ForEachTransform(out, a, a, [weight](const xform& x, const xform&) { return xformWeight(x, weight); });
    ForEachMuscle(out, a, a, [weight](float x, float) { return x * weight; });
}

// Only the delta is scaled; the pose itself keeps its full strength. A muscle at 0.5 with a delta
// of 0.2 and weight 0.5 ends at 0.6.
void HumanPoseAddWeighted(HumanPose& pose, const HumanPose& delta, float weight)
{
    ForEachTransform(pose, pose, delta, [weight](const xform& x, const xform& d) { return xformMul(x, xformWeight(d, weight)); });
    ForEachMuscle(pose, pose, delta, [weight](float x, float d) { return x + d * weight; });
}

void HumanPoseMirror(HumanPose& pose)
{
    // Muscles of the middle bones: the ones turning about y and x (sideways) change sign.
    static const int kFlippedMuscles[] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 15, 17};
    for (int muscle : kFlippedMuscles)
        pose.m_DoFArray[muscle] = -pose.m_DoFArray[muscle];
    // Muscles 18 to 25 trade places with 26 to 33, and below 34 to 42 with 43 to 51. Limb values
    // change sides without changing sign, unlike those of the middle bones.
    std::swap_ranges(pose.m_DoFArray + 18, pose.m_DoFArray + 26, pose.m_DoFArray + 26); // legs
    std::swap_ranges(pose.m_DoFArray + 34, pose.m_DoFArray + 43, pose.m_DoFArray + 43); // arms

    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (size_t g = 0; g < kGoals; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        x.t = mirrorTranslation(x.t);
        // The goal's own axes turn half a revolution so that a mirrored foot or hand faces the right way.
        const float4 turn = g < 2 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
        // The turn is multiplied on the right so that it acts in the goal's own frame: about y for
        // feet, about z for hands.
        x.q = normalize(quatMul(mirrorRotation(x.q), turn));
    }
    pose.m_RootX.t = mirrorTranslation(pose.m_RootX.t);
    pose.m_RootX.q = mirrorRotation(pose.m_RootX.q);
    std::swap_ranges(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + kHandMuscles,
                     pose.m_RightHandPose.m_DoFArray);
}

// `out` serves as the accumulator and is cleared first, so it must not be among `poses`. Until the
// final step its transforms hold partial sums, not usable poses.
void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, size_t count)
{
    ForEachTransform(out, out, out, [](const xform&, const xform&) {
        xform sum;
        xformBlendClear(sum);
        return sum;
    });
    HumanPoseClear(out);
    float weightSum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float w = weights[i];
        // Muscle sums are not divided by the total weight: 0.4 at weight 0.5 plus 0.8 at weight
        // 0.25 gives 0.4. Only the transforms receive the weight sum, at the end.
        ForEachMuscle(out, out, *poses[i], [w](float sum, float value) { return sum + w * value; });
        ForEachTransform(out, out, *poses[i], [w](const xform& sum, const xform& x) {
            xform result = sum;
            xformBlendAdd(result, x, w);
            return result;
        });
        weightSum += w;
    }
    ForEachTransform(out, out, out, [weightSum](const xform& sum, const xform&) {
        xform result = sum;
        xformBlendFinish(result, weightSum);
        return result;
    });
}

void HumanPoseOverrideLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    if (weight <= 0)
        return;
    // Weights of 1 or more copy the source outright, so the blend below never extrapolates.
    if (weight >= 1)
    {
        ForEachMaskedPart(
            destination, source, mask, [](float& d, float s) { d = s; }, [](xform& d, const xform& s) { d = s; });
        return;
    }
    // At weight 0.25, a muscle at 0.8 overridden by 0.4 becomes 0.1 + 0.6 = 0.7. Parts outside the
    // mask keep their values.
    ForEachMaskedPart(
        destination, source, mask, [weight](float& d, float s) { d = weight * s + (1 - weight) * d; },
        [weight](xform& d, const xform& s) { d = xformLerp(d, s, weight); });
}

void HumanPoseAdditiveLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    if (weight <= 0)
        return;
    // Unlike the override layer, weights above 1 are not capped here, and the summed muscles may
    // pass the -1 to 1 range.
    ForEachMaskedPart(
        destination, source, mask, [weight](float& d, float s) { d += weight * s; },
        [weight](xform& d, const xform& s) { d = xformMul(d, xformWeight(s, weight)); });
}

bool HumanPoseMaskHasLegs(const HumanPoseMask& mask)
{
    // These are the same two leg ranges that mirroring swaps. One missing muscle is enough to
    // answer false; the foot goals' bits are not considered.
    for (size_t muscle = 18; muscle <= 33; ++muscle)
        if (!mask.Test(MuscleBit(muscle)))
            return false;
    return true;
}
