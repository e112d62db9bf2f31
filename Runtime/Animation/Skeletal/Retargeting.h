#pragma once
// Retargeting a pose in muscle space onto one avatar's human skeleton: the muscles turn the bones of
// the reference pose, and the body (centre of mass and orientation) is placed where the pose says,
// scaled to the avatar. The humanoid pose step of the animator runs it every frame. Nothing here
// allocates.

#include "Runtime/Animation/Skeletal/ControllerMemory.h"

// The centre of a body bone in the global pose (bones between two joints: their middle).
float4 HumanBoneCentre(const Human& human, const SkeletonPose& global, int bone);
// The mass-weighted mean of the mapped bones' centres; the origin when no bone is mapped.
float4 HumanCentreOfMass(const Human& human, const SkeletonPose& global);
// The body's orientation: up from the legs to the arms, right across both, relative to the human's root.
float4 HumanBodyRotation(const Human& human, const SkeletonPose& global);
// Every mapped bone's local rotation from its muscles (the fingers only for the hands the human has).
void HumanPoseToSkeletonRotations(const Human& human, const HumanPose& pose, SkeletonPose& local);

// `goalPose` (or null) supplies the goals and the limbs' final muscles; `work` receives the pose in
// character space (avatar transform `avatarX`).
void RetargetHumanPose(const Human& human, const HumanPose& pose, const HumanPose* goalPose, const xform& avatarX,
                       HumanPose& work, SkeletonPose& local, SkeletonPose& global);

// The animator's humanoid pose step: the output's human pose onto the workspace's human skeleton poses.
void HumanPoseStep(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                   AvatarWorkspace& workspace, const ControllerConstant* controller);
