/*
 * Turns a clip at two times, previous and current, into a pose and the root motion between them.
 * The root is split into a ground frame of position and heading, and whatever remains relative to
 * that frame. The frames are moved by an offset taken from the start frame, then held at the start
 * where loop blending asks for it; their differences give the motion delta, while the remainder
 * stays in the humanoid pose. The previous time is sampled again at each evaluation rather than
 * remembered. For humanoids, results are mirrored near the end, after the loop correction.
 */
#include "Runtime/Animation/Skeletal/MuscleClipEvaluation.h"

#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"

#include <cmath>

using namespace math;

namespace
{
constexpr float kClipDegreesToRadians = 3.14159265358979f / 180.0f;

// A frame keeping only a transform's position and heading.
xform GroundFrame(const xform& x) { return {x.t, quatYaw(x.q), x.s}; }

xform MirrorX(const xform& x) { return {mirrorTranslation(x.t), mirrorRotation(x.q), x.s}; }

// A negative curve index returns `missing` without touching `values`, which is what lets a clip
// without curves pass a null pointer.
float StoredValue(const ClipMuscleConstant& constant, const float* values, int channel, float missing)
{
    const SInt32 curve = constant.m_IndexArray[channel];
    return curve < 0 ? missing : values[curve];
}

// Below this squared length a sampled rotation has no direction left to normalise.
constexpr float kLeastRotationLengthSq = 1e-20f;

// A transform from seven channel values read by `value(channel, missing)`. A rotation the curves leave
// without length, (0, 0, 0, 0) or not a number, would spread NaN through every pose and transform built
// on it: it becomes the identity, and `lost` is set.
template <class Read> xform ChannelsToX(int base, Read value, bool& lost)
{
    xform x;
    x.t = {value(base, 0.0f), value(base + 1, 0.0f), value(base + 2, 0.0f), 0};
    // The fallback for w is 1, so four absent rotation curves read as (0, 0, 0, 1), the identity,
    // and do not count as lost.
    const float4 q{value(base + 3, 0.0f), value(base + 4, 0.0f), value(base + 5, 0.0f), value(base + 6, 1.0f)};
    const float lengthSq = dot(q, q);
    // NaN fails the comparison and an infinite length fails isfinite, so both end in the else
    // branch. `lost` is set but not cleared here, so one flag can gather the outcome of several
    // reads.
    if (lengthSq > kLeastRotationLengthSq && std::isfinite(lengthSq))
        x.q = normalize(q);
    else
        lost = true;
    return x;
}

// The translation and rotation every frame of one evaluation is moved by, from its start frame.
struct FrameOffset
{
    float4 t;
    float4 q;
};

FrameOffset MakeOffset(const ClipMuscleConstant& constant, const xform& start)
{
    FrameOffset offset{{0, constant.m_Level, 0, 0}, {}};
    if (constant.m_KeepOriginalPositionY)
        offset.t.y -= start.t.y;
    if (constant.m_KeepOriginalPositionXZ)
    {
        offset.t.x -= start.t.x;
        offset.t.z -= start.t.z;
    }
    offset.q = quatFromHalfTan(float4{0, halfTan(constant.m_OrientationOffsetY * kClipDegreesToRadians), 0, 0});
    // Undoing the start's heading first brings the start out at the configured one: with a start
    // at 30° and an offset of 10° the turn is -20°, and ApplyOffset takes the start to 10°.
    // `start` must hold heading alone, or its tilt would leak into the other frames.
    if (constant.m_KeepOriginalOrientation)
        offset.q = normalize(quatMul(offset.q, quatConj(start.q)));
    return offset;
}

// The translation is added without being turned by offset.q, so a frame turns about its own
// position and the path between frames keeps its direction.
void ApplyOffset(const FrameOffset& offset, xform& frame)
{
    frame.t = frame.t + offset.t;
    frame.q = normalize(quatMul(offset.q, frame.q));
}

// A looped clip's frames keep the start's heading or height or ground position where it loop-blends them.
void ApplyLoopBlend(const ClipMuscleConstant& constant, const xform& start, xform& frame)
{
    if (constant.m_LoopBlendOrientation)
        frame.q = start.q;
    if (constant.m_LoopBlendPositionY)
        frame.t.y = start.t.y;
    if (constant.m_LoopBlendPositionXZ)
    {
        frame.t.x = start.t.x;
        frame.t.z = start.t.z;
    }
}

// The step from the previous frame to the current one, across the clip's end or start when a looping
// clip wrapped, reduced to what root motion carries: a turn about +Y and the translations not loop-blended.
xform MotionDelta(const ClipMuscleConstant& constant, const ClipInput& input, const xform& previous,
                  const xform& current, const xform& start, const xform& stop, float previousN, float currentN)
{
    xform delta;
    if (constant.m_LoopBlend)
    {
        const float step = currentN - previousN;
        // A normalised step of more than half a cycle is read as a wrap. From 0.9 to 0.1 the step
        // is -0.8, so the motion runs from the previous frame to the stop, then from the start to
        // the current frame. On a straight path from z 0 to z 2 that gives 0.2 + 0.2 = 0.4, not
        // -1.6. A rise above 0.5 is a wrap played backwards, with start and stop exchanged.
        if (std::fabs(step) > 0.5f)
        {
            if (previousN > currentN)
                delta = xformInvMul(previous, xformMul(stop, xformInvMul(start, current)));
            else
                delta = xformInvMul(previous, xformMul(start, xformInvMul(stop, current)));
        }
        else if (previousN != currentN)
            delta = xformInvMul(previous, current);
    }
    else if (input.m_Time != input.m_PreviousTime)
        delta = xformInvMul(previous, current);

    // In half-angle tangents, clearing x and z keeps the turn about Y, and clearing y too leaves
    // the identity. For a humanoid, loop-blended motion stays in the pose instead, since
    // ApplyLoopBlend held the frame still under the same flags.
    float4 yaw = quatToHalfTan(delta.q);
    yaw.x = 0;
    yaw.z = 0;
    if (constant.m_LoopBlendPositionY)
        delta.t.y = 0;
    if (constant.m_LoopBlendPositionXZ)
    {
        delta.t.x = 0;
        delta.t.z = 0;
    }
    if (constant.m_LoopBlendOrientation)
        yaw.y = 0;
    delta.q = quatFromHalfTan(yaw);
    return delta;
}

// x composed with itself `count` times, by repeated squaring so that a target many cycles ahead costs
// a few dozen products at most.
xform RepeatX(xform x, float count)
{
    xform result;
    // A fraction rounds up, so 0.5 gives one repeat. Counts near 2^64 are capped because
    // converting a float beyond the integer's range is undefined.
    UInt64 remaining = count >= 1.8e19f ? ~UInt64(0) : UInt64(std::ceil(count));
    for (; remaining != 0; remaining >>= 1)
    {
        // x holds the original raised to 1, 2, 4 and so on. For a count of 5, binary 101, the
        // first and third rounds multiply in x and x⁴.
        if (remaining & 1)
            result = xformMul(result, x);
        x = xformMul(x, x);
    }
    return result;
}

// Lowers a frame to the lower of its two feet when it stands above them.
void LowerToFeet(xform& frame, const xform& leftFoot, const xform& rightFoot)
{
    const float lowest = leftFoot.t.y < rightFoot.t.y ? leftFoot.t.y : rightFoot.t.y;
    if (!(frame.t.y < lowest))
        frame.t.y = lowest;
}

// `axis` is a unit vector with w 0, which as a quaternion is a 180° turn. Multiplying from the
// right turns about the transform's own axis.
xform TurnHalf(const xform& x, const float4& axis) { return {x.t, normalize(quatMul(x.q, axis)), x.s}; }
} // namespace

