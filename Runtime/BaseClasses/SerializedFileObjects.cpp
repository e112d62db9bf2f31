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
__attribute__((noinline)) UInt32 SerializedFile::ReadObjectPlainNested(Object& object, const SerializedObjectInfo& info,
                                                                       int options)
{
    const UInt32 position = m_ReadOffset + UInt32(info.byteStart);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(options);
    reader.InitRead(m_BlockLease, position, UInt32(info.byteSize));
    if constexpr (!kSwap)
        reader.InitResourceImages(m_ResourceImageGroup);
    object.VirtualRedirectTransfer(transfer);
    return reader.End() - position;
}

// The usual read of an object whose layout is current: the file's kept reader is re-pointed at it.
template <bool kSwap>
__attribute__((always_inline)) inline UInt32 SerializedFile::ReadObjectPlain(StreamedBinaryRead<kSwap>& kept, Object& object,
                                                                              const SerializedObjectInfo& info, int options)
{
    if (m_PlainReaderInUse)
        return ReadObjectPlainNested<kSwap>(object, info, options);
    const UInt32 position = m_ReadOffset + UInt32(info.byteStart);
    m_PlainReaderInUse = true;
    CachedReader& reader = kept.Init(options);
    reader.Repoint(position, UInt32(info.byteSize));
    object.VirtualRedirectTransfer(kept);
    const UInt32 end = reader.EndObject();
    m_PlainReaderInUse = false;
    return end - position;
}

// Big-endian files are rare: their read is out of line, so that it adds nothing to the usual one.
__attribute__((noinline)) UInt32 SerializedFile::ReadObjectPlainSwapped(Object& object, const SerializedObjectInfo& info,
                                                                        int options)
{
    return ReadObjectPlain(m_SwappedPlainReader, object, info, options);
}

// Here rather than with the rest of the reading, so that it is inlined into ReadObject: it runs once
// for every object of a file whose layout is current.
__attribute__((always_inline)) inline UInt32 SerializedFile::ReadObjectPlain(Object& object, const SerializedObjectInfo& info, int options)
{
    if (m_BigEndian)
        return ReadObjectPlainSwapped(object, info, options);
    return ReadObjectPlain(m_PlainReader, object, info, options);
}

void SerializedFile::ReadObject(SInt32 pathID, SInt32 instanceID, ObjectCreationMode mode, bool isPersistent,
                                TypeTree** oldTypeTree, bool* didChangeTypeTree, Object** object)
{
    const SerializedObjectInfo* info = FindObject(pathID);
    if (info == nullptr || info->isDestroyed != 0)
        return;

    if (*object == nullptr)
    {
        *object = Object::Produce(info->classID, instanceID, kMemBaseObject, mode);
        if (*object == nullptr)
        {
            ReportCannotProduce(info->classID);
            return;
        }
    }

    Type* type = m_HasTypeTrees ? &PrepareType(info->typeID, **object) : nullptr;

    int options = m_ObjectReadOptions;
    if (mode == kCreateObjectFromNonMainThread)
        options |= kTransferOnLoadingThread;

    (*object)->SetIsPersistent(isPersistent);

    bool typeTreeChanged = false;
    if (type == nullptr || type->equal)
    {
        const UInt32 bytesRead = ReadObjectPlain(**object, *info, options);
        if (bytesRead != UInt32(info->byteSize))
            ReportReadSizeMismatch(**object, bytesRead, info->byteSize);
    }
    else if (type->oldType == nullptr)
    {
        // The file stores trees but none for this object's type: there is nothing to read it against.
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", m_PathName.c_str()));
    }
    else
    {
        const UInt32 bytesRead = ReadObjectSafe(**object, *info, *type->oldType, options);
        typeTreeChanged = !(*object)->GetNeedsPerObjectTypeTree();
        if (bytesRead > UInt32(info->byteSize))
            ReportReadSizeMismatch(**object, bytesRead, info->byteSize);
    }

    if (didChangeTypeTree != nullptr)
        *didChangeTypeTree = typeTreeChanged;
    if (oldTypeTree != nullptr)
        *oldTypeTree = type != nullptr ? type->oldType : nullptr;
    if ((m_Options & kTransferNoVersionCheck) != 0)
        (*object)->SetHideFlagsObjectOnly(Object::kHideAllFlags);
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
