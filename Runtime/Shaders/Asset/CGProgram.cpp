/*
 * Registers the class and serializes only its base's data, adding no field of its own.
 */
#include "Runtime/Shaders/Asset/CGProgram.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(CGProgram)

template <class TransferFunction> void CGProgram::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(CGProgram)
