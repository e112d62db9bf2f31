#include "Runtime/Dynamics/PrimitiveCollider.h"

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

void PrimitiveCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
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
    position = GetTransform().TransformPoint(m_Center);
    rotation = GetTransform().GetRotation();
}

void PrimitiveCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
        return;
    if (Rigidbody* body = GetRigidbody())
    {
        Vector3f position;
        Quaternionf rotation;
        if (GetRelativeToParentPositionAndRotation(GetTransform(), body->GetGameObject().GetComponent<Transform>(),
                                                   position, rotation))
            m_Shape->SetLocalPose(ToKitVector(position), ToKitQuaternion(rotation));
        if (body->GetGameObjectPtr() != GetGameObjectPtr() ||
            (changeMask & (kTransformScaleChanged | kColliderGeometryChanged)) != 0)
            UpdateAttachedRigidbodyMass();
    }
    else
        SyncStaticPose();
    if ((changeMask & kTransformScaleChanged) != 0)
        ScaleChanged();
}
