#include "PlatformDependent/Linux/NativePlugins.h"

#include "PlatformDependent/Linux/PluginPath.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/HookTables.h"

#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
struct NativePlugin
{
    void* module;
    PluginSetGraphicsDeviceFunc setGraphicsDevice; // null when the library does not export it
    PluginRenderEventFunc renderEvent;             // null when the library does not export it
};

// The plug-in list as the walks read it. Registration (under s_RegisterMutex) writes the next entry
// and only then publishes the larger count; when the list is full it publishes a complete copy of
// twice the capacity. Readers therefore never see a half-written entry or a half-copied list, without
// taking a lock on the render thread. Retired lists stay alive (a walk may still be reading one).
struct NativePluginList
{
    explicit NativePluginList(size_t capacity) : entries(new NativePlugin[capacity]), capacity(capacity) {}
    std::unique_ptr<NativePlugin[]> entries;
    size_t capacity;
    std::atomic<size_t> count{0};
};

std::mutex s_RegisterMutex;
std::atomic<NativePluginList*> s_Plugins{nullptr};
std::vector<std::unique_ptr<NativePluginList>> s_AllLists; // owns the current list and the retired ones

std::atomic<const NativePluginDeviceHooks*> s_DeviceHooks{nullptr};

bool HasGfxDevice(const NativePluginDeviceHooks* hooks)
{
    return hooks != nullptr && hooks->isGfxDevice();
}

template <typename Visit> void ForEachPlugin(Visit visit)
{
    NativePluginList* list = s_Plugins.load(std::memory_order_acquire);
    if (list == nullptr)
        return;
    for (size_t i = 0; i < list->count.load(std::memory_order_acquire); ++i)
        visit(list->entries[i]);
}

// False when the module is registered already.
bool AppendPlugin(const NativePlugin& plugin)
{
    std::lock_guard<std::mutex> lock(s_RegisterMutex);
    NativePluginList* list = s_Plugins.load(std::memory_order_relaxed);
    size_t count = list != nullptr ? list->count.load(std::memory_order_relaxed) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (list->entries[i].module == plugin.module)
            return false;
    }
    if (list == nullptr || count == list->capacity)
    {
        auto grown = std::make_unique<NativePluginList>(list != nullptr ? list->capacity * 2 : 1);
        for (size_t i = 0; i < count; ++i)
            grown->entries[i] = list->entries[i];
        grown->count.store(count, std::memory_order_relaxed);
        list = grown.get();
        s_AllLists.push_back(std::move(grown));
        s_Plugins.store(list, std::memory_order_release);
    }
    list->entries[count] = plugin;
    list->count.store(count + 1, std::memory_order_release);
    return true;
}
} // namespace

const char* FindAndLoadNativePlugin(const char* pluginName)
{
    thread_local EngineString path;
    path = FindNativePluginPath(pluginName);
    if (path != pluginName)
    {
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr)
            RegisterNativePlugin(module);
    }
    return path.c_str();
}

void RegisterNativePlugin(void* module)
{
    if (module == nullptr)
        return;
    NativePlugin plugin;
    plugin.module = module;
    plugin.setGraphicsDevice =
        reinterpret_cast<PluginSetGraphicsDeviceFunc>(dlsym(module, "ZeltaSetGraphicsDevice"));
    plugin.renderEvent = reinterpret_cast<PluginRenderEventFunc>(dlsym(module, "ZeltaRenderEvent"));
    if (!AppendPlugin(plugin))
        return;
    const NativePluginDeviceHooks* hooks = s_DeviceHooks.load(std::memory_order_acquire);
    if (HasGfxDevice(hooks) && plugin.setGraphicsDevice != nullptr)
        plugin.setGraphicsDevice(hooks->getNativeGfxDevice(), hooks->getGfxDeviceRenderer(),
                                 kGfxDeviceEventInitialize);
}

void PluginsSetGraphicsDevice(void* nativeDevice, int deviceKind, int eventType)
{
    ForEachPlugin(
        [&](const NativePlugin& plugin)
        {
            if (plugin.setGraphicsDevice != nullptr)
                plugin.setGraphicsDevice(nativeDevice, deviceKind, eventType);
        });
}

void PluginsRenderEvent(int eventID)
{
    const NativePluginDeviceHooks* hooks = s_DeviceHooks.load(std::memory_order_acquire);
    if (!HasGfxDevice(hooks))
        return;
    ForEachPlugin(
        [&](const NativePlugin& plugin)
        {
            if (plugin.renderEvent == nullptr)
                return;
            hooks->invalidateRealDeviceState();
            plugin.renderEvent(eventID);
            hooks->invalidateRealDeviceState();
        });
}

void SetNativePluginDeviceHooks(const NativePluginDeviceHooks* hooks)
{
    RecordHookTableMembers("NativePluginDeviceHooks", hooks,
                           {HOOK_TABLE_MEMBER(isGfxDevice), HOOK_TABLE_MEMBER(getNativeGfxDevice),
                            HOOK_TABLE_MEMBER(getGfxDeviceRenderer),
                            HOOK_TABLE_MEMBER(invalidateRealDeviceState)});
    s_DeviceHooks.store(hooks, std::memory_order_release);
}

int GetNativePluginCount()
{
    NativePluginList* list = s_Plugins.load(std::memory_order_acquire);
    return list != nullptr ? int(list->count.load(std::memory_order_acquire)) : 0;
}
