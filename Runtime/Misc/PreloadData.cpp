/*
 * Registers the class and transfers its base part first, then the list of asset references.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(PreloadData)

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(PreloadData)
