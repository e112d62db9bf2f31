// Test entry point: sets the process up the way the player's start-up does, so engine code under
// test runs with its main thread recorded, the memory manager attached and start-up pairs called.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <gtest/gtest.h>

#if defined(ENGINE_SANITIZE_THREAD)
// System libraries that are not instrumented synchronise their own threads in ways ThreadSanitizer does
// not see: Mesa's software rasterizer (the OpenGL tests), OpenAL Soft (its own threads read the
// buffers its calls fill) and the sound server's client library it loads while it probes its backends
// (the audio tests). Engine threads are still checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\nmutex:swrast_dri.so\nrace:libopenal.so\nrace:libpulse\nmutex:libpulse\n";
}
#endif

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
