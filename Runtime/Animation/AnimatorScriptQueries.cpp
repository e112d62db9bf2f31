// The Animator's script operations on its IK goals and look-at, its layers, the state, transition and
// clip information of a layer, its bones, and the animated root and plain values of the evaluation. Goals and look-at address the IK pass's human pose, whose
// weights the IK stage clears after each pass: a script sets them again before each pass it affects.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/Human.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Animation/Skeletal/StateMachine.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Errors of these operations carry no context object.
void LogScriptQueryError(const char* message)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kError, 0);
}

bool ValidGoal(int goal)
{
    if (UInt32(goal) < HumanPose::kGoalCount)
        return true;
    LogScriptQueryError("Invalid Goal Index");
    return false;
}

// The IK pass's pose; null while the Animator has none (not initialised, or not a humanoid).
HumanPose* IKPose(const Animator& animator)
{
    return animator.GetAvatarMemory() != nullptr ? animator.GetAvatarOutput()->m_HumanPoseIK : nullptr;
}

// The IK pass's pose of a humanoid; null for a generic avatar, whose records hold an unused one.
HumanPose* HumanIKPose(const Animator& animator)
{
    return animator.IsHuman() ? IKPose(animator) : nullptr;
}

// A goal of the IK pose; null when there is none, after "Invalid Goal Index" for an index outside 0 to 3.
HumanGoal* IKGoal(const Animator& animator, int goal)
{
    if (!ValidGoal(goal))
        return nullptr;
    HumanPose* pose = IKPose(animator);
    return pose != nullptr ? &pose->m_GoalArray[goal] : nullptr;
}

