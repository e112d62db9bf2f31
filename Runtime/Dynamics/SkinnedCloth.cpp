#include "Runtime/Dynamics/SkinnedCloth.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(SkinnedCloth)

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1.0f)
{
}

template <class TransferFunction> void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(SkinnedCloth)

// The coefficients stay: there is one per vertex of the mesh, painted by the user.
void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}
