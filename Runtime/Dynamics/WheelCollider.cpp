#include "Runtime/Dynamics/WheelCollider.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(WheelCollider)

namespace
{
// What the kit's tyre starts with, until the wheel is reset or loaded.
const WheelFrictionCurve kKitTyre = {1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
const WheelFrictionCurve kDefaultTyre = {1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
} // namespace

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0, 0, 0), m_Radius(1.0f), m_SuspensionDistance(0.1f), m_Mass(1.0f),
      m_ForwardFriction(kKitTyre), m_SidewaysFriction(kKitTyre)
{
    m_SuspensionSpring.spring = 1.0f;
}

template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // Of the collider's own fields only the enabled flag is stored, last.
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 0x800);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 0x800);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    TransferEnabled(transfer);
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(WheelCollider)

void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1.0f;
    m_Mass = 1.0f;
    m_ForwardFriction = kDefaultTyre;
    m_SidewaysFriction = kDefaultTyre;
}
