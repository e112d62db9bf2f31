#pragma once
// The fields of a script instance in any transfer pass. Include this where the walk is instantiated:
// it brings the routines of every field kind together.

#include "Runtime/Mono/ScriptArrayTransfer.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptReferenceTransfer.h"
#include "Runtime/Mono/ScriptWrapperTransfer.h"

template <class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass)
{
    const ScriptTransferContext context = MakeScriptTransferContext(instance, klass);
    if (context.commonClasses != nullptr)
        TransferScriptClassFields(context, transfer);
}
