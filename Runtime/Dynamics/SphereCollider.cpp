/*
 * Keeps a kit sphere in step with the collider's radius and the transform's scale. GetGlobalRadius
 * is the single source of the scaled size, read when the shape is created, resized or bounded and
 * when its CCD skeleton is built. SetRadius stores the value and pushes it on only while a shape
 * exists; otherwise it waits for Create.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include "Runtime/Dynamics/CCDSkeletons.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(SphereCollider)

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : PrimitiveCollider(label, mode), m_Radius(0.0f)
{
}

SphereCollider::~SphereCollider()
{
    Cleanup();
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(SphereCollider)

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

// Goes through the setters, unlike Reset, so an existing shape takes the new radius at once.
void SphereCollider::SmartReset()
{
    Super::SmartReset();
    SetRadius(0.5f);
    SetCenter(Vector3f(0, 0, 0));
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The loaded values reach an existing shape first.
    ApplyRadius();
    ApplyCenter();
    Super::AwakeFromLoad(mode);
}

// Radius 0.5 under scale (1, 2, -3) gives 0.5 * 3 = 1.5. Signs are dropped, and a zero radius or
// scale yields the minimum size, so the kit never gets a radius of 0.
float SphereCollider::GetGlobalRadius() const
{
    const Vector3f s = GetTransform().GetWorldScaleLossy();
    const float scale = std::max(LargestAbsolute(s.x, s.y), std::fabs(s.z));
    return std::max(std::fabs(m_Radius * scale), kMinimumPrimitiveSize);
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    ApplyRadius();
}

// The attached body's mass is refreshed after the resize, so that it is worked out from the new
// radius.
void SphereCollider::ApplyRadius()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->SetRadius(GetGlobalRadius());
    UpdateAttachedRigidbodyMass();
}

void SphereCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    KitShapeDesc desc;
    desc.type = kKitShapeSphere;
    desc.radius = GetGlobalRadius();
    CreateActor(desc, true, ignoreRigidbody);
}

// Only the size is pushed; unlike ApplyRadius, this leaves the body's mass alone.
void SphereCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetRadius(GetGlobalRadius());
}

void SphereCollider::GetBounds(Vector3f& centre, Vector3f& extents) const
{
    if (m_Shape == nullptr)
    {
        Collider::GetBounds(centre, extents);
        return;
    }
    const float radius = GetGlobalRadius();
    centre = GetTransform().TransformPoint(m_Center);
    extents = Vector3f(radius, radius, radius);
}

KitCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    return CreateSphereCCDSkeleton(scale * GetGlobalRadius());
}
