#pragma once
// The records an animator keeps for its avatar and controller: persistent memory (state machines,
// layer weights, parameters, the interruption snapshot of each layer, the animated root and the feet
// pivot), scratch workspaces sized once for the controller's worst case, the output of a frame and the
// animator's control input. Built when the animator initialises through its runtime allocator;
// evaluation allocates nothing.

#include "Runtime/Animation/Skeletal/AvatarConstant.h"
#include "Runtime/Animation/Skeletal/StateMachine.h"

// A layer's output, and the snapshot it leaves while a transition may still be interrupted.
struct BlendingState
{
    OffsetPtr<HumanPose> m_Pose;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    UInt32 m_SkeletonPoseMaskCount = 0; // the avatar skeleton's node count
    OffsetPtr<UInt32> m_SkeletonPoseMask;
    xform m_DX; // motion delta
    xform m_TargetX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    float m_GravityWeight = 0;
    float m_BlendFactor = 0;
    UInt32 m_AdditionalValueCount = 0;
    OffsetPtr<ValueArrayConstant> m_AdditionalValueConstant;
    OffsetPtr<ValueArray> m_AdditionalValue;              // laid out by the controller's parameters
    OffsetPtr<SInt32> m_AdditionalValueIndexArray;        // parameters the layer values drive
};

struct ControllerMemory
{
    UInt32 m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    UInt32 m_HumanLayerCount = 0; // shared by the three layer arrays
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<OffsetPtr<SkeletonMask>> m_LayerSkeletonMask; // node-index masks; null for no masking
    UInt32 m_AdditionalCount = 0; // the parameter count
    OffsetPtr<bool> m_IsAdditionalArray; // curve-driven parameters
    OffsetPtr<ValueArray> m_Values;
};

// Per slot one evaluated clip of the layer being evaluated.
struct BlendingWorkspace
{
    UInt32 m_Capacity = 0;
    HumanPose** m_Poses = nullptr;
    SkeletonPose** m_SkeletonPoses = nullptr;
    // The pose each slot blends: its own, or an earlier slot's when both are the default pose.
    const SkeletonPose** m_SlotSkeletonPoses = nullptr;
    UInt32** m_Masks = nullptr;
    xform* m_DX = nullptr;
    xform* m_TargetX = nullptr;
    xform* m_PrevLeftFootX = nullptr;
    xform* m_PrevRightFootX = nullptr;
    float* m_GravityWeights = nullptr;
    float* m_BlendWeights = nullptr;
    UInt32* m_ValueCounts = nullptr;
    const ValueArray** m_Values = nullptr;
    const ValueArrayConstant** m_ValueConstants = nullptr;
    ValueIndexMemo** m_ValueMemos = nullptr; // of each slot's value constant, or null
    const SInt32** m_ValueIndices = nullptr;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    ValueArray* m_LayerValues = nullptr;
    float* m_ParameterWeights = nullptr; // per parameter, how much the layer values drive it
    UInt32 m_StateMachineCount = 0;
    UInt32 m_LayerCount = 0;
    UInt32* m_ClipSlotCounts = nullptr;  // per layer
    ClipOutput*** m_ClipOutputs = nullptr; // per layer and clip slot, filled by the animator's binding
    BlendingWorkspace* m_Blending = nullptr;
    HumanPose* m_LayerPose = nullptr; // the human pose of the layer being evaluated
    bool m_IKPass = false;
    bool m_WriteBack = false;
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX; // the animated root
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
};

struct alignas(16) AvatarWorkspace
{
    SkeletonPose* m_SkeletonPoses[3] = {};      // of the avatar skeleton
    // The avatar's default pose with its rotations renormalised: the pose of every clip that drives no
    // node, made once here instead of by each such clip every frame (null without a default pose, or
    // with one of fewer nodes than the skeleton).
    SkeletonPose* m_NormalizedDefaultPose = nullptr;
    UInt32 m_NodeCount = 0;
    UInt32* m_NodeFlags = nullptr;              // per avatar node
    SkeletonPose* m_HumanSkeletonPoses[3] = {}; // of the human skeleton; null without one
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    xform m_AvatarX; // the placement after this frame's motion
    float m_LeftFootSpeedT = 0;
    float m_LeftFootSpeedQ = 0;
    float m_RightFootSpeedT = 0;
    float m_RightFootSpeedQ = 0;
    bool m_IKOnFeet = false;
};

struct alignas(16) AvatarOutput
{
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_HumanPoseIK = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;
    xform m_MotionX; // this frame's motion delta
    xform m_TargetX;
    float m_GravityWeight = 0;
};

// What the animator sets before an evaluation.
struct AvatarInput
{
    float m_DeltaTime = 0;
    SInt32 m_TargetIndex = -1; // 0 root, 1 body, 2 and 3 the feet, 4 and 5 the hands
    float m_TargetNormalizedTime = 1;
    float m_FeetPivotActive = 1;
    bool m_StabilizeFeet = false;
    bool m_ForceStateTime = false;
    float m_ForcedNormalizedTime = 0;
    bool m_LayersAffectMassCenter = false;
};

// Whether the avatar is a humanoid whose human skeleton has nodes.
bool AvatarHasHuman(const AvatarConstant& avatar);

// The most clips the controller can play at once in one layer: twice (a transition plays two
// states) the most leaves any of its blend trees plays, at least 2.
UInt32 ControllerLeafCapacity(const ControllerConstant& controller);

AvatarMemory* CreateAvatarMemory(const AvatarConstant& avatar, RuntimeAllocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, RuntimeAllocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, RuntimeAllocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, RuntimeAllocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, RuntimeAllocator& allocator);
AvatarInput* CreateAvatarInput(RuntimeAllocator& allocator);

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         RuntimeAllocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, RuntimeAllocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               RuntimeAllocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeAllocator& allocator);

// Advances every state machine of the controller; nothing without a controller.
void UpdateStateMachines(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                         AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
