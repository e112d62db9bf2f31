/*
 * Registers the light probe group class and serializes just what its base class does, adding no
 * fields.
 */
#include "Runtime/Graphics/LightProbeGroup.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(LightProbeGroup)

template <class TransferFunction> void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(LightProbeGroup)
