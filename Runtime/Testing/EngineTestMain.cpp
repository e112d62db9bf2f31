// Test entry point: sets the process up the way the player's start-up does, so engine code under
// test runs with its main thread recorded, the memory manager attached and start-up pairs called.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    CallCleanupCallbacks();
    CleanupMemory();
    return result;
}
