#pragma once
// The human records of a humanoid avatar's blob: the human skeleton (the avatar's transforms the human
// description uses, with their axes), its reference pose, the body-bone and hand-bone maps into it,
// and the body's proportions (masses, twists, stretches, feet spacing).

#include "Runtime/Animation/BlobArray.h"
#include "Runtime/Animation/Skeletal/HumanDescription.h"
#include "Runtime/Animation/Skeletal/HumanPose.h"
#include "Runtime/Animation/Skeletal/Skeleton.h"

struct Hand
{
    SInt32 m_HandBoneIndex[human::kHandBoneCount]; // human skeleton node per hand bone, -1 when absent

    Hand();

    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_STATIC_ARRAY(m_HandBoneIndex);
    }
};

struct Handle
{
    xform m_X;
    UInt32 m_ParentHumanIndex = 0xFFFFFFFFu;
    UInt32 m_ID = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "Handle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_ParentHumanIndex);
        TRANSFER(m_ID);
    }
};

// A collision volume of the avatar; "Collider" in the blob, named apart from the physics component.
struct HumanCollider
{
    xform m_X;
    UInt32 m_Type = 1;
    UInt32 m_XMotionType = 0;
    UInt32 m_YMotionType = 0;
    UInt32 m_ZMotionType = 0;
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;

    static const char* GetTypeString() { return "Collider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_Type);
        TRANSFER(m_XMotionType);
        TRANSFER(m_YMotionType);
        TRANSFER(m_ZMotionType);
        TRANSFER(m_MinLimitX);
        TRANSFER(m_MaxLimitX);
        TRANSFER(m_MaxLimitY);
        TRANSFER(m_MaxLimitZ);
    }
};

struct Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    UInt32 m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    UInt32 m_ColliderCount = 0;
    OffsetPtr<HumanCollider> m_ColliderArray;
    SInt32 m_HumanBoneIndex[human::kBodyBoneCount]; // human skeleton node per body bone, -1 when absent
    float m_HumanBoneMass[human::kBodyBoneCount];
    SInt32 m_ColliderIndex[human::kBodyBoneCount];
    float m_Scale = 1;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;

    Human();

    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_Skeleton);
        TRANSFER(m_SkeletonPose);
        TRANSFER(m_LeftHand);
        TRANSFER(m_RightHand);
        TRANSFER_BLOB_ARRAY(m_Handles, m_HandlesCount);
        TRANSFER_BLOB_ARRAY(m_ColliderArray, m_ColliderCount);
        TRANSFER_STATIC_ARRAY(m_HumanBoneIndex);
        TRANSFER_STATIC_ARRAY(m_HumanBoneMass);
        TRANSFER_STATIC_ARRAY(m_ColliderIndex);
        TRANSFER(m_Scale);
        TRANSFER(m_ArmTwist);
        TRANSFER(m_ForeArmTwist);
        TRANSFER(m_UpperLegTwist);
        TRANSFER(m_LegTwist);
        TRANSFER(m_ArmStretch);
        TRANSFER(m_LegStretch);
        TRANSFER(m_FeetSpacing);
        TRANSFER(m_HasLeftHand);
        TRANSFER(m_HasRightHand);
        transfer.Align();
    }
};

// Before a pose is applied to a skeleton, the muscles of optional bones the avatar lacks (neck,
// chest, shoulders) move to a neighbour and become 0.
void HumanPoseFoldAbsentBones(const Human& human, HumanPose& pose);
// The length of the foot bone's axes: the bottom height of that foot.
float HumanFootHeight(const Human& human, bool left);
