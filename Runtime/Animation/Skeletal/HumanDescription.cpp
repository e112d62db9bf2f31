/*
 * Translates between muscle numbers and pairs of bone and axis, and supplies default body masses.
 * Both numberings run body, left hand, right hand. Body lookups read a table, while the two hands
 * share one finger layout, shifted by each hand's first bone and muscle.
 */
#include "Runtime/Animation/Skeletal/HumanDescription.h"

namespace human
{
namespace
{
// Per body bone, the muscles of its x, y and z axes.
const int kBodyBoneAxisMuscle[kBodyBoneCount][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31},
    {2, 1, 0},    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36},
    {47, 46, 45}, {40, -1, 39}, {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33},
    {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16}};

// Four muscles a finger: phalanx 0 about z and y, phalanx 1 about z, phalanx 2 about z.
const int kHandMuscleBone[kHandMuscleCount] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14};

const float kBodyBoneMass[kBodyBoneCount] = {12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 24, 1, 4, 0.5f,
                                             0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
// Must equal the sum of the table above, so that the default masses add up to 1.
const float kBodyBoneMassSum = 82.5f;

// The inverse of kHandMuscleBone within one hand, -1 where the phalanx has no muscle. Hand bone 4
// about z is finger 1, phalanx 1, so muscle 6, and entry 6 of that table is 4 again.
int HandBoneAxisToMuscle(int handBone, int axis)
{
    const int finger = handBone / 3;
    switch (handBone % 3)
    {
    case 0: return axis == kAxisZ ? 4 * finger : (axis == kAxisY ? 4 * finger + 1 : -1);
    case 1: return axis == kAxisZ ? 4 * finger + 2 : -1;
    default: return axis == kAxisZ ? 4 * finger + 3 : -1;
    }
}

// The muscle must not be negative: -1 would match the first empty axis and return bone 0.
int BodyMuscleToBone(int muscle)
{
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        for (int axis = 0; axis < 3; ++axis)
            if (kBodyBoneAxisMuscle[bone][axis] == muscle)
                return bone;
    return -1;
}
} // namespace

int MuscleToHumanBone(int muscle)
{
    if (muscle < 0 || muscle >= kMuscleCount)
        return -1;
    if (muscle < kFirstLeftHandMuscle)
        return BodyMuscleToBone(muscle);
    if (muscle < kFirstRightHandMuscle)
        return kHandMuscleBone[muscle - kFirstLeftHandMuscle] + kFirstLeftHandBone;
    return kHandMuscleBone[muscle - kFirstRightHandMuscle] + kFirstRightHandBone;
}

int HumanBoneAxisToMuscle(int bone, int axis)
{
    if (bone < 0 || bone >= kBoneCount || axis < 0 || axis > 2)
        return -1;
    if (bone < kFirstLeftHandBone)
        return kBodyBoneAxisMuscle[bone][axis];
    const bool left = bone < kFirstRightHandBone;
    const int muscle = HandBoneAxisToMuscle(bone - (left ? kFirstLeftHandBone : kFirstRightHandBone), axis);
    // The -1 is kept out of the shift, which would turn it into a valid-looking muscle number.
    return muscle < 0 ? -1 : muscle + (left ? kFirstLeftHandMuscle : kFirstRightHandMuscle);
}

// Finds the bone, then tries its three axes until one maps back to the muscle: 27 gives bone 2,
// whose row {28, 27, 26} holds it at axis 1.
int MuscleToAxis(int muscle)
{
    const int bone = MuscleToHumanBone(muscle);
    for (int axis = 0; bone >= 0 && axis < 3; ++axis)
        if (HumanBoneAxisToMuscle(bone, axis) == muscle)
            return axis;
    return -1;
}

// A fraction of the whole body, so bone 0 gets 12 / 82.5, about 0.145. The index is not checked
// and must be a body bone.
float HumanBoneDefaultMass(int bodyBone)
{
    return kBodyBoneMass[bodyBone] / kBodyBoneMassSum;
}
} // namespace human
