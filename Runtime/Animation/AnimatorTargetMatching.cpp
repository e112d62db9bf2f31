// Target matching requests: a body part brought onto a placement by a normalized time of layer 0's
// current state. The human controller update corrects the motion towards it frame by frame.

#include "Runtime/Animation/Animator.h"

#include <cmath>

namespace
{
const int kTargetCount = 6;

// Layer 0's current state: its memory and constant, or nulls when the controller has no such state.
const StateMemory* CurrentStateOfLayer0(const ControllerConstant& controller, const ControllerMemory& memory,
                                        const StateConstant** constant)
{
    *constant = nullptr;
    if (controller.m_LayerCount == 0)
        return nullptr;
    const UInt32 machineIndex = controller.m_HumanLayerArray[0]->m_StateMachineIndex;
    if (machineIndex >= controller.m_StateMachineCount || machineIndex >= memory.m_StateMachineCount)
        return nullptr;
    const StateMachineConstant& machine = *controller.m_StateMachineArray[machineIndex];
    const StateMachineMemory& machineMemory = *memory.m_StateMachineMemory[machineIndex];
    const UInt32 state = machineMemory.m_CurrentStateIndex;
    if (state >= machine.m_StateConstantCount || state >= machineMemory.m_StateMemoryCount)
        return nullptr;
    *constant = machine.m_StateConstantArray[state].Get();
    return machineMemory.m_StateMemoryArray[state].Get();
}
} // namespace

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex,
                           const Vector3f& positionWeights, float rotationWeight, float startNormalizedTime,
                           float targetNormalizedTime)
{
    if (UInt32(targetIndex) >= UInt32(kTargetCount))
    {
        LogError("Invalid Target Index");
        return;
    }
    if (IsMatchingTarget() || !IsInitialized())
        return;
    const StateConstant* stateConstant;
    const StateMemory* state = CurrentStateOfLayer0(*m_ControllerConstant, *m_AvatarMemory->m_ControllerMemory, &stateConstant);
    const float time = state != nullptr ? state->m_PreviousTime : 0.0f;
    const float loops = std::floor(time);
    const float fraction = time - loops;
    const float start = (fraction > startNormalizedTime ? fraction : startNormalizedTime) + loops;
    const float end = loops + targetNormalizedTime;
    const bool loop = stateConstant != nullptr && stateConstant->m_Loop;
    if (!loop && targetNormalizedTime < start)
        return;
    m_MatchPositionWeights = positionWeights;
    m_MatchRotationWeight = rotationWeight;
    m_MatchStartTime = start;
    m_MatchTargetPosition = position;
    const float squaredLength = Dot(rotation, rotation);
    m_MatchTargetRotation = squaredLength > 0 ? rotation : Quaternionf::identity();
    m_AvatarInput->m_TargetIndex = targetIndex;
    m_AvatarInput->m_TargetNormalizedTime = start > end ? end + 1 : end;
}

void Animator::SetTarget(int targetIndex, float targetNormalizedTime)
{
    if (UInt32(targetIndex) >= UInt32(kTargetCount))
    {
        LogError("Invalid Target Index");
        return;
    }
    if (!IsInitialized())
        return;
    if (IsMatchingTarget())
    {
        LogError("Calling Animator::SetTarget while already Matching Target does not have any effect");
        return;
    }
    m_AvatarInput->m_TargetIndex = targetIndex;
    m_AvatarInput->m_TargetNormalizedTime = targetNormalizedTime;
}

void Animator::InterruptMatchTarget(bool complete)
{
    if (complete)
        m_CompleteMatch = true;
    else
        m_MatchStartTime = -1;
}
