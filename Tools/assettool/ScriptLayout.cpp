// Script behaviours in descriptions: the managed runtime is started once, from the data folder's "Mono"
// and "Managed" folders, and a behaviour's layout is the one the engine generates for a behaviour bound
// to its script, so script fields are written exactly as the player reads them.
#include "Tools/assettool/AssetTool.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoLoader.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"

#include <algorithm>
#include <dirent.h>

namespace
{
std::string s_ScriptDataFolder;

// The engine assembly first (the manager expects it at index 0, and nothing at index 1), then every
// other assembly of the folder but the core library, by name.
std::vector<std::string> ListGameAssemblies(const std::string& managedFolder)
{
    std::vector<std::string> names = {"ZeltaEngine.dll", ""};
    std::vector<std::string> others;
    if (DIR* directory = opendir(managedFolder.c_str()))
    {
        while (dirent* entry = readdir(directory))
        {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0 && name != "mscorlib.dll" &&
                name != names[0])
                others.push_back(name);
        }
        closedir(directory);
    }
    std::sort(others.begin(), others.end());
    names.insert(names.end(), others.begin(), others.end());
    return names;
}

// Once: the runtime from the data folder and a script manager that has loaded its assemblies.
bool StartRuntime()
{
    static int s_State = 0; // 1 started, -1 failed
    if (s_State != 0)
        return s_State > 0;
    s_State = -1;
    const EngineString data = s_ScriptDataFolder.c_str();
    EngineStringArray searchPaths;
    searchPaths.push_back(data + "/Managed");
    searchPaths.push_back(data + "/Mono");
    if (!LoadManagedRuntime(searchPaths, data + "/Mono/etc", data + "/Mono/libmono-2.0.so", nullptr, 0))
        return false;
    // The manager finds the assemblies below the current directory.
    const EngineString previousFolder = GetCurrentDirectoryPath();
    SetCurrentDirectoryPath(data.c_str());
    MonoManager* manager = Object::Produce<MonoManager>();
    SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
    manager->GetAssemblyNames() = ListGameAssemblies(s_ScriptDataFolder + "/Managed");
    const bool loaded = manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) == MonoManager::kEverythingLoaded;
    SetCurrentDirectoryPath(previousFolder.c_str());
    s_State = loaded ? 1 : -1;
    return loaded;
}
} // namespace

void SetScriptDataFolder(const std::string& folder)
{
    s_ScriptDataFolder = folder;
}

bool GetScriptBehaviourLayout(const std::string& className, const std::string& nameSpace,
                              const std::string& assemblyName, ClassLayout& layout, std::string& error)
{
    if (s_ScriptDataFolder.empty())
    {
        error = "script behaviours need the game's assemblies: give the data folder with --managed";
        return false;
    }
    if (!StartRuntime())
    {
        error = "the managed runtime could not be started from '" + s_ScriptDataFolder + "'";
        return false;
    }
    MonoScript* script = Object::Produce<MonoScript>();
    script->SetNames(className.c_str(), nameSpace.c_str(), assemblyName.c_str());
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    // An unusable script is reported here, before a behaviour is bound to it: binding would first log
    // the engine's own complaint about the script, which names the script file the description lacks.
    bool bound = script->GetScriptType() >= 0;
    if (bound)
    {
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        behaviour->SetScript(script);
        bound = behaviour->GetInstance() != nullptr;
        if (bound)
            CaptureObjectLayout(*behaviour, layout);
        DeleteObjectInternal(behaviour);
    }
    if (!bound)
        error = "no script class '" + (nameSpace.empty() ? className : nameSpace + "." + className) +
                "' in '" + assemblyName + "'";
    DeleteObjectInternal(script);
    return bound;
}
