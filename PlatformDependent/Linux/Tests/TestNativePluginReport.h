#pragma once
// What a loaded copy of the test plug-in (Tests/Plugin/TestNativePlugin.cpp) has received, and a copy of
// it under a name of its own in a data folder's "Plugins" folder (each copy loads as its own module).
#include <dlfcn.h>

#include <filesystem>
#include <string>

struct PluginReport
{
    int deviceEvents = 0, lastDeviceEvent = -1, lastDeviceKind = -1;
    void* lastDevice = nullptr;
    int renderEvents = 0, lastRenderEvent = -1;
};

inline PluginReport ReadReport(void* module)
{
    typedef void (*ReportFunc)(int*, int*, int*, void**, int*, int*);
    ReportFunc report = reinterpret_cast<ReportFunc>(dlsym(module, "TestNativePluginReport"));
    PluginReport values;
    if (report != nullptr)
        report(&values.deviceEvents, &values.lastDeviceEvent, &values.lastDeviceKind, &values.lastDevice,
               &values.renderEvents, &values.lastRenderEvent);
    return values;
}

// The path of the copy made in dataFolder/Plugins.
inline std::string AddTestPlugin(const std::filesystem::path& dataFolder, const std::string& name)
{
    std::filesystem::create_directories(dataFolder / "Plugins");
    std::string path = dataFolder / ("Plugins/" + name + ".so");
    std::filesystem::copy_file(TEST_NATIVE_PLUGIN, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

// The copy at path if it is loaded already; null otherwise.
inline void* LoadedPluginModule(const std::string& path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}
