#pragma once
// Script fields of the engine classes that wrap a native record rather than an engine object
// (AnimationCurve, Gradient, RectOffset, GUIStyle): the record is transferred in place, as a value.
// A field holding null receives a new constructed wrapper first, in every pass that has an owner. A
// wrapper without a record (its constructor failed) is never dereferenced: a default record stands in,
// so the stream keeps its layout.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ScriptArrayTransfer.h"
#include "Runtime/Mono/ScriptReferenceTransfer.h"

#include <vector>

// The record behind the field's wrapper, the wrapper created and stored when the field is null; null
// without an owner or when the wrapper holds no record.
void* GetOrCreateScriptFieldObject(MonoObject* owner, MonoClassField* field, MonoClass* klass);
// The record behind the array element's wrapper, the wrapper created and stored when it is null.
void* GetOrCreateScriptArrayRecord(MonoArray* array, int index, MonoClass* elementClass);
// The record behind a wrapper; null for a null wrapper.
void* GetScriptWrapperRecord(MonoObject* wrapper);

template <class Record, class TransferFunction>
void TransferScriptWrapperField(MonoObject* owner, const ScriptFieldInfo& info, const char* typeName,
                                TransferFunction& transfer)
{
    Record* record = static_cast<Record*>(GetOrCreateScriptFieldObject(owner, info.field, info.itemClass));
    Record standIn;
    transfer.TransferWithTypeString(record != nullptr ? *record : standIn, info.name, typeName, kScriptFieldMetaFlag);
}

// Arrays and lists of RectOffset or GUIStyle: the records travel through a native vector; a null
// element reads back as a new wrapper holding the stored record.
template <class Record, class TransferFunction>
void TransferScriptWrapperArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer)
{
    std::vector<Record> records;
    MonoArray* array = nullptr;
    if (target.owner != nullptr && ScriptTransferLoadsReferences(transfer))
    {
        array = GetScriptArray(target);
        records.resize(size_t(GetScriptArrayCount(target, array)));
        MonoObject** elements = !records.empty() ? static_cast<MonoObject**>(GetScriptingArrayStart(array)) : nullptr;
        for (size_t i = 0; i < records.size(); ++i)
            if (const Record* record = static_cast<const Record*>(GetScriptWrapperRecord(elements[i])))
                records[i] = *record;
    }
    transfer.TransferWithTypeString(records, name, "vector", kScriptFieldMetaFlag);
    if (target.owner == nullptr || !ScriptTransferStoresReferences(transfer))
        return;
    const int count = int(records.size());
    array = ReuseOrNewScriptArray(target, array, count);
    for (int i = 0; i < count; ++i)
        if (Record* record = static_cast<Record*>(GetOrCreateScriptArrayRecord(array, i, target.elementClass)))
            *record = records[size_t(i)];
    StoreScriptArray(target, array, count);
}
