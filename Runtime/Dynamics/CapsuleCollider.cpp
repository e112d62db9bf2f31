/*
 * Keeps a kit capsule in step with a radius, a tip-to-tip height, a direction and the transform's
 * scale. GetGlobalExtents turns the stored sizes into the kit's radius and cylinder height, for
 * creation, resizing, bounds and the collision skeleton alike. The direction never enters the
 * sizes; it is applied as an extra rotation in GetWorldPose, so changing it means updating the
 * pose.
 */
#include "Runtime/Dynamics/CapsuleCollider.h"

#include "Runtime/Dynamics/CCDSkeletons.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(CapsuleCollider)

namespace
{
// Turns the kit capsule's own axis (Y) onto local X, Y or Z.
Quaternionf CapsuleDirectionRotation(int direction)
{
    const float halfPi = 1.57079632679f;
    const float quarterPi = 0.785398163397f;
    switch (direction)
    {
    case 0:
        // A quarter turn about Z lays Y along the X axis. It points to -X, which is the same for a
        // symmetric capsule.
        return Quaternionf(0, 0, std::sin(halfPi * 0.5f), std::cos(halfPi * 0.5f));
    case 2:
        return Quaternionf(std::sin(quarterPi), 0, 0, std::cos(quarterPi));
    default:
        // A half turn about X maps Y to -Y, which leaves the capsule's shape as it was. Any
        // direction other than 0 and 2 ends here too.
        return Quaternionf(std::sin(halfPi), 0, 0, std::cos(halfPi));
    }
}
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : PrimitiveCollider(label, mode), m_Radius(0.0f), m_Height(0.0f), m_Direction(1)
{
}

CapsuleCollider::~CapsuleCollider()
{
    Cleanup();
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.TransferWithTypeString(m_Direction, "m_Direction", "int");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(CapsuleCollider)

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::SmartReset()
{
    Super::SmartReset();
    // The setters are used so that an existing shape follows at once, whereas Reset writes the
    // fields alone.
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0, 0, 0));
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The loaded values reach an existing shape first.
    if (m_Shape != nullptr)
    {
        ApplySize();
        ApplyCenter();
        // A loaded direction shows up in the pose and not in the sizes, so the shape's pose has to
        // be refreshed as well.
        TransformChanged(kColliderGeometryChanged);
    }
    Super::AwakeFromLoad(mode);
}

// The stored height includes both hemispheres and the kit's does not, so two radii come off.
// Radius 0.5 and height 2 under scale (2, 3, 1) give radius 1 and height 6 - 2 = 4. A capsule
// shorter than its own diameter ends at the minimum height, practically a sphere.
void CapsuleCollider::GetGlobalExtents(float& radius, float& height) const
{
    const Vector3f s = GetTransform().GetWorldScaleLossy();
    const float r = m_Radius * LargestAbsolute(s.x, s.z);
    radius = std::max(r, kMinimumPrimitiveSize);
    height = std::max(std::max(std::fabs(m_Height * s.y), kMinimumPrimitiveSize) - 2.0f * r, kMinimumPrimitiveSize);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    ApplySize();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    ApplySize();
}

void CapsuleCollider::ApplySize()
{
    if (m_Shape == nullptr)
        return;
    // Radius and height are pushed together, because a new radius also changes the cylinder
    // height.
    ScaleChanged();
    UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    TransformChanged(kColliderGeometryChanged);
}

void CapsuleCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    KitShapeDesc desc;
    desc.type = kKitShapeCapsule;
    GetGlobalExtents(desc.radius, desc.height);
    CreateActor(desc, true, ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    float kitRadius, kitHeight;
    GetGlobalExtents(kitRadius, kitHeight);
    m_Shape->SetRadius(kitRadius);
    m_Shape->SetCapsuleHeight(kitHeight);
}

void CapsuleCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    PrimitiveCollider::GetWorldPose(position, rotation);
    // Multiplied on the right, so the turn happens in local space before the world rotation.
    rotation = rotation * CapsuleDirectionRotation(m_Direction);
}

void CapsuleCollider::GetBounds(Vector3f& centre, Vector3f& extents) const
{
    if (m_Shape == nullptr)
    {
        Collider::GetBounds(centre, extents);
        return;
    }
    float radius, height;
    GetGlobalExtents(radius, height);
    Vector3f position;
    Quaternionf rotation;
    GetWorldPose(position, rotation);
    // The box is built around the segment between the hemisphere centres and widened by the radius
    // on every axis. Upright, with radius 0.5 and kit height 1, the y extent is 0.5 + 0.5 = 1 and
    // the others are 0.5.
    const Vector3f tip = RotateVectorByQuaternion(rotation, Vector3f(0, height * 0.5f, 0));
    const Vector3f a = position + tip, b = position - tip;
    for (int axis = 0; axis < 3; ++axis)
    {
        centre[axis] = (a[axis] + b[axis]) * 0.5f;
        extents[axis] = std::fabs(a[axis] - b[axis]) * 0.5f + radius;
    }
}

KitCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    float radius, height;
    GetGlobalExtents(radius, height);
    return CreateCapsuleCCDSkeleton(scale * radius, scale * height);
}
