#pragma once
// Start-up of a libFuzzer target: the process is set up as the player's start-up does (main thread,
// memory, start-up pairs); with ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target's seed
// writer fills that folder first.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// The process set up as the player's start-up sets it up: main thread, memory, start-up pairs.
inline void StartFuzzerProcess()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
}

// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment, the target's seed writer fills that folder.
inline void WriteFuzzerSeedsWhenAsked(void (*writeSeeds)(const std::string& folder))
{
    if (const char* seeds = std::getenv("ENGINE_FUZZ_WRITE_SEEDS"))
        writeSeeds(seeds);
}

// Both, for a target that needs nothing else set up before its seeds.
inline void StartFuzzerProcess(void (*writeSeeds)(const std::string& folder))
{
    StartFuzzerProcess();
    WriteFuzzerSeedsWhenAsked(writeSeeds);
}

// Writes one seed input, folder/name: a mode byte, then the bytes. A file that cannot be made is skipped.
inline void WriteFuzzerSeed(const std::string& folder, const char* name, unsigned char mode,
                            const void* bytes, size_t size)
{
    FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(&mode, 1, 1, file);
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}
