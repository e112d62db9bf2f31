#pragma once
// Native plug-ins: libraries of the game in its "Plugins" folder that scripts call through the
// runtime's native-call binding. A plug-in that exports ZeltaSetGraphicsDevice and ZeltaRenderEvent
// (both optional) receives the graphics device's events and the render events scripts send.
// Plug-ins are loaded once, kept in load order and never unloaded.

// void ZeltaSetGraphicsDevice(void* nativeDevice, int deviceKind, int eventType)
typedef void (*PluginSetGraphicsDeviceFunc)(void* nativeDevice, int deviceKind, int eventType);
// void ZeltaRenderEvent(int eventID)
typedef void (*PluginRenderEventFunc)(int eventID);

// The third argument of ZeltaSetGraphicsDevice.
enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0, // a device is in place (sent to a newly registered plug-in)
    kGfxDeviceEventShutdown = 1,   // the device is about to be destroyed
    kGfxDeviceEventBeforeReset = 2,
    kGfxDeviceEventAfterReset = 3
};

// The finder the script runtime calls (mono_set_find_plugin_callback) each time managed code binds a
// native function to a library name: the library's path in the plug-in folder (FindNativePluginPath),
// loaded and registered, or the name unchanged when it is not there (the runtime then searches on
// its own, and the library gets no device or render events). A plug-in that exists but cannot be
// loaded is skipped silently; its path is still returned. The returned text stays valid until the
// next call on the same thread.
const char* FindAndLoadNativePlugin(const char* pluginName);

// Adds a loaded library (a dlopen handle) to the plug-ins unless it is there already, and sends it
// kGfxDeviceEventInitialize when a graphics device exists.
void RegisterNativePlugin(void* module);

// Calls every plug-in's ZeltaSetGraphicsDevice, in load order, with the arguments unchanged.
void PluginsSetGraphicsDevice(void* nativeDevice, int deviceKind, int eventType);

// Without a graphics device nothing happens. Otherwise calls every plug-in's ZeltaRenderEvent in load
// order, the real device forgetting its cached state before and after each call (the plug-in may
// change any state of the graphics API). Runs on the thread that executes device commands; plug-ins
// may be registered meanwhile on another thread.
void PluginsRenderEvent(int eventID);

// The graphics device as the plug-ins need it. The device layer installs these when it exists (null
// removes them); without them there is no device: registration sends no event and render events are
// dropped.
struct NativePluginDeviceHooks
{
    bool (*isGfxDevice)();               // a device exists
    void* (*getNativeGfxDevice)();       // the current device's native device (may be null)
    int (*getGfxDeviceRenderer)();       // the current device's kind (GfxDeviceRenderer)
    void (*invalidateRealDeviceState)(); // the real (worker-side) device forgets its cached state
};
void SetNativePluginDeviceHooks(const NativePluginDeviceHooks* hooks);

// Tests: the number of registered plug-ins.
int GetNativePluginCount();
