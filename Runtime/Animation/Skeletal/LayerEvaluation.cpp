/*
 * EvaluateLayer turns the clips on both sides of a state machine's transition into slots of the
 * shared blending workspace, then folds the slots into one BlendingState. A slot holds a weight, a
 * skeleton pose, a motion delta, curve values and, for humans, a pose, target and previous feet;
 * the context's count says how many are filled. The left side must be added first, because the
 * layer's target is taken before the right side joins. While a transition may be interrupted, the
 * result is also copied into a per-layer snapshot, which later stands in for the left side.
 */
#include "Runtime/Animation/Skeletal/LayerEvaluation.h"

#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/MuscleClipEvaluation.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/ValueArrayOperations.h"
#include "Runtime/Animation/Skeletal/XformBlend.h"
#include "Runtime/Utilities/PrefetchBlock.h"

#include <algorithm>
#include <cmath>

using namespace math;

namespace
{
// Bits 0-2 and 4-10: the channels (translation, rotation, scale lanes) the clip being converted drives.
constexpr UInt32 kClipChannelBits = 0x7F7u;
// Lanes 0-2 are translation, 4-7 rotation and 8-10 scale. Lane 3, the unused w of the translation,
// lies in the range but is no channel, hence the mask 0x7F7: eleven bits (0x7FF) less bit 3
// (0x008).
constexpr int kChannelLanes = 11;

// Addresses a transform as a flat run of floats, four to a vector: lane 6 falls in q, and 6 % 4 =
// 2 picks q.z. The lane is not checked here (11 would give s.w), so callers test IsChannel first.
float& Lane(xform& x, int lane)
{
    float4& v = lane < 4 ? x.t : (lane < 8 ? x.q : x.s);
    switch (lane % 4)
    {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
    }
}

bool IsChannel(int lane) { return lane >= 0 && lane < kChannelLanes && lane != 3; }

// The one test of whether a curve counts for the pose. ClipValuesToSkeletonPose and
// ClipDrivesSkeletonPose both use it and must keep agreeing, or a clip that drives a node could be
// given the shared default pose.
bool DrivesChannel(const ChannelBinding& channel, UInt32 nodes)
{
    return channel.m_Node >= 0 && UInt32(channel.m_Node) < nodes && IsChannel(channel.m_Channel);
}

// The clip's curves, streamed and dense together (the length of its channel map).
UInt32 ClipCurveCount(const ClipMuscleConstant& constant)
{
    return constant.m_Clip.IsNull() ? 0 : constant.m_Clip->m_StreamedClip.curveCount + constant.m_Clip->m_DenseClip.m_CurveCount;
}

const ValueArray* ClipValues(const ClipOutput& output)
{
    return output.m_Values != nullptr ? output.m_Values->m_Values : nullptr;
}

const ValueArrayConstant* ClipBinding(const ClipMuscleConstant& constant)
{
    return constant.m_Clip.IsNull() || constant.m_Clip->m_Binding.IsNull() ? nullptr : constant.m_Clip->m_Binding.Get();
}

// A sampled gravity curve wins if its slot lies within the sampled values. Otherwise the weight is
// all or nothing: 1 with root motion and m_LoopBlendPositionY set, else 0.
float ClipGravityWeight(const ClipMuscleConstant& constant, const ClipOutput& output, const ClipMemory& memory,
                        bool rootMotion)
{
    const ValueArray* values = ClipValues(output);
    const SInt32 slot = memory.m_GravityWeightSlot;
    if (slot >= 0 && values != nullptr && UInt32(slot) < values->m_FloatCount)
        return values->m_FloatValues[slot];
    return rootMotion && constant.m_LoopBlendPositionY ? 1.0f : 0.0f;
}

// What one layer evaluation works with.
struct LayerContext
{
    const AvatarConstant& avatar;
    AvatarWorkspace& workspace;
    ControllerWorkspace& controllerWorkspace;
    // Parallel arrays indexed by slot; for this layer only the entries below count are meaningful.
    BlendingWorkspace& slots;
    const ControllerClipTables& tables;
    UInt32 layer;
    bool human;
    bool rootMotion;
    bool additive;
    // Holds the target settings shared by the layer's clips; AddClipSlots copies it for each leaf
    // and fills in time, mirroring and cycle offset.
    ClipInput common;
    UInt32 count = 0;
};

// The slot's skeleton pose: the clip's curves on the default pose, relative to the leaf's reference pose
// on an additive layer.
void FillSlotSkeletonPose(LayerContext& c, UInt32 slot, const ClipMuscleConstant& clip, const ClipOutput& output,
                          const LeafClipMemory& leaf)
{
    SkeletonPose* own = c.slots.m_SkeletonPoses[slot];
    c.slots.m_SlotSkeletonPoses[slot] = own;
    const bool relative = c.additive && leaf.m_ReferenceSkeletonPose != nullptr;
    if (c.avatar.m_SkeletonPose.IsNull())
    {
        if (relative)
            SkeletonPoseRelativeTo(*own, *own, *leaf.m_ReferenceSkeletonPose);
        return;
    }
    // A clip that drives no node gives the renormalised default pose (the workspace has one where the
    // default pose covers the whole skeleton), and the slot's own pose is not even read.
    const SkeletonPose* normalizedDefaults = c.workspace.m_NormalizedDefaultPose;
    // An additive slot cannot take this shortcut: it needs the difference from its reference,
    // which is written in place and so needs a pose of its own.
    if (!relative && normalizedDefaults != nullptr && !ClipDrivesSkeletonPose(clip, *leaf.m_ClipMemory, c.workspace.m_NodeCount))
    {
        // The slot points at the shared pose instead of copying it, so later steps must read slots
        // through m_SlotSkeletonPoses and never write through them.
        c.slots.m_SlotSkeletonPoses[slot] = normalizedDefaults;
        return;
    }
    SkeletonPose& pose = *own;
    const SkeletonPose& defaults = *c.avatar.m_SkeletonPose;
    ClipValuesToSkeletonPose(c.avatar, pose, c.workspace.m_NodeFlags, defaults, clip, output, *leaf.m_ClipMemory);
    if (relative)
        SkeletonPoseRelativeTo(pose, pose, *leaf.m_ReferenceSkeletonPose);
}

// Starts fetching the constant, memory and output of the set's leaf k, so that while a clip is evaluated
// the next one's records (pushed out of the caches by whatever ran since the last frame) arrive together
// instead of one miss at a time.
void PrefetchClipSlot(const LayerContext& c, const MotionSetOutput& set, UInt32 k, UInt32 slotCount)
{
    // AddClipSlots asks for leaf k + 1, so on the last leaf k equals the leaf count and is turned
    // away here.
    if (k >= set.m_LeafCount || set.m_ClipSlots[k] >= slotCount)
        return;
    const UInt32 slot = set.m_ClipSlots[k];
    const ClipMuscleConstant* clip = c.tables.m_Clips[c.layer][slot];
    const LeafClipMemory* leaf = c.tables.m_LeafMemories[c.layer][slot];
    const ClipOutput* output = c.controllerWorkspace.m_ClipOutputs[c.layer][slot];
    if (clip != nullptr)
        PrefetchBlock(clip, sizeof(ClipMuscleConstant));
    if (leaf != nullptr)
        PrefetchBlock(leaf->m_ClipMemory, sizeof(ClipMemory));
    if (output != nullptr)
        PrefetchBlock(output, sizeof(ClipOutput));
}

// Evaluates the leaf clips of one side and appends a slot for each, starting at c.count, so the
// right side follows the left side or the snapshot. A slot's weight is side weight times leaf
// weight: with b = 0.25, a left leaf of weight 0.4 gets 0.75 · 0.4 = 0.3. A leaf without clip,
// memory or output takes no slot, so slot n need not match leaf k.
void AddClipSlots(LayerContext& c, const StateOutput& side, UInt32 motionSet, float sideWeight)
{
    const MotionSetOutput& set = side.m_MotionSets[motionSet];
    const UInt32 slotCount = c.controllerWorkspace.m_ClipSlotCounts[c.layer];
    PrefetchClipSlot(c, set, 0, slotCount);
    // Once the workspace is full, the remaining leaves are neither evaluated nor blended.
    for (UInt32 k = 0; k < set.m_LeafCount && c.count < c.slots.m_Capacity; ++k)
    {
        PrefetchClipSlot(c, set, k + 1, slotCount);
        const UInt32 slot = set.m_ClipSlots[k];
        if (slot >= slotCount)
            continue;
        const ClipMuscleConstant* clip = c.tables.m_Clips[c.layer][slot];
        LeafClipMemory* leaf = c.tables.m_LeafMemories[c.layer][slot];
        ClipOutput* output = c.controllerWorkspace.m_ClipOutputs[c.layer][slot];
        if (clip == nullptr || leaf == nullptr || leaf->m_ClipMemory == nullptr || output == nullptr)
            continue;
        ClipInput input = c.common;
        input.m_Time = side.m_NormalizedTime;
        input.m_PreviousTime = side.m_PreviousNormalizedTime;
        input.m_Reverse = set.m_Reverse[k];
        input.m_Mirror = set.m_Mirror[k];
        input.m_CycleOffset = set.m_CycleOffsets[k];
        if (c.human)
            EvaluateHumanClip(*clip, input, *output, *leaf);
        else
        {
            EvaluateRootMotion(*clip, input, *output, *leaf);
            EvaluateClip(*clip, input, *output, *leaf->m_ClipMemory);
        }

        const UInt32 n = c.count++;
        // Without this, the channels of the previous clip would still look driven, and this slot's
        // pose would keep stale values there instead of the defaults. The copies of these bits 12
        // places higher are left set, so they gather the channels of successive clips.
        for (UInt32 node = 0; node < c.workspace.m_NodeCount; ++node)
            c.workspace.m_NodeFlags[node] &= ~kClipChannelBits;
        FillSlotSkeletonPose(c, n, *clip, *output, *leaf);

        c.slots.m_BlendWeights[n] = sideWeight * set.m_Weights[k];
        c.slots.m_Values[n] = ClipValues(*output);
        c.slots.m_ValueConstants[n] = c.slots.m_Values[n] != nullptr ? ClipBinding(*clip) : nullptr;
        c.slots.m_ValueMemos[n] = &leaf->m_ClipMemory->m_BindingLookups;
        c.slots.m_ValueCounts[n] = clip->m_AdditionalCurveIndexCount;
        c.slots.m_ValueIndices[n] = clip->m_AdditionalCurveIndexArray.IsNull() ? nullptr : clip->m_AdditionalCurveIndexArray.Get();
        c.slots.m_DX[n] = output->m_MotionDeltaX;
        c.slots.m_GravityWeights[n] = ClipGravityWeight(*clip, *output, *leaf->m_ClipMemory, c.rootMotion);
        if (c.human)
        {
            // The reference is subtracted in place, in the clip's own output. The slot only points
            // at that pose, so the output must stay untouched until CombineSlots and
            // MeasureFeetSpeeds have read it.
            if (c.additive && leaf->m_ReferencePose != nullptr)
                HumanPoseSub(output->m_Pose, output->m_Pose, *leaf->m_ReferencePose);
            c.slots.m_Poses[n] = &output->m_Pose;
            c.slots.m_TargetX[n] = output->m_TargetX;
            c.slots.m_PrevLeftFootX[n] = output->m_LeftFootPrevX;
            c.slots.m_PrevRightFootX[n] = output->m_RightFootPrevX;
        }
    }
}

// The left side of an interrupted transition: the layer's output when the interruption came.
void AddSnapshotSlot(LayerContext& c, BlendingState& snapshot, const ControllerConstant& controller, float weight)
{
    BlendingWorkspace& s = c.slots;
    // The snapshot always takes slot 0 and sets the count to 1, so it has to be added before any
    // clip.
    s.m_BlendWeights[0] = weight;
    SkeletonPoseCopy(*snapshot.m_SkeletonPose, *s.m_SkeletonPoses[0]);
    s.m_SlotSkeletonPoses[0] = s.m_SkeletonPoses[0];
    std::copy(snapshot.m_SkeletonPoseMask.Get(), snapshot.m_SkeletonPoseMask.Get() + std::min(snapshot.m_SkeletonPoseMaskCount, c.workspace.m_NodeCount),
              s.m_Masks[0]);
    // The stored values are laid out by the controller's parameters, not by a clip's binding, and
    // so there is no clip memo of lookups to pass along.
    s.m_ValueConstants[0] = controller.m_Values.IsNull() ? nullptr : controller.m_Values.Get();
    s.m_ValueMemos[0] = nullptr;
    s.m_Values[0] = snapshot.m_AdditionalValue.Get();
    s.m_ValueCounts[0] = snapshot.m_AdditionalValueCount;
    s.m_ValueIndices[0] = snapshot.m_AdditionalValueIndexArray.IsNull() ? nullptr : snapshot.m_AdditionalValueIndexArray.Get();
    // A stored pose has no movement of its own, so its delta is the identity. Blended with the
    // right side at b = 0.25, the translation is a quarter of what that side's clips give.
    s.m_DX[0] = xform();
    s.m_GravityWeights[0] = snapshot.m_GravityWeight;
    if (c.human)
    {
        // Points into the snapshot itself, which therefore must not be overwritten before the
        // slots have been used.
        s.m_Poses[0] = snapshot.m_Pose.Get();
        s.m_TargetX[0] = snapshot.m_TargetX;
        s.m_PrevLeftFootX[0] = snapshot.m_PrevLeftFootX;
        s.m_PrevRightFootX[0] = snapshot.m_PrevRightFootX;
    }
    c.count = 1;
}

void CombineSlots(LayerContext& c, BlendingState& out, const ControllerConstant& controller)
{
    BlendingWorkspace& s = c.slots;
    ControllerWorkspace& cw = c.controllerWorkspace;
    const UInt32 n = c.count;
    static const ValueArrayConstant kNoParameters;
    static const ValueArray kNoValues;
    const ValueArrayConstant& parameters = controller.m_Values.IsNull() ? kNoParameters : *controller.m_Values;
    // Without clip values the layer drives no parameter (weights left from another layer would).
    std::fill(cw.m_ParameterWeights, cw.m_ParameterWeights + parameters.m_Count, 0.0f);
    out.m_GravityWeight = 0;
    if (n == 0)
    {
        if (!c.avatar.m_SkeletonPose.IsNull())
            SkeletonPoseCopy(*c.avatar.m_SkeletonPose, *out.m_SkeletonPose);
        if (c.human)
            HumanPoseClear(*out.m_Pose);
        return;
    }
    if (n == 1)
    {
        SkeletonPoseCopy(*s.m_SlotSkeletonPoses[0], *out.m_SkeletonPose);
        if (s.m_Values[0] != nullptr && s.m_ValueConstants[0] != nullptr)
            CopyClipValuesToParameters(*s.m_Values[0], *s.m_ValueConstants[0], s.m_ValueIndices[0], s.m_ValueCounts[0],
                                       parameters, *cw.m_LayerValues, cw.m_ParameterWeights);
        out.m_DX = s.m_DX[0];
        out.m_GravityWeight = s.m_GravityWeights[0];
        if (c.human)
        {
            HumanPoseCopy(*out.m_Pose, *s.m_Poses[0]);
            out.m_PrevLeftFootX = s.m_PrevLeftFootX[0];
            out.m_PrevRightFootX = s.m_PrevRightFootX[0];
        }
        return;
    }
    SkeletonPoseBlend(*out.m_SkeletonPose, s.m_SlotSkeletonPoses, s.m_BlendWeights, n);
    BlendClipValuesToParameters(s.m_ValueConstants, s.m_Values, s.m_BlendWeights, n, parameters,
                                controller.m_DefaultValues.IsNull() ? kNoValues : *controller.m_DefaultValues,
                                *cw.m_LayerValues, cw.m_ParameterWeights, s.m_ValueMemos);
    out.m_DX = XFormBlend(s.m_BlendWeights, s.m_DX, n);
    // The gravity weight is a true average, divided by the weight actually present: gravity
    // weights 1 and 0 with blend weights 0.3 and 0.5 give 0.3 / 0.8 = 0.375. The test below avoids
    // dividing by zero when no slot has weight.
    float weightSum = 0;
    for (UInt32 i = 0; i < n; ++i)
    {
        out.m_GravityWeight += s.m_GravityWeights[i] * s.m_BlendWeights[i];
        weightSum += s.m_BlendWeights[i];
    }
    if (weightSum > 0)
        out.m_GravityWeight /= weightSum;
    if (c.human)
    {
        HumanPoseBlend(*out.m_Pose, s.m_Poses, s.m_BlendWeights, n);
        out.m_PrevLeftFootX = XFormBlend(s.m_BlendWeights, s.m_PrevLeftFootX, n);
        out.m_PrevRightFootX = XFormBlend(s.m_BlendWeights, s.m_PrevRightFootX, n);
    }
}

// The fastest foot movement of the frame, over every clip of every layer.
void MeasureFeetSpeeds(LayerContext& c, float deltaTime)
{
    BlendingWorkspace& s = c.slots;
    AvatarWorkspace& w = c.workspace;
    for (UInt32 i = 0; i < c.count; ++i)
    {
        // The foot goal is moved by the frame's motion delta and then taken relative to where the
        // foot was before. A foot that stays planted while the body moves thus gives about the
        // identity, and no speed.
        const xform left = xformInvMul(s.m_PrevLeftFootX[i], xformMul(s.m_DX[i], s.m_Poses[i]->m_GoalArray[0].m_X));
        const xform right = xformInvMul(s.m_PrevRightFootX[i], xformMul(s.m_DX[i], s.m_Poses[i]->m_GoalArray[1].m_X));
        // The maximum starts from what the workspace already holds, which is how it spans layers;
        // nothing here resets it. Blend weights play no part, so a barely weighted clip counts in
        // full. A foot moving 0.05 in a 0.02 s frame gives 2.5 units per second.
        w.m_LeftFootSpeedT = std::max(w.m_LeftFootSpeedT, length3(left.t) / deltaTime);
        w.m_LeftFootSpeedQ = std::max(w.m_LeftFootSpeedQ, length3(QuatAngles(left.q)) / deltaTime);
        w.m_RightFootSpeedT = std::max(w.m_RightFootSpeedT, length3(right.t) / deltaTime);
        w.m_RightFootSpeedQ = std::max(w.m_RightFootSpeedQ, length3(QuatAngles(right.q)) / deltaTime);
    }
}

// Stores the combined output in the form AddSnapshotSlot reads back. It needs CombineSlots to have
// run, since the parameter values and weights come from the controller workspace.
void TakeSnapshot(LayerContext& c, const BlendingState& out, BlendingState& snapshot, UInt32 parameterCount)
{
    ControllerWorkspace& cw = c.controllerWorkspace;
    SkeletonPoseCopy(*out.m_SkeletonPose, *snapshot.m_SkeletonPose);
    if (!out.m_SkeletonPoseMask.IsNull() && !snapshot.m_SkeletonPoseMask.IsNull())
        std::copy(out.m_SkeletonPoseMask.Get(),
                  out.m_SkeletonPoseMask.Get() + std::min(out.m_SkeletonPoseMaskCount, snapshot.m_SkeletonPoseMaskCount),
                  snapshot.m_SkeletonPoseMask.Get());
    ValueArrayCopy(*cw.m_LayerValues, *snapshot.m_AdditionalValue);
    // Packs the indices of the driven parameters at the front and fills the rest with -1: weights
    // 0, 0.4, 0, 1 give 1, 3, -1, -1 and a count of 2. The index array must have room for
    // parameterCount entries.
    UInt32 driven = 0;
    for (UInt32 p = 0; p < parameterCount; ++p)
        if (cw.m_ParameterWeights[p] > 0)
            snapshot.m_AdditionalValueIndexArray[driven++] = SInt32(p);
    for (UInt32 p = driven; p < parameterCount; ++p)
        snapshot.m_AdditionalValueIndexArray[p] = -1;
    snapshot.m_AdditionalValueCount = driven;
    snapshot.m_GravityWeight = out.m_GravityWeight;
    if (c.human)
    {
        HumanPoseCopy(*snapshot.m_Pose, *out.m_Pose);
        snapshot.m_TargetX = out.m_TargetX;
        snapshot.m_PrevLeftFootX = out.m_PrevLeftFootX;
        snapshot.m_PrevRightFootX = out.m_PrevRightFootX;
    }
}
} // namespace

