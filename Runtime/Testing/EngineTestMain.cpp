// Test entry point: sets the process up the way the player's start-up does, so engine code under
// test runs with its main thread recorded, the memory manager attached and start-up pairs called.
#include "Runtime/Testing/EngineTestMain.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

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

namespace
{
// The player keeps its preferences (the window's size among them) under XDG_CONFIG_HOME and its
// download cache under XDG_CACHE_HOME. Every run of a test program gets folders of its own, so that runs
// side by side never read each other's (or the user's); the processes a test starts afresh from this
// program inherit their parent's folders.
class PrivateUserFolders
{
public:
    PrivateUserFolders()
    {
        const char* kMarker = "ZELTA_TEST_CONFIG_HOME";
        if (std::getenv(kMarker) != nullptr)
            return;
        char folder[] = "/tmp/zelta-test-config-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_Folder = folder;
        const std::string config = m_Folder + "/config";
        const std::string cache = m_Folder + "/cache";
        std::error_code ignored;
        std::filesystem::create_directory(config, ignored);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        setenv(kMarker, folder, 1);
    }
    ~PrivateUserFolders()
    {
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }

private:
    std::string m_Folder;
};

// Players and windows under test talk to no D-Bus session bus. With none configured, the windowing
// library's D-Bus client starts one by forking the already threaded process, and in the sanitizer
// builds that child can deadlock in the sanitizer's allocator (it is not fork-safe), leaving the
// player hung in its window set-up. A bus address that cannot be reached makes the client give up at
// once; processes the tests start inherit it.
void UseNoSessionBus()
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelta-test-session-bus", 1);
}

// The OpenGL tests draw a few small images through Mesa's software rasterizer. Its LLVM optimisation
// passes took most of the time of a test that goes through many fixed-function states: without them
// the shaders compile in about half the time and draw the same pixels. Its rasterizer threads, one per
// core and made again with every context, cost more than they save on images this small (and far more
// under the sanitizers): the calling thread rasterizes instead. The device's capabilities do not
// change. Values set by whoever runs the tests are kept; the programs the tests start inherit them.
void UseLightSoftwareRasterizer()
{
    setenv("GALLIVM_PERF", "nopt", 0);
    setenv("LP_NUM_THREADS", "0", 0);
}

// Runs every case with the process set up as the player sets itself up, and tidies up after.
int RunTests(int argc, char** argv)
{
    const PrivateUserFolders userFolders;
    UseNoSessionBus();
    UseLightSoftwareRasterizer();
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    CallCleanupCallbacks();
    CleanupMemory();
    return result;
}
} // namespace

int RunEngineTestProgram(int argc, char** argv)
{
    int result = RunTests(argc, argv);
    // Under Wine a process's own exit stops its other threads, and the wineserver kills the process
    // outright when one of Wine's Direct3D worker threads does not stop in time: the verdict would be
    // lost after every case had run. The Winelib test script asks for the result to leave directly.
    if (getenv("ENGINE_TEST_EXIT_DIRECTLY") != nullptr)
    {
        fflush(nullptr);
        _exit(result);
    }
    return result;
}
