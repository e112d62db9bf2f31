/*
 * Walks an avatar blob once, in dependency order: the avatar skeleton first, since its node count
 * bounds the default pose, the root-motion index and the values of the human map, then the human,
 * whose own skeleton bounds its bones and hands. Each check returns a bool and writes a message to
 * the shared `problem` string when it fails, and the first failure ends the walk. Later checks
 * dereference what earlier ones proved present, so their order matters.
 */
#include "Runtime/Animation/Skeletal/AvatarConstantCheck.h"

#include "Runtime/Utilities/Word.h"

namespace
{
// Returns false so that a check can end with it in one statement. The text is complete before the
// assignment, so a caller may build it from the current problem, as the skeleton prefixes do.
bool Fail(EngineString& problem, const EngineString& text)
{
    problem = text;
    return false;
}

// A lowest of -1 admits -1 as the mark for no entry. The sign is tested before the cast, because
// -1 as UInt32 would exceed the count. With lowest -1 and count 3, -1 to 2 pass while -2 and 3
// fail.
bool InRange(SInt32 index, SInt32 lowest, UInt32 count)
{
    return index >= lowest && (index < 0 || UInt32(index) < count);
}

bool CheckPose(const OffsetPtr<SkeletonPose>& pose, UInt32 count, const char* which, EngineString& problem)
{
    if (count == 0)
        return true;
    if (pose.IsNull() || pose->m_Count != count || pose->m_X.IsNull())
        return Fail(problem, Format("the %s pose does not hold one transform per node", which));
    return true;
}

// Every index in [lowest, count); `what` names the array for the message.
template <class Index>
bool CheckIndices(const Index* indices, size_t size, SInt32 lowest, UInt32 count, const char* what, EngineString& problem)
{
    for (size_t i = 0; i < size; ++i)
        if (!InRange(SInt32(indices[i]), lowest, count))
            return Fail(problem, Format("%s %d is %d, outside the %u nodes", what, int(i), int(indices[i]), count));
    return true;
}

// The bones every human maps; the chest, neck, shoulders, toes, eyes and jaw may be absent, and
// retargeting looks up only those before use.
bool CheckRequiredBones(const Human& human, EngineString& problem)
{
    using namespace human;
    // The caller has already bounded the entries to -1 or a node, so a negative value here means
    // an unmapped bone.
    for (int bone : {kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine,
                     kHead, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand})
        if (human.m_HumanBoneIndex[bone] < 0)
            return Fail(problem, Format("the human lacks body bone %d, which every human maps", bone));
    return true;
}

bool CheckHuman(const Human& human, UInt32 avatarNodes, const AvatarConstant& avatar, EngineString& problem)
{
    if (human.m_Skeleton.IsNull())
        return true;
    if (!CheckSkeleton(*human.m_Skeleton, problem))
        return Fail(problem, "human skeleton: " + problem);
    const UInt32 nodes = human.m_Skeleton->m_Count;
    if (!CheckPose(human.m_SkeletonPose, nodes, "human reference", problem))
        return false;
    // The map is indexed by human node and its values are avatar nodes, so its length is compared
    // with one skeleton and its values with the other.
    if (nodes != 0 && (avatar.m_HumanSkeletonIndexCount != nodes || avatar.m_HumanSkeletonIndexArray.IsNull()))
        return Fail(problem, "the human skeleton index map does not hold one entry per human node");
    if (nodes != 0 && !CheckIndices(avatar.m_HumanSkeletonIndexArray.Get(), nodes, 0, avatarNodes,
                                    "human skeleton index", problem))
        return false;
    // With no human nodes the range shrinks to -1 alone, so an empty human skeleton may not map a
    // bone.
    if (!CheckIndices(human.m_HumanBoneIndex, human::kBodyBoneCount, -1, nodes, "human bone", problem))
        return false;
    if (nodes != 0 && !CheckRequiredBones(human, problem))
        return false;
    for (const OffsetPtr<Hand>* hand : {&human.m_LeftHand, &human.m_RightHand})
        if (!hand->IsNull() &&
            !CheckIndices((*hand)->m_HandBoneIndex, human::kHandBoneCount, -1, nodes, "hand bone", problem))
            return false;
    if ((human.m_HandlesCount != 0 && human.m_Handles.IsNull()) ||
        (human.m_ColliderCount != 0 && human.m_ColliderArray.IsNull()))
        return Fail(problem, "a handle or collider array is missing");
    return CheckIndices(human.m_ColliderIndex, human::kBodyBoneCount, -1, human.m_ColliderCount, "collider index", problem);
}
} // namespace

bool CheckSkeleton(const Skeleton& skeleton, EngineString& problem)
{
    if (skeleton.m_Count == 0)
        return true;
    if (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull())
        return Fail(problem, "the nodes or their identifiers are missing");
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return Fail(problem, "the axes are missing");
    for (UInt32 i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& node = skeleton.m_Node[i];
        // A parent below i lets a single forward pass finish each parent before its children, and
        // it rules out cycles. Node 3 may name 0, 1 or 2; naming itself or 4 fails.
        const bool parentFirst = i == 0 ? node.m_ParentId == -1 : node.m_ParentId >= 0 && UInt32(node.m_ParentId) < i;
        if (!parentFirst)
            return Fail(problem, Format("node %u has parent %d (node 0 is the root, parents come first)", i, node.m_ParentId));
        if (!InRange(node.m_AxesId, -1, skeleton.m_AxesCount))
            return Fail(problem, Format("node %u has axes %d of %u", i, node.m_AxesId, skeleton.m_AxesCount));
    }
    return true;
}

bool CheckAvatarConstant(const AvatarConstant& avatar, EngineString& problem)
{
    if (avatar.m_Skeleton.IsNull())
        return true; // not valid, and nothing to follow
    if (!CheckSkeleton(*avatar.m_Skeleton, problem))
        return Fail(problem, "skeleton: " + problem);
    const UInt32 nodes = avatar.m_Skeleton->m_Count;
    if (!CheckPose(avatar.m_SkeletonPose, nodes, "default", problem))
        return false;
    if (!InRange(avatar.m_RootMotionBoneIndex, -1, nodes))
        return Fail(problem, Format("the root-motion node %d is outside the %u nodes", avatar.m_RootMotionBoneIndex, nodes));
    if (avatar.m_HumanSkeletonIndexCount != 0 && avatar.m_HumanSkeletonIndexArray.IsNull())
        return Fail(problem, "the human skeleton index map is missing");
    return avatar.m_Human.IsNull() || CheckHuman(*avatar.m_Human, nodes, avatar, problem);
}