float4 QuatAngles(const float4& q)
{
    const float4 halfTangents = quatToHalfTan(q);
    // Radians, each between -π and π: a quarter turn about x has the half-angle tangent 1, and 2 ·
    // atan(1) = π/2.
    return {2 * std::atan(halfTangents.x), 2 * std::atan(halfTangents.y), 2 * std::atan(halfTangents.z), 0};
}

// Accumulates the weighted transforms and hands the total weight to the finishing step, which
// needs it to account for any shortfall: weights 0.3 and 0.2 pass on 0.5.
xform XFormBlend(const float* weights, const xform* transforms, size_t count)
{
    xform sum;
    xformBlendClear(sum);
    float weightSum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        xformBlendAdd(sum, transforms[i], weights[i]);
        weightSum += weights[i];
    }
    xformBlendFinish(sum, weightSum);
    return sum;
}

// Works in two passes: the first writes the curve values and marks their channels in nodeFlags,
// the second fills unmarked channels from the default pose. The caller must clear kClipChannelBits
// for the nodes beforehand, as AddClipSlots does.
void ClipValuesToSkeletonPose(const AvatarConstant& avatar, SkeletonPose& pose, UInt32* nodeFlags,
                              const SkeletonPose& defaultPose, const ClipMuscleConstant& constant,
                              const ClipOutput& output, const ClipMemory& binding)
{
    const UInt32 nodes = std::min(pose.m_Count, defaultPose.m_Count);
    const ValueArray* values = ClipValues(output);
    const UInt32 curves = binding.m_HasBoundChannels ? ClipCurveCount(constant) : 0;
    for (UInt32 i = 0; i < curves && binding.m_ChannelMap != nullptr; ++i)
    {
        const ChannelBinding& channel = binding.m_ChannelMap[i];
        if (!DrivesChannel(channel, nodes))
            continue;
        const int lane = channel.m_Channel;
        // Lane 5 sets bits 5 and 17. The low bit serves this clip alone and is cleared before the
        // next; the high one outlasts it.
        nodeFlags[channel.m_Node] |= (1u << lane) | (1u << (lane + 12)) | kSkeletonNodeInLayer;
        // A bound curve without a sampled value writes 0 and still counts as driven, so the
        // default is not used for it.
        Lane(pose.m_X[channel.m_Node], lane) = values != nullptr && i < values->m_FloatCount ? values->m_FloatValues[i] : 0;
    }
    // With a root-motion index of 3, nodes 0 to 2 lose their channel bits and so take the default
    // transform; with -1 no node does. The comparison must stay signed, since as an unsigned
    // number -1 would exceed every node index and clear them all.
    for (UInt32 node = 0; node < nodes; ++node)
    {
        // Nodes before the root-motion node are left to the root motion.
        if (SInt32(node) < avatar.m_RootMotionBoneIndex)
            nodeFlags[node] &= ~kClipChannelBits;
        xform& x = pose.m_X[node];
        // A copy, because Lane needs a transform it may write to and the default pose is const.
        xform defaults = defaultPose.m_X[node];
        if ((nodeFlags[node] & kClipChannelBits) == 0)
        {
            // Most nodes take no curve: the whole default transform.
            x = defaults;
        }
        else
            for (int lane = 0; lane < kChannelLanes; ++lane)
                if (IsChannel(lane) && (nodeFlags[node] & (1u << lane)) == 0)
                    Lane(x, lane) = Lane(defaults, lane);
        // Lanes sampled one by one, or mixed with default lanes, need not form a unit quaternion.
        x.q = normalize(x.q);
    }
}

