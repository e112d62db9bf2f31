// Native plug-ins through the engine's own device: the device tells them of itself as it becomes
// current, and IssuePluginEvent reaches their render-event entry.
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/NativePlugins.h"
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "PlatformDependent/Linux/Tests/TestNativePluginReport.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Plug-ins are looked for in the data folder, the current folder of the test.
class PluginEventTest : public testing::Test
{
protected:
    void SetUp() override { SetCurrentDirectoryPath(m_Data.Path().c_str()); }
    void TearDown() override
    {
        SetNativePluginDeviceHooks(nullptr);
        ClearCurrentDirectoryPath();
    }

    TemporaryTestFolder m_Data;
};
} // namespace

// Through the engine's own device: a plug-in registered while the null device is current is told
// about it (event 0, kind 4, no native device), and IssuePluginEvent reaches its render-event entry,
// directly and replayed on the device worker of a threaded client.
TEST_F(PluginEventTest, IssuePluginEventReachesPluginsThroughTheGraphicsDevice)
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
        SetGfxDevice(device); // installs the device's own plug-in hooks

        std::string path = AddTestPlugin(m_Data.Path(), c.pluginName);
        FindAndLoadNativePlugin(c.pluginName);
        void* module = LoadedPluginModule(path);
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
