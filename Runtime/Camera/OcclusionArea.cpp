/*
 * Gives the area its defaults and its stored layout; nothing here acts on the volume.
 */
#include "Runtime/Camera/OcclusionArea.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Serialize/TransferNameConversions.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(OcclusionArea, &OcclusionArea::InitializeClass, nullptr, nullptr)

OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // The members have no initialisers, so this call gives them their first values.
    Reset();
}

void OcclusionArea::InitializeClass()
{
    // Lets data stored under the former field name load into the one Transfer reads.
    RegisterAllowNameConversion("OcclusionArea", "m_Resolution", "m_TargetResolution");
}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
    m_IsViewVolume = true;
    m_IsTargetVolume = true;
    m_TargetResolution = 0;
}

template <class TransferFunction> void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Transfer(m_IsTargetVolume, "m_IsTargetVolume");
    // Pads after the two bools so that the integer starts aligned; order and padding are part of
    // the stored format.
    transfer.Align();
    transfer.Transfer(m_TargetResolution, "m_TargetResolution");
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(OcclusionArea)
