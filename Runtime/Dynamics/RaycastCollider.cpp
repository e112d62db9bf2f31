#include "Runtime/Dynamics/RaycastCollider.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(RaycastCollider)

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0, 0, 0), m_Length(0.0f)
{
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
