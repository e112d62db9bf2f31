#pragma once
// State machines of a controller: per machine the persistent memory (current state, the running
// transition, each state's normalized time), the output a frame's evaluation gives (per side of a
// transition the weighted clips of every motion set), and the scratch workspaces of the states' blend
// trees. All are sized when the animator initialises; evaluation allocates nothing.

#include "Runtime/Animation/Skeletal/BlendTree.h"
#include "Runtime/Animation/Skeletal/RuntimeMemory.h"

// m_TransitionId of an any-state transition: this plus its index.
inline constexpr UInt32 kAnyStateTransitionBase = 20000;

struct StateMemory
{
    float m_PreviousTime = 0; // normalized, after the last evaluation
    float m_Duration = 0;     // seconds, at the last evaluation
};

struct StateMachineMemory
{
    UInt32 m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray; // how much of each motion set the machine produces
    UInt32 m_StateMemoryCount = 0;
    OffsetPtr<OffsetPtr<StateMemory>> m_StateMemoryArray;
    UInt32 m_CurrentStateIndex = 0;
    UInt32 m_NextStateIndex = 0;
    UInt32 m_TransitionId = 0; // in the current state's list, or kAnyStateTransitionBase + any-state index
    float m_TransitionTime = 0; // progress, 1 complete
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false; // started while another transition ran
    bool m_InTransition = false;
};

struct MotionSetOutput
{
    UInt32 m_LeafCount = 0;
    UInt32* m_ClipSlots = nullptr; // in the layer's clip table
    float* m_Weights = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffsets = nullptr;
};

struct StateOutput
{
    MotionSetOutput* m_MotionSets = nullptr; // one per motion set of the machine
    float m_NormalizedTime = 0;
    float m_PreviousNormalizedTime = 0;
    bool m_IKOnFeet = false;
};

// The left side is the current state, the right side the destination of a running transition.
struct StateMachineOutput
{
    float m_BlendFactor = 0; // weight of the right side
    StateOutput m_Left;
    StateOutput m_Right;
    UInt32 m_MotionSetCount = 0;
};

struct TransitionWorkspace
{
    UInt32 m_ConditionCount = 0;
};

// Per motion set of a state with a blend tree: its input values, output and scratch; null otherwise.
struct StateWorkspace
{
    UInt32 m_TransitionCount = 0;
    TransitionWorkspace* m_Transitions = nullptr;
    UInt32 m_MotionSetCount = 0;
    ValueArrayHolder** m_BlendTreeInputs = nullptr;
    BlendTreeOutput** m_BlendTreeOutputs = nullptr;
    BlendTreeWorkspace** m_BlendTreeWorkspaces = nullptr;
};

struct StateMachineWorkspace
{
    UInt32 m_StateCount = 0;
    StateWorkspace** m_States = nullptr;
    UInt32 m_AnyStateTransitionCount = 0;
    TransitionWorkspace* m_AnyStateTransitions = nullptr;
    const ValueArrayConstant* m_Values = nullptr; // the controller's parameters, set before each evaluation
};

struct StateMachineInput
{
    float m_DeltaTime = 0; // seconds, scaled by the animator's speed
    const ValueArray* m_Values = nullptr;
    bool m_ForceTime = false;
    float m_ForcedNormalizedTime = 0;
};

struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_CurrentTime = 0;  // the current state's normalized time
    float m_PreviousTime = 0; // and at the previous evaluation
};

struct TransitionResult
{
    bool m_Fires = false;
    float m_StartTime = 0;
    float m_DestinationStartTime = 0;
    float m_Duration = 0;
    float m_Offset = 0;
};

// Null when refused (nothing left allocated).
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, RuntimeAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeAllocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, UInt32 leafCapacity,
                                             RuntimeAllocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeAllocator& allocator);
StateWorkspace* CreateStateWorkspace(const StateConstant& state, UInt32 leafCapacity, RuntimeAllocator& allocator);
void DestroyStateWorkspace(StateWorkspace* workspace, RuntimeAllocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, UInt32 leafCapacity,
                                                   RuntimeAllocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeAllocator& allocator);

// The workspace's m_Values must be set.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionResult& result,
                        const ValueArrayConstant* parameters);
// The state's duration in seconds.
float EvaluateState(const ValueArrayConstant* parameters, const StateConstant& state, const StateMachineInput& input,
                    StateOutput& output, StateMemory& memory, StateWorkspace& workspace);
float EvaluateStateMotionSets(const StateConstant& state, StateOutput& output, StateWorkspace& workspace,
                              const ValueArrayConstant* parameters, const StateMachineInput& input, float weightScale);

const TransitionConstant* GetTransitionConstant(const StateMachineConstant& machine, const StateConstant& state,
                                                UInt32 transitionId);
bool IsCurrentTransitionAtomic(const StateMachineConstant& machine, const StateMachineMemory& memory);
