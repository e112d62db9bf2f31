#pragma once
// The root of an avatar's blob: the avatar skeleton (every transform the animator drives) with its
// default pose, the human part of a humanoid and the map from the human skeleton into the avatar
// skeleton, and the root-motion node of a generic avatar.

#include "Runtime/Animation/Skeletal/Human.h"

struct AvatarConstant
{
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Human> m_Human;
    UInt32 m_HumanSkeletonIndexCount = 0;
    OffsetPtr<SInt32> m_HumanSkeletonIndexArray; // per human skeleton node, its avatar skeleton node
    SInt32 m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;

    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Skeleton);
        TRANSFER(m_SkeletonPose);
        TRANSFER(m_Human);
        TRANSFER_BLOB_ARRAY(m_HumanSkeletonIndexArray, m_HumanSkeletonIndexCount);
        TRANSFER(m_RootMotionBoneIndex);
        TRANSFER(m_RootMotionBoneX);
    }
};
