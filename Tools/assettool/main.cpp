// assettool: reads and writes serialized files through the engine's own transfer code.
//
//   assettool dump [--json] [--no-version-check] FILE      (a serialized file or an asset bundle)
//   assettool build [--managed DATAFOLDER] [--allow-dangling-references] DESCRIPTION OUT
//   assettool folder [--managed DATAFOLDER] [--allow-dangling-references] DESCRIPTION OUTFOLDER
//                    [NAME=VALUE ...]
//   assettool occlusion ROOMS OUT
//
// The engine's log channel writes to standard output; the tool moves that stream to standard error so
// that what a command prints (a JSON document above all) is the only thing on standard output.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tools/assettool/AssetTool.h"
#include "Tools/assettool/ReferenceCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
const char kUsage[] =
    "usage: assettool dump [--json] [--no-version-check] FILE\n"
    "       assettool build [--managed DATAFOLDER] [--allow-dangling-references] DESCRIPTION OUT\n"
    "       assettool folder [--managed DATAFOLDER] [--allow-dangling-references] DESCRIPTION\n"
    "                        OUTFOLDER [NAME=VALUE ...]\n"
    "       assettool occlusion ROOMS OUT\n"
    "       assettool movie OUT FPS WAV PICTURE.png...\n";

// Standard output for the command's own output; the original descriptor 1 now carries standard error.
std::string AbsolutePath(const char* path)
{
    if (path[0] == '/')
        return path;
    char folder[4096];
    return getcwd(folder, sizeof(folder)) != nullptr ? std::string(folder) + "/" + path : std::string(path);
}

FILE* SeparateOutputFromLog()
{
    std::fflush(stdout);
    const int output = dup(STDOUT_FILENO);
    if (output < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return stdout;
    FILE* stream = fdopen(output, "w");
    return stream != nullptr ? stream : stdout;
}

// Takes the options of build and folder out of the arguments. "--managed DATAFOLDER": the folder whose
// "Mono" and "Managed" hold the runtime and the game's assemblies, for script behaviours (a folder build
// defaults to its output folder, written with its assemblies before the tool runs).
// "--allow-dangling-references": references that lead nowhere, or to an object of a class their field
// cannot hold, are written as given.
bool TakeBuildOptions(int& argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command != "build" && command != "folder")
        return true;
    bool managedGiven = false;
    for (int i = 2; i < argc;)
    {
        int taken = 0;
        if (std::strcmp(argv[i], "--managed") == 0)
        {
            if (i + 1 >= argc)
                return false;
            SetScriptDataFolder(AbsolutePath(argv[i + 1]));
            managedGiven = true;
            taken = 2;
        }
        else if (std::strcmp(argv[i], "--allow-dangling-references") == 0)
        {
            AllowDanglingReferences();
            taken = 1;
        }
        else
        {
            ++i;
            continue;
        }
        for (int j = i; j + taken <= argc; ++j)
            argv[j] = argv[j + taken];
        argc -= taken;
    }
    if (command == "folder" && !managedGiven && argc >= 4)
        SetScriptDataFolder(AbsolutePath(argv[3]));
    return true;
}

int RunCommand(int argc, char** argv, FILE* output)
{
    if (!TakeBuildOptions(argc, argv))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dump" && argc >= 3)
    {
        bool json = false, checkVersion = true, known = true;
        for (int i = 2; i < argc - 1; ++i)
        {
            if (std::strcmp(argv[i], "--json") == 0)
                json = true;
            else if (std::strcmp(argv[i], "--no-version-check") == 0)
                checkVersion = false;
            else
                known = false;
        }
        if (known)
            return DumpSerializedFile(argv[argc - 1], json, checkVersion, output);
    }
    else if (command == "build" && argc == 4)
        return BuildSerializedFile(argv[2], argv[3]);
    else if (command == "occlusion" && argc == 4)
        return BuildOcclusionData(argv[2], argv[3]);
    else if (command == "movie" && argc >= 6)
        return BuildMovie(argv[2], std::atoi(argv[3]), argv[4], std::vector<std::string>(argv + 5, argv + argc));
    else if (command == "folder" && argc >= 4)
    {
        std::vector<std::pair<std::string, std::string>> definitions;
        for (int i = 4; i < argc; ++i)
        {
            const char* equals = std::strchr(argv[i], '=');
            if (equals == nullptr || equals == argv[i])
            {
                std::fprintf(stderr, "assettool: '%s' is not NAME=VALUE\n", argv[i]);
                return 2;
            }
            definitions.emplace_back(std::string(argv[i], size_t(equals - argv[i])), std::string(equals + 1));
        }
        return BuildDataFolder(argv[2], argv[3], definitions, output);
    }
    const char* const commands[] = {"dump", "build", "occlusion", "movie", "folder"};
    if (!command.empty() &&
        std::find(std::begin(commands), std::end(commands), command) == std::end(commands))
        std::fprintf(stderr, "assettool: unknown command '%s'\n", command.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    FILE* output = SeparateOutputFromLog();

    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();

    const int result = RunCommand(argc, argv, output);
    ReportUnresolvedShaderNames();
    std::fflush(output);

    Object::CleanupAllClasses();
    CallCleanupCallbacks();
    CleanupMemory();
    return result;
}
