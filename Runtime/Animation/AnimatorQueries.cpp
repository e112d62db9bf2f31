// The Animator's script operations besides parameters, root motion and recording: the IK goals and
// look-at a script sets from OnAnimatorIK (they hold for one IK stage: the runtime clears the weights
// after each), the layer queries and weights, a layer's state, transition and clip information, bone
// lookups and the avatar input switches.

#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
float4 ToFloat4(const Quaternionf& q)
{
    return float4{q.x, q.y, q.z, q.w};
}

Quaternionf ToQuaternionf(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The state of a layer's machine at index, and its memory; nulls outside the machine.
const StateConstant* StateOfMachine(const StateMachineConstant& machine, const StateMachineMemory& memory, UInt32 index,
                                    const StateMemory** stateMemory)
{
    // The index must fit both the constant and the memory array. On failure stateMemory is not
    // written, so the caller sets it to null beforehand.
    if (index >= machine.m_StateConstantCount || index >= memory.m_StateMemoryCount)
        return nullptr;
    *stateMemory = memory.m_StateMemoryArray[index].Get();
    return machine.m_StateConstantArray[index].Get();
}

// Joins the fixed part of a state (IDs, loop flag) with its running part (time, duration). An
// index outside the machine gives a default info.
AnimatorStateInfo StateInfo(const StateMachineConstant& machine, const StateMachineMemory& memory, UInt32 index)
{
    AnimatorStateInfo info;
    const StateMemory* stateMemory = nullptr;
    const StateConstant* state = StateOfMachine(machine, memory, index, &stateMemory);
    if (state == nullptr)
        return info;
    // The unsigned ID is handed out as a signed hash with the same bits, so large IDs appear
    // negative.
    info.nameHash = SInt32(state->m_ID);
    info.normalizedTime = stateMemory->m_PreviousTime;
    info.length = stateMemory->m_Duration;
    info.tagHash = SInt32(state->m_TagID);
    info.loop = state->m_Loop ? 1 : 0;
    return info;
}
} // namespace

// ==== IK goals and look-at ==========================================================================

namespace
{
// The pose the IK stage solves; null for an Animator without one.
HumanPose* IKPose(const AvatarOutput* output)
{
    return output != nullptr ? output->m_HumanPoseIK : nullptr;
}

bool ValidGoal(int goal)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and fails like
    // any index that is too large.
    if (UInt32(goal) < HumanPose::kGoalCount)
        return true;
    DebugStringToFile("Invalid Goal Index", 0, __FILE__, __LINE__, 1, 0);
    return false;
}
} // namespace

Vector3f Animator::GetIKPosition(int goal) const
{
    // The output record is only used while the avatar memory exists; the other goal and look-at
    // methods apply the same condition.
    const HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    // The goal is tested before the pose, so a bad index is logged even when there is no pose to
    // read.
    if (!ValidGoal(goal) || pose == nullptr)
        return Vector3f::zero;
    const float4& t = pose->m_GoalArray[goal].m_X.t;
    return Vector3f(t.x, t.y, t.z);
}

void Animator::SetIKPosition(int goal, const Vector3f& position)
{
    HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    if (ValidGoal(goal) && pose != nullptr)
        pose->m_GoalArray[goal].m_X.t = float4{position.x, position.y, position.z, 0};
}

Quaternionf Animator::GetIKRotation(int goal) const
{
    const HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    if (!ValidGoal(goal) || pose == nullptr)
        return Quaternionf::identity();
    // The pose stores the goal in its own axis convention. Multiplying by the goal's axis rotation
    // on the right undoes the conjugate that SetIKRotation applied, so a rotation set and read
    // back is the same up to normalisation.
    return ToQuaternionf(math::normalize(math::quatMul(pose->m_GoalArray[goal].m_X.q, kHumanGoalAxisRotations[goal])));
}

