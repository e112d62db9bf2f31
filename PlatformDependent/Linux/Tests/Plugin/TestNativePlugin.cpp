// A native plug-in as a game ships one: a function managed code binds to, and the two optional
// entry points the player calls with device and render events. It records what it receives.

#include <atomic>

namespace
{
std::atomic<int> s_DeviceEventCount{0};
std::atomic<int> s_LastDeviceEvent{-1};
std::atomic<int> s_LastDeviceKind{-1};
std::atomic<void*> s_LastDevice{nullptr};
std::atomic<int> s_RenderEventCount{0};
std::atomic<int> s_LastRenderEvent{-1};
} // namespace

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// State kept per thread, as plug-ins keep it: the loader allocates a library's thread-local block on
// each thread's first use.
thread_local char t_ThreadState[48];

TEST_PLUGIN_EXPORT int TestNativePluginTouchThreadState()
{
    return ++t_ThreadState[0];
}

TEST_PLUGIN_EXPORT int TestNativePluginAnswer()
{
    return 42;
}

TEST_PLUGIN_EXPORT void ZeltaSetGraphicsDevice(void* device, int deviceKind, int eventType)
{
    s_LastDevice = device;
    s_LastDeviceKind = deviceKind;
    s_LastDeviceEvent = eventType;
    ++s_DeviceEventCount;
}

TEST_PLUGIN_EXPORT void ZeltaRenderEvent(int eventID)
{
    s_LastRenderEvent = eventID;
    ++s_RenderEventCount;
}

// What the tests read back: counts and the last values received.
TEST_PLUGIN_EXPORT void TestNativePluginReport(int* deviceEvents, int* lastDeviceEvent, int* lastDeviceKind,
                                               void** lastDevice, int* renderEvents, int* lastRenderEvent)
{
    *deviceEvents = s_DeviceEventCount;
    *lastDeviceEvent = s_LastDeviceEvent;
    *lastDeviceKind = s_LastDeviceKind;
    *lastDevice = s_LastDevice;
    *renderEvents = s_RenderEventCount;
    *lastRenderEvent = s_LastRenderEvent;
}
