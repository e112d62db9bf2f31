#pragma once
// One script instance's fields as a value of their own, for the stored-data helpers of the serialization
// tests (write, safe read) and the field benchmarks.

#include "Runtime/Mono/ScriptInstanceTransfer.h"

struct ScriptFieldsUnderTest
{
    MonoObject* instance;
    MonoClass* klass;

    static const char* GetTypeString() { return "ScriptFields"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferScriptInstance(transfer, instance, klass);
    }
};
