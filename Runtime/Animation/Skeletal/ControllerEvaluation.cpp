/*
 * Blends the layers into the avatar's output, the base layer first and the others over it by
 * weight, then works out the root's movement and steadies the feet. EvaluateController comes
 * first, as it produces the motion, the IK goals and, for a humanoid, the predicted root that the
 * other two functions build on. StabilizeFoot takes the root's speed from the step between the
 * stored root and the predicted one, a step that vanishes once IntegrateRootMotion has stored the
 * same product. The node flags are shared by all layers, so their bits carry over unless a step
 * clears them.
 */
#include "Runtime/Animation/Skeletal/ControllerEvaluation.h"

#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"
#include "Runtime/Utilities/PrefetchBlock.h"

#include <algorithm>
#include <cmath>

using namespace math;

namespace
{
constexpr UInt32 kNodeChannelBits = 0x7F7u; // the channels of the clip converted last
constexpr int kLeftFootGoalBit = HumanPoseMask::kFirstGoalBit;
constexpr int kRightFootGoalBit = HumanPoseMask::kFirstGoalBit + 1;

// Foot transforms gathered over the layers in the same way as the root motion, for FeetPivot to
// compare with the pivot remembered from the previous call. A side the base layer does not write
// starts from a default xform.
struct PivotSources
{
    xform left;
    xform right;
};

float4 Lerp(const float4& a, const float4& b, float t) { return a + (b - a) * t; }

// Changes only the kSkeletonNodeInMask bit. Nodes that the mask does not list keep what the layers
// before left them, starting from the set bits EvaluateController gives every node.
void ApplyLayerMask(const SkeletonMask* mask, UInt32* flags, UInt32 nodes)
{
    if (mask == nullptr)
    {
        for (UInt32 n = 0; n < nodes; ++n)
            flags[n] |= kSkeletonNodeInMask;
        return;
    }
    for (UInt32 e = 0; e < mask->m_Count; ++e)
    {
        const SkeletonMaskElement& element = mask->m_Data[e];
        // A mask may name nodes this skeleton does not have; they are skipped, as writing them
        // would run past the flags.
        if (element.m_Index >= nodes)
            continue;
        if (element.m_Weight > 0)
            flags[element.m_Index] |= kSkeletonNodeInMask;
        else
            flags[element.m_Index] &= ~kSkeletonNodeInMask;
    }
}

// The mask of a layer above the base one: a hand pose only for a hand the avatar has.
HumanPoseMask UpperLayerMask(const HumanLayerConstant& layer, const Human& human)
{
    HumanPoseMask mask = layer.m_BodyMask;
    // The hand bits lie in the mask's second word, so 32 is taken off to get the shift: a bit
    // numbered 40 would be bit 8 of word1.
    const UInt32 leftHand = 1u << (HumanPoseMask::kLeftHandBit - 32), rightHand = 1u << (HumanPoseMask::kRightHandBit - 32);
    if (!human.m_HasLeftHand)
        mask.word1 &= ~leftHand;
    if (!human.m_HasRightHand)
        mask.word1 &= ~rightHand;
    return mask;
}

// Copies instead of blending, so no weight comes in. Both human poses receive the same parts here
// and can only differ through the layers above.
void ApplyBaseLayer(const HumanLayerConstant& layer, const BlendingState& layerOutput,
                    AvatarOutput& output, const UInt32* flags, bool human, PivotSources& pivots)
{
    SkeletonPoseCopyMasked(*layerOutput.m_SkeletonPose, *output.m_SkeletonPose, flags);
    output.m_MotionX = layerOutput.m_DX;
    output.m_GravityWeight = layerOutput.m_GravityWeight;
    if (!human)
        return;
    HumanPoseCopyMasked(*output.m_HumanPose, *layerOutput.m_Pose, layer.m_BodyMask);
    HumanPoseCopyMasked(*output.m_HumanPoseIK, *layerOutput.m_Pose, layer.m_BodyMask);
    output.m_TargetX = layerOutput.m_TargetX;
    if (layer.m_BodyMask.Test(kLeftFootGoalBit))
        pivots.left = layerOutput.m_PrevLeftFootX;
    if (layer.m_BodyMask.Test(kRightFootGoalBit))
        pivots.right = layerOutput.m_PrevRightFootX;
}

// Blends the skeleton pose for every avatar, but lets the layer touch the root motion only if its
// mask covers the root: the root motion bone for a plain skeleton, the root bit for a humanoid.
void ApplyUpperLayer(const AvatarConstant& avatar, const HumanLayerConstant& layer, const BlendingState& layerOutput,
                     float w, AvatarOutput& output, const UInt32* flags, bool human, PivotSources& pivots)
{
    const bool additive = layer.m_LayerBlendingMode == kLayerBlendingAdditive;
    const auto applyMotion = [&] {
        // With a gravity weight of 1 so far, 0 in the layer and w at 0.25, an additive layer
        // leaves 1 and an overriding one gives 1 + (0 - 1) * 0.25 = 0.75.
        if (additive)
        {
            output.m_MotionX = xformMul(output.m_MotionX, xformWeight(layerOutput.m_DX, w));
            output.m_GravityWeight += w * layerOutput.m_GravityWeight;
        }
        else
        {
            output.m_MotionX = xformLerp(output.m_MotionX, layerOutput.m_DX, w);
            output.m_GravityWeight += (layerOutput.m_GravityWeight - output.m_GravityWeight) * w;
        }
    };
    if (additive)
        SkeletonPoseAdditiveLayer(*output.m_SkeletonPose, *layerOutput.m_SkeletonPose, w, flags);
    else
        SkeletonPoseOverrideLayer(*output.m_SkeletonPose, *layerOutput.m_SkeletonPose, w, flags);
    if (!human)
    {
        const SInt32 root = avatar.m_RootMotionBoneIndex;
        // The test for -1 must come first, as it is no index into the flags. The bone needs a
        // channel bit besides its mask bit, so a layer that does not animate it leaves the motion
        // alone.
        if (root != -1 && (flags[root] & kNodeChannelBits) != 0 && (flags[root] & kSkeletonNodeInMask) != 0)
            applyMotion();
        return;
    }
    const HumanPoseMask mask = UpperLayerMask(layer, *avatar.m_Human);
    const auto layerPose = [&](HumanPose& pose) {
        if (additive)
            HumanPoseAdditiveLayer(pose, *layerOutput.m_Pose, w, mask);
        else
            HumanPoseOverrideLayer(pose, *layerOutput.m_Pose, w, mask);
    };
    // The IK pose takes every upper layer that gets here, the plain human pose only those whose
    // mask holds the root. This is where the two poses part.
    layerPose(*output.m_HumanPoseIK);
    if (!mask.Test(HumanPoseMask::kRootBit))
        return;
    layerPose(*output.m_HumanPose);
    applyMotion();
    // The pivots follow the motion only for a layer that also drives the legs; otherwise the feet
    // of the layers below still count.
    if (!HumanPoseMaskHasLegs(mask))
        return;
    if (additive)
    {
        pivots.left = xformMul(pivots.left, xformWeight(layerOutput.m_PrevLeftFootX, w));
        pivots.right = xformMul(pivots.right, xformWeight(layerOutput.m_PrevRightFootX, w));
    }
    else
    {
        pivots.left = xformLerp(pivots.left, layerOutput.m_PrevLeftFootX, w);
        pivots.right = xformLerp(pivots.right, layerOutput.m_PrevRightFootX, w);
    }
}

// Keeps the feet from sliding: the root motion moves the body about the pivot between the feet, which
// leans towards the foot that moves least.
void FeetPivot(const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
               const AvatarWorkspace& workspace, const PivotSources& pivots)
{
    // On the first evaluation there is no pivot from an earlier call to compare with, so the
    // motion stays as it is and only the memory is filled.
    if (!memory.m_FirstEval)
    {
        // Uses the weight stored by the previous call, the same one m_Pivot was made with. A fresh
        // weight would compare two different points between the feet.
        const float4 pivot = Lerp(pivots.left.t, pivots.right.t, memory.m_PivotWeight);
        float4 v = output.m_MotionX.s * input.m_FeetPivotActive * (memory.m_Pivot - pivot);
        // Dropped before the motion's rotation is applied, so a difference in height between the
        // pivots does not enter the correction.
        v.y = 0;
        output.m_MotionX.t = output.m_MotionX.t + quatMulVec(output.m_MotionX.q, v);
    }
    const float l = workspace.m_LeftFootSpeedT, r = workspace.m_RightFootSpeedT;
    // The weight runs from the left foot at 0 to the right at 1. Equal speeds of 0 give 0.5; l = 0
    // and r = 1 give 0.25 / 1.5, about 0.17, close to the still left foot. The added 0.5 also
    // keeps the divisor above 0 when both feet rest.
    memory.m_PivotWeight = std::clamp(0.5f * (2 * l + 0.5f) / (l + 0.5f + r), 0.0f, 1.0f);
    memory.m_Pivot = Lerp(output.m_HumanPoseIK->m_GoalArray[0].m_X.t, output.m_HumanPoseIK->m_GoalArray[1].m_X.t,
                          memory.m_PivotWeight);
}

// Starts fetching the poses the layers blend into and read from, which the clips' evaluation reaches
// only later: after other work has pushed them out of the caches their lines then arrive together.
void PrefetchFramePoses(const AvatarOutput& output, const AvatarWorkspace& workspace, const ControllerWorkspace& controllerWorkspace)
{
    // The normalized default pose can be null, because CreateAvatarWorkspace builds it only for a
    // default pose that covers every node.
    for (const SkeletonPose* pose : {output.m_SkeletonPose, workspace.m_SkeletonPoses[0], workspace.m_NormalizedDefaultPose})
        if (pose != nullptr && pose->m_Count != 0)
            PrefetchBlock(pose->m_X.Get(), pose->m_Count * sizeof(xform));
    for (const HumanPose* pose : {output.m_HumanPose, output.m_HumanPoseIK, controllerWorkspace.m_LayerPose})
        if (pose != nullptr)
            PrefetchBlock(pose, sizeof(HumanPose));
}

// Scales a copy and leaves output.m_MotionX alone, so that EvaluateController and
// IntegrateRootMotion can each call it without scaling twice. Rotation and scale pass unchanged.
xform ScaledMotion(const AvatarConstant& avatar, const AvatarOutput& output, bool human)
{
    xform motion = output.m_MotionX;
    if (human)
        motion.t = motion.t * avatar.m_Human->m_Scale;
    return motion;
}
} // namespace