float4 AsEngineQuaternion(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

Quaternionf AsScriptQuaternion(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The layer's state machine, its memory and its output; nulls when the records disagree.
struct LayerMachine
{
    const StateMachineConstant* constant = nullptr;
    const StateMachineMemory* memory = nullptr;
    const StateMachineOutput* output = nullptr;
    UInt32 motionSet = 0;
};

LayerMachine MachineOfLayer(const ControllerConstant& controller, const ControllerMemory& memory,
                            const ControllerWorkspace* workspace, int layer)
{
    LayerMachine machine;
    const HumanLayerConstant& layerConstant = *controller.m_HumanLayerArray[layer];
    const UInt32 index = layerConstant.m_StateMachineIndex;
    if (index >= controller.m_StateMachineCount || index >= memory.m_StateMachineCount)
        return machine;
    machine.constant = controller.m_StateMachineArray[index].Get();
    machine.memory = memory.m_StateMachineMemory[index].Get();
    machine.output = workspace != nullptr && index < workspace->m_StateMachineCount ? workspace->m_StateMachineOutput[index] : nullptr;
    machine.motionSet = layerConstant.m_StateMachineMotionSetIndex;
    return machine;
}
} // namespace

// ==== IK goals and look-at =======================================================================================

Vector3f Animator::GetGoalPosition(int goal) const
{
    const HumanGoal* found = IKGoal(*this, goal);
    return found != nullptr ? Vector3f(found->m_X.t.x, found->m_X.t.y, found->m_X.t.z) : Vector3f::zero;
}

void Animator::SetGoalPosition(int goal, const Vector3f& position)
{
    if (HumanGoal* found = IKGoal(*this, goal))
        found->m_X.t = float4{position.x, position.y, position.z, 0};
}

Quaternionf Animator::GetGoalRotation(int goal) const
{
    const HumanGoal* found = IKGoal(*this, goal);
    if (found == nullptr)
        return Quaternionf::identity();
    return AsScriptQuaternion(math::normalize(math::quatMul(found->m_X.q, HumanGoalAxisRotation(size_t(goal)))));
}

void Animator::SetGoalRotation(int goal, const Quaternionf& rotation)
{
    if (HumanGoal* found = IKGoal(*this, goal))
        found->m_X.q =
            math::normalize(math::quatMul(AsEngineQuaternion(rotation), math::quatConj(HumanGoalAxisRotation(size_t(goal)))));
}

float Animator::GetGoalWeightPosition(int goal) const
{
    const HumanGoal* found = IKGoal(*this, goal);
    return found != nullptr ? found->m_WeightT : 0.0f;
}

void Animator::SetGoalWeightPosition(int goal, float weight)
{
    if (HumanGoal* found = IKGoal(*this, goal))
        found->m_WeightT = weight;
}

float Animator::GetGoalWeightRotation(int goal) const
{
    const HumanGoal* found = IKGoal(*this, goal);
    return found != nullptr ? found->m_WeightR : 0.0f;
}

void Animator::SetGoalWeightRotation(int goal, float weight)
{
    if (HumanGoal* found = IKGoal(*this, goal))
        found->m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (HumanPose* pose = IKPose(*this))
        pose->m_LookAtPosition = float4{position.x, position.y, position.z, 0};
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    if (HumanPose* pose = IKPose(*this))
        pose->m_LookAtWeight = float4{clampWeight, weight * bodyWeight, weight * headWeight, weight * eyesWeight};
}

// ==== layers ========================================================================================================

bool Animator::ValidateLayerIndex(int layer) const
{
    if (!IsInitialized())
        return false;
    if (layer >= 0 && UInt32(layer) < m_ControllerConstant->m_LayerCount)
        return true;
    LogScriptQueryError("Invalid Layer Index");
    return false;
}

std::string Animator::GetLayerName(int layer) const
{
    const RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (!ValidateLayerIndex(layer) || controller == nullptr)
        return std::string();
    return controller->StringFromID(m_ControllerConstant->m_HumanLayerArray[layer]->m_Binding).c_str();
}

float Animator::GetLayerWeight(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    return m_ControllerMemory->m_LayerWeights[layer];
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (ValidateLayerIndex(layer))
        m_ControllerMemory->m_LayerWeights[layer] = weight;
}

bool Animator::IsInTransition(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerMachine machine = MachineOfLayer(*m_ControllerConstant, *m_ControllerMemory, nullptr, layer);
    return machine.memory != nullptr && machine.memory->m_InTransition;
}

// ==== state, transition and clip information =========================================================================

void Animator::GetAnimatorStateInfo(int layer, bool next, StateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return;
    const LayerMachine machine = MachineOfLayer(*m_ControllerConstant, *m_ControllerMemory, nullptr, layer);
    if (machine.memory == nullptr || (next && !machine.memory->m_InTransition))
        return;
    const UInt32 state = next ? machine.memory->m_NextStateIndex : machine.memory->m_CurrentStateIndex;
    if (state >= machine.constant->m_StateConstantCount || state >= machine.memory->m_StateMemoryCount)
        return;
    const StateConstant& constant = *machine.constant->m_StateConstantArray[state];
    const StateMemory& memory = *machine.memory->m_StateMemoryArray[state];
    info = StateInfo{SInt32(constant.m_ID), memory.m_PreviousTime, memory.m_Duration, SInt32(constant.m_TagID),
                     constant.m_Loop ? 1 : 0};
}

void Animator::GetAnimatorTransitionInfo(int layer, TransitionInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return;
    const LayerMachine machine = MachineOfLayer(*m_ControllerConstant, *m_ControllerMemory, nullptr, layer);
    if (machine.memory == nullptr || !machine.memory->m_InTransition ||
        machine.memory->m_CurrentStateIndex >= machine.constant->m_StateConstantCount)
        return;
    const StateConstant& state = *machine.constant->m_StateConstantArray[machine.memory->m_CurrentStateIndex];
    const TransitionConstant* transition = GetTransitionConstant(*machine.constant, state, machine.memory->m_TransitionId);
    if (transition != nullptr)
        info = TransitionInfo{SInt32(transition->m_ID), SInt32(transition->m_UserID), machine.memory->m_TransitionTime};
}

// Each leaf's clip is the controller's clip at the layer's first clip (the clips of the layers before it
// counted as the clip tables count them) plus the leaf's slot; its weight is the side's share of the leaf's.
void Animator::GetAnimationClipState(int layer, bool next, ClipStates& states) const
{
    states.clear();
    const RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (!ValidateLayerIndex(layer) || controller == nullptr || m_ClipCounts == nullptr)
        return;
    const LayerMachine machine = MachineOfLayer(*m_ControllerConstant, *m_ControllerMemory, GetControllerWorkspace(), layer);
    if (machine.memory == nullptr || machine.output == nullptr || (next && !machine.memory->m_InTransition) ||
        machine.motionSet >= machine.output->m_MotionSetCount)
        return;
    const StateOutput& side = next ? machine.output->m_Right : machine.output->m_Left;
    const float share = next ? machine.output->m_BlendFactor : 1.0f - machine.output->m_BlendFactor;
    if (side.m_MotionSets == nullptr)
        return;
    const MotionSetOutput& leaves = side.m_MotionSets[machine.motionSet];
    UInt32 clipBase = 0;
    for (int l = 0; l < layer; ++l)
        clipBase += m_ClipCounts[l];
    const RuntimeAnimatorController::AnimationClips& clips = controller->GetAnimationClips();
    states.resize(leaves.m_LeafCount);
    for (UInt32 leaf = 0; leaf < leaves.m_LeafCount; ++leaf)
    {
        const size_t clip = size_t(clipBase) + leaves.m_ClipSlots[leaf];
        // A slot past the controller's clip list names no clip.
        states[leaf] = {clip < clips.size() ? clips[clip] : PPtr<AnimationClip>(), share * leaves.m_Weights[leaf]};
    }
}

// ==== bones and bindings ==============================================================================================

Transform* Animator::GetBoneTransform(int humanBone) const
{
    const Avatar* avatar = GetAvatar();
    if (avatar == nullptr || m_AvatarConstant == nullptr)
        return nullptr;
    const int humanIndex = avatar->HumanBoneToSkeletonIndex(humanBone);
    if (humanIndex < 0 || m_AvatarConstant->m_Human.IsNull())
        return nullptr;
    const Skeleton& humanSkeleton = *m_AvatarConstant->m_Human->m_Skeleton;
    if (UInt32(humanIndex) >= humanSkeleton.m_Count)
        return nullptr;
    const int node = SkeletonFindNode(*m_AvatarConstant->m_Skeleton, humanSkeleton.m_ID[humanIndex]);
    for (size_t i = 0; node >= 0 && i < m_BoundNodeIndices.size(); ++i)
        if (m_BoundNodeIndices[i] == node)
            return dynamic_pptr_cast<Transform>(Object::IDToPointer(m_BoundTransformIDs[i]));
    return nullptr;
}

bool Animator::IsControlled(const Transform& transform) const
{
    for (SInt32 id : m_BoundTransformIDs)
        if (id == transform.GetInstanceID())
            return true;
    return false;
}

void Animator::ForceStateNormalizedTime(float normalizedTime)
{
    m_ForceStateTime = true;
    m_ForcedNormalizedTime = normalizedTime;
}

// ==== the animated root and plain values ===============================================================================

Vector3f Animator::GetRootPosition() const
{
    if (m_AvatarMemory == nullptr)
        return Vector3f::zero;
    const float4& t = m_AvatarMemory->m_AvatarX.t;
    return Vector3f(t.x, t.y, t.z);
}

void Animator::SetRootPosition(const Vector3f& position)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarMemory->m_AvatarX.t = float4{position.x, position.y, position.z, 0};
}

