// The parts of SerializedFile that produce objects or ask the class registry. They live with the object
// model because the serialize library sits below it and may not call the registry.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <string>

namespace
{
// The object's bytes were not consumed as its table entry says: the stored layout and the class's
// read disagree.
void ReportReadSizeMismatch(Object& object, UInt32 bytesRead, SInt32 bytesExpected)
{
    if (object.GetClassID() == ClassID(MonoBehaviour))
        ErrorString(
            Format("A script behaviour has a different serialization layout when loading. (Read %d bytes "
                   "but expected %d bytes)\nDid you #ifdef ZELTA_EDITOR a section of your serialized "
                   "properties in any of your scripts?",
                   int(bytesRead), int(bytesExpected)));
    else
        ErrorString(Format(
            "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
            object.GetClassName().c_str(), int(bytesRead), int(bytesExpected)));
}

// Out of line, so that building the message adds nothing to ReadObject's frame.
__attribute__((noinline, cold)) void ReportCannotProduce(int classID)
{
    ErrorString("Could not produce class with ID " + std::to_string(classID));
}
} // namespace

// A plain read nested in another object's (the kept reader busy) sets a reader of its own up on the
// lease. Out of line: it is rare, and its reader on the stack would give ReadObject a large frame.
template <bool kSwap>
__attribute__((noinline)) void SerializedFile::ReadObjectPlainNested(Object& object, const SerializedObjectInfo& info,
                                                                     int options)
{
    const UInt32 position = m_ReadOffset + UInt32(info.byteStart);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(options);
    reader.InitRead(m_BlockLease, position, UInt32(info.byteSize));
    if constexpr (!kSwap)
        reader.InitResourceImages(m_ResourceImageGroup);
    object.VirtualRedirectTransfer(transfer);
    const UInt32 bytesRead = reader.End() - position;
    if (bytesRead != UInt32(info.byteSize))
        ReportReadSizeMismatch(object, bytesRead, info.byteSize);
}

// The usual read of an object whose layout is current: the file's kept reader is re-pointed at it.
// After the transfer's call only the reader's own range is consulted, so that the entry and its
// position need not be kept across the call. An entry's range never reaches past 4 GiB (opening checks
// that the file ends by the stream's end), so the range end is the position plus the entry's size.
template <bool kSwap>
__attribute__((always_inline)) inline void SerializedFile::ReadObjectPlain(StreamedBinaryRead<kSwap>& kept, Object& object,
                                                                            const SerializedObjectInfo& info, int options)
{
    if (m_PlainReaderInUse)
        return ReadObjectPlainNested<kSwap>(object, info, options);
    m_PlainReaderInUse = true;
    CachedReader& reader = kept.Init(options);
    reader.Repoint(m_ReadOffset + UInt32(info.byteStart), UInt32(info.byteSize));
    object.VirtualRedirectTransfer(kept);
    const UInt32 end = reader.EndObject();
    m_PlainReaderInUse = false;
    if (end != reader.GetEndPosition())
        ReportReadSizeMismatch(object, end - reader.GetStartPosition(),
                               SInt32(reader.GetEndPosition() - reader.GetStartPosition()));
}

// Big-endian files are rare: their read is out of line, so that it adds nothing to the usual one.
__attribute__((noinline)) void SerializedFile::ReadObjectPlainSwapped(Object& object, const SerializedObjectInfo& info,
                                                                      int options)
{
    ReadObjectPlain(m_SwappedPlainReader, object, info, options);
}

// Here rather than with the rest of the reading, so that it is inlined into ReadObject: it runs once
// for every object of a file whose layout is current.
__attribute__((always_inline)) inline void SerializedFile::ReadObjectPlain(Object& object, const SerializedObjectInfo& info, int options)
{
    if (m_BigEndian)
        return ReadObjectPlainSwapped(object, info, options);
    ReadObjectPlain(m_PlainReader, object, info, options);
}

// The object of an entry read with a null object: produced through the class registry. Out of line:
// objects are mostly read into ones the caller holds.
__attribute__((noinline)) Object* SerializedFile::ProduceObject(const SerializedObjectInfo& info, SInt32 instanceID,
                                                               ObjectCreationMode mode)
{
    Object* object = Object::Produce(info.classID, instanceID, kMemBaseObject, mode);
    if (object == nullptr)
        ReportCannotProduce(info.classID);
    return object;
}

