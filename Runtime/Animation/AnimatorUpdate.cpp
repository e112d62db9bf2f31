// What one Animator does in the update passes: its input, the controller update job with the frame's
// root motion, the main-thread step that hands the motion to a script, a body or the Transform, the
// human pose and IK stages, and the write-back of the pose into the bound Transforms.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/ControllerEvaluation.h"
#include "Runtime/Animation/Skeletal/HumanIK.h"
#include "Runtime/Animation/Skeletal/Retargeting.h"
#include "Runtime/BaseClasses/AnimatorRootMotion.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const UInt32 kSupportsAnimatorMove = 0x40;
// Channel flag bits of a node that some curve drives: translation, rotation and scale channels.
const UInt32 kTranslationChannels = 0x7000;
// Rotation has four bits (16 to 19), translation (12 to 14) and scale (20 to 22) three each. One
// set bit is enough to write the whole value of its group.
const UInt32 kRotationChannels = 0xF0000;
const UInt32 kScaleChannels = 0x700000;

Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Writes the channels a curve drives, without change notifications.
void SetTransformFromXform(Transform& transform, const xform& x, UInt32 flags)
{
    if ((flags & kTranslationChannels) != 0)
        transform.SetLocalPositionWithoutNotification(ToVector3(x.t));
    if ((flags & kRotationChannels) != 0)
        transform.SetLocalRotationWithoutNotification(SafeNormalize(ToQuaternion(x.q)));
    if ((flags & kScaleChannels) != 0)
    {
        // The scale is set first so that the recalculation sees the new value.
        transform.SetLocalScaleWithoutNotification(ToVector3(x.s));
        transform.RecalculateTransformType();
    }
}
} // namespace

void Animator::PrepareInput(float deltaTime)
{
    // Reverse playback seeks back along the recording before each evaluation.
    if (m_RecorderMode == kRecorderRecord && m_Speed < 0)
        SetPlaybackTime(CurrentRecordedTime() + m_Speed * deltaTime);
    if (IsPlayingBack())
    {
        // The pending step is used up: a further update without a new one gets a delta of 0, so
        // playback stands still.
        m_AvatarInput->m_DeltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0;
    }
    else
        m_AvatarInput->m_DeltaTime = m_Speed * deltaTime;
    // A forced time holds for one update; the request is cleared once it has been copied into the
    // input.
    m_AvatarInput->m_ForceStateTime = m_ForceStateTime;
    m_AvatarInput->m_ForcedNormalizedTime = m_ForcedNormalizedTime;
    m_ForceStateTime = false;
}

// Turns the evaluated motion into this frame's world-space step and then moves the root by it. The
// input has to be filled by PrepareInput before. The order matters: target matching corrects the
// motion, the deltas are taken from the corrected motion, and only then does the integration
// change the root.
void Animator::UpdateController()
{
    m_DeltaPosition = Vector3f::zero;
    m_DeltaRotation = Quaternionf::identity();
    const ControllerClipTables tables{m_ClipTable, m_LeafMemoryTable};
    UpdateStateMachines(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace,
                        m_ControllerConstant);
    EvaluateController(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace,
                       *m_ControllerConstant, tables);
    float4 motion = m_AvatarOutput->m_MotionX.t;
    if (IsHuman())
    {
        const float scale = m_AvatarConstant->m_Human->m_Scale;
        // Scaled before the matching, which compares this translation with the requested position.
        m_AvatarOutput->m_TargetX.t = m_AvatarOutput->m_TargetX.t * scale;
        UpdateTargetMatching(m_CompleteMatch);
        m_CompleteMatch = false;
        // Read again, since the matching may have changed the motion after the first copy.
        motion = m_AvatarOutput->m_MotionX.t * scale;
    }
    // The rotation is the root's before this frame's turn, the frame the motion is expressed in.
    // With the root turned 90 degrees about y, a motion of (0, 0, 1) becomes a step of (1, 0, 0).
    // Taken after the integration, it would include the new turn as well.
    const float4 rootRotation = math::normalize(m_AvatarMemory->m_AvatarX.q);
    m_DeltaPosition = ToVector3(math::quatMulVec(rootRotation, motion));
    m_DeltaRotation = SafeNormalize(ToQuaternion(m_AvatarOutput->m_MotionX.q));
    IntegrateRootMotion(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace);
    if (IsHuman())
    {
        // The predicted target and the feet's pivot, placed by the root the motion just moved.
        const xform& root = m_AvatarMemory->m_AvatarX;
        const float4 rotation = math::normalize(root.q);
        const xform& target = m_AvatarOutput->m_TargetX;
        m_TargetPosition = ToVector3(math::quatMulVec(rotation, target.t) + root.t);
        // Kept without the goal axis rotation, which GetTargetRotation applies when asked; adding
        // it here would apply it twice.
        m_TargetRotation = SafeNormalize(ToQuaternion(math::quatMul(rotation, target.q)));
        m_PivotPosition = ToVector3(math::quatMulVec(rotation, m_AvatarMemory->m_Pivot) + root.t);
    }
}

