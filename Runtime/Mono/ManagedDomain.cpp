#include "Runtime/Mono/ManagedDomain.h"

#include "Platform/Window/MessageBox.h"
#include "PlatformDependent/Linux/DirectoryUtilities.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "PlatformDependent/Linux/NativePlugins.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/RuntimeThreadAttachment.h"
#include "Runtime/Mono/ScriptBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/UnloadUnusedAssetsScripting.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
const char* const kRootDomainName = "Zelta Root Domain";
// The framework version the domain starts with: the 4.x profile, the only one the data folder's runtime
// has (it would start on it anyway after a warning about any other), and the one mcs builds the engine's
// and the game's assemblies against.
const char* const kRuntimeVersion = "v4.0.30319";
const char* const kCoreLibraryName = "mscorlib.dll";
// The runtime's own debug-information format (MONO_DEBUG_FORMAT_MONO).
const MonoDebugFormat kMonoDebugFormatMono = 1;

const char* const kAttachDebuggerVariable = "ZELTA_GIVE_CHANCE_TO_ATTACH_DEBUGGER";
const char* const kAttachDebuggerText = "You can attach a debugger now if you want";

bool s_DomainStarted = false;
// The runtime's own assembly folders, normalised: assemblies loaded from them are the platform's.
std::vector<EngineString> s_PlatformAssemblyFolders;
struct sigaction s_PreviousAbortAction = {};
// The assemblies StartManagedDomain loaded: file name and assembly, in load order.
std::vector<std::pair<EngineString, MonoAssembly*>> s_Assemblies;

// The absolute, lexically normal form of a path ('.' and '..' resolved, no trailing '/'); empty for
// an empty path.
EngineString NormalizeFullPath(const EngineString& path)
{
    if (path.empty())
        return EngineString();
    std::filesystem::path normal =
        std::filesystem::path(PathToAbsolutePath(path.c_str()).c_str()).lexically_normal();
    std::string text = normal.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return EngineString(text.c_str());
}

// A developer may ask for a pause to attach a debugger. Only an interactive run with a display waits;
// a headless or batch run only says so and goes on.
void GiveChanceToAttachDebugger()
{
    if (getenv(kAttachDebuggerVariable) == nullptr)
        return;
    if (!IsBatchmode() && IsDisplayAvailable() && ShowErrorMessageBox("Debug", kAttachDebuggerText))
        return;
    ConsolePrintf("%s (not waiting: no display)\n", kAttachDebuggerText);
}

void OnAbortSignal(int signalNumber, siginfo_t* information, void* context)
{
    static const char kMessage[] = "Received abort signal from the operating system\n";
    ssize_t written = write(STDOUT_FILENO, kMessage, sizeof(kMessage) - 1);
    (void)written;
    // The crash handler installed before still writes its report.
    const struct sigaction& previous = s_PreviousAbortAction;
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
        previous.sa_sigaction(signalNumber, information, context);
    else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
             previous.sa_handler != nullptr)
        previous.sa_handler(signalNumber);
}

void InstallAbortHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = OnAbortSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, &s_PreviousAbortAction);
}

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
    for (const EngineString& path : runtimePaths)
        s_PlatformAssemblyFolders.push_back(NormalizeFullPath(path));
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

} // namespace