xform SampleClipX(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int base, bool& lostRotation)
{
    ClipCurveSampler sampler(*constant.m_Clip, time, memory);
    return ChannelsToX(
        base,
        [&](int channel, float missing) {
            const SInt32 curve = constant.m_IndexArray[channel];
            return curve < 0 ? missing : sampler.Value(UInt32(curve));
        },
        lostRotation);
}

void ClipValuesToHumanPose(const ClipMuscleConstant& constant, ClipOutput& output)
{
    // A clip without curves has no value array; its channel indices are all -1.
    const ValueArray* array = output.m_Values != nullptr ? output.m_Values->m_Values : nullptr;
    const float* values = array != nullptr ? array->m_FloatValues.Get() : nullptr;
    const auto read = [&](int channel, float missing) { return StoredValue(constant, values, channel, missing); };
    HumanPose& pose = output.m_Pose;
    pose.m_RootX = ChannelsToX(kRootChannels, read, output.m_LostRotation);
    for (size_t g = 0; g < HumanPose::kGoalCount; ++g)
        pose.m_GoalArray[g].m_X = ChannelsToX(kGoalChannels + 7 * int(g), read, output.m_LostRotation);
    for (size_t m = 0; m < HumanPose::kDoFCount; ++m)
        pose.m_DoFArray[m] = read(kBodyMuscleChannels + int(m), 0.0f);
    for (size_t m = 0; m < HandPose::kDoFCount; ++m)
    {
        pose.m_LeftHandPose.m_DoFArray[m] = read(kLeftHandChannels + int(m), 0.0f);
        pose.m_RightHandPose.m_DoFArray[m] = read(kRightHandChannels + int(m), 0.0f);
    }
}