// The read of an object whose stored layout differs from its class's (or is missing). Out of line, so
// that its reader and message add nothing to the plain read's frame.
__attribute__((noinline)) void SerializedFile::ReadObjectChanged(Object& object, const SerializedObjectInfo& info,
                                                                const Type& type, int options,
                                                                TypeTree** oldTypeTree, bool* didChangeTypeTree)
{
    bool typeTreeChanged = false;
    if (type.oldType == nullptr)
    {
        // The file stores trees but none for this object's type: there is nothing to read it against.
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", m_PathName.c_str()));
    }
    else
    {
        const UInt32 bytesRead = ReadObjectSafe(object, info, *type.oldType, options);
        typeTreeChanged = !object.GetNeedsPerObjectTypeTree();
        if (bytesRead > UInt32(info.byteSize))
            ReportReadSizeMismatch(object, bytesRead, info.byteSize);
    }
    if (didChangeTypeTree != nullptr)
        *didChangeTypeTree = typeTreeChanged;
    if (oldTypeTree != nullptr)
        *oldTypeTree = type.oldType;
}

// Every case of ReadObject: an entry other than the hinted one, an object to produce, a type met for the
// first time, a layout that differs.
// The hint has moved past an entry found there, so it is passed on rather than looked up again: a
// second look-up missed the hint and ran a binary search of the table for every object a load produces.
__attribute__((noinline)) void SerializedFile::ReadObjectGeneral(const SerializedObjectInfo* hinted,
                                                                 SInt32 pathID, SInt32 instanceID,
                                                                 ObjectCreationMode mode, bool isPersistent,
                                                                 TypeTree** oldTypeTree,
                                                                 bool* didChangeTypeTree, Object** object)
{
    const SerializedObjectInfo* info = hinted != nullptr ? hinted : SearchObject(pathID);
    if (info == nullptr || info->isDestroyed != 0)
        return;

    if (*object == nullptr)
    {
        *object = ProduceObject(*info, instanceID, mode);
        if (*object == nullptr)
            return;
    }
    Object& target = **object;
    Type* type = m_HasTypeTrees ? &PrepareType(info->typeID, target) : nullptr;
    const int options = ObjectReadOptions(mode);
    target.SetIsPersistent(isPersistent);
    if (type == nullptr || type->equal)
    {
        SetPlainReadOutputs(type, oldTypeTree, didChangeTypeTree);
        ReadObjectPlain(target, *info, options);
    }
    else
        ReadObjectChanged(target, *info, *type, options, oldTypeTree, didChangeTypeTree);
    ApplyFileHideFlags(target);
}

// Objects read one after another into objects the caller holds, of types met before and with their
// class's layout, take this path: its only call is the object's transfer, so that it keeps few values
// in saved registers. Anything else goes on to ReadObjectGeneral with the same arguments.
void SerializedFile::ReadObject(SInt32 pathID, SInt32 instanceID, ObjectCreationMode mode, bool isPersistent,
                                TypeTree** oldTypeTree, bool* didChangeTypeTree, Object** object)
{
    const SerializedObjectInfo* info = FindHintedObject(pathID);
    Object* target = *object;
    if (info == nullptr || info->isDestroyed != 0 || target == nullptr)
        return ReadObjectGeneral(info, pathID, instanceID, mode, isPersistent, oldTypeTree, didChangeTypeTree,
                                 object);
    const Type* type = nullptr;
    if (m_HasTypeTrees)
    {
        type = FindCachedType(info->typeID);
        if (type == nullptr || !type->equal)
            return ReadObjectGeneral(info, pathID, instanceID, mode, isPersistent, oldTypeTree,
                                     didChangeTypeTree, object);
    }
    const int options = ObjectReadOptions(mode);
    target->SetIsPersistent(isPersistent);
    SetPlainReadOutputs(type, oldTypeTree, didChangeTypeTree);
    ReadObjectPlain(*target, *info, options);
    ApplyFileHideFlags(*target);
}

void SerializedFile::GetAllFileIDs(std::vector<SInt32>* pathIDs) const
{
    for (const SerializedObjectInfo& info : m_Objects)
    {
        if (info.isDestroyed != 0)
            continue;
        const Object::RTTI* rtti = Object::ClassIDToRTTI(info.classID);
        if (rtti != nullptr && rtti->factory != nullptr)
            pathIDs->push_back(info.pathID);
    }
}
