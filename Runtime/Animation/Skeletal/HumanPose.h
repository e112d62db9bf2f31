#pragma once
// The human pose in muscle space: the body transform, look-at data, the four goals (feet and hands),
// the two hand poses and the 52 body muscle values, with the mask that selects parts of it. Muscle
// values are normalised: 0 is the reference pose, -1 and 1 reach the limits of their axis.

#include "Runtime/Animation/BlobArray.h"
#include "Runtime/Animation/Skeletal/MathTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

// An inverse-kinematics goal: a hand or a foot.
struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0; // position weight
    float m_WeightR = 0; // rotation weight

    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_WeightT);
        TRANSFER(m_WeightR);
    }
};

struct HandPose
{
    static constexpr size_t kDoFCount = 20;
    xform m_GrabX;
    float m_DoFArray[kDoFCount] = {};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;

    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GrabX);
        TRANSFER_STATIC_ARRAY(m_DoFArray);
        TRANSFER(m_Override);
        TRANSFER(m_CloseOpen);
        TRANSFER(m_InOut);
        TRANSFER(m_Grab);
    }
};

// Each goal's fixed axis rotation (x, y, z, w): a goal's rotation as scripts see it is its stored
// rotation times this.
inline const float4 kHumanGoalAxisRotations[4] = {{0.5f, -0.5f, 0.5f, 0.5f},
                                                  {0.5f, -0.5f, 0.5f, 0.5f},
                                                  {0.70710701f, 0, 0.70710701f, 0},
                                                  {0, 0.70710701f, 0, 0.70710701f}};

// A pose in muscle space; the default is the skeletal system's default human pose.
struct HumanPose
{
    static constexpr size_t kGoalCount = 4; // 0 left foot, 1 right foot, 2 left hand, 3 right hand
    static constexpr size_t kDoFCount = 52;
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kDoFCount] = {};

    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_RootX);
        TRANSFER(m_LookAtPosition);
        TRANSFER(m_LookAtWeight);
        TRANSFER_STATIC_ARRAY(m_GoalArray);
        TRANSFER(m_LeftHandPose);
        TRANSFER(m_RightHandPose);
        TRANSFER_STATIC_ARRAY(m_DoFArray);
    }
};

// A 59-bit selection of pose parts: bit 0 the body transform, 1 + m body muscle m, 53 + g goal g, 57 the
// left hand pose, 58 the right one.
struct HumanPoseMask
{
    UInt32 word0 = 0;
    UInt32 word1 = 0;

    static constexpr int kRootBit = 0;
    static constexpr int kFirstMuscleBit = 1;
    static constexpr int kFirstGoalBit = 53;
    static constexpr int kLeftHandBit = 57;
    static constexpr int kRightHandBit = 58;

    static HumanPoseMask Full() { return {0xFFFFFFFFu, 0x07FFFFFFu}; }
    bool Test(int bit) const { return ((bit < 32 ? word0 : word1) >> (bit % 32) & 1u) != 0; }
    void Set(int bit) { (bit < 32 ? word0 : word1) |= 1u << (bit % 32); }
    bool operator==(const HumanPoseMask& other) const { return word0 == other.word0 && word1 == other.word1; }

    static const char* GetTypeString() { return "HumanPoseMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(word0);
        TRANSFER(word1);
    }
};
