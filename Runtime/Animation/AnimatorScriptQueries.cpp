// The Animator's script values of its evaluation: the animated root, the body's placement, and the
// plain values (gravity weight, human scale, pivot weight, the feet's bottom heights).

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/Human.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"

namespace
{
// The IK pass's pose of a humanoid; null while the Animator has no avatar memory, and for a generic
// avatar, whose records hold an unused one.
HumanPose* HumanIKPose(const Animator& animator)
{
    return animator.GetAvatarMemory() != nullptr && animator.IsHuman() ? animator.GetAvatarOutput()->m_HumanPoseIK
                                                                       : nullptr;
}

float4 AsEngineQuaternion(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

Quaternionf AsScriptQuaternion(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
} // namespace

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