// Must stay the exact inverse of GetIKRotation: same table entry, conjugated, and on the same side
// of the product. Changing only one of the two would make scripts read back a different rotation
// from the one they set.
void Animator::SetIKRotation(int goal, const Quaternionf& rotation)
{
    HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    if (ValidGoal(goal) && pose != nullptr)
        pose->m_GoalArray[goal].m_X.q =
            math::normalize(math::quatMul(ToFloat4(rotation), math::quatConj(kHumanGoalAxisRotations[goal])));
}

float Animator::GetIKPositionWeight(int goal) const
{
    const HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    return ValidGoal(goal) && pose != nullptr ? pose->m_GoalArray[goal].m_WeightT : 0.0f;
}

// The weight is stored as given, without clamping to 0..1.
void Animator::SetIKPositionWeight(int goal, float weight)
{
    HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    if (ValidGoal(goal) && pose != nullptr)
        pose->m_GoalArray[goal].m_WeightT = weight;
}

float Animator::GetIKRotationWeight(int goal) const
{
    const HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    return ValidGoal(goal) && pose != nullptr ? pose->m_GoalArray[goal].m_WeightR : 0.0f;
}

void Animator::SetIKRotationWeight(int goal, float weight)
{
    HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr);
    if (ValidGoal(goal) && pose != nullptr)
        pose->m_GoalArray[goal].m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr))
        pose->m_LookAtPosition = float4{position.x, position.y, position.z, 0};
}

// The overall weight scales the body, head and eyes parts but not the clamp, which goes first in
// the vector. With weight 0.5, body 0.4, head 1, eyes 0 and clamp 0.6, the stored value is (0.6,
// 0.2, 0.5, 0).
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    if (HumanPose* pose = IKPose(m_AvatarMemory != nullptr ? m_AvatarOutput : nullptr))
        pose->m_LookAtWeight = float4{clampWeight, weight * bodyWeight, weight * headWeight, weight * eyesWeight};
}

// ==== layers ========================================================================================

bool Animator::ValidateLayerIndex(int layer) const
{
    // An uninitialised Animator fails silently; only a bad index on an initialised one is logged.
    // A true result also tells the callers that the controller constant may be read.
    if (!IsInitialized())
        return false;
    if (layer >= 0 && UInt32(layer) < m_ControllerConstant->m_LayerCount)
        return true;
    DebugStringToFile("Invalid Layer Index", 0, __FILE__, __LINE__, 1, 0);
    return false;
}

std::string Animator::GetLayerName(int layer) const
{
    const RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    // The validation comes before the layer array is touched below, because the controller
    // constant may be null until it has passed.
    if (!ValidateLayerIndex(layer) || controller == nullptr)
        return std::string();
    return std::string(controller->StringFromID(m_ControllerConstant->m_HumanLayerArray[layer]->m_Binding).c_str());
}

float Animator::GetLayerWeight(int layer) const
{
    // A failed check still answers 1 for layer 0, so the base layer of an uninitialised Animator
    // reads as fully weighted and the others as 0.
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    return m_ControllerMemory->m_LayerWeights[layer];
}

// Writes straight into the controller's memory without clamping; an invalid layer changes nothing.
void Animator::SetLayerWeight(int layer, float weight)
{
    if (ValidateLayerIndex(layer))
        m_ControllerMemory->m_LayerWeights[layer] = weight;
}

bool Animator::IsInTransition(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    // A layer refers to its state machine by index, so the layer number must not be used to index
    // the machine arrays directly.
    const UInt32 machine = m_ControllerConstant->m_HumanLayerArray[layer]->m_StateMachineIndex;
    return machine < m_ControllerMemory->m_StateMachineCount && m_ControllerMemory->m_StateMachineMemory[machine]->m_InTransition;
}

