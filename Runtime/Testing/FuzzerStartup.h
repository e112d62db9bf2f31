#pragma once
// Start-up of a libFuzzer target: the process is set up as the player's start-up does (main thread,
// memory, start-up pairs); with ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target's seed
// writer fills that folder first.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdlib>
#include <string>

inline void StartFuzzerProcess(void (*writeSeeds)(const std::string& folder))
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
    if (const char* seeds = std::getenv("ENGINE_FUZZ_WRITE_SEEDS"))
        writeSeeds(seeds);
}
