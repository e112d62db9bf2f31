#pragma once
// Shared by the fuzz targets that read whole components: the object model started as the player starts
// it, and one object read from bytes against its type tree through the safe reader, or written with
// its current values (a seed).

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/FuzzerStartup.h"

// The process, the class registry with every class's callbacks, and the messages between components.
inline void StartObjectModelForFuzzing()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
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