// Stops at the first bound curve. Clips that drive only nodes before the root-motion node also
// answer true; that costs the longer conversion but gives the same pose.
bool ClipDrivesSkeletonPose(const ClipMuscleConstant& constant, const ClipMemory& binding, UInt32 nodes)
{
    if (!binding.m_HasBoundChannels)
        return false;
    const UInt32 curves = ClipCurveCount(constant);
    for (UInt32 i = 0; i < curves && binding.m_ChannelMap != nullptr; ++i)
        if (DrivesChannel(binding.m_ChannelMap[i], nodes))
            return true;
    return false;
}

// Weights the left side by 1 - b and the right by b, where b is the machine's blend factor. The
// calls below depend on their order: left side, target, right side, combining, foot speeds,
// snapshot.
void EvaluateLayer(UInt32 layerIndex, const AvatarConstant& avatar, const AvatarInput& input, BlendingState& layerOutput,
                   AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant& controller,
                   const ControllerClipTables& tables)
{
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace.m_ControllerWorkspace;
    const HumanLayerConstant& layer = *controller.m_HumanLayerArray[layerIndex];
    const bool human = AvatarHasHuman(avatar);
    // Humans always count as having root motion; other avatars only if they name a root-motion
    // bone.
    LayerContext c{avatar, workspace, controllerWorkspace, *controllerWorkspace.m_Blending, tables, layerIndex, human,
                   human || avatar.m_RootMotionBoneIndex != -1, layer.m_LayerBlendingMode == kLayerBlendingAdditive, ClipInput()};
    c.common.m_TargetIndex = std::clamp(input.m_TargetIndex, 0, 5);
    c.common.m_TargetTime = input.m_TargetNormalizedTime;

    const UInt32 machineIndex = layer.m_StateMachineIndex;
    const StateMachineOutput& machineOutput = *controllerWorkspace.m_StateMachineOutput[machineIndex];
    const StateMachineMemory& machineMemory = *controllerMemory.m_StateMachineMemory[machineIndex];
    const UInt32 motionSet = layer.m_StateMachineMotionSetIndex;
    const float b = machineOutput.m_BlendFactor;
    BlendingState& snapshot = controllerMemory.m_InteruptedTransitionsBlendingStateArray[layerIndex];
    const bool hasMotionSet = motionSet < machineOutput.m_MotionSetCount;

    // After an interruption the left state's clips are not evaluated at all; the stored output
    // takes their place and their weight.
    if (machineMemory.m_InInterruptedTransition)
        AddSnapshotSlot(c, snapshot, controller, 1 - b);
    else if (hasMotionSet)
        AddClipSlots(c, machineOutput.m_Left, motionSet, 1 - b);
    // At this point the slots hold only the left side, so the target follows the state being left.
    // Moving this below the next AddClipSlots would mix in the right side's targets.
    if (human && c.count == 1)
        layerOutput.m_TargetX = c.slots.m_TargetX[0];
    else if (human && c.count >= 2)
        layerOutput.m_TargetX = XFormBlend(c.slots.m_BlendWeights, c.slots.m_TargetX, c.count);
    if (hasMotionSet)
        AddClipSlots(c, machineOutput.m_Right, motionSet, b);

    CombineSlots(c, layerOutput, controller);
    // A frame of zero length has no speed, and the measurement divides by the delta.
    if (human && input.m_DeltaTime != 0)
        MeasureFeetSpeeds(c, input.m_DeltaTime);
    const StateMachineConstant& machine = *controller.m_StateMachineArray[machineIndex];
    // Must come last: after an interruption slot 0 points into this very snapshot, and overwriting
    // it earlier would change what CombineSlots and MeasureFeetSpeeds read. An atomic transition
    // cannot be interrupted and needs no snapshot.
    if (machineMemory.m_InTransition && !IsCurrentTransitionAtomic(machine, machineMemory))
        TakeSnapshot(c, layerOutput, snapshot, controller.m_Values.IsNull() ? 0 : controller.m_Values->m_Count);
}
