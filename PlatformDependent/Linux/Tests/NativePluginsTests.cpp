// Native plug-ins: found in the data folder's "Plugins" folder, registered once, given the device's
// events and render events (also through the graphics device); the list stays safe to walk while
// plug-ins are registered.

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/NativePlugins.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What a loaded copy of the test plug-in has received.
struct PluginReport
{
    int deviceEvents = 0, lastDeviceEvent = -1, lastDeviceKind = -1;
    void* lastDevice = nullptr;
    int renderEvents = 0, lastRenderEvent = -1;
};

PluginReport ReadReport(void* module)
{
    typedef void (*ReportFunc)(int*, int*, int*, void**, int*, int*);
    ReportFunc report = reinterpret_cast<ReportFunc>(dlsym(module, "TestNativePluginReport"));
    PluginReport values;
    if (report != nullptr)
        report(&values.deviceEvents, &values.lastDeviceEvent, &values.lastDeviceKind, &values.lastDevice,
               &values.renderEvents, &values.lastRenderEvent);
    return values;
}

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

    // A copy of the test plug-in under its own name (each copy loads as its own module).
    std::string AddPlugin(const std::string& name)
    {
        std::string path = m_Data / ("Plugins/" + name + ".so");
        std::filesystem::copy_file(TEST_NATIVE_PLUGIN, path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }

    static void* ModuleOf(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD); }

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

// Through the engine's own device: a plug-in registered while the null device is current is told
// about it (event 0, kind 4, no native device), and IssuePluginEvent reaches its render-event entry,
// directly and replayed on the device worker of a threaded client.
TEST_F(NativePluginsTest, IssuePluginEventReachesPluginsThroughTheGraphicsDevice)
{
    struct Case
    {
        const char* pluginName;
        UInt32 flags;
    } const cases[] = {{"DirectDevice", kGfxCreateDirect}, {"ThreadedDevice", kGfxCreateThreaded}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pluginName);
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, c.flags);
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device); // installs the device's own hooks in place of the fixture's

        std::string path = AddPlugin(c.pluginName);
        FindAndLoadNativePlugin(c.pluginName);
        void* module = ModuleOf(path);
        ASSERT_NE(module, nullptr);
        PluginReport report = ReadReport(module);
        EXPECT_EQ(report.deviceEvents, 1);
        EXPECT_EQ(report.lastDeviceEvent, kGfxDeviceEventInitialize);
        EXPECT_EQ(report.lastDeviceKind, int(kGfxRendererNull));
        EXPECT_EQ(report.lastDevice, nullptr);

        GetGfxDevice().IssuePluginEvent(11);
        GetGfxDevice().IssuePluginEvent(12);
        GetGfxDevice().FinishRendering(); // the threaded client's worker has replayed both
        report = ReadReport(module);
        EXPECT_EQ(report.renderEvents, 2);
        EXPECT_EQ(report.lastRenderEvent, 12);

        DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
}
