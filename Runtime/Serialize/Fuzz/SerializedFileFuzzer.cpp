// libFuzzer target for the serialized-file reader: arbitrary bytes opened as a serialized file from
// memory (as the asset tool's dump opens a file), then every object the file lists produced through the
// class registry, read and destroyed. Header, metadata, type trees and object data are all read from
// the input; a damaged file must end in the reader's errors at worst, never in a crash, a hang or a
// huge allocation.
//
// Input: a whole serialized file (the asset tool's test corpus is a good seed corpus).

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const UInt8* data, size_t size)
{
    if (size > 1 << 20)
        return 0;

    // The reader takes the file as memory blocks of its fixed block size; the last is partly used. A copy,
    // so that a read past the input's end is caught by the sanitizer at the copy's end.
    std::vector<UInt8> bytes(data, data + size);
    const size_t blockSize = MemoryCacherRead::kDefaultBlockSize;
    std::vector<UInt8*> blocks;
    for (size_t start = 0; start < bytes.size(); start += blockSize)
        blocks.push_back(bytes.data() + start);
    if (blocks.empty())
        blocks.push_back(bytes.data());

    SerializedFile file;
    // Without the version check, stripped files of every format version reach the object reads.
    if (!file.InitializeMemory("fuzz.assets", blocks.data(), UInt32(size), 0, kTransferNoVersionCheck))
        return 0;

    std::vector<SInt32> pathIDs;
    file.GetAllFileIDs(&pathIDs);
    for (SInt32 pathID : pathIDs)
    {
        Object* object = nullptr;
        TypeTree* oldType = nullptr;
        bool changed = false;
        file.ReadObject(pathID, 0, kCreateObjectDefault, false, &oldType, &changed, &object);
        DeleteObjectInternal(object);
    }
    return 0;
}