void EvaluateController(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant& controller,
                        const ControllerClipTables& tables)
{
    output.m_MotionX = xform();
    output.m_TargetX = xform();
    output.m_GravityWeight = 0;
    // FeetPivot reads the speeds after the layers; if nothing sets them, the zeros put the pivot
    // midway between the feet.
    workspace.m_LeftFootSpeedT = workspace.m_LeftFootSpeedQ = 0;
    workspace.m_RightFootSpeedT = workspace.m_RightFootSpeedQ = 0;
    PivotSources pivots;
    const bool human = AvatarHasHuman(avatar);
    UInt32* flags = workspace.m_NodeFlags;
    const UInt32 nodes = workspace.m_NodeCount;
    // Drops last frame's written bits, which IntegrateRootMotion tests on node 0, and puts every
    // node in the mask as the state ApplyLayerMask starts from.
    for (UInt32 n = 0; n < nodes; ++n)
        flags[n] = (flags[n] & ~kSkeletonNodeWritten) | kSkeletonNodeInMask;

    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace.m_ControllerWorkspace;
    PrefetchFramePoses(output, workspace, controllerWorkspace);
    const bool* curveDriven = controllerMemory.m_IsAdditionalArray.IsNull() ? nullptr : controllerMemory.m_IsAdditionalArray.Get();
    // Empty records to bind the references to, so that a controller without parameters needs no
    // separate path below.
    static const ValueArrayConstant kNoParameters;
    static const ValueArray kNoValues;
    const ValueArrayConstant& parameters = controller.m_Values.IsNull() ? kNoParameters : *controller.m_Values;
    ValueArray& values = *controllerMemory.m_Values;
    // Has to precede the layers, which blend into the same values.
    if (curveDriven != nullptr)
        ResetCurveParameters(values, parameters, controller.m_DefaultValues.IsNull() ? kNoValues : *controller.m_DefaultValues,
                             curveDriven);

    // Without state machines in memory no layer can be evaluated, and the motion stays as reset
    // above.
    for (UInt32 l = 0; controllerMemory.m_StateMachineCount != 0 && l < controller.m_LayerCount; ++l)
    {
        const HumanLayerConstant& layer = *controller.m_HumanLayerArray[l];
        // The mask comes from the controller's memory, not from layer.m_SkeletonMask.
        const OffsetPtr<SkeletonMask>& mask = controllerMemory.m_LayerSkeletonMask[l];
        ApplyLayerMask(mask.IsNull() ? nullptr : mask.Get(), flags, nodes);

        // Borrows the workspace's buffers, the same ones for every layer, so a layer's result must
        // be applied before the next layer is evaluated.
        BlendingState layerOutput;
        layerOutput.m_Pose.Reset(controllerWorkspace.m_LayerPose);
        layerOutput.m_SkeletonPose.Reset(workspace.m_SkeletonPoses[0]);
        layerOutput.m_SkeletonPoseMaskCount = nodes;
        layerOutput.m_SkeletonPoseMask.Reset(flags);

        const StateMachineMemory& machine = *controllerMemory.m_StateMachineMemory[layer.m_StateMachineIndex];
        const float autoWeight = layer.m_StateMachineMotionSetIndex < machine.m_MotionSetCount
                                     ? machine.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex]
                                     : 0.0f;
        // The machine's automatic weight scales the layer's own: 0.5 and 0.8 give 0.4. A motion
        // set beyond the machine's count gives 0, which silences any layer but the base one.
        const float w = autoWeight * controllerMemory.m_LayerWeights[l];
        // Cleared for each layer so that the bit speaks of this layer alone, unlike the mask bits,
        // which carry over.
        for (UInt32 n = 0; n < nodes; ++n)
            flags[n] &= ~kSkeletonNodeInLayer;
        // Called whatever the weight; for an upper layer at 0 only the blending is skipped.
        EvaluateLayer(l, avatar, input, layerOutput, memory, workspace, controller, tables);

        if (l == 0)
        {
            // The base layer is applied whatever its weight.
            BlendParametersOverride(parameters, values, *controllerWorkspace.m_LayerValues, 1,
                                    controllerWorkspace.m_ParameterWeights, curveDriven);
            ApplyBaseLayer(layer, layerOutput, output, flags, human, pivots);
        }
        else if (w > 0)
        {
            BlendParametersAdditive(parameters, values, *controllerWorkspace.m_LayerValues, w,
                                    controllerWorkspace.m_ParameterWeights, curveDriven);
            ApplyUpperLayer(avatar, layer, layerOutput, w, output, flags, human, pivots);
        }
    }

    if (!human)
        return;
    // Must come before the predicted root is computed, because it corrects the motion that goes
    // into it.
    FeetPivot(input, output, memory, workspace, pivots);
    workspace.m_AvatarX = xformMul(memory.m_AvatarX, ScaledMotion(avatar, output, true));
}

