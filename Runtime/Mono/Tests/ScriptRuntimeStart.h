#pragma once
// The script runtime started as the player starts it, for the MonoTests and the script benchmarks: the
// engine's object model, the managed runtime from a data folder CMake builds (engine assembly, the test
// game's assembly) and a MonoManager in the manager context that has loaded the assemblies. The
// runtime starts once per process and cannot start again.

#include "PlatformDependent/Linux/FilePaths.h"
#include "Runtime/Mono/MonoLoader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Mono/MonoManager.h"

#include <string>
#include <vector>

inline const char* const kTestGameAssembly = "TestGame.dll";

// A manager of the given assembly names, produced; the context keeps the manager it had.
inline MonoManager* MakeMonoManager(const std::vector<std::string>& assemblyNames)
{
    MonoManager* previous = GetMonoManagerPtr();
    MonoManager* manager = Object::Produce<MonoManager>();
    if (previous != nullptr)
        SetManagerPtrInContext(ManagerContext::kMonoManager, previous);
    manager->GetAssemblyNames() = assemblyNames;
    return manager;
}

// Starts everything once from the data folder; true when the runtime and the manager's assemblies
// are there. Before the runtime starts, beforeStart runs (the tests register their log listeners).
inline bool StartScriptRuntime(const char* dataFolder, void (*beforeStart)() = nullptr)
{
    static const bool started = [dataFolder, beforeStart]
    {
        if (beforeStart != nullptr)
            beforeStart();
        InitializeEngineForTests();
        EngineString data = dataFolder;
        SetCurrentDirectoryPath(data.c_str());
        EngineStringArray searchPaths;
        searchPaths.push_back(data + "/Managed");
        searchPaths.push_back(data + "/Mono");
        if (!LoadManagedRuntime(searchPaths, data + "/Mono/etc", data + "/Mono/libmono-2.0.so", nullptr, 0))
            return false;
        MonoManager* manager = MakeMonoManager({"ZeltaEngine.dll", "", kTestGameAssembly});
        SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
        return manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) == MonoManager::kEverythingLoaded;
    }();
    return started;
}
