#pragma once
// The fixed human description every humanoid avatar maps onto: 24 body bones, two hands of 15 bones
// (finger × 3 + phalanx), 92 muscles (52 body, 20 per hand), four goals, and the tables relating them.
// Lookups answer -1 for "none".

namespace human
{
enum
{
    kBodyBoneCount = 24,
    kHandBoneCount = 15,
    kFirstLeftHandBone = 24,
    kFirstRightHandBone = 39,
    kBoneCount = 54,
    kBodyMuscleCount = 52,
    kHandMuscleCount = 20,
    kFirstLeftHandMuscle = 52,
    kFirstRightHandMuscle = 72,
    kMuscleCount = 92,
    kGoalCount = 4
};

enum BodyBone
{
    kHips = 0,
    kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot,
    kSpine, kChest, kNeck, kHead,
    kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm,
    kLeftHand, kRightHand, kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw
};

enum Axis
{
    kAxisX = 0,
    kAxisY = 1,
    kAxisZ = 2
};

// The bone a muscle drives (0..53), -1 outside 0..91.
int MuscleToHumanBone(int muscle);
// The muscle driving a bone's axis, -1 for none.
int HumanBoneAxisToMuscle(int bone, int axis);
// The axis a muscle drives, -1 outside 0..91.
int MuscleToAxis(int muscle);

// Relative mass of each body bone (the default human bone masses, summing to 1).
float HumanBoneDefaultMass(int bodyBone);
} // namespace human