// Stored as given; read normalised.
Quaternionf Animator::GetRootRotation() const
{
    return m_AvatarMemory != nullptr ? AsScriptQuaternion(math::normalize(m_AvatarMemory->m_AvatarX.q)) : Quaternionf::identity();
}

void Animator::SetRootRotation(const Quaternionf& rotation)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarMemory->m_AvatarX.q = AsEngineQuaternion(rotation);
}

// A generic avatar's body in the animated root's space: its root-motion node's global placement (its
// rotation relative to the node's reference), or the mean position of its animated nodes fewer than 8
// deep. The workspace's third pose is scratch of the layer evaluation alone, free between passes.
xform Animator::GenericBodyX() const
{
    xform body;
    if (m_AvatarWorkspace == nullptr || m_AvatarOutput->m_SkeletonPose == nullptr)
        return body;
    const Skeleton& skeleton = *m_AvatarConstant->m_Skeleton;
    const SkeletonPose& local = *m_AvatarOutput->m_SkeletonPose;
    SkeletonPose& global = *m_AvatarWorkspace->m_SkeletonPoses[2];
    const int node = m_AvatarConstant->m_RootMotionBoneIndex;
    if (node >= 0 && UInt32(node) < skeleton.m_Count)
    {
        SkeletonPoseLocalToGlobalNode(skeleton, local, global, node, -1);
        body.t = global.m_X[node].t;
        body.q = math::normalize(math::quatMul(global.m_X[node].q, math::quatConj(m_AvatarConstant->m_RootMotionBoneX.q)));
        return body;
    }
    SkeletonPoseLocalToGlobal(skeleton, local, global);
    body.t = SkeletonPoseMeanPosition(skeleton, global, m_AvatarWorkspace->m_NodeFlags, 8);
    return body;
}