// Advances the stored root by this frame's scaled motion. An avatar with neither a human nor a
// root motion bone has no such motion and takes its root from the pose.
void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace)
{
    const bool human = AvatarHasHuman(avatar);
    if (!human && avatar.m_RootMotionBoneIndex == -1)
    {
        // Without root motion the animated root follows the skeleton's root node.
        if (workspace.m_NodeCount != 0 && (workspace.m_NodeFlags[0] & kSkeletonNodeWritten) != 0)
            memory.m_AvatarX = output.m_SkeletonPose->m_X[0];
        else if (memory.m_FirstEval && !avatar.m_SkeletonPose.IsNull() && avatar.m_SkeletonPose->m_Count != 0)
            memory.m_AvatarX = avatar.m_SkeletonPose->m_X[0];
        // If node 0 was not written after the first evaluation, the stored root simply stays where
        // it was.
        return;
    }
    memory.m_AvatarX = xformMul(memory.m_AvatarX, ScaledMotion(avatar, output, human));
}

// Moves the remembered foot towards the goal no faster than a limit and makes the result the new
// goal. It divides by the time step, so it needs one above 0.
void StabilizeFoot(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                   AvatarWorkspace& workspace, AvatarOutput& output)
{
    HumanGoal& goal = output.m_HumanPoseIK->m_GoalArray[left ? 0 : 1];
    xform& footMemory = left ? memory.m_LeftFootX : memory.m_RightFootX;
    const float footSpeedT = left ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT;
    const float footSpeedQ = left ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ;
    const float dt = input.m_DeltaTime;
    // The step from the stored root to the one EvaluateController predicted, seen from the stored
    // root.
    const xform rootMotion = xformInvMul(memory.m_AvatarX, workspace.m_AvatarX);
    const float rootSpeedT = length3(rootMotion.t) / dt;
    const float rootSpeedQ = length3(QuatAngles(rootMotion.q)) / dt;
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;

    // On the first evaluation there is no remembered foot to hold on to, so the goal only receives
    // the spacing below.
    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        // Slow movements are held still, fast ones given room.
        float linearLimit = footSpeedT + rootSpeedT;
        float angularLimit = footSpeedQ + rootSpeedQ;
        // Foot and root speeds of 0.06 and 0.03 add up to 0.09 and hold the foot still, a sum of
        // 0.5 is kept as the limit, and 1.5 is doubled to 3.
        linearLimit = linearLimit <= 0.1f ? 0 : (linearLimit > 1 ? 2 * linearLimit : linearLimit);
        // The same rule in radians, with thresholds of about 10 and 100 degrees per second.
        angularLimit = angularLimit <= 0.17453292f ? 0 : (angularLimit > 1.7453292f ? 2 * angularLimit : angularLimit);

        xform delta = xformInvMul(footMemory, goal.m_X);
        const float distance = length3(delta.t);
        // A distance of 0 would make the speed 0 and the ratio below 0 / 0.
        if (distance > 0)
        {
            const float speed = distance / dt;
            // A goal 0.04 away with a step of 0.02 needs a speed of 2; a limit of 1 halves the
            // delta, and the foot moves 0.02.
            delta.t = delta.t * (std::min(speed, linearLimit) / speed);
        }
        const float4 angles = QuatAngles(delta.q);
        const float angle = length3(angles);
        if (angle > 0)
        {
            const float speed = angle / dt;
            delta.q = quatFromHalfTan(HalfTanApprox(angles * (std::min(speed, angularLimit) / speed)));
        }
        // Stored before the spacing is added, so that the sideways offset does not pile up from
        // frame to frame.
        footMemory = xformMul(footMemory, delta);
        goal.m_X = footMemory;
    }

    const Human& human = *avatar.m_Human;
    const float side = left ? -1.0f : 1.0f;
    // Pushes the feet apart along the goal's own z axis, the left one to the negative side. Only x
    // and z are added, which leaves the goal's height alone.
    const float4 spacing = quatMulVec(goal.m_X.q, float4{0, 0, side * human.m_Scale * human.m_FeetSpacing, 0});
    goal.m_X.t.x += spacing.x;
    goal.m_X.t.z += spacing.z;
}
