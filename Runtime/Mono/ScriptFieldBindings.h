#pragma once
// The steps every managed class that owns a native record shares (the wrapper's first field points at
// the record): the gradient, GUI style and animation groups' Init, Cleanup and record bindings use them.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/ScriptingWrappers.h"

// Allocates the record and stores it in the wrapper (no null test: the constructor calls it).
template <class Record> Record& InitNativeRecord(MonoObject* self, MemLabelId label)
{
    Record* record = ENGINE_NEW(Record, label)();
    SetNativePointerOnScriptingObject(self, record);
    return *record;
}

// Frees the wrapper's record; nothing when the wrapper or the record is missing.
template <class Record> void CleanupNativeRecord(MonoObject* self, MemLabelId label)
{
    Record* record =
        self != nullptr ? static_cast<Record*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (record == nullptr)
        return;
    ENGINE_DELETE(record, label);
    SetNativePointerOnScriptingObject(self, nullptr);
}

// The wrapper's record; the null-reference exception (empty message) for a null wrapper or record.
template <class Record> Record& ResolveNativeRecordOrRaise(MonoObject* self)
{
    Record* record =
        self != nullptr ? static_cast<Record*>(GetNativePointerFromScriptingObject(self)) : nullptr;
    if (record == nullptr)
        RaiseNullException("%s", "");
    return *record;
}
