#include "Runtime/Mono/ManagedDomain.h"

#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "PlatformDependent/Linux/NativePlugins.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Runtime/Mono/ScriptBindings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
const char* const kRootDomainName = "Zelta Root Domain";
// The framework version the game's assemblies were built against. This runtime has only the 4.x
// profile; it runs 2.0 assemblies on it (and says so once on the standard error).
const char* const kRuntimeVersion = "v2.0.50727";
const char* const kEngineAssemblyName = "ZeltaEngine.dll";
const char* const kAssemblyExtension = "dll";
const char* const kCoreLibraryName = "mscorlib.dll";

bool s_DomainStarted = false;
// The assemblies StartManagedDomain loaded: file name and assembly, in load order.
std::vector<std::pair<EngineString, MonoAssembly*>> s_Assemblies;

// The runtime splits its assembly search path at the system's path separator (':' here).
void SetupManagedRuntimePaths(const EngineStringArray& runtimePaths, const EngineString& configurationPath)
{
    EngineString searchPath;
    for (size_t i = 0; i < runtimePaths.size(); ++i)
    {
        ConsolePrintf("Mono path[%d] = '%s'\n", int(i), runtimePaths[i].c_str());
        if (i != 0)
            searchPath += ':';
        searchPath += runtimePaths[i];
    }
    ConsolePrintf("Mono config path = '%s'\n", configurationPath.c_str());
    mono_set_dirs(runtimePaths.empty() ? nullptr : runtimePaths[0].c_str(), configurationPath.c_str());
    mono_set_assemblies_path(searchPath.c_str());
}

// Where the runtime looks for its core library: each search path, then the first path's
// "mono/4.5". When it finds none it ends the process, so a data folder without one is refused first.
bool HasCoreLibrary(const EngineStringArray& runtimePaths)
{
    for (const EngineString& path : runtimePaths)
    {
        if (IsFileCreated(JoinPath(path, kCoreLibraryName).c_str()))
            return true;
    }
    return !runtimePaths.empty() &&
           IsFileCreated(JoinPath(JoinPath(runtimePaths[0], "mono/4.5"), kCoreLibraryName).c_str());
}

// The assembly files of the folder: the engine's first, then the others by name.
std::vector<EngineString> ListAssemblyFiles(const EngineString& folder)
{
    FilePathSet paths;
    ListDirectoryContents(folder.c_str(), paths);
    std::vector<EngineString> files;
    EngineString enginePath = JoinPath(folder, kEngineAssemblyName);
    if (paths.count(enginePath) != 0)
        files.push_back(enginePath);
    for (const EngineString& path : paths)
    {
        if (path != enginePath && StrICmp(GetPathExtension(path).c_str(), kAssemblyExtension) == 0)
            files.push_back(path);
    }
    return files;
}

void CollectLoadedAssemblyName(void* assembly, void* names)
{
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    static_cast<std::vector<EngineString>*>(names)->push_back(EngineString(mono_image_get_name(image)));
}

