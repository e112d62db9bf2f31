// Benchmark entry point: the process is set up as the player sets itself up before measuring.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <benchmark/benchmark.h>

// LevelLoadingBenchmarks.cpp: the benchmarks that must run after all others.
void RegisterLevelLoadingBenchmarks();

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();

    RegisterLevelLoadingBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    CallCleanupCallbacks();
    CleanupMemory();
    return 0;
}
