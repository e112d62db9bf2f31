#pragma once
// Test support of the avatar tests: a small avatar built in its own arena, generic or human.
//   avatar skeleton: 0 root, 1 hips (0), 2 spine (1), 3 left upper leg (1), 4 left foot (3)
//   human skeleton:  0 hips, 1 spine (0), 2 left upper leg (0), 3 left foot (2); axes on 1, 2 and 3
// A human also has the other bones every human maps, each human node n on avatar node n + 1:
//   4 right upper leg (0), 5 right lower leg (4), 6 right foot (5), 7 head (1), 8 left upper arm (1),
//   9 left lower arm (8), 10 left hand (9), 11 right upper arm (1), 12 right lower arm (11),
//   13 right hand (12), 14 left lower leg (2, beside the left foot); axes on 4 to 14

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Skeletal/AvatarConstant.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"

#include <cstring>
#include <vector>

namespace avatartest
{
inline Skeleton* BuildSkeleton(RuntimeAllocator& arena, const std::vector<int>& parents, const std::vector<int>& axes,
                               const std::vector<const char*>& paths)
{
    Skeleton* skeleton = ConstructRecords<Skeleton>(arena, 1);
    skeleton->m_Count = UInt32(parents.size());
    skeleton->m_Node.Reset(ConstructRecords<Node>(arena, parents.size()));
    skeleton->m_ID.Reset(ConstructRecords<UInt32>(arena, parents.size()));
    int axesCount = 0;
    for (size_t i = 0; i < parents.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_Node[i].m_AxesId = axes[i];
        skeleton->m_ID[i] = UInt32(StringToHash(paths[i]));
        axesCount = std::max(axesCount, axes[i] + 1);
    }
    skeleton->m_AxesCount = UInt32(axesCount);
    skeleton->m_AxesArray.Reset(ConstructRecords<Axes>(arena, size_t(axesCount)));
    for (int a = 0; a < axesCount; ++a)
    {
        skeleton->m_AxesArray[a].m_Type = 1;
        skeleton->m_AxesArray[a].m_Length = 0.1f * float(a + 1);
    }
    return skeleton;
}

inline SkeletonPose* BuildPose(RuntimeAllocator& arena, UInt32 count)
{
    SkeletonPose* pose = ConstructRecords<SkeletonPose>(arena, 1);
    pose->m_Count = count;
    pose->m_X.Reset(ConstructRecords<xform>(arena, count));
    for (UInt32 i = 0; i < count; ++i)
        pose->m_X[i].t = float4{0, float(i), 0, 0};
    return pose;
}

inline const std::vector<const char*>& TestAvatarPaths(bool human = false)
{
    static const std::vector<const char*> generic = {"", "Hips", "Hips/Spine", "Hips/LeftUpLeg", "Hips/LeftUpLeg/LeftFoot"};
    static const std::vector<const char*> humanoid = {
        "", "Hips", "Hips/Spine", "Hips/LeftUpLeg", "Hips/LeftUpLeg/LeftFoot", "Hips/RightUpLeg",
        "Hips/RightUpLeg/RightLeg", "Hips/RightUpLeg/RightLeg/RightFoot", "Hips/Spine/Head", "Hips/Spine/LeftArm",
        "Hips/Spine/LeftArm/LeftForeArm", "Hips/Spine/LeftArm/LeftForeArm/LeftHand", "Hips/Spine/RightArm",
        "Hips/Spine/RightArm/RightForeArm", "Hips/Spine/RightArm/RightForeArm/RightHand", "Hips/LeftUpLeg/LeftLeg"};
    return human ? humanoid : generic;
}

// The name of the Transform a node binds to: the last part of its path.
inline const char* TestAvatarNodeName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The blob of the skeletons above (the human part when `human`).
inline AvatarConstant* BuildAvatarConstant(RuntimeAllocator& arena, bool human)
{
    const std::vector<const char*>& paths = TestAvatarPaths(human);
    AvatarConstant* root = ConstructRecords<AvatarConstant>(arena, 1);
    if (!human)
    {
        root->m_Skeleton.Reset(BuildSkeleton(arena, {-1, 0, 1, 1, 3}, {-1, -1, -1, -1, -1}, paths));
        root->m_SkeletonPose.Reset(BuildPose(arena, 5));
        root->m_RootMotionBoneIndex = 1;
    }
    else
    {
        const std::vector<int> humanParents = {-1, 0, 0, 2, 0, 4, 5, 1, 1, 8, 9, 1, 11, 12, 2};
        const UInt32 nodes = UInt32(humanParents.size());
        std::vector<int> avatarParents = {-1};
        std::vector<int> humanAxes = {-1};
        for (UInt32 i = 0; i < nodes; ++i)
        {
            avatarParents.push_back(humanParents[i] + 1);
            if (i > 0)
                humanAxes.push_back(int(i) - 1);
        }
        root->m_Skeleton.Reset(BuildSkeleton(arena, avatarParents, std::vector<int>(nodes + 1, -1), paths));
        root->m_SkeletonPose.Reset(BuildPose(arena, nodes + 1));
        root->m_RootMotionBoneIndex = -1;
        Human* body = ConstructRecords<Human>(arena, 1);
        body->m_Skeleton.Reset(BuildSkeleton(arena, humanParents, humanAxes, {paths.begin() + 1, paths.end()}));
        body->m_SkeletonPose.Reset(BuildPose(arena, nodes));
        const int bones[] = {human::kHips,          human::kSpine,        human::kLeftUpperLeg,  human::kLeftFoot,
                             human::kRightUpperLeg, human::kRightLowerLeg, human::kRightFoot,     human::kHead,
                             human::kLeftUpperArm,  human::kLeftLowerArm,  human::kLeftHand,      human::kRightUpperArm,
                             human::kRightLowerArm, human::kRightHand,     human::kLeftLowerLeg};
        for (UInt32 node = 0; node < nodes; ++node)
            body->m_HumanBoneIndex[bones[node]] = SInt32(node);
        body->m_LeftHand.Reset(ConstructRecords<Hand>(arena, 1));
        body->m_LeftHand->m_HandBoneIndex[0] = 1; // stands in for a finger
        body->m_HasLeftHand = true;
        body->m_HandlesCount = 1;
        body->m_Handles.Reset(ConstructRecords<Handle>(arena, 1));
        body->m_ColliderCount = 1;
        body->m_ColliderArray.Reset(ConstructRecords<HumanCollider>(arena, 1));
        body->m_ColliderIndex[human::kSpine] = 0;
        root->m_Human.Reset(body);
        root->m_HumanSkeletonIndexCount = nodes;
        root->m_HumanSkeletonIndexArray.Reset(ConstructRecords<SInt32>(arena, nodes));
        for (UInt32 i = 0; i < nodes; ++i)
            root->m_HumanSkeletonIndexArray[i] = SInt32(i) + 1;
    }
    return root;
}

// Fills the avatar with the blob above and the paths of its nodes. The recorded blob size, as a
// writer records it, lets a read take the whole blob in one arena block.
inline AvatarConstant* BuildTestAvatar(Avatar& avatar, bool human)
{
    AvatarConstant* root = BuildAvatarConstant(avatar.GetBlobArena(), human);
    Avatar::TOSMap tos;
    for (const char* path : TestAvatarPaths(human))
        tos[UInt32(StringToHash(path))] = path;
    avatar.SetAsset(root, 16384, tos);
    return root;
}
} // namespace avatartest
