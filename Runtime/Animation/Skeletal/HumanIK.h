#pragma once
// Human IK on the retargeted human skeleton: the body, head and eyes turned towards a look-at target,
// hands and feet pulled to their goals (limbs stretched a little when a goal is out of reach, two-bone
// solve, goal rotations with the twist handed to the middle bone), the twist spread along arms and legs,
// and the human skeleton written into the avatar skeleton. IK requests last one frame. Nothing here
// allocates.

#include "Runtime/Animation/Skeletal/ControllerMemory.h"

// The animator's IK pass on the output's IK pose; nothing without a controller or a human skeleton.
void HumanIKPass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                 AvatarWorkspace& workspace, const ControllerConstant* controller);

// Spreads the twist of each upper and lower limb bone into its child by the human's twist weights;
// `scratch` receives global rotations.
void HumanTwistSolve(const Human& human, SkeletonPose& local, SkeletonPose& scratch);

// The human skeleton's pose (twist spread) into the avatar skeleton's output pose, placed by the animated root.
void HumanSkeletonToAvatarPose(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                               AvatarMemory& memory, AvatarWorkspace& workspace);
