/*
 * Keeps one thin kit capsule in step with a serialized centre and length. Create builds the
 * capsule, and the length setter, the loading code and ScaleChanged resize the existing one
 * through GetKitLength instead of rebuilding it. GetWorldPose derives the midpoint and direction
 * from the same two fields, so a changed field has to be stored before the height or the pose is
 * refreshed.
 */
#include "Runtime/Dynamics/RaycastCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PrimitiveCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(RaycastCollider)

namespace
{
const float kTriggerProbeRadius = 0.05f;
// Half a turn about X.
const Quaternionf kProbeDown(1.0f, 0.0f, 0.0f, 0.0f);
} // namespace

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0, 0, 0), m_Length(0.0f)
{
}

RaycastCollider::~RaycastCollider()
{
    Cleanup();
}

template <class TransferFunction> void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", 0x800);
    transfer.Transfer(m_Length, "m_Length", 0x800);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(RaycastCollider)

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Length = 1.0f;
}

void RaycastCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // Stored before SetCenter, because the pose that a moved centre refreshes is computed from
        // the length as well.
        m_Length = bounds.m_Extent.y;
        SetCenter(bounds.m_Center);
    }
    else
    {
        m_Length = 1.0f;
        m_Center = Vector3f(0, 0, 0);
        // Bits 1 and 2 report position and rotation as changed, so the whole pose is refreshed.
        TransformChanged(0x3);
    }
    if (m_Shape != nullptr)
        m_Shape->SetCapsuleHeight(GetKitLength());
}

void RaycastCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // A shape that exists at this point was built from the values before the load, so its
        // height and pose are redone from the new ones.
        m_Shape->SetCapsuleHeight(GetKitLength());
        TransformChanged(0x3);
    }
    Super::AwakeFromLoad(mode);
}

float RaycastCollider::GetKitLength() const
{
    // The absolute value keeps mirrored scales usable: length 2 at scale y -3 gives 6, and length
    // 0 gives 1e-5.
    return std::max(std::fabs(m_Length * GetTransform().GetWorldScaleLossy().y), kMinimumPrimitiveSize);
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    TransformChanged(0x3);
}

void RaycastCollider::SetLength(float length)
{
    if (length == m_Length)
        return;
    m_Length = length;
    if (m_Shape == nullptr)
        return;
    m_Shape->SetCapsuleHeight(GetKitLength());
    // The midpoint hangs half a length below the centre: a new length moves it.
    TransformChanged(0x3);
}

void RaycastCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& transform = GetTransform();
    // Centre (0, 1, 0) and length 4 give the local midpoint (0, -1, 0), so the probe spans y 1 to
    // -3 before the transform scales it.
    position = transform.TransformPoint(Vector3f(m_Center.x, m_Center.y - m_Length * 0.5f, m_Center.z));
    // The half turn stands on the right, so it applies in local space before the transform's own
    // rotation.
    rotation = transform.GetRotation() * kProbeDown;
}

bool RaycastCollider::GetRelativeToParentPositionAndRotation(const Transform&, const Transform& parent,
                                                             Vector3f& position, Quaternionf& rotation) const
{
    return RelativeWorldPose(parent, position, rotation);
}

// The probe follows its transform but neither joins another body on a new parent nor changes any
// body's mass.
void RaycastCollider::TransformChanged(int changeMask)
{
    FollowTransformKeepingMass(changeMask);
}

void RaycastCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    KitShapeDesc desc;
    desc.type = kKitShapeCapsule;
    desc.radius = GetIsTrigger() ? kTriggerProbeRadius : kMinimumPrimitiveSize;
    desc.height = GetKitLength();
    CreateActor(desc, true, ignoreRigidbody);
}

void RaycastCollider::ScaleChanged()
{
    // The scale affects only the height; the radius stays as Create chose it.
    if (m_Shape != nullptr)
        m_Shape->SetCapsuleHeight(GetKitLength());
}