void EvaluateRootMotion(const ClipMuscleConstant& constant, const ClipInput& input, ClipOutput& output,
                        LeafClipMemory& memory)
{
    // Cleared before the early return, so a clip without motion curves reports no motion instead
    // of leftovers. The start and stop outputs are not written on that path.
    output.m_MotionDeltaX = xform();
    output.m_MotionX = xform();
    if (constant.m_IndexArray[kMotionChannels] == -1 || constant.m_Clip.IsNull())
        return;
    const float previousN = ClipNormalizedTime(constant, input.m_PreviousTime, input.m_CycleOffset, input.m_Reverse);
    const float currentN = ClipNormalizedTime(constant, input.m_Time, input.m_CycleOffset, input.m_Reverse);
    ClipMemory& clipMemory = *memory.m_ClipMemory;
    const auto yawOnly = [](xform x) {
        x.q = quatYaw(x.q);
        return x;
    };
    xform start = yawOnly(constant.m_MotionStartX);
    xform stop = yawOnly(constant.m_MotionStopX);
    bool& lost = output.m_LostRotation;
    xform previous = yawOnly(SampleClipX(constant, clipMemory, ClipTimeAt(constant, previousN), kMotionChannels, lost));
    xform current = yawOnly(SampleClipX(constant, clipMemory, ClipTimeAt(constant, currentN), kMotionChannels, lost));

    // The order matters: the offset comes from the unmoved start, then moves all four frames
    // including the start, and the loop blend copies from the moved start.
    const FrameOffset offset = MakeOffset(constant, start);
    for (xform* frame : {&start, &stop, &previous, &current})
        ApplyOffset(offset, *frame);
    for (xform* frame : {&stop, &previous, &current})
        ApplyLoopBlend(constant, start, *frame);

    output.m_MotionX = current;
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;
    output.m_MotionDeltaX = MotionDelta(constant, input, previous, current, start, stop, previousN, currentN);
}

