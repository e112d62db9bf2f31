#include "Runtime/Dynamics/InteractiveCloth.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(InteractiveCloth)

InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode) : Cloth(label, mode)
{
    ResetParameters();
}

template <class TransferFunction> void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(InteractiveCloth)

// The attachments stay as they are: they name colliders the user picked, not defaults.
void InteractiveCloth::Reset()
{
    Super::Reset();
    ResetParameters();
}

void InteractiveCloth::ResetParameters()
{
    m_Mesh = PPtr<Mesh>();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_TearFactor = 0.0f;
}
