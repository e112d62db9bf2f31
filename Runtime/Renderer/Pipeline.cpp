/*
 * Registers the class and instantiates its serialization, which passes straight through to the
 * base class and stores nothing extra.
 */
#include "Runtime/Renderer/Pipeline.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(Pipeline)

// Exactly the component's fields.
template <class TransferFunction> void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Pipeline)
