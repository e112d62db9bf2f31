#pragma once
// MonoManager: the global manager of the script runtime. It loads the game's script assemblies from
// the data folder's "Managed" folder (ReloadAssembly, once, when the manager is loaded), keeps one
// image per assembly index (0 the engine's "ZeltaEngine.dll", 1 never loaded, 2 and up the game's),
// the tables between native class IDs and managed classes, the common classes, the method and type
// registries and the set of runtime scripts. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

struct MonoClass;
struct MonoImage;
struct MonoVTable;

// The namespace of the engine's managed classes.
inline constexpr const char* kEngineNamespace = "ZeltaEngine";

// One bit per assembly index.
typedef std::vector<bool> AssemblyMask;

class MonoManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(MonoManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // ReloadAssembly's results.
    enum
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineAssembly = 2
    };
    enum
    {
        kEngineAssembly = 0,
        kEditorAssembly = 1, // never loaded by the player
        kScriptAssemblies = 2
    };
    typedef std::set<PPtr<MonoScript>> ScriptSet;

    MonoManager(MemLabelId label, ObjectCreationMode mode);

    // Loads the assemblies that exist (GetAvailableAssemblyMask).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // ---- virtual operations added by MonoManager, in slot order ------------------------------------
    // The class tables between native class IDs and managed classes, and the wrapper vtables.
    virtual void RebuildClassIDTables();
    // The common classes, then the project folder of the stack traces.
    virtual void SetupCommonClasses();

    // 0 every requested assembly loaded, 1 at least one failed, 2 the engine assembly failed (then
    // every table is empty).
    int ReloadAssembly(AssemblyMask mask);
    // Bit 0 always, bit 1 never, bit i >= 2 when "Managed/<name i>" exists.
    AssemblyMask GetAvailableAssemblyMask() const;
    // Loads the masked assemblies into their slots, then runs ZeltaEngine.ClassLibraryInitializer.Init.
    void LoadAssemblies(AssemblyMask mask);

    // ---- class tables -------------------------------------------------------------------------------
    // The managed class standing for the native class (its own or its nearest base's); null outside
    // the table or when none.
    MonoClass* ClassIDToScriptingClass(int classID) const;
    // The native class ID of a managed class of exactly a native class's name; -1 otherwise.
    int ScriptingClassToClassID(MonoClass* klass) const;
    // The runtime vtable of the class's wrapper class; null when none.
    MonoVTable* ClassIDToVTable(int classID) const;
    void CleanupClassIDTables();

    // ---- images and classes -------------------------------------------------------------------------
    MonoImage* GetAssemblyImage(int index) const;
    MonoImage* GetEngineImage() const { return GetAssemblyImage(kEngineAssembly); }
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    int GetAssemblyCount() const { return int(m_AssemblyImages.size()); }
    // The core library first, then every loaded image in assembly-index order.
    MonoClass* FindClassInAllImages(const char* nameSpace, const char* name) const;
    // An assembly named by m_AssemblyNames selects its image; another name is looked up among the
    // loaded assemblies.
    MonoClass* GetClassFromAssembly(const std::string& className, const std::string& nameSpace,
                                    const std::string& assemblyName) const;
    // The assembly file's path: "Managed" joined with its name.
    std::string GetAssemblyPath(int index) const;
    // The path of the named assembly when the last reload asked for it and could not load it; empty
    // otherwise. A script of such an assembly has no class, which is not the script's own fault.
    std::string GetFailedAssemblyPath(const std::string& assemblyName) const;
    // True the first time it is asked for this script: its failed assembly is named once per script,
    // not once per behaviour that uses it.
    bool FirstReportOfScriptInFailedAssembly(int scriptInstanceID);

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    ScriptingMethodRegistry& GetMethodRegistry() { return m_MethodRegistry; }
    ScriptingTypeRegistry& GetTypeRegistry() { return m_TypeRegistry; }

    ScriptSet& GetScripts() { return m_Scripts; }
    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }

    // Old manager data named the engine and editor assemblies by slot and listed the game's own
    // assemblies apart: the names get their slots and the custom ones are appended once each.
    static void UpgradeAssemblyNames(std::vector<std::string>& assemblyNames,
                                     const std::set<std::string>& customDlls);

protected:
    ~MonoManager() override;

private:
    void BuildClassIDToScriptingClass();
    void ReleaseScriptingObjects();
    void ResetRegistries();

    ScriptSet m_Scripts;                      // the runtime scripts, by instance ID
    std::vector<std::string> m_AssemblyNames; // file names by assembly index
    std::vector<MonoImage*> m_AssemblyImages; // by assembly index; null where not loaded
    AssemblyMask m_FailedAssemblies;          // by assembly index: asked for by the last reload, not loaded
    std::set<int> m_ScriptsReportedInFailedAssemblies; // script instance IDs already named in the log

    ScriptingMethodRegistry m_MethodRegistry;
    ScriptingTypeRegistry m_TypeRegistry;
    CommonScriptingClasses m_CommonClasses;
    std::vector<MonoClass*> m_ClassIDToClass;                 // by native class ID
    std::vector<MonoVTable*> m_ClassIDToVTable;               // by native class ID
    std::vector<std::pair<MonoClass*, int>> m_ClassToClassID; // sorted by class handle
};

// The manager in slot 5 of the manager context.
MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();

// ---- look-ups of engine classes and methods -----------------------------------------------------------
// A class of namespace "ZeltaEngine" in the engine assembly; a missing one is logged unless optional.
MonoClass* GetEngineClass(const char* name, bool optional = false);
// A method of a "ZeltaEngine" class in the engine assembly; a missing one is logged.
ScriptingMethod* GetEngineMethod(const char* className, const char* methodName);
// The method of the first of "ZeltaEngine", "ZeltaEditor", "ZeltaEditorInternal" holding the class.
MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName);
// The type registry's answers, logging "Unable to find ..." when null.
MonoClass* GetRequiredScriptingType(const char* nameSpace, const char* name);
ScriptingMethod* GetRequiredScriptingMethod(const char* nameSpace, const char* className,
                                            const char* methodName);
// The class ID's managed class on the global manager; null without manager.
MonoClass* ClassIDToScriptingClassFromManager(int classID);
