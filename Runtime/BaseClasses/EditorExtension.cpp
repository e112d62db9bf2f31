/*
 * Registers EditorExtension with the class system and serializes it through its base, adding no
 * fields.
 */
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(EditorExtension)

template <class TransferFunction> void EditorExtension::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(EditorExtension)
