#pragma once
// The records of a compiled animator controller's blob: layers, state machines with their states,
// transitions and conditions, the blend trees of every state, and the parameters with their
// defaults. Names are 32-bit identifiers (StringToHash of the name). A record whose last member is a
// bool is followed in every stream by an alignment to 4 bytes.

#include "Runtime/Animation/BlobArray.h"
#include "Runtime/Animation/Skeletal/HumanPose.h"
#include "Runtime/Animation/Skeletal/ValueArray.h"
#include "Runtime/Math/Vector2.h"

struct SkeletonMaskElement
{
    UInt32 m_Index = 0; // identifier of an avatar skeleton node
    float m_Weight = 0;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Index);
        TRANSFER(m_Weight);
    }
};

struct SkeletonMask
{
    UInt32 m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Data, m_Count);
    }
};

enum LayerBlendingMode
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1
};

struct HumanLayerConstant
{
    UInt32 m_StateMachineIndex = 0;
    UInt32 m_StateMachineMotionSetIndex = 0; // several layers may run one machine, each its own motion set
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask; // null: no node masking
    UInt32 m_Binding = 0;                   // identifier of the layer's name
    SInt32 m_LayerBlendingMode = kLayerBlendingOverride;
    bool m_IKPass = true;

    static const char* GetTypeString() { return "HumanLayerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateMachineIndex);
        TRANSFER(m_StateMachineMotionSetIndex);
        TRANSFER(m_BodyMask);
        TRANSFER(m_SkeletonMask);
        TRANSFER(m_Binding);
        transfer.TransferWithTypeString(m_LayerBlendingMode, "(int&)m_LayerBlendingMode", "int", kNoTransferFlags);
        TRANSFER(m_IKPass);
        transfer.Align();
    }
};

struct ConditionConstant
{
    UInt32 m_ConditionMode = 1; // 1 to 7
    UInt32 m_EventID = 0;       // identifier of the parameter tested
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ConditionMode);
        TRANSFER(m_EventID);
        TRANSFER(m_EventThreshold);
        TRANSFER(m_ExitTime);
    }
};

// All conditions must hold for the transition to start; without conditions it never starts.
struct TransitionConstant
{
    UInt32 m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    UInt32 m_DestinationState = 0; // index in the same machine's states
    UInt32 m_ID = 0;
    UInt32 m_UserID = 0;
    float m_TransitionDuration = 0; // in units of the source state's duration
    float m_TransitionOffset = 0;   // normalized time the destination starts at
    bool m_Atomic = true;           // no other transition interrupts it

    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_ConditionConstantArray, m_ConditionConstantCount);
        TRANSFER(m_DestinationState);
        TRANSFER(m_ID);
        TRANSFER(m_UserID);
        TRANSFER(m_TransitionDuration);
        TRANSFER(m_TransitionOffset);
        TRANSFER(m_Atomic);
        transfer.Align();
    }
};

// One-dimensional blend data; stored under the two-dimensional type name, which readers expect.
struct Blend1dDataConstant
{
    UInt32 m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray; // ascending, one per child

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_ChildThresholdArray, m_ChildCount);
    }
};

struct MotionNeighborList
{
    UInt32 m_Count = 0;
    OffsetPtr<UInt32> m_NeighborArray; // children whose pair terms bound this child's weight

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_NeighborArray, m_Count);
    }
};

// n children: positions and their lengths, and per pair (i, j) at n × j + i the pair vector and the
// inverse of the pair's average length; precomputed by the authoring tool.
struct Blend2dDataConstant
{
    UInt32 m_ChildCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    UInt32 m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    UInt32 m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    UInt32 m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    UInt32 m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_ChildPositionArray, m_ChildCount);
        TRANSFER_BLOB_ARRAY(m_ChildMagnitudeArray, m_ChildMagnitudeCount);
        TRANSFER_BLOB_ARRAY(m_ChildPairVectorArray, m_ChildPairVectorCount);
        TRANSFER_BLOB_ARRAY(m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount);
        TRANSFER_BLOB_ARRAY(m_ChildNeighborListArray, m_ChildNeighborListCount);
    }
};

