// Benchmark entry point: the process is set up as the player sets itself up before measuring.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    CallCleanupCallbacks();
    CleanupMemory();
    return 0;
}