// The framework assemblies the folder also holds are the runtime's to load when they are needed;
// one it has loaded already (mscorlib) must never be loaded a second time.
bool IsLoadedAlready(const EngineString& path)
{
    std::vector<EngineString> loaded;
    mono_assembly_foreach(CollectLoadedAssemblyName, &loaded);
    EngineString name = StripPathExtension(GetLastPathComponent(path));
    for (const EngineString& loadedName : loaded)
    {
        if (StrICmp(loadedName.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

void LoadGameAssemblies(const EngineString& folder)
{
    for (const EngineString& path : ListAssemblyFiles(folder))
    {
        if (IsLoadedAlready(path))
            continue;
        MonoAssembly* assembly = LoadManagedAssembly(path.c_str());
        if (assembly != nullptr)
            s_Assemblies.emplace_back(GetLastPathComponent(path), assembly);
    }
}

// "<exception class>: <message>" of a managed exception.
EngineString DescribeException(MonoObject* exception)
{
    MonoClass* klass = mono_object_get_class(exception);
    EngineString text = mono_class_get_name(klass);
    MonoProperty* property = mono_class_get_property_from_name(klass, "Message");
    MonoMethod* getter = property != nullptr ? mono_property_get_get_method(property) : nullptr;
    if (getter == nullptr)
        return text;
    MonoObject* nested = nullptr;
    MonoObject* message = mono_runtime_invoke(getter, exception, nullptr, &nested);
    if (nested != nullptr || message == nullptr)
        return text;
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(message));
    if (utf8 != nullptr)
    {
        text += ": ";
        text += utf8;
        g_free(utf8);
    }
    return text;
}
} // namespace

bool StartManagedDomain(const EngineStringArray& runtimePaths, const EngineString& configurationPath,
                        int argc, const char* const* argv, int /*flag*/)
{
    if (s_DomainStarted)
        return true;
    if (!HasCoreLibrary(runtimePaths))
    {
        AppendErrorMessage("mono: %s not found in \"%s\"", kCoreLibraryName,
                           runtimePaths.empty() ? "" : runtimePaths[0].c_str());
        return false;
    }
    SetupManagedRuntimePaths(runtimePaths, configurationPath);
    mono_config_parse(nullptr);
    mono_set_signal_chaining(1);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));

    static const char* const kNoArguments[] = {""};
    if (argv == nullptr)
        argv = kNoArguments;
    mono_set_commandline_arguments(argc, const_cast<const char**>(argv), nullptr);

    MonoDomain* domain = mono_jit_init_version(kRootDomainName, kRuntimeVersion);
    if (domain == nullptr)
        return false;
    mono_thread_set_main(mono_thread_current());
    mono_zelta_set_embeddinghostname("Zelta");
    mono_runtime_unhandled_exception_policy_set(0);
    RegisterAllInternalCalls();
    // The script host installs the plug-in finder as it is set up: libraries that scripts bind to are
    // then looked for in the game's plug-in folder first, and the ones found there are registered.
    mono_set_find_plugin_callback(FindAndLoadNativePlugin);
    s_DomainStarted = true;

    if (!runtimePaths.empty())
        LoadGameAssemblies(runtimePaths[0]);
    return true;
}

void CleanupManagedDomain()
{
    if (!s_DomainStarted)
        return;
    s_Assemblies.clear();
    mono_runtime_set_shutting_down();
    mono_threads_set_shutting_down();
    mono_thread_pool_cleanup();
    mono_thread_suspend_all_other_threads();
    mono_jit_cleanup(mono_get_root_domain());
    s_DomainStarted = false;
}

bool IsManagedDomainStarted()
{
    return s_DomainStarted;
}

MonoAssembly* LoadManagedAssembly(const char* path)
{
    EngineString absolutePath = PathToAbsolutePath(path);
    EngineString data;
    if (!ReadStringFromFile(&data, absolutePath.c_str()))
        return nullptr;
    MonoImageOpenStatus status = 0;
    MonoImage* image = mono_image_open_from_data_with_name(data.data(), uint32_t(data.size()), 1, &status, 0,
                                                           absolutePath.c_str());
    if (image == nullptr || status != 0)
    {
        ConsolePrintf("Failed loading assembly %s\n", path);
        return nullptr;
    }
    ConsolePrintf("Loading %s into Zelta Child Domain\n", absolutePath.c_str());
    MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
    if (assembly == nullptr || status != 0)
    {
        ConsolePrintf("Failed loading assembly '%s'\n", path);
        return nullptr;
    }
    return assembly;
}

MonoImage* GetManagedAssemblyImage(const char* fileName)
{
    for (const auto& entry : s_Assemblies)
    {
        if (entry.first == fileName)
            return mono_assembly_get_image(entry.second);
    }
    return nullptr;
}

bool InvokeManagedStaticMethod(const char* assemblyFileName, const char* namespaceName, const char* className,
                               const char* methodName, void** arguments, int argumentCount,
                               MonoObject** result)
{
    if (result != nullptr)
        *result = nullptr;
    MonoImage* image = GetManagedAssemblyImage(assemblyFileName);
    if (image == nullptr)
    {
        ErrorString(Format("Managed assembly '%s' is not loaded", assemblyFileName));
        return false;
    }
    MonoClass* klass = mono_class_from_name(image, namespaceName, className);
    MonoMethod* method =
        klass != nullptr ? mono_class_get_method_from_name(klass, methodName, argumentCount) : nullptr;
    if (method == nullptr)
    {
        ErrorString(Format("Managed method %s%s%s.%s taking %d arguments not found in '%s'", namespaceName,
                           namespaceName[0] != '\0' ? "." : "", className, methodName, argumentCount,
                           assemblyFileName));
        return false;
    }
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        ErrorString(Format("%s.%s threw %s", className, methodName, DescribeException(exception).c_str()));
        return false;
    }
    if (result != nullptr)
        *result = returned;
    return true;
}
