/*
 * Gives the human records their defaults, moves the muscles of absent optional bones onto
 * neighbours, and reads a foot's height from its axes. The bone maps tie these together: a
 * negative entry means the avatar lacks that bone, which triggers the folding and makes the height
 * 0.
 */
#include "Runtime/Animation/Skeletal/Human.h"

#include <algorithm>

Hand::Hand()
{
    std::fill(m_HandBoneIndex, m_HandBoneIndex + human::kHandBoneCount, -1);
}

Human::Human()
{
    std::fill(m_HumanBoneIndex, m_HumanBoneIndex + human::kBodyBoneCount, -1);
    std::fill(m_ColliderIndex, m_ColliderIndex + human::kBodyBoneCount, -1);
    for (int bone = 0; bone < human::kBodyBoneCount; ++bone)
        m_HumanBoneMass[bone] = human::HumanBoneDefaultMass(bone);
}

namespace
{
// Adds `share` of each muscle in `from` to the one in `to` and clears `from`.
void FoldMuscles(HumanPose& pose, std::initializer_list<int> from, std::initializer_list<int> to, std::initializer_list<float> shares)
{
    // The three lists run in parallel and must have equal lengths, as only `from` bounds the loop.
    auto target = to.begin();
    auto share = shares.begin();
    for (int muscle : from)
    {
        pose.m_DoFArray[*target++] += *share++ * pose.m_DoFArray[muscle];
        // Clearing the source means that folding the same pose again adds nothing.
        pose.m_DoFArray[muscle] = 0;
    }
}
} // namespace

void HumanPoseFoldAbsentBones(const Human& human, HumanPose& pose)
{
    if (human.m_HumanBoneIndex[human::kNeck] < 0)
        FoldMuscles(pose, {6, 7, 8}, {9, 10, 11}, {1, 1, 1});
    if (human.m_HumanBoneIndex[human::kChest] < 0)
        FoldMuscles(pose, {3, 4, 5}, {0, 1, 2}, {1, 1, 1});
    // Only a fraction carries over: 0.4 on muscle 34 adds 0.06 to muscle 36.
    if (human.m_HumanBoneIndex[human::kLeftShoulder] < 0)
        FoldMuscles(pose, {34, 35}, {36, 37}, {0.15f, 0.28125f});
    if (human.m_HumanBoneIndex[human::kRightShoulder] < 0)
        FoldMuscles(pose, {43, 44}, {45, 46}, {0.15f, 0.28125f});
}

float HumanFootHeight(const Human& human, bool left)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int node = human.m_HumanBoneIndex[left ? human::kLeftFoot : human::kRightFoot];
    // The node is tested first because -1 would index in front of the node array.
    if (node < 0 || skeleton.m_Node[node].m_AxesId < 0)
        return 0; // a foot without axes has no length
    return skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_Length;
}
