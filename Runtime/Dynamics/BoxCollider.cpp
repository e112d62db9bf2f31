/*
 * Keeps a kit box shape in step with a stored size, a centre and the transform's scale. Loading
 * and the setters change the fields and then push them to the shape if there is one; without a
 * shape the values wait in the fields until Create reads them. Creation, resizing, rescaling and
 * the collision skeleton all take their extents from GetGlobalExtents.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include "Runtime/Dynamics/CCDSkeletons.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(BoxCollider)

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : PrimitiveCollider(label, mode), m_Size(0, 0, 0)
{
}

BoxCollider::~BoxCollider()
{
    Cleanup();
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data kept half edges.
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents", 0x800);
        // Stored half edges of 0.5, 1 and 2 become a size of 1, 2 and 4.
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(BoxCollider)

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
}

void BoxCollider::SmartReset()
{
    Super::SmartReset();
    SetSize(Vector3f(1, 1, 1));
    SetCenter(Vector3f(0, 0, 0));
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The loaded values reach an existing shape first.
    ApplySize();
    ApplyCenter();
    Super::AwakeFromLoad(mode);
}

// The absolute value keeps mirrored objects valid: size 2 under scale -3 gives a half extent of 3.
Vector3f BoxCollider::GetGlobalExtents() const
{
    const Vector3f s = GetTransform().GetWorldScaleLossy();
    return Vector3f(std::fabs(s.x * m_Size.x * 0.5f), std::fabs(s.y * m_Size.y * 0.5f),
                    std::fabs(s.z * m_Size.z * 0.5f));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    ApplySize();
}

void BoxCollider::ApplySize()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->SetBoxHalfExtents(ToKitVector(GetGlobalExtents()));
    // Comes after the new extents are set, so the body's mass is worked out from the resized
    // shape.
    UpdateAttachedRigidbodyMass();
}

void BoxCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // Any earlier shape is dropped first, so creating twice leaves one.
    Cleanup();
    KitShapeDesc desc;
    desc.type = kKitShapeBox;
    desc.halfExtents = ToKitVector(GetGlobalExtents());
    CreateActor(desc, true, ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->SetBoxHalfExtents(ToKitVector(GetGlobalExtents()));
}

KitCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    // A scale below 1 puts the skeleton inside the box.
    return CreateBoxCCDSkeleton(GetGlobalExtents() * scale);
}
