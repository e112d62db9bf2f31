/*
 * Keeps a shape placed at a local centre in step with its transform; a new centre takes the same
 * path as a transform change.
 */
#include "Runtime/Dynamics/PrimitiveCollider.h"

#include "Runtime/Transform/Transform.h"

void PrimitiveCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    // Stored even without a shape; only the update is skipped then.
    m_Center = center;
    ApplyCenter();
}

void PrimitiveCollider::ApplyCenter()
{
    if (m_Shape != nullptr)
        TransformChanged(0x3 | kColliderGeometryChanged);
}

bool PrimitiveCollider::GetRelativeToParentPositionAndRotation(const Transform&, const Transform& parent,
                                                               Vector3f& position, Quaternionf& rotation) const
{
    return RelativeWorldPose(parent, position, rotation);
}

void PrimitiveCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    // Scale applies to the centre: (1, 0, 0) under a uniform scale of 2 lies two units away.
    position = GetTransform().TransformPoint(m_Center);
    rotation = GetTransform().GetRotation();
}

void PrimitiveCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        FollowTransform(changeMask, kTransformScaleChanged | kColliderGeometryChanged);
}
