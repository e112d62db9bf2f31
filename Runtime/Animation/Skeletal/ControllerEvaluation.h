#pragma once
// Evaluating a controller after its state machines have advanced: every layer's pose blended in order
// into the avatar's output (skeleton pose, human poses, motion delta, target, gravity weight and the
// curve-driven parameters), the feet pivot that steadies a humanoid's root motion, the motion delta
// integrated into the animated root, and the feet held still while they should not slide. Nothing
// here allocates.

#include "Runtime/Animation/Skeletal/LayerEvaluation.h"

void EvaluateController(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant& controller,
                        const ControllerClipTables& tables);

void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                         AvatarMemory& memory, AvatarWorkspace& workspace);

// The left (goal 0) or right (goal 1) foot of the IK pose.
void StabilizeFoot(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                   AvatarWorkspace& workspace, AvatarOutput& output);
