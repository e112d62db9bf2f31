#pragma once
// Evaluating a clip played by a controller beyond its values: the humanoid pose relative to a ground
// frame that carries only the clip's horizontal progress and heading, the root-motion delta since the
// previous evaluation (generic clips from their motion curves), the feet at the previous time and the
// transform of a target body part at a target time. Driven by the loop, offset and mirror settings the
// clip's muscle constant was imported with. Nothing here allocates.

#include "Runtime/Animation/Skeletal/ClipSampling.h"

// Evaluation channel bases in a muscle constant's index array.
enum ClipChannelBase : int
{
    kMotionChannels = 0,
    kRootChannels = 7,
    kGoalChannels = 14, // goal g at 14 + 7g
    kBodyMuscleChannels = 42,
    kLeftHandChannels = 94,
    kRightHandChannels = 114
};

// The transform of the seven curves at `base` at a clip time in seconds (missing curves: zero
// translation, identity rotation); unit scale. A rotation of no length (all zero or not a number) is
// the identity, and sets `lostRotation`.
xform SampleClipX(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int base, bool& lostRotation);
// The output's curve values copied into its human pose through the index array.
void ClipValuesToHumanPose(const ClipMuscleConstant& constant, ClipOutput& output);
// The humanoid evaluation: values, pose, motion delta, previous feet, target and normalised time.
void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipInput& input, ClipOutput& output,
                       LeafClipMemory& memory);
// The generic root motion from the motion curves; the values are evaluated by EvaluateClip.
void EvaluateRootMotion(const ClipMuscleConstant& constant, const ClipInput& input, ClipOutput& output,
                        LeafClipMemory& memory);
