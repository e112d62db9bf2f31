#pragma once
// Shared by the fuzz targets that read whole components: the object model started as the player starts
// it, and one object read from bytes against its type tree through the safe reader or through the
// streamed reader, or written with its current values (a seed).

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/FuzzerStartup.h"

// The process, the class registry with every class's callbacks, and the messages between components.
inline void StartObjectModelForFuzzing()
{
    StartFuzzerProcess();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    GameObject::InitializeMessageHandlers();
}

inline void ReadObjectForFuzzing(Object& object, const TypeTree& tree, const dynamic_array<UInt8>& bytes, bool swap)
{
    MemoryCacherVectorRead cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree, 0, int(bytes.size()), swap ? kTransferSwapEndian : 0);
    cache.InitRead(cacher, 0, UInt32(bytes.size()));
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

// The same through the streamed reader, in the native byte order or byte-swapped.
template <bool kSwap> void ReadObjectStreamedForFuzzing(Object& object, const dynamic_array<UInt8>& bytes)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(cacher, 0, UInt32(bytes.size()));
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

// An input of one mode byte and the object's bytes: bit 0x01 reads them as big-endian, bit 0x02 takes the
// safe reader against `tree`, else the streamed reader. False for an empty input.
inline bool ReadObjectByModeForFuzzing(Object& object, const TypeTree& tree, const UInt8* data, size_t size)
{
    if (size < 1)
        return false;
    const bool swap = (data[0] & 1) != 0;
    dynamic_array<UInt8> bytes;
    bytes.assign(data + 1, data + size);
    if ((data[0] & 2) != 0)
        ReadObjectForFuzzing(object, tree, bytes, swap);
    else if (swap)
        ReadObjectStreamedForFuzzing<true>(object, bytes);
    else
        ReadObjectStreamedForFuzzing<false>(object, bytes);
    return true;
}

inline dynamic_array<UInt8> WriteObjectForFuzzing(Object& object)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}
