/*
 * Puts a human pose onto an avatar's own skeleton. HumanPoseStep picks which pose decides the
 * body's balance and which shapes the limbs, and RetargetHumanPose does the conversion: it scales
 * and places the root and goals, poses the bones from muscles, then measures the posed body's
 * centre of mass and orientation. The hips are rewritten relative to that body, so the root node
 * can take the pose's root directly. Foot stabilising, when enabled, runs after the retarget.
 */
#include "Runtime/Animation/Skeletal/Retargeting.h"

#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/ControllerEvaluation.h"
#include "Runtime/Animation/Skeletal/HumanPoseOperations.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"

#include <algorithm>
#include <cmath>

using namespace math;
using namespace human;

namespace
{
constexpr float kThird = 0.33333334f;

// The bone must be mapped, as its index is used unchecked; Has is the test for that.
float4 BonePosition(const Human& human, const SkeletonPose& global, int bone)
{
    return global.m_X[human.m_HumanBoneIndex[bone]].t;
}

bool Has(const Human& human, int bone) { return human.m_HumanBoneIndex[bone] >= 0; }

// The rotation whose x, y and z axes are the given orthonormal vectors, by the largest diagonal.
float4 QuatFromBasis(const float4& x, const float4& y, const float4& z)
{
    // Dividing by the largest component keeps s well away from 0. A half turn about x has trace -1
    // and takes the next branch: s is 4, so the result is (1, 0, 0, 0).
    const float trace = x.x + y.y + z.z;
    float4 q;
    if (trace > 0)
    {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    }
    else if (x.x > y.y && x.x > z.z)
    {
        const float s = std::sqrt(1 + x.x - y.y - z.z) * 2;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    }
    else if (y.y > z.z)
    {
        const float s = std::sqrt(1 + y.y - x.x - z.z) * 2;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    }
    else
    {
        const float s = std::sqrt(1 + z.z - x.x - y.y) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return normalize(q);
}

float4 Normalize3(const float4& v)
{
    const float length = length3(v);
    // A zero vector is returned unchanged instead of being divided by its length.
    return length > 0 ? v * (1 / length) : v;
}

void SetBoneMuscles(const Skeleton& skeleton, SkeletonPose& local, int node, const float4& muscles)
{
    if (node >= 0)
        SkeletonSetNodeMuscles(skeleton, local, muscles, node);
}

void HandToSkeletonRotations(const Skeleton& skeleton, const Hand& hand, const HandPose& pose, SkeletonPose& local)
{
    // A finger has four values over three bones: the first bone takes two and the others one
    // apiece. Finger 2 reads values 8 to 11 and drives hand bones 6 to 8.
    for (int finger = 0; finger < 5; ++finger)
    {
        const float* dof = pose.m_DoFArray + 4 * finger;
        SetBoneMuscles(skeleton, local, hand.m_HandBoneIndex[3 * finger], float4{0, dof[1], dof[0], 0});
        SetBoneMuscles(skeleton, local, hand.m_HandBoneIndex[3 * finger + 1], float4{0, 0, dof[2], 0});
        SetBoneMuscles(skeleton, local, hand.m_HandBoneIndex[3 * finger + 2], float4{0, 0, dof[3], 0});
    }
}

// Copies all muscle values, body and both hands, while the destination's root and goals stay as
// they are.
void CopyLimbMuscles(HumanPose& destination, const HumanPose& source)
{
    std::copy(std::begin(source.m_DoFArray), std::end(source.m_DoFArray), destination.m_DoFArray);
    std::copy(std::begin(source.m_LeftHandPose.m_DoFArray), std::end(source.m_LeftHandPose.m_DoFArray),
              destination.m_LeftHandPose.m_DoFArray);
    std::copy(std::begin(source.m_RightHandPose.m_DoFArray), std::end(source.m_RightHandPose.m_DoFArray),
              destination.m_RightHandPose.m_DoFArray);
}
} // namespace

float4 HumanBoneCentre(const Human& human, const SkeletonPose& global, int bone)
{
    const auto p = [&](int b) { return BonePosition(human, global, b); };
    switch (bone)
    {
    case kHips: return (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * kThird;
    case kLeftUpperLeg:
    case kRightUpperLeg:
    case kLeftLowerLeg:
    case kRightLowerLeg:
    case kLeftShoulder:
    case kRightShoulder:
    case kLeftUpperArm:
    case kRightUpperArm:
    case kLeftLowerArm:
    // Relies on left and right alternating in the bone numbering, so that bone + 2 is the next
    // bone down the same limb.
    case kRightLowerArm: return (p(bone) + p(bone + 2)) * 0.5f;
    case kSpine:
        if (Has(human, kChest))
            return (p(kSpine) + p(kChest)) * 0.5f;
        // Without a chest the arms stand in for the upper end; the weights 0.45, 0.45 and 0.1 add
        // up to 1.
        return (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45f + p(kSpine) * 0.1f;
    case kChest:
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            return (p(kChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f;
        return (p(kLeftUpperArm) + p(kChest) + p(kRightUpperArm)) * kThird;
    case kNeck: return (p(kNeck) + p(kHead)) * 0.5f;
    default: return p(bone);
    }
}

float4 HumanCentreOfMass(const Human& human, const SkeletonPose& global)
{
    float4 sum{0, 0, 0, 0};
    float mass = 0;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        if (Has(human, bone))
        {
            // Dividing by the mass of the mapped bones keeps absent ones from pulling the result
            // to the origin. Masses 3 at height 1 and 1 at height 2 give 5 / 4 = 1.25.
            sum = sum + HumanBoneCentre(human, global, bone) * human.m_HumanBoneMass[bone];
            mass += human.m_HumanBoneMass[bone];
        }
    // An avatar without mapped bones has no body: the origin.
    return mass > 0 ? sum * (1 / mass) : float4{0, 0, 0, 0};
}

float4 HumanBodyRotation(const Human& human, const SkeletonPose& global)
{
    const auto p = [&](int b) { return BonePosition(human, global, b); };
    const float4 up = Normalize3((p(kLeftUpperArm) + p(kRightUpperArm)) * 0.5f - (p(kLeftUpperLeg) + p(kRightUpperLeg)) * 0.5f);
    // The hip and shoulder lines are summed, so a twist between them is averaged. This vector need
    // not be perpendicular to `up`, so the right axis is rebuilt below from `up` and `front` to
    // give QuatFromBasis an orthonormal set.
    const float4 right = Normalize3((p(kRightUpperLeg) - p(kLeftUpperLeg)) + (p(kRightUpperArm) - p(kLeftUpperArm)));
    const float4 front = Normalize3(cross(right, up));
    const float4 rightAxis = cross(up, front);
    return normalize(quatMul(QuatFromBasis(rightAxis, up, front), quatConj(human.m_RootX.q)));
}

void HumanPoseToSkeletonRotations(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (int bone = 1; bone < kBodyBoneCount; ++bone)
    {
        if (!Has(human, bone))
            continue;
        // An axis without a body muscle stays at 0. Writing all three axes replaces the rotation
        // left from the default pose.
        float muscles[3] = {0, 0, 0};
        for (int axis = 0; axis < 3; ++axis)
        {
            const int muscle = HumanBoneAxisToMuscle(bone, axis);
            if (muscle >= 0 && muscle < kBodyMuscleCount)
                muscles[axis] = pose.m_DoFArray[muscle];
        }
        SkeletonSetNodeMuscles(skeleton, local, float4{muscles[0], muscles[1], muscles[2], 0}, human.m_HumanBoneIndex[bone]);
    }
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandToSkeletonRotations(skeleton, *human.m_LeftHand, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandToSkeletonRotations(skeleton, *human.m_RightHand, pose.m_RightHandPose, local);
}

void RetargetHumanPose(const Human& human, const HumanPose& pose, const HumanPose* goalPose, const xform& avatarX,
                       HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    HumanPoseCopy(work, pose);
    // Scaled before avatarX is applied, so the pose's offset is resized but the avatar's own
    // position is not. The goals below follow the same order.
    work.m_RootX.t = work.m_RootX.t * human.m_Scale;
    work.m_RootX = xformMul(avatarX, work.m_RootX);
    for (size_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        xform goal = (goalPose != nullptr ? *goalPose : pose).m_GoalArray[g].m_X;
        goal.t = goal.t * human.m_Scale;
        goal = xformMul(avatarX, goal);
        const int foot = g == 0 ? kLeftFoot : kRightFoot;
        if (g < 2 && Has(human, foot))
        {
            // A foot goal is the sole: the foot bone sits its length above it.
            const SInt32 axes = skeleton.m_Node[human.m_HumanBoneIndex[foot]].m_AxesId;
            const float length = axes >= 0 ? skeleton.m_AxesArray[axes].m_Length : 0;
            goal.t = goal.t + quatMulVec(goal.q, float4{-length * goal.s.x, 0, 0, 0});
        }
        work.m_GoalArray[g].m_X = goal;
    }
    // Starts from the avatar's stored pose, so nodes that no muscle drives keep a defined
    // transform.
    SkeletonPoseCopy(*human.m_SkeletonPose, local);
    HumanPoseFoldAbsentBones(human, work);
    HumanPoseToSkeletonRotations(human, work, local);
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    if (Has(human, kHips))
    {
        // Measured on the skeleton as posed by `pose`. With the hips stored relative to this body,
        // setting node 0 to the pose's root places the centre of mass there rather than the hips.
        const xform body{HumanCentreOfMass(human, global), HumanBodyRotation(human, global), float4{1, 1, 1, 1}};
        const int hips = human.m_HumanBoneIndex[kHips];
        local.m_X[hips] = xformInvMul(body, global.m_X[hips]);
    }
    if (goalPose != nullptr)
    {
        // The hips computed above are kept, so the limbs change to goalPose while the balance
        // still comes from `pose`. `global` is not recomputed and still holds the earlier pose.
        CopyLimbMuscles(work, *goalPose);
        HumanPoseFoldAbsentBones(human, work);
        HumanPoseToSkeletonRotations(human, work, local);
    }
    if (local.m_Count != 0)
        local.m_X[0] = work.m_RootX;
}

void HumanPoseStep(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                   AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !AvatarHasHuman(avatar))
        return;
    const xform avatarX = memory.m_AvatarX;
    HumanPose goalCopy;
    const HumanPose* goalPose = nullptr;
    if (input.m_LayersAffectMassCenter)
        HumanPoseCopy(*output.m_HumanPose, *output.m_HumanPoseIK);
    else if (controller->m_LayerCount > 1)
    {
        // Upper layers shape the limbs, not where the body's mass lies.
        HumanPoseCopy(goalCopy, *output.m_HumanPoseIK);
        goalPose = &goalCopy;
    }
    RetargetHumanPose(*avatar.m_Human, *output.m_HumanPose, goalPose, avatarX, *output.m_HumanPoseIK,
                      *workspace.m_HumanSkeletonPoses[0], *workspace.m_HumanSkeletonPoses[1]);
    if (workspace.m_IKOnFeet)
    {
        StabilizeFoot(true, avatar, input, memory, workspace, output);
        StabilizeFoot(false, avatar, input, memory, workspace, output);
    }
    // SkeletonPoseCopy takes its source first, so this fills the workspace pose from the output.
    // HumanPoseCopy takes its destination first.
    SkeletonPoseCopy(*output.m_SkeletonPose, *workspace.m_SkeletonPoses[0]);
}