enum BlendTreeType
{
    kBlendTree1D = 0,
    kBlendTree2DSimpleDirectional = 1,
    kBlendTree2DFreeformDirectional = 2,
    kBlendTree2DFreeformCartesian = 3
};

struct BlendTreeNodeConstant
{
    UInt32 m_BlendType = kBlendTree1D;
    UInt32 m_BlendEventID = 0xFFFFFFFFu;  // the x-axis parameter (the only axis in 1D)
    UInt32 m_BlendEventYID = 0xFFFFFFFFu; // the y-axis parameter
    UInt32 m_ChildCount = 0;
    OffsetPtr<UInt32> m_ChildIndices; // nodes after this one
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    UInt32 m_ClipID = 0xFFFFFFFFu; // a leaf's clip identifier; all bits for an inner node
    float m_Duration = 0;          // the leaf clip's length; negative plays it backwards
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_BlendType);
        TRANSFER(m_BlendEventID);
        TRANSFER(m_BlendEventYID);
        TRANSFER_BLOB_ARRAY(m_ChildIndices, m_ChildCount);
        TRANSFER(m_Blend1dData);
        TRANSFER(m_Blend2dData);
        TRANSFER(m_ClipID);
        TRANSFER(m_Duration);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_Mirror);
        transfer.Align();
    }
};

struct BlendTreeConstant
{
    UInt32 m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray; // node 0 the root
    OffsetPtr<ValueArrayConstant> m_BlendEventArrayConstant;  // the tree's own parameters

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_NodeArray, m_NodeCount);
        TRANSFER(m_BlendEventArrayConstant);
    }
};

struct LeafInfoConstant
{
    UInt32 m_Count = 0;
    OffsetPtr<UInt32> m_IDArray; // the leaves' clip identifiers in the animator's binding order
    UInt32 m_IndexOffset = 0;    // the first leaf's slot in the layer's clip table

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_IDArray, m_Count);
        TRANSFER(m_IndexOffset);
    }
};

struct StateConstant
{
    UInt32 m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray; // in priority order
    UInt32 m_MotionSetCount = 0; // shared by the two arrays below: one entry per motion set
    OffsetPtr<SInt32> m_BlendTreeConstantIndexArray; // -1: no motion in that set
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    UInt32 m_BlendTreeConstantCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    UInt32 m_ID = 0;
    UInt32 m_TagID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_TransitionConstantArray, m_TransitionConstantCount);
        TRANSFER_BLOB_ARRAY(m_BlendTreeConstantIndexArray, m_MotionSetCount);
        TRANSFER_BLOB_ARRAY_SHARING_COUNT(m_LeafInfoArray, m_MotionSetCount);
        TRANSFER_BLOB_ARRAY(m_BlendTreeConstantArray, m_BlendTreeConstantCount);
        TRANSFER(m_ID);
        TRANSFER(m_TagID);
        TRANSFER(m_Speed);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_IKOnFeet);
        TRANSFER(m_Loop);
        TRANSFER(m_Mirror);
        transfer.Align();
    }
};

struct StateMachineConstant
{
    UInt32 m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    UInt32 m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    UInt32 m_DefaultState = 0;
    UInt32 m_MotionSetCount = 0; // one per layer running this machine

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_StateConstantArray, m_StateConstantCount);
        TRANSFER_BLOB_ARRAY(m_AnyStateTransitionConstantArray, m_AnyStateTransitionConstantCount);
        TRANSFER(m_DefaultState);
        TRANSFER(m_MotionSetCount);
    }
};

struct ControllerConstant
{
    UInt32 m_LayerCount = 0;
    OffsetPtr<OffsetPtr<HumanLayerConstant>> m_HumanLayerArray; // in evaluation order; 0 the base layer
    UInt32 m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values; // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;  // their initial values, laid out as m_Values says

    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_HumanLayerArray, m_LayerCount);
        TRANSFER_BLOB_ARRAY(m_StateMachineArray, m_StateMachineCount);
        TRANSFER(m_Values);
        TRANSFER(m_DefaultValues);
    }
};
