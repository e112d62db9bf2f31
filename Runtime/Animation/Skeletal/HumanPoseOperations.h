#pragma once
// The pose algebra of muscle space: what clip evaluation, layer blending and the animator apply to
// human poses. Goal weights and look-at data are left alone unless an operation says otherwise.

#include "Runtime/Animation/Skeletal/HumanPose.h"

// Body and hand muscle values to 0.
void HumanPoseClear(HumanPose& pose);
// The body transform and goal transforms (unless muscles only), and every muscle value.
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
// The parts the mask selects; the others are reset (muscles 0, transforms identity).
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// Transforms a ∘ b, values a + b.
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b);
// Transforms b⁻¹ ∘ a, values a − b.
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& out, const HumanPose& a, float weight);
// pose + weight · delta in one pass, the same values as HumanPoseAdd(pose, pose, weighted) of
// HumanPoseWeight(weighted, delta, weight), without the weighted pose in between. No weight is skipped.
void HumanPoseAddWeighted(HumanPose& pose, const HumanPose& delta, float weight);
// Across the plane x = 0: left and right swap.
void HumanPoseMirror(HumanPose& pose);
// The weighted sum of `count` poses; weight missing to 1 blends rotations towards the identity.
void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, size_t count);
void HumanPoseOverrideLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);
void HumanPoseAdditiveLayer(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);
// Whether the mask selects all 16 leg muscles.
bool HumanPoseMaskHasLegs(const HumanPoseMask& mask);
