// Target matching requests: a body part brought onto a placement by a normalized time of layer 0's
// current state. The human controller update corrects the motion towards it frame by frame.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Skeletal/AnimationMath.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kTargetCount = 6;

// x placed then y applied in x's frame (translation scaled by x's scale).
xform Compose(const xform& x, const xform& y)
{
    // Normalizing keeps rounding from building up and lets UpdateTargetMatching invert the result
    // by its conjugate.
    return {x.t + math::quatMulVec(x.q, x.s * y.t), math::normalize(math::quatMul(x.q, y.q)), x.s * y.s};
}

// Layer 0's current state: its memory and constant, or nulls when the controller has no such state.
const StateMemory* CurrentStateOfLayer0(const ControllerConstant& controller, const ControllerMemory& memory,
                                        const StateConstant** constant)
{
    *constant = nullptr;
    if (controller.m_LayerCount == 0)
        return nullptr;
    const UInt32 machineIndex = controller.m_HumanLayerArray[0]->m_StateMachineIndex;
    // The constant and the memory carry counts of their own, so the index has to fit both; the
    // state index is checked likewise.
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

// Only records the request; UpdateTargetMatching carries it out in later updates. A call while a
// match is running is dropped without a message.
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
    // Times count whole loops: at 2.3, a start of 0.5 gives 2.5, while a start of 0.1 has passed
    // and gives 2.3.
    const float start = (fraction > startNormalizedTime ? fraction : startNormalizedTime) + loops;
    const float end = loops + targetNormalizedTime;
    const bool loop = stateConstant != nullptr && stateConstant->m_Loop;
    // A state that does not loop cannot come back to an earlier time: at 0.6 a target of 0.5 is
    // refused.
    if (!loop && targetNormalizedTime < start)
        return;
    m_MatchPositionWeights = positionWeights;
    m_MatchRotationWeight = rotationWeight;
    m_MatchStartTime = start;
    m_MatchTargetPosition = position;
    // A zero quaternion, or one holding NaN, fails the comparison and becomes the identity.
    const float squaredLength = Dot(rotation, rotation);
    m_MatchTargetRotation = squaredLength > 0 ? rotation : Quaternionf::identity();
    m_AvatarInput->m_TargetIndex = targetIndex;
    // An end behind the start means the next loop: at 2.9 a target of 0.2 gives 2.2, stored as
    // 3.2.
    m_AvatarInput->m_TargetNormalizedTime = start > end ? end + 1 : end;
}

// Edits m_MotionX in place, so it has to run after the controller evaluation and before
// IntegrateRootMotion. A negative start time means that no match is pending.
void Animator::UpdateTargetMatching(bool complete)
{
    if (!IsInitialized() || m_MatchStartTime < 0)
        return;
    const float scale = m_AvatarConstant->m_Human->m_Scale;
    xform& motion = m_AvatarOutput->m_MotionX;
    xform scaledMotion = motion;
    scaledMotion.t = scaledMotion.t * scale;
    const xform predicted = Compose(m_AvatarMemory->m_AvatarX, scaledMotion);

    const StateConstant* stateConstant;
    const StateMemory* state = CurrentStateOfLayer0(*m_ControllerConstant, *m_AvatarMemory->m_ControllerMemory, &stateConstant);
    const float time = state != nullptr ? state->m_PreviousTime : 0.0f;
    const float duration = state != nullptr ? state->m_Duration : 1.0f;
    if (m_MatchStartTime > time)
        return;
    const float remaining = m_AvatarInput->m_TargetNormalizedTime - time;
    // The share of the remaining way to cover this frame. With 0.2 left, a step of 0.02 s and a
    // duration of 1 s it is 0.1; as the time left shrinks the share grows, reaching 1 on arrival.
    // Nothing left gives 1 and avoids the division.
    float ratio = remaining <= 0 ? 1.0f : (m_AvatarInput->m_DeltaTime / duration) / remaining;
    ratio = complete ? 1.0f : std::clamp(ratio, 0.0f, 1.0f);

    const int index = m_AvatarInput->m_TargetIndex;
    xform target = m_AvatarOutput->m_TargetX;
    if (complete)
    {
        // Completing now needs the part's place in the current pose, not the one predicted for the
        // target time.
        const HumanPose& pose = *m_AvatarOutput->m_HumanPoseIK;
        target = index == 0 ? xform() : index == 1 ? pose.m_RootX : pose.m_GoalArray[std::clamp(index - 2, 0, 3)].m_X;
    }
    if (index >= 2 && index <= 5)
        target.q = math::normalize(math::quatMul(target.q, kHumanGoalAxisRotations[index - 2]));

    // The requested placement is brought into the frame of the predicted root, where the target is
    // expressed; the conjugate is the inverse because predicted.q is normalized.
    const float4 inverse = math::quatConj(predicted.q);
    const float4 matchPosition{m_MatchTargetPosition.x, m_MatchTargetPosition.y, m_MatchTargetPosition.z, 0};
    const float4 localT = math::quatMulVec(inverse, matchPosition - predicted.t) / predicted.s;
    const float4 localQ = math::normalize(math::quatMul(
        inverse, float4{m_MatchTargetRotation.x, m_MatchTargetRotation.y, m_MatchTargetRotation.z, m_MatchTargetRotation.w}));

    xform correction;
    // The weights thus act along the predicted root's axes, not the world's.
    correction.t = (localT - target.t) * float4{m_MatchPositionWeights.x * ratio, m_MatchPositionWeights.y * ratio,
                                                m_MatchPositionWeights.z * ratio, 0};
    // A quaternion and its negative are the same rotation; the sign nearer the identity makes the
    // blend take the shorter way.
    float4 turn = math::quatMul(localQ, math::quatConj(target.q));
    if (math::dot(turn, math::quatIdentity()) < 0)
        turn = -turn;
    correction.q = math::quatLerp(math::quatIdentity(), turn, m_MatchRotationWeight * ratio);
    motion = Compose(motion, correction);
    // The full correction has been applied, so the request ends here.
    if (ratio >= 1)
        m_MatchStartTime = -1;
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
    // These are the fields a running match reads, hence the refusal above. The time is stored as
    // given, without the loops MatchTarget adds.
    m_AvatarInput->m_TargetIndex = targetIndex;
    m_AvatarInput->m_TargetNormalizedTime = targetNormalizedTime;
}

// Cancelling takes effect at once and keeps the corrections already made. Completing waits for the
// next UpdateController of a human, which hands the flag to UpdateTargetMatching and clears it.
void Animator::InterruptMatchTarget(bool complete)
{
    if (complete)
        m_CompleteMatch = true;
    else
        m_MatchStartTime = -1;
}

// The stored rotation lacks the goal's axis rotation, which is added here for indices 2 to 5,
// matching what UpdateTargetMatching does to its target.
Quaternionf Animator::GetTargetRotation() const
{
    const int index = m_AvatarInput != nullptr ? m_AvatarInput->m_TargetIndex : -1;
    if (index < 2 || index >= kTargetCount)
        return m_TargetRotation;
    const float4 stored{m_TargetRotation.x, m_TargetRotation.y, m_TargetRotation.z, m_TargetRotation.w};
    const float4 turned = math::normalize(math::quatMul(stored, math::normalize(kHumanGoalAxisRotations[index - 2])));
    return Quaternionf(turned.x, turned.y, turned.z, turned.w);
}