// ==== state information =============================================================================

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    // The layer leads to a machine index, which selects both the machine's constant and its
    // memory; the memory then names the current state.
    if (!ValidateLayerIndex(layer))
        return AnimatorStateInfo();
    const UInt32 machine = m_ControllerConstant->m_HumanLayerArray[layer]->m_StateMachineIndex;
    const StateMachineMemory& memory = *m_ControllerMemory->m_StateMachineMemory[machine];
    return StateInfo(*m_ControllerConstant->m_StateMachineArray[machine], memory, memory.m_CurrentStateIndex);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return AnimatorStateInfo();
    const UInt32 machine = m_ControllerConstant->m_HumanLayerArray[layer]->m_StateMachineIndex;
    const StateMachineMemory& memory = *m_ControllerMemory->m_StateMachineMemory[machine];
    // The next state index is only consulted during a transition; otherwise the caller gets a
    // default info.
    if (!memory.m_InTransition)
        return AnimatorStateInfo();
    return StateInfo(*m_ControllerConstant->m_StateMachineArray[machine], memory, memory.m_NextStateIndex);
}

// Reports the transition under way on a layer, or a default info when there is none. The
// transition ID in the memory is resolved against the current state, the one being left, since
// GetTransitionConstant takes both the machine and that state.
AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const
{
    AnimatorTransitionInfo info;
    if (!ValidateLayerIndex(layer))
        return info;
    const UInt32 machineIndex = m_ControllerConstant->m_HumanLayerArray[layer]->m_StateMachineIndex;
    const StateMachineMemory& memory = *m_ControllerMemory->m_StateMachineMemory[machineIndex];
    if (!memory.m_InTransition)
        return info;
    const StateMachineConstant& machine = *m_ControllerConstant->m_StateMachineArray[machineIndex];
    const StateMemory* stateMemory = nullptr;
    const StateConstant* state = StateOfMachine(machine, memory, memory.m_CurrentStateIndex, &stateMemory);
    const TransitionConstant* transition =
        state != nullptr ? GetTransitionConstant(machine, *state, memory.m_TransitionId) : nullptr;
    // When no constant is found, the hashes keep their defaults but the progress below is still
    // filled in.
    if (transition != nullptr)
    {
        info.nameHash = SInt32(transition->m_ID);
        info.userNameHash = SInt32(transition->m_UserID);
    }
    info.normalizedTime = memory.m_TransitionTime;
    return info;
}

// Lists the clips that the last evaluation left in the controller workspace for the current or the
// next state, each with its share of the state blend. The layer's own weight is not multiplied in.
void Animator::GetAnimationClipState(int layer, bool next, std::vector<AnimationInfo>& clips) const
{
    // Cleared first, so every early return leaves an empty list and not the clips of an earlier
    // call.
    clips.clear();
    const ControllerWorkspace* workspace = GetControllerWorkspace();
    if (!ValidateLayerIndex(layer) || workspace == nullptr)
        return;
    const HumanLayerConstant& layerConstant = *m_ControllerConstant->m_HumanLayerArray[layer];
    const UInt32 machine = layerConstant.m_StateMachineIndex;
    // The machine's output holds several motion sets per state; this index picks the one that
    // belongs to the layer.
    const UInt32 set = layerConstant.m_StateMachineMotionSetIndex;
    const StateMachineOutput& output = *workspace->m_StateMachineOutput[machine];
    // Outside a transition there is no next state, so the right-hand output must not be reported.
    if (next && !m_ControllerMemory->m_StateMachineMemory[machine]->m_InTransition)
        return;
    // Left is the current state and right the next one.
    const StateOutput& state = next ? output.m_Right : output.m_Left;
    if (set >= output.m_MotionSetCount || state.m_MotionSets == nullptr)
        return;
    const float w = output.m_BlendFactor;
    // The two states share a total of 1. With a blend factor of 0.25, a leaf of weight 0.8 counts
    // 0.6 in the current state and would count 0.2 in the next.
    const float factor = next ? w : 1 - w;
    // The clip list holds the layers' clip tables one after another.
    UInt32 clipBase = 0;
    // Adds up the table sizes of the layers before this one. With counts 3, 2 and 4, layer 2
    // starts at 5, so its local slot 1 is clip 6 of the controller's list.
    for (int l = 0; l < layer; ++l)
        clipBase += m_ClipCounts != nullptr ? m_ClipCounts[l] : 0;
    const RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    const MotionSetOutput& leaves = state.m_MotionSets[set];
    // One entry per leaf, so a clip used by two leaves is listed twice, and leaves of zero weight
    // are kept.
    clips.resize(leaves.m_LeafCount);
    for (UInt32 i = 0; i < leaves.m_LeafCount; ++i)
    {
        const size_t slot = size_t(clipBase) + leaves.m_ClipSlots[i];
        // A slot past the controller's list leaves the clip unassigned, but the entry and its
        // weight stay in the result.
        if (controller != nullptr && slot < controller->GetAnimationClips().size())
            clips[i].clip = controller->GetAnimationClips()[slot];
        clips[i].weight = factor * leaves.m_Weights[i];
    }
}