Vector3f Animator::GetBodyPosition() const
{
    if (m_AvatarMemory == nullptr)
        return Vector3f::zero;
    if (HumanPose* pose = HumanIKPose(*this))
        return Vector3f(pose->m_RootX.t.x, pose->m_RootX.t.y, pose->m_RootX.t.z);
    const xform& root = m_AvatarMemory->m_AvatarX;
    const float4 t = root.t + math::quatMulVec(root.q, GenericBodyX().t * root.s);
    return Vector3f(t.x, t.y, t.z);
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (HumanPose* pose = HumanIKPose(*this))
        pose->m_RootX.t = float4{position.x, position.y, position.z, 0};
}

Quaternionf Animator::GetBodyRotation() const
{
    if (m_AvatarMemory == nullptr)
        return Quaternionf::identity();
    if (HumanPose* pose = HumanIKPose(*this))
        return AsScriptQuaternion(math::normalize(pose->m_RootX.q));
    return AsScriptQuaternion(math::normalize(math::quatMul(m_AvatarMemory->m_AvatarX.q, GenericBodyX().q)));
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (HumanPose* pose = HumanIKPose(*this))
        pose->m_RootX.q = AsEngineQuaternion(rotation);
}

float Animator::GetGravityWeight() const
{
    return IsInitialized() ? m_AvatarOutput->m_GravityWeight : 0.0f;
}

float Animator::GetHumanScale() const
{
    return m_AvatarMemory != nullptr && IsHuman() ? m_AvatarConstant->m_Human->m_Scale : 1.0f;
}

float Animator::GetPivotWeight() const
{
    return m_AvatarMemory != nullptr ? m_AvatarMemory->m_PivotWeight : 0.0f;
}

float Animator::GetLeftFeetBottomHeight() const
{
    return m_AvatarMemory != nullptr && IsHuman() ? HumanFootHeight(*m_AvatarConstant->m_Human, true) : 0.0f;
}

float Animator::GetRightFeetBottomHeight() const
{
    return m_AvatarMemory != nullptr && IsHuman() ? HumanFootHeight(*m_AvatarConstant->m_Human, false) : 0.0f;
}

bool Animator::GetStabilizeFeet() const
{
    return m_AvatarMemory != nullptr && m_AvatarInput->m_StabilizeFeet;
}

void Animator::SetStabilizeFeet(bool stabilize)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarInput->m_StabilizeFeet = stabilize;
}

float Animator::GetFeetPivotActive() const
{
    return m_AvatarMemory != nullptr ? m_AvatarInput->m_FeetPivotActive : 0.0f;
}

void Animator::SetFeetPivotActive(float active)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarInput->m_FeetPivotActive = active;
}

bool Animator::GetLayersAffectMassCenter() const
{
    return m_AvatarMemory != nullptr && m_AvatarInput->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool affect)
{
    if (m_AvatarMemory != nullptr)
        m_AvatarInput->m_LayersAffectMassCenter = affect;
}