// Warns once per Animator: the first marked clip sets the flag, and later calls return before
// searching the layers.
void Animator::ReportLostClipRotations()
{
    if (m_ReportedLostRotation || m_AvatarWorkspace == nullptr || m_AvatarWorkspace->m_ControllerWorkspace == nullptr ||
        m_ClipCounts == nullptr)
        return;
    const ControllerWorkspace& workspace = *m_AvatarWorkspace->m_ControllerWorkspace;
    for (UInt32 layer = 0; layer < m_LayerCount; ++layer)
        for (UInt32 slot = 0; slot < m_ClipCounts[layer] && slot < workspace.m_ClipSlotCounts[layer]; ++slot)
        {
            const ClipOutput* output = workspace.m_ClipOutputs[layer][slot];
            if (output == nullptr || !output->m_LostRotation)
                continue;
            m_ReportedLostRotation = true;
            LogWarning(Format("Animator on '%s': a clip gives a root, goal or motion rotation (0, 0, 0, 0) or not a "
                              "number; the identity is used in its place.",
                              GetGameObject().GetName())
                           .c_str());
            return;
        }
}

// Hands the frame's motion to one taker. A script that supports the move message gets it alone and
// has to apply the deltas itself. Otherwise, with root motion on, the built-in message offers the
// motion first, and the Transform is set only if no receiver marks it as handled.
void Animator::ApplyAnimatorMove()
{
    ReportLostClipRotations();
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    GameObject& gameObject = GetGameObject();
    if ((gameObject.GetSupportedMessages() & kSupportsAnimatorMove) != 0)
    {
        MessageData none;
        gameObject.SendMessageAny(kOnAnimatorMove, none);
    }
    else if (m_ApplyRootMotion && m_AvatarMemory != nullptr)
    {
        const xform& root = m_AvatarMemory->m_AvatarX;
        // The rotation is copied out of the memory record, and a receiver can change it before it
        // is applied to the Transform below.
        AnimatorRootMotion motion{m_DeltaPosition, SafeNormalize(ToQuaternion(root.q)),
                                  m_AvatarOutput != nullptr ? m_AvatarOutput->m_GravityWeight : 0.0f, false};
        MessageData data;
        // The message carries a pointer to a local, so a receiver must not keep it beyond the
        // call.
        data.SetPointer(&motion, kMessageDataAnimatorRootMotion);
        gameObject.SendMessageAny(kOnAnimatorMoveBuiltin, data);
        // A script may have released the records while handling the message.
        if (!motion.handled && m_AvatarMemory != nullptr)
            transform->SetPositionAndRotation(ToVector3(m_AvatarMemory->m_AvatarX.t), motion.rotation);
    }
    OnTransformChanged(3);
}

void Animator::HumanPoseStage()
{
    HumanPoseStep(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace,
                  m_ControllerConstant);
}

void Animator::HumanIKStage()
{
    if (!m_AvatarWorkspace->m_ControllerWorkspace->m_IKPass)
        return;
    HumanIKPass(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace,
                m_ControllerConstant);
    // The IK pass works on the human pose; this conversion carries its result into the avatar pose
    // and so has to come second.
    HumanSkeletonToAvatarPose(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace);
}

void Animator::WriteSkeletonPose()
{
    WriteBoundTransforms(false);
}

void Animator::WriteSharedTransforms()
{
    WriteBoundTransforms(true);
}

// The two passes divide the driven Transforms by IsTransformBoundTwice: those bound twice are
// written with shared set, the others without. Both need the evaluated pose and the workspace in
// place.
void Animator::WriteBoundTransforms(bool shared)
{
    if (!m_AvatarWorkspace->m_ControllerWorkspace->m_WriteBack)
        return;
    const SkeletonPose& pose = *m_AvatarOutput->m_SkeletonPose;
    // Entry 0 is the Animator's own Transform, which only root motion moves.
    for (size_t i = 1; i < m_BoundTransformIDs.size(); ++i)
    {
        // Bound entries and skeleton nodes are numbered apart: the entry finds the Transform, the
        // node its flags and pose.
        const SInt32 node = m_BoundNodeIndices[i];
        const UInt32 flags = m_AvatarWorkspace->m_NodeFlags[node];
        // A node without a driven channel is left alone, so values set by other code survive.
        if ((flags & (kTranslationChannels | kRotationChannels | kScaleChannels)) == 0 ||
            IsTransformBoundTwice(m_BoundTransformIDs[i]) != shared)
            continue;
        // Looked up by identifier on each write, so a Transform that no longer exists gives null
        // and is skipped.
        Transform* transform = dynamic_pptr_cast<Transform>(Object::IDToPointerThreadSafe(m_BoundTransformIDs[i]));
        if (transform != nullptr)
            SetTransformFromXform(*transform, pose.m_X[node], flags);
    }
}

// Makes up for the silent setters used by the pose write, so it has to run after both write
// passes. It starts at the children because the Animator's own Transform is not written there.
void Animator::NotifyTransformsChanged()
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        transform->GetChild(i).SendTransformChanged(11);
}