// ==== bones and bindings ============================================================================

Transform* Animator::GetBoneTransform(int humanBone) const
{
    // The bone is followed through three numberings: human bone to human skeleton index, that
    // index to a node ID, and the ID to a node of the avatar's full skeleton. The node is then
    // matched to a bound Transform. A miss at any step gives null.
    const Avatar* avatar = GetAvatar();
    if (avatar == nullptr || avatar->GetAsset() == nullptr)
        return nullptr;
    const int index = avatar->HumanBoneToSkeletonIndex(humanBone);
    if (index < 0)
        return nullptr;
    const AvatarConstant& constant = *avatar->GetAsset();
    // The human and the full skeleton number their nodes separately, so the ID is the key that
    // links them; the human index must not be used on the full skeleton.
    const UInt32 id = constant.m_Human->m_Skeleton->m_ID[index];
    const int node = SkeletonFindNode(*constant.m_Skeleton, id);
    if (node < 0)
        return nullptr;
    // The node indices and Transform IDs are parallel arrays: entry i of one belongs to entry i of
    // the other, and both must be changed together. A node in the skeleton without a bound
    // Transform falls through to null.
    for (size_t i = 0; i < m_BoundNodeIndices.size(); ++i)
        if (m_BoundNodeIndices[i] == node)
            return dynamic_pptr_cast<Transform>(Object::IDToPointer(m_BoundTransformIDs[i]));
    return nullptr;
}

// Resolves each bound ID and compares addresses, so the cost grows with the number of bound
// Transforms. Only the Transforms bound at the time of the call count as controlled.
bool Animator::IsControlled(const Transform& transform) const
{
    for (SInt32 id : m_BoundTransformIDs)
        if (Object::IDToPointer(id) == &transform)
            return true;
    return false;
}

// ==== avatar input switches =========================================================================

float Animator::GetFeetPivotActive() const
{
    // The switches live in the avatar input record and are only read while the avatar memory
    // exists too; without them this answers 0.
    return m_AvatarMemory != nullptr && m_AvatarInput != nullptr ? m_AvatarInput->m_FeetPivotActive : 0.0f;
}

void Animator::SetFeetPivotActive(float active)
{
    // Without the records the value is dropped, not kept for later, so a caller must set it again
    // once they exist.
    if (m_AvatarMemory != nullptr && m_AvatarInput != nullptr)
        m_AvatarInput->m_FeetPivotActive = active;
}

bool Animator::GetStabilizeFeet() const
{
    // Missing records read as false, which a caller can't tell from the switch being off.
    return m_AvatarMemory != nullptr && m_AvatarInput != nullptr && m_AvatarInput->m_StabilizeFeet;
}

void Animator::SetStabilizeFeet(bool stabilize)
{
    // Same condition as the getter, so a value that was accepted can be read back.
    if (m_AvatarMemory != nullptr && m_AvatarInput != nullptr)
        m_AvatarInput->m_StabilizeFeet = stabilize;
}

bool Animator::GetLayersAffectMassCenter() const
{
    return m_AvatarMemory != nullptr && m_AvatarInput != nullptr && m_AvatarInput->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool affect)
{
    // Ignored while either record is absent, as with the other switches.
    if (m_AvatarMemory != nullptr && m_AvatarInput != nullptr)
        m_AvatarInput->m_LayersAffectMassCenter = affect;
}