void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipInput& input, ClipOutput& output,
                       LeafClipMemory& memory)
{
    if (constant.m_Clip.IsNull())
        return;
    ClipMemory& clipMemory = *memory.m_ClipMemory;
    const auto sampleX = [&](float time, int base) {
        return SampleClipX(constant, clipMemory, time, base, output.m_LostRotation);
    };
    const auto goalBase = [](int goal) { return kGoalChannels + 7 * goal; };

    const float previousN = ClipNormalizedTime(constant, input.m_PreviousTime, input.m_CycleOffset, input.m_Reverse);
    const float previousT = ClipTimeAt(constant, previousN);
    float currentLoops = 0;
    const float currentN =
        ClipNormalizedTime(constant, input.m_Time, input.m_CycleOffset, input.m_Reverse, &currentLoops);
    const float currentT = ClipTimeAt(constant, currentN);
    output.m_NormalizedTime = currentN;
    // Two mirrors cancel: with both flags set nothing is mirrored.
    const bool mirror = constant.m_Mirror != input.m_Mirror;

    const xform stopX = xformMulInv(constant.m_StartX, constant.m_DeltaPose.m_RootX);
    xform previousRoot = sampleX(previousT, kRootChannels);
    xform previousGoal0 = sampleX(previousT, goalBase(0));
    xform previousGoal1 = sampleX(previousT, goalBase(1));

    // The current curves go into the value array and ClipValuesToHumanPose reads them back, so
    // this must come first. Previous and target times use sampleX, which leaves the array alone.
    if (output.m_Values != nullptr && output.m_Values->m_Values != nullptr)
        SampleClip(*constant.m_Clip, currentT, clipMemory, *output.m_Values->m_Values);
    ClipValuesToHumanPose(constant, output);
    HumanPose& pose = output.m_Pose;
    xform currentRoot = pose.m_RootX;

    xform start = GroundFrame(constant.m_StartX);
    xform stop = GroundFrame(stopX);
    xform previous = GroundFrame(previousRoot);
    xform current = GroundFrame(currentRoot);

    // A target time of exactly 1 means the clip's end: the root is stopX, not a sample, and the
    // loop count stays 0.
    float targetN = 1, targetT = constant.m_StopTime, targetLoops = 0;
    xform targetRoot = stopX;
    if (input.m_TargetTime != 1.0f)
    {
        targetN = ClipNormalizedTime(constant, input.m_TargetTime, input.m_CycleOffset, input.m_Reverse, &targetLoops);
        targetT = ClipTimeAt(constant, targetN);
        targetRoot = sampleX(targetT, kRootChannels);
    }
    xform target = GroundFrame(targetRoot);

    // Goals are 0 to 3; a target index beyond the hands names no goal.
    int goal = input.m_TargetIndex - 2;
    if (goal > 3)
        goal = -1;
    // The target will be reflected later, so the opposite side is sampled here: 0 pairs with 1,
    // and 2 with 3.
    if (goal >= 0 && mirror)
        goal = goal % 2 == 0 ? goal + 1 : goal - 1;
    xform targetGoal = goal >= 0 ? sampleX(targetT, goalBase(goal)) : xform();

    // Goals are relative to the root, so root times goal places a foot in the clip's space. All
    // five frames follow the same rule; lowering some of them alone would appear as vertical
    // motion between frames.
    if (constant.m_HeightFromFeet)
    {
        const HumanPose& delta = constant.m_DeltaPose;
        LowerToFeet(start, xformMul(constant.m_StartX, constant.m_LeftFootStartX),
                    xformMul(constant.m_StartX, constant.m_RightFootStartX));
        LowerToFeet(stop, xformMul(stopX, xformMulInv(constant.m_LeftFootStartX, delta.m_GoalArray[0].m_X)),
                    xformMul(stopX, xformMulInv(constant.m_RightFootStartX, delta.m_GoalArray[1].m_X)));
        LowerToFeet(previous, xformMul(previousRoot, previousGoal0), xformMul(previousRoot, previousGoal1));
        LowerToFeet(current, xformMul(currentRoot, pose.m_GoalArray[0].m_X), xformMul(currentRoot, pose.m_GoalArray[1].m_X));
        LowerToFeet(target, xformMul(targetRoot, sampleX(targetT, goalBase(0))),
                    xformMul(targetRoot, sampleX(targetT, goalBase(1))));
    }

    // Taken after LowerToFeet because the offset may use the start's height, which that step can
    // change.
    const FrameOffset offset = MakeOffset(constant, start);
    for (xform* frame : {&start, &stop, &previous, &current, &target})
        ApplyOffset(offset, *frame);
    for (xform* frame : {&stop, &previous, &current, &target})
        ApplyLoopBlend(constant, start, *frame);

    // From here the roots are relative to their own frames: a root at (0, 1, 3.1) over an unturned
    // frame at (0, 0, 3) becomes (0, 1, 0.1).
    previousRoot = xformInvMul(previous, previousRoot);
    currentRoot = xformInvMul(current, currentRoot);
    targetRoot = xformInvMul(target, targetRoot);

    if (constant.m_LoopBlend)
    {
        // The mismatch between the clip's end and its start is spread over the cycle.
        HumanPoseAddWeighted(pose, constant.m_DeltaPose, currentN);
        previousGoal0 = xformMul(previousGoal0, xformWeight(constant.m_DeltaPose.m_GoalArray[0].m_X, previousN));
        previousGoal1 = xformMul(previousGoal1, xformWeight(constant.m_DeltaPose.m_GoalArray[1].m_X, previousN));
        // The step from the end root to the start root, both measured in their own ground frames,
        // so the distance travelled in a cycle is not blended away as an error.
        const xform mismatch =
            xformInvMul(xformInvMul(stop, stopX), xformInvMul(start, constant.m_StartX));
        previousRoot = xformMul(previousRoot, xformWeight(mismatch, previousN));
        currentRoot = xformMul(currentRoot, xformWeight(mismatch, currentN));
        targetRoot = xformMul(targetRoot, xformWeight(mismatch, targetN));
        // With the current time in loop 2 and the target in loop 5, three start-to-stop steps are
        // added. A target in the same or an earlier loop is left as it is.
        const float cyclesAhead = targetLoops - currentLoops;
        if (cyclesAhead > 0)
            target = xformMul(target, RepeatX(xformInvMul(start, stop), cyclesAhead));
        if (goal >= 0)
            targetGoal = xformMul(targetGoal, xformWeight(constant.m_DeltaPose.m_GoalArray[goal].m_X, targetN));
    }

    // Replaces whatever root the pose held, since currentRoot received its own correction above.
    // The goals go from root-relative to frame-relative and so need that corrected root.
    pose.m_RootX = currentRoot;
    for (HumanGoal& poseGoal : pose.m_GoalArray)
        poseGoal.m_X = xformMul(currentRoot, poseGoal.m_X);
    // These feet are relative to the previous ground frame, so comparing them with the pose's feet
    // has to take the motion delta into account.
    output.m_LeftFootPrevX = xformMul(previousRoot, previousGoal0);
    output.m_RightFootPrevX = xformMul(previousRoot, previousGoal1);
    output.m_MotionX = xform();
    output.m_MotionDeltaX = MotionDelta(constant, input, previous, current, start, stop, previousN, currentN);
    output.m_TargetX = xformInvMul(current, target);

    if (mirror)
    {
        HumanPoseMirror(pose);
        output.m_MotionDeltaX = MirrorX(output.m_MotionDeltaX);
        output.m_TargetX = MirrorX(output.m_TargetX);
        const float4 halfTurnY{0, 1, 0, 0};
        // Saved because the left slot is overwritten before the right foot is built from it.
        const xform leftFoot = output.m_LeftFootPrevX;
        output.m_LeftFootPrevX = TurnHalf(MirrorX(output.m_RightFootPrevX), halfTurnY);
        output.m_RightFootPrevX = TurnHalf(MirrorX(leftFoot), halfTurnY);
        if (input.m_TargetIndex > 0)
            targetRoot = MirrorX(targetRoot);
        if (input.m_TargetIndex > 1)
            targetGoal = TurnHalf(MirrorX(targetGoal), input.m_TargetIndex <= 3 ? halfTurnY : float4{0, 0, 1, 0});
    }
    // The target is a chain multiplied in this order: target frame relative to the current one,
    // root relative to that frame, goal relative to that root. Index 0 stops at the frame and
    // index 1 at the root.
    if (input.m_TargetIndex > 0)
        output.m_TargetX = xformMul(output.m_TargetX, targetRoot);
    if (input.m_TargetIndex > 1)
        output.m_TargetX = xformMul(output.m_TargetX, targetGoal);
}
