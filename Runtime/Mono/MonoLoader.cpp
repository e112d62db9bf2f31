#include "Runtime/Mono/MonoLoader.h"
#include "PlatformDependent/Linux/StackWalker.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void* s_RuntimeLibrary = nullptr;

// The process's own command line, as the system keeps it (argv[0] first; /proc reports no size, so
// it is read to its end); the stored command line when that cannot be read. Arguments are the
// system's bytes, UTF-8 here, kept whole.
EngineStringArray GetProcessCommandLine()
{
    EngineStringArray arguments;
    EngineString commandLine;
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        char buffer[4096];
        ssize_t count;
        while ((count = read(fd, buffer, sizeof(buffer))) > 0 || (count < 0 && errno == EINTR))
        {
            if (count > 0)
                commandLine.append(buffer, size_t(count));
        }
        close(fd);
    }
    if (commandLine.empty())
    {
        for (int i = 0; i < GetArgc(); ++i)
            arguments.push_back(EngineString(GetArgv()[i]));
        return arguments;
    }
    size_t start = 0;
    while (start < commandLine.size())
    {
        size_t end = commandLine.find('\0', start);
        if (end == EngineString::npos)
            end = commandLine.size();
        arguments.push_back(commandLine.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The system error behind a failed load: the file's own (missing, unreadable), else "not a loadable
// library".
int LibraryLoadError(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return errno;
    return ENOEXEC;
}

bool ResolveEntryPoints(void* library)
{
    bool allFound = true;
    int count;
    const MonoFunctionEntry* entries = GetMonoFunctionEntries(count);
    for (int i = 0; i < count; ++i)
    {
        *entries[i].pointer = dlsym(library, entries[i].name);
        if (*entries[i].pointer == nullptr)
        {
            AppendErrorMessage("mono: function %s not found", entries[i].name);
            allFound = false;
        }
    }
    if (allFound)
        ConnectMonoFunctions(false);
    return allFound;
}
} // namespace

bool LoadManagedRuntime(const EngineStringArray& assemblySearchPaths, const EngineString& configurationFolder,
                        const EngineString& libraryPath, const char* /*logFilePath*/, int flag)
{
    UnloadManagedRuntime();
    // The runtime's threads and exit handlers may outlive our handle: releasing the library must
    // never unmap its code.
    s_RuntimeLibrary = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (s_RuntimeLibrary == nullptr)
    {
        const char* reason = dlerror();
        AppendErrorMessage("Unable to load mono library from \"%s\" (error = %d).", libraryPath.c_str(),
                           LibraryLoadError(libraryPath.c_str()));
        if (reason != nullptr)
            ConsolePrintf("%s\n", reason);
        return false;
    }
    if (!ResolveEntryPoints(s_RuntimeLibrary))
    {
        UnloadManagedRuntime();
        return false;
    }

    EngineStringArray arguments = GetProcessCommandLine();
    std::vector<const char*> argumentPointers;
    for (const EngineString& argument : arguments)
        argumentPointers.push_back(argument.c_str());
    bool started = StartManagedDomain(assemblySearchPaths, configurationFolder, int(argumentPointers.size()),
                                      argumentPointers.empty() ? nullptr : argumentPointers.data(), flag);
    if (!started)
    {
        AppendErrorMessage("mono: initialization failed");
        UnloadManagedRuntime();
        return false;
    }
    // Crash call stacks name the frames of code the runtime generated.
    SetManagedCodeDescriber(mono_pmip, g_free);
    return true;
}

void UnloadManagedRuntime()
{
    SetManagedCodeDescriber(nullptr, nullptr);
    ClearMonoFunctions();
    if (s_RuntimeLibrary != nullptr)
    {
        dlclose(s_RuntimeLibrary);
        s_RuntimeLibrary = nullptr;
    }
}
