#pragma once
// Test support of the avatar tests: a small avatar built in its own arena, generic or human.
//   avatar skeleton: 0 root, 1 hips (0), 2 spine (1), 3 left upper leg (1), 4 left foot (3)
//   human skeleton:  0 hips, 1 spine (0), 2 left upper leg (0), 3 left foot (2); axes on 1, 2 and 3

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Skeletal/AvatarConstant.h"
#include "Runtime/Animation/Skeletal/NamedConstantIDs.h"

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

inline const std::vector<const char*>& TestAvatarPaths()
{
    static const std::vector<const char*> paths = {"", "Hips", "Hips/Spine", "Hips/LeftUpLeg", "Hips/LeftUpLeg/LeftFoot"};
    return paths;
}

// The blob of the skeletons above (the human part when `human`).
inline AvatarConstant* BuildAvatarConstant(RuntimeAllocator& arena, bool human)
{
    const std::vector<const char*>& paths = TestAvatarPaths();
    AvatarConstant* root = ConstructRecords<AvatarConstant>(arena, 1);
    root->m_Skeleton.Reset(BuildSkeleton(arena, {-1, 0, 1, 1, 3}, {-1, -1, -1, -1, -1}, paths));
    root->m_SkeletonPose.Reset(BuildPose(arena, 5));
    root->m_RootMotionBoneIndex = human ? -1 : 1;
    if (human)
    {
        Human* body = ConstructRecords<Human>(arena, 1);
        body->m_Skeleton.Reset(BuildSkeleton(arena, {-1, 0, 0, 2}, {-1, 0, 1, 2}, {paths[1], paths[2], paths[3], paths[4]}));
        body->m_SkeletonPose.Reset(BuildPose(arena, 4));
        body->m_HumanBoneIndex[human::kHips] = 0;
        body->m_HumanBoneIndex[human::kSpine] = 1;
        body->m_HumanBoneIndex[human::kLeftUpperLeg] = 2;
        body->m_HumanBoneIndex[human::kLeftFoot] = 3;
        body->m_LeftHand.Reset(ConstructRecords<Hand>(arena, 1));
        body->m_LeftHand->m_HandBoneIndex[0] = 1; // stands in for a finger
        body->m_HasLeftHand = true;
        body->m_HandlesCount = 1;
        body->m_Handles.Reset(ConstructRecords<Handle>(arena, 1));
        body->m_ColliderCount = 1;
        body->m_ColliderArray.Reset(ConstructRecords<HumanCollider>(arena, 1));
        body->m_ColliderIndex[human::kSpine] = 0;
        root->m_Human.Reset(body);
        root->m_HumanSkeletonIndexCount = 4;
        root->m_HumanSkeletonIndexArray.Reset(ConstructRecords<SInt32>(arena, 4));
        for (SInt32 i = 0; i < 4; ++i)
            root->m_HumanSkeletonIndexArray[i] = i + 1;
    }
    return root;
}

// Fills the avatar with the blob above and the paths of its nodes.
inline AvatarConstant* BuildTestAvatar(Avatar& avatar, bool human)
{
    AvatarConstant* root = BuildAvatarConstant(avatar.GetBlobArena(), human);
    Avatar::TOSMap tos;
    for (const char* path : TestAvatarPaths())
        tos[UInt32(StringToHash(path))] = path;
    avatar.SetAsset(root, 0, tos);
    return root;
}
} // namespace avatartest
