#pragma once
// Script fields that reference engine objects or scripts, alone or in arrays and lists. In data a
// reference is an object handle (m_FileID, m_PathID in files, an instance ID in memory) under the type
// name "PPtr<$Class>"; in the field it is the object's managed wrapper, which is looked up again after
// every read and remap.

#include "Runtime/Mono/ScriptArrayTransfer.h"

#include <string>
#include <vector>

// One handle on its way between a field and the stream.
struct ScriptPPtr
{
    SInt32 instanceID;

    static const char* GetTypeString() { return "PPtr<$>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// "PPtr<$" + the class's name + ">".
std::string MakeScriptPPtrTypeName(MonoClass* klass);
// The instance ID of the wrapper in the field, 0 for null.
SInt32 GetScriptReferenceID(MonoObject* owner, MonoClassField* field);
// The wrapper of the object with that ID when it is of the class (or derived from it), else null; the
// threaded form is the loading thread's.
MonoObject* ScriptingObjectFromInstanceID(SInt32 instanceID, MonoClass* klass, bool threaded);
inline bool IsThreadedScriptTransfer(int flags)
{
    return (flags & kTransferOnLoadingThread) != 0;
}

template <class TransferFunction> bool ScriptTransferStoresReferences(TransferFunction& transfer)
{
    if constexpr (kIsRemapPPtrTransfer<TransferFunction>)
        return transfer.IsReadingPPtr();
    else
        return transfer.IsReading();
}

template <class TransferFunction> bool ScriptTransferLoadsReferences(TransferFunction& transfer)
{
    return kIsRemapPPtrTransfer<TransferFunction> || transfer.IsWriting();
}

template <class TransferFunction>
void TransferScriptPPtrField(MonoObject* owner, const ScriptFieldInfo& info, TransferFunction& transfer)
{
    ScriptPPtr handle = {0};
    if (owner != nullptr && ScriptTransferLoadsReferences(transfer))
        handle.instanceID = GetScriptReferenceID(owner, info.field);
    const std::string typeName = MakeScriptPPtrTypeName(info.itemClass);
    transfer.TransferWithTypeString(handle, info.name, typeName.c_str(), kScriptFieldMetaFlag);
    if (owner == nullptr || !ScriptTransferStoresReferences(transfer))
        return;
    MonoObject* object =
        ScriptingObjectFromInstanceID(handle.instanceID, info.itemClass, IsThreadedScriptTransfer(transfer.GetFlags()));
    mono_field_set_value(owner, info.field, object);
}

// ---- arrays of references --------------------------------------------------------------------------------

std::vector<SInt32> ReadScriptReferenceArray(const ScriptArrayTarget& target, MonoArray* array);
void StoreScriptReferenceArray(const ScriptArrayTarget& target, MonoArray* current, const std::vector<SInt32>& ids,
                               bool threaded);

// The elements under the element type name; a stored element of another type goes to its converter.
template <class TransferFunction>
void TransferScriptPPtrElements(std::vector<SInt32>& ids, const char* typeName, TransferFunction& transfer)
{
    for (SInt32& id : ids)
    {
        ScriptPPtr handle = {id};
        if constexpr (kIsSafeBinaryRead<TransferFunction>)
            transfer.TransferWithTypeString(handle, "data", typeName);
        else
            handle.Transfer(transfer);
        id = handle.instanceID;
    }
}

template <class TransferFunction>
void TransferScriptPPtrArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer)
{
    const std::string typeName = MakeScriptPPtrTypeName(target.elementClass);
    MonoArray* array = nullptr;
    std::vector<SInt32> ids;
    if (target.owner != nullptr && ScriptTransferLoadsReferences(transfer))
    {
        array = GetScriptArray(target);
        ids = ReadScriptReferenceArray(target, array);
    }
    if constexpr (kIsProxyTransfer<TransferFunction>)
    {
        transfer.BeginTransfer(name, "vector", nullptr, kScriptFieldMetaFlag);
        SInt32 size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        ScriptPPtr element = {0};
        transfer.TransferWithTypeString(element, "data", typeName.c_str());
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    else if constexpr (kIsSafeBinaryRead<TransferFunction>)
    {
        ConversionFunction* converter = nullptr;
        const int match = transfer.BeginTransfer(name, "vector", &converter);
        if (match > 0)
        {
            SInt32 count = SInt32(ids.size());
            if (transfer.BeginArrayTransfer("Array", "Array", count))
            {
                ids.resize(size_t(count));
                TransferScriptPPtrElements(ids, typeName.c_str(), transfer);
                transfer.EndArrayTransfer();
            }
        }
        else if (match < 0 && converter != nullptr)
            converter(&ids, transfer);
        if (match != 0)
            transfer.EndTransfer();
    }
    else if constexpr (kIsRemapPPtrTransfer<TransferFunction>)
    {
        transfer.PushMetaFlag(kScriptFieldMetaFlag);
        TransferScriptPPtrElements(ids, typeName.c_str(), transfer);
        transfer.PopMetaFlag();
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>> ||
                       std::is_same_v<TransferFunction, StreamedBinaryRead<true>>)
    {
        SInt32 count = 0;
        if (!transfer.ReadArrayCount(count, UInt32(sizeof(SInt32) * 2)))
            count = 0;
        ids.resize(size_t(count));
        TransferScriptPPtrElements(ids, typeName.c_str(), transfer);
    }
    else
    {
        SInt32 count = SInt32(ids.size());
        transfer.Transfer(count, "size");
        TransferScriptPPtrElements(ids, typeName.c_str(), transfer);
    }
    if (target.owner != nullptr && ScriptTransferStoresReferences(transfer))
        StoreScriptReferenceArray(target, array, ids, IsThreadedScriptTransfer(transfer.GetFlags()));
}