// "<exception class>: <message>" of a managed exception.
EngineString DescribeManagedException(MonoObject* exception)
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
    s_PlatformAssemblyFolders.clear();
    GiveChanceToAttachDebugger();
    SetupManagedRuntimePaths(runtimePaths, configurationPath);
    mono_config_parse(nullptr);
    InstallAbortHandler();
    mono_set_signal_chaining(1);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    // Reads the debug information beside each assembly as it loads, so that the frames of script
    // exceptions carry their file and line.
    mono_debug_init(kMonoDebugFormatMono);

    static const char* const kNoArguments[] = {""};
    if (argv == nullptr)
        argv = kNoArguments;
    mono_set_commandline_arguments(argc, const_cast<const char**>(argv), nullptr);

    MonoDomain* domain = mono_jit_init_version(kRootDomainName, kRuntimeVersion);
    if (domain == nullptr)
        return false;
    ConnectMonoFunctions(true);
    mono_thread_set_main(mono_thread_current());
    NoteDomainThread();
    mono_zelta_set_embeddinghostname("Zelta");
    mono_runtime_unhandled_exception_policy_set(0);
    InstallScriptingGCHandleFunctions();
    InstallScriptComponentFunctions();
    InstallUnloadUnusedAssetsScripting();
    SetScriptTextValidator([](const std::string& text)
                           { return mono_string_new_wrapper(text.c_str()) != nullptr; });
    SetLoadingThreadHooks({[] { AttachCurrentThreadToScripting(mono_get_root_domain()); },
                           [] { DetachCurrentThreadFromScripting(); }});
    RegisterAllInternalCalls();
    // The script host installs the plug-in finder as it is set up: libraries that scripts bind to are
    // then looked for in the game's plug-in folder first, and the ones found there are registered.
    mono_set_find_plugin_callback(FindAndLoadNativePlugin);
    s_DomainStarted = true;
    return true;
}

void CleanupManagedDomain()
{
    if (!s_DomainStarted)
        return;
    s_Assemblies.clear();
    RemoveScriptingGCHandleFunctions();
    RemoveScriptComponentFunctions();
    RemoveUnloadUnusedAssetsScripting();
    SetScriptTextValidator(nullptr);
    SetLoadingThreadHooks({nullptr, nullptr});
    ForgetDomainThread();
    mono_runtime_set_shutting_down();
    mono_threads_set_shutting_down();
    mono_thread_pool_cleanup();
    mono_thread_suspend_all_other_threads();
    mono_jit_cleanup(mono_get_root_domain());
    ConnectMonoFunctions(false);
    s_PlatformAssemblyFolders.clear();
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
    EngineString fileName = GetLastPathComponent(absolutePath);
    if (GetManagedAssemblyImage(fileName.c_str()) == nullptr)
        s_Assemblies.emplace_back(fileName, assembly);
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
        ErrorString(
            Format("%s.%s threw %s", className, methodName, DescribeManagedException(exception).c_str()));
        return false;
    }
    if (result != nullptr)
        *result = returned;
    return true;
}

bool IsPlatformAssemblyCallback(const char* path)
{
    EngineString unixPath = path;
    for (char& c : unixPath)
        c = c == '\\' ? '/' : c;
    EngineString folder = NormalizeFullPath(GetParentPath(unixPath));
    bool platform = false;
    for (const EngineString& platformFolder : s_PlatformAssemblyFolders)
        platform = platform || platformFolder == folder;
    ConsolePrintf(platform ? "Platform assembly: %s (this message is harmless)\n"
                           : "Non platform assembly: %s (this message is harmless)\n",
                  path);
    return platform;
}

void DisableManagedSecurity()
{
    mono_security_set_core_clr_platform_callback([](const char* imageName) -> mono_bool
                                                 { return IsPlatformAssemblyCallback(imageName) ? 1 : 0; });
    mono_security_set_mode(0);
    mono_verifier_set_mode(0);
    mono_zelta_socket_security_enabled_set(0);
}

MonoImage* FindLoadedAssemblyImage(const char* assemblyName)
{
    // The runtime's assembly name is opaque: it is parsed into zeroed storage of its size.
    alignas(8) unsigned char storage[kMonoAssemblyNameStorageSize] = {};
    MonoAssemblyName* name = reinterpret_cast<MonoAssemblyName*>(storage);
    if (!mono_assembly_name_parse(assemblyName, name))
        return nullptr;
    MonoAssembly* assembly = mono_assembly_loaded(name);
    return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
}
