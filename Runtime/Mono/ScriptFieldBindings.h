#pragma once
// The bindings through which the engine assembly's Gradient creates and frees the native record behind
// it (the wrapper's first field points at it), and the steps every such record class shares (the GUI
// style group and the animation group's curves and events use them too).

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/ScriptingWrappers.h"

// Registers the Init and Cleanup bindings of Gradient.
void RegisterScriptFieldInternalCalls();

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
