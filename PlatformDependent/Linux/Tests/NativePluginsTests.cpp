// Native plug-ins: found in the data folder's "Plugins" folder, registered once, given the device's
// events and render events; the list stays safe to walk while plug-ins are registered. (Through the
// engine's own device: Runtime/GfxDevice/Tests/PluginEventTests.cpp.)

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/NativePlugins.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "PlatformDependent/Linux/Tests/TestNativePluginReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A pretend graphics device.
std::atomic<bool> s_HasDevice{false};
std::atomic<int> s_Invalidations{0};
int s_NativeDevice = 0;
const NativePluginDeviceHooks kDeviceHooks = {
    [] { return s_HasDevice.load(); },
    []() -> void* { return &s_NativeDevice; },
    [] { return 4; },
    [] { ++s_Invalidations; },
};

class NativePluginsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Data / "Plugins");
        SetCurrentDirectoryPath(m_Data.Path().c_str());
        SetNativePluginDeviceHooks(&kDeviceHooks);
        s_HasDevice = false;
        s_Invalidations = 0;
    }
    void TearDown() override
    {
        SetNativePluginDeviceHooks(nullptr);
        ClearCurrentDirectoryPath();
    }

    std::string AddPlugin(const std::string& name) { return AddTestPlugin(m_Data.Path(), name); }
    static void* ModuleOf(const std::string& path) { return LoadedPluginModule(path); }

    TemporaryTestFolder m_Data;
};
} // namespace

TEST_F(NativePluginsTest, APluginOfThePluginFolderIsLoadedAndRegisteredOnce)
{
    std::string path = AddPlugin("First");
    int before = GetNativePluginCount();
    EXPECT_EQ(std::string(FindAndLoadNativePlugin("First")), path);
    EXPECT_EQ(std::string(FindAndLoadNativePlugin("First")), path);
    EXPECT_EQ(GetNativePluginCount(), before + 1);
    void* module = ModuleOf(path);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ReadReport(module).deviceEvents, 0); // no device yet
}

TEST_F(NativePluginsTest, ALibraryOutsideThePluginFolderIsLeftToTheRuntime)
{
    int before = GetNativePluginCount();
    EXPECT_STREQ(FindAndLoadNativePlugin("libc.so.6"), "libc.so.6");
    m_Data.WriteFile("Plugins/Broken.so", "not a library");
    EXPECT_EQ(std::string(FindAndLoadNativePlugin("Broken")), m_Data / "Plugins/Broken.so");
    EXPECT_EQ(GetNativePluginCount(), before);
}

TEST_F(NativePluginsTest, DeviceAndRenderEventsReachPluginsOnlyWithADevice)
{
    std::string path = AddPlugin("Second");
    FindAndLoadNativePlugin("Second");
    void* module = ModuleOf(path);
    ASSERT_NE(module, nullptr);
    PluginsRenderEvent(7); // no device: dropped
    EXPECT_EQ(ReadReport(module).renderEvents, 0);

    s_HasDevice = true;
    PluginsRenderEvent(8);
    PluginReport report = ReadReport(module);
    EXPECT_EQ(report.renderEvents, 1);
    EXPECT_EQ(report.lastRenderEvent, 8);
    EXPECT_EQ(s_Invalidations.load(), 2 * GetNativePluginCount()); // before and after each plug-in

    PluginsSetGraphicsDevice(nullptr, 0, kGfxDeviceEventShutdown);
    report = ReadReport(module);
    EXPECT_EQ(report.deviceEvents, 1);
    EXPECT_EQ(report.lastDeviceEvent, kGfxDeviceEventShutdown);
    EXPECT_EQ(report.lastDevice, nullptr);
}

TEST_F(NativePluginsTest, APluginRegisteredWhileADeviceExistsIsToldOnce)
{
    s_HasDevice = true;
    std::string path = AddPlugin("Third");
    FindAndLoadNativePlugin("Third");
    FindAndLoadNativePlugin("Third");
    PluginReport report = ReadReport(ModuleOf(path));
    EXPECT_EQ(report.deviceEvents, 1);
    EXPECT_EQ(report.lastDeviceEvent, kGfxDeviceEventInitialize);
    EXPECT_EQ(report.lastDeviceKind, 4);
    EXPECT_EQ(report.lastDevice, &s_NativeDevice);
}

// The render thread walks the list while the main thread registers (and the list grows).
TEST_F(NativePluginsTest, RenderEventsWhileRegisteringAreSafe)
{
    s_HasDevice = true;
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(AddPlugin("Many" + std::to_string(i)));
    std::atomic<bool> done{false};
    std::thread renderThread(
        [&]
        {
            while (!done)
                PluginsRenderEvent(1);
        });
    int before = GetNativePluginCount();
    for (int i = 0; i < 12; ++i)
        FindAndLoadNativePlugin(("Many" + std::to_string(i)).c_str());
    done = true;
    renderThread.join();
    EXPECT_EQ(GetNativePluginCount(), before + 12);
    PluginsRenderEvent(2);
    for (const std::string& path : paths)
        EXPECT_EQ(ReadReport(ModuleOf(path)).lastRenderEvent, 2) << path;
}

// A plug-in with thread-local state, used by many threads that still run when the game quits. The
// sanitizer build's leak check at exit must run to its end: it used to guess the bounds of such blocks,
// and for a block that started 16 bytes into a page the guess read garbage, so the check died ("Tracer
// caught signal 11") and a player that had run well ended with exit code 1. Two hundred blocks of this
// size make such a block certain.
TEST_F(NativePluginsTest, ThreadLocalStateOfAPluginOnLiveThreadsLeavesTheExitCheckWhole)
{
    std::string path = AddPlugin("PerThread");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FindAndLoadNativePlugin("PerThread");
            auto touch = reinterpret_cast<int (*)()>(dlsym(ModuleOf(path), "TestNativePluginTouchThreadState"));
            if (touch == nullptr)
                std::_Exit(2);
            constexpr int kThreads = 200;
            std::mutex mutex;
            std::condition_variable touched;
            int count = 0;
            for (int i = 0; i < kThreads; ++i)
                std::thread(
                    [&]
                    {
                        touch();
                        std::unique_lock<std::mutex> lock(mutex);
                        ++count;
                        touched.notify_all();
                        touched.wait(lock, [] { return false; }); // alive until the process ends
                    })
                    .detach();
            {
                std::unique_lock<std::mutex> lock(mutex);
                touched.wait(lock, [&] { return count == kThreads; });
            }
            touch();
            std::exit(0); // the exit-time checks run here
        },
        testing::ExitedWithCode(0), "");
}
