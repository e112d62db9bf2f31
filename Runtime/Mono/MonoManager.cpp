/*
 * Loads the game's managed assemblies and keeps the tables that connect engine class IDs with
 * managed classes. Waking from load works out which assemblies to request and passes that mask to
 * ReloadAssembly, which drops the old managed objects and caches, loads the images and then
 * rebuilds the tables. Names, images, masks and failure flags share one index per assembly, so the
 * order of the names must not change while images are loaded. The free functions reach this state
 * through the manager's context slot and look up classes and methods by name.
 */
#include "Runtime/Mono/MonoManager.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "PlatformDependent/Linux/PerformanceCounter.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/AnimationEventScripting.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Mono/ScriptClassLayoutCache.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS(MonoManager)

namespace
{
const char* const kManagedFolder = "Managed";
const char* const kEngineAssemblyFileName = "ZeltaEngine.dll";

// Compares the class address and ignores the ID, so a search key can carry any ID. Sorting and
// searching m_ClassToClassID must both use this order.
bool ClassPairLess(const std::pair<MonoClass*, int>& a, const std::pair<MonoClass*, int>& b)
{
    return a.first < b.first;
}

// Finds the managed class that has the same name as the engine class. It must derive from the
// managed Object class, so an unrelated class that happens to share the name is not taken.
MonoClass* EngineClassOfExactName(int classID, MonoClass* engineObjectClass)
{
    MonoClass* klass = GetMonoManager().GetTypeRegistry().GetType(kEngineNamespace,
                                                                  Object::ClassIDToString(classID).c_str());
    if (klass == nullptr || engineObjectClass == nullptr ||
        !mono_class_is_subclass_of(klass, engineObjectClass, 0))
        return nullptr;
    return klass;
}

// The managed class of the class or of its nearest base that has one.
MonoClass* FindScriptingClassForClassID(int classID, MonoClass* engineObjectClass)
{
    // Each class is tried before the end test, so the root of the hierarchy gets its turn too. If
    // a class has no managed counterpart but its parent has, the parent's class is returned.
    for (int current = classID;; current = Object::GetSuperClassID(current))
    {
        if (MonoClass* klass = EngineClassOfExactName(current, engineObjectClass))
            return klass;
        if (current <= 0)
            return nullptr;
    }
}

// Stack traces name the game's own files relative to the data folder.
void SetStackTraceProjectFolder()
{
    ScriptingMethod* method = GetEngineMethod("StackTraceUtility", "SetProjectFolder");
    if (method == nullptr)
        return;
    EngineString folder = GetCurrentDirectoryPath();
    // An empty path stays empty; with the slash added it would name the root of the file system.
    if (!folder.empty())
        folder += "/";
    void* arguments[] = {mono_string_new_wrapper(folder.c_str())};
    MonoObject* exception = nullptr;
    // Because an exception pointer is passed, mono hands a managed exception back here, where it
    // is logged and start-up goes on.
    mono_runtime_invoke(method->monoMethod, nullptr, arguments, &exception);
    if (exception != nullptr)
        ErrorString(Format("StackTraceUtility.SetProjectFolder threw %s",
                           DescribeManagedException(exception).c_str()));
}
} // namespace

// The manager takes its context slot at once: its own awake (the assembly load) already reaches the
// class and method look-ups through it, before the loaded managers fill the context.
MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    ClearCommonScriptingClasses(m_CommonClasses);
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

MonoManager::~MonoManager()
{
    // Besides emptying the tables this removes the animation event dispatch, which must not stay
    // installed after the manager is gone.
    CleanupClassIDTables();
}

MonoManager& GetMonoManager()
{
    return static_cast<MonoManager&>(GetManagerFromContext(ManagerContext::kMonoManager));
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

MonoClass* ClassIDToScriptingClassFromManager(int classID)
{
    // The pointer form is used so that the question can be asked while there is no manager; the
    // answer is then null.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

// Without a managed runtime (the data tools, engine tests) there is nothing to load into.
void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsManagedDomainStarted())
        ReloadAssembly(GetAvailableAssemblyMask());
}

// The path is relative, such as Managed/ZeltaEngine.dll for the engine assembly. The index is not
// checked and must lie within m_AssemblyNames.
std::string MonoManager::GetAssemblyPath(int index) const
{
    EngineString path = JoinPath(kManagedFolder, m_AssemblyNames[index]);
    return std::string(path.begin(), path.end());
}

std::string MonoManager::GetFailedAssemblyPath(const std::string& assemblyName) const
{
    // The flags are sized from the load mask and the names from the stored data, so both sizes
    // bound the loop. An empty result means that no failed assembly has this name.
    for (size_t i = 0; i < m_FailedAssemblies.size() && i < m_AssemblyNames.size(); ++i)
    {
        if (m_FailedAssemblies[i] && m_AssemblyNames[i] == assemblyName)
            return GetAssemblyPath(int(i));
    }
    return std::string();
}

bool MonoManager::FirstReportOfScriptInFailedAssembly(int scriptInstanceID)
{
    // The insertion succeeds the first time an ID is seen, so a script is reported once.
    // ReloadAssembly empties the set, after which the same script can be reported again.
    return m_ScriptsReportedInFailedAssemblies.insert(scriptInstanceID).second;
}

AssemblyMask MonoManager::GetAvailableAssemblyMask() const
{
    AssemblyMask mask(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // The engine assembly is requested even if its file is missing, so that its absence shows
        // up as a failed load. A script assembly without a file is left out and does not count as
        // failed. Slots that are neither, like the editor's, stay false.
        if (i == kEngineAssembly)
            mask[i] = true;
        else if (i >= kScriptAssemblies)
            mask[i] = IsFileCreated(GetAssemblyPath(int(i)).c_str());
    }
    return mask;
}

// Makes each engine object forget its managed object. This has to come before loading, since those
// objects belong to classes that are about to be replaced.
void MonoManager::ReleaseScriptingObjects()
{
    for (auto& entry : *Object::GetIDToPointerMapInternal())
    {
        if (entry.second != nullptr && entry.second->GetCachedScriptingObject() != nullptr)
            entry.second->SetCachedScriptingObject(nullptr);
    }
}

// These caches hold classes and methods found in the previous images. They are emptied before
// loading so that no look-up returns an entry from the old set.
void MonoManager::ResetRegistries()
{
    ClearCommonScriptingClasses(m_CommonClasses);
    ClearScriptClassLayouts();
    m_MethodRegistry.Clear();
    m_TypeRegistry.Clear();
}

// Returns kEverythingLoaded if each requested assembly has an image. A missing script assembly
// changes the result to kFailedLoadingScriptAssemblies, but the reload continues. A missing engine
// assembly ends it early with kFailedLoadingEngineAssembly, whatever happened to the others.
int MonoManager::ReloadAssembly(AssemblyMask mask)
{
    ConsolePrintf("Begin MonoManager ReloadAssembly\n");
    // No loading thread may touch scripts while the assemblies change.
    StopPreloadManager();
    const UInt64 start = GetPerformanceCounterTicks();

    // One image left from an earlier call is enough to count as loaded. The repeated call is
    // logged as an error but still carried out.
    const bool loadedBefore = std::any_of(m_AssemblyImages.begin(), m_AssemblyImages.end(),
                                          [](MonoImage* image) { return image != nullptr; });
    if (loadedBefore)
        ErrorString("Reload Assembly may not be called multiple times in the player");

    ReleaseScriptingObjects();
    ResetRegistries();
    DisableManagedSecurity();

    LoadAssemblies(mask);

    int result = kEverythingLoaded;
    m_FailedAssemblies.assign(mask.size(), false);
    m_ScriptsReportedInFailedAssemblies.clear();
    for (size_t i = 0; i < mask.size(); ++i)
    {
        // Only requested assemblies can fail. With the mask {true, false, true} and no image at
        // index 2, the flags become {false, false, true}.
        if (mask[i] && GetAssemblyImage(int(i)) == nullptr)
        {
            m_FailedAssemblies[i] = true;
            ErrorStringObject(
                Format("Loading script assembly \"%s\" failed!", GetAssemblyPath(int(i)).c_str()),
                GetInstanceID());
            result = kFailedLoadingScriptAssemblies;
        }
    }
    // A collection of the highest generation covers the whole heap, including managed objects that
    // lost their last reference when the cached ones were released.
    mono_gc_collect(mono_gc_max_generation());

    // Without the engine assembly no class table can be built. The script images are dropped as
    // well, so that later look-ups find nothing instead of working with half a set.
    if (GetEngineImage() == nullptr)
    {
        std::fill(m_AssemblyImages.begin(), m_AssemblyImages.end(), nullptr);
        CleanupClassIDTables();
        return kFailedLoadingEngineAssembly;
    }
    RebuildClassIDTables();
    SetupCommonClasses();
    // No script behaviours or script assets should exist yet, because they need the classes loaded
    // here. The null list asks for the count alone, and objects that are found are logged, not
    // removed.
    if (Object::FindAllDerivedObjects(ClassID(MonoBehaviour), nullptr) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(ClassID(MonoScript), nullptr) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
    // Ticks become nanoseconds and then seconds: 2,500,000,000 ns is printed as 2.500.
    const double seconds =
        double(PerformanceCounterTicksToNanoseconds(SInt64(GetElapsedPerformanceCounterTicks(start)))) * 1e-9;
    ConsolePrintf("- Completed reload, in %6.3f seconds\n", seconds);
    return result;
}

void MonoManager::LoadAssemblies(AssemblyMask mask)
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // A mask shorter than the list of names leaves the remaining assemblies unrequested.
        const bool requested = i < mask.size() && mask[i];
        if (!requested)
        {
            if (i < m_AssemblyImages.size())
                m_AssemblyImages[i] = nullptr;
            continue;
        }
        // Growing to i + 1 fills skipped slots with null. If index 0 is loaded, 1 is not requested
        // and 2 is, the array goes from one entry to three and the index still matches the name.
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize(i + 1, nullptr);
        // Cleared first, so a failed load leaves null here; ReloadAssembly recognises the failure
        // by that.
        m_AssemblyImages[i] = nullptr;
        MonoAssembly* assembly = LoadManagedAssembly(GetAssemblyPath(int(i)).c_str());
        if (assembly != nullptr)
            m_AssemblyImages[i] = mono_assembly_get_image(assembly);
    }
    // The managed side of the engine is initialised once the requested assemblies have been tried
    // and before the class tables are built.
    if (GetEngineImage() != nullptr)
        InvokeManagedStaticMethod(kEngineAssemblyFileName, kEngineNamespace, "ClassLibraryInitializer",
                                  "Init", nullptr, 0);
}

// ---- class tables ---------------------------------------------------------------------------------------

void MonoManager::BuildClassIDToScriptingClass()
{
    std::vector<SInt32> classIDs;
    Object::FindAllDerivedClasses(ClassID(Object), &classIDs, false);
    int largest = 0;
    for (SInt32 classID : classIDs)
        largest = std::max(largest, int(classID));
    // The table is indexed directly by class ID, hence the extra slot: a largest ID of 114 needs
    // 115 entries. IDs that no class uses stay null.
    m_ClassIDToClass.assign(size_t(largest) + 1, nullptr);
    m_ClassToClassID.clear();

    MonoClass* engineObjectClass = m_TypeRegistry.GetType(kEngineNamespace, "Object");
    for (SInt32 classID : classIDs)
    {
        // The two directions differ on purpose. From ID to class, an engine class without its own
        // managed class borrows that of its nearest base. From class to ID only exact names count,
        // so the borrowed class still leads back to the base's own ID.
        m_ClassIDToClass[classID] = FindScriptingClassForClassID(classID, engineObjectClass);
        MonoClass* exact = EngineClassOfExactName(classID, engineObjectClass);
        if (exact == nullptr)
            continue;
        std::pair<MonoClass*, int> entry(exact, int(classID));
        // Inserting at the lower bound keeps the list sorted for the binary search in
        // ScriptingClassToClassID. If a managed class is already listed, the ID entered first
        // stays.
        auto position =
            std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), entry, ClassPairLess);
        if (position == m_ClassToClassID.end() || position->first != exact)
            m_ClassToClassID.insert(position, entry);
    }
}

// The steps depend on each other: the table of classes comes first, and the table of vtables takes
// its size and entries from it. An ID that borrows its base's class therefore gets the base's
// vtable too.
void MonoManager::RebuildClassIDTables()
{
    BuildClassIDToScriptingClass();
    SetupScriptingWrapperLayout(m_TypeRegistry.GetType(kEngineNamespace, "Object"));
    InstallAnimationEventDispatch();
    m_ClassIDToVTable.assign(m_ClassIDToClass.size(), nullptr);
    for (size_t i = 0; i < m_ClassIDToClass.size(); ++i)
    {
        if (m_ClassIDToClass[i] != nullptr)
            m_ClassIDToVTable[i] = mono_class_vtable(mono_domain_get(), m_ClassIDToClass[i]);
    }
}

// Afterwards the ID look-ups return null or -1, since their range checks meet empty tables. The
// assembly images are not touched; ReloadAssembly clears them itself when the engine assembly is
// missing.
void MonoManager::CleanupClassIDTables()
{
    RemoveAnimationEventDispatch();
    m_ClassIDToClass.clear();
    m_ClassIDToVTable.clear();
    m_ClassToClassID.clear();
    ClearCommonScriptingClasses(m_CommonClasses);
    ClearScriptClassLayouts();
}

void MonoManager::SetupCommonClasses()
{
    FillCommonScriptingClasses(m_CommonClasses);
    SetStackTraceProjectFolder();
}

MonoClass* MonoManager::ClassIDToScriptingClass(int classID) const
{
    // Class IDs come from files and scripts: one outside the table has no class.
    if (classID < 0 || size_t(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[classID];
}

MonoVTable* MonoManager::ClassIDToVTable(int classID) const
{
    // The vtable list has its own size check because it is filled after the class list and is
    // empty until then.
    if (classID < 0 || size_t(classID) >= m_ClassIDToVTable.size())
        return nullptr;
    return m_ClassIDToVTable[classID];
}

int MonoManager::ScriptingClassToClassID(MonoClass* klass) const
{
    std::pair<MonoClass*, int> key(klass, 0);
    // The lower bound is the first entry not less than the key, which may be another class, so the
    // match is tested. A script class derived from an engine class is not listed and gives -1.
    auto position = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), key, ClassPairLess);
    return position != m_ClassToClassID.end() && position->first == klass ? position->second : -1;
}

// ---- images and classes ---------------------------------------------------------------------------------

MonoImage* MonoManager::GetAssemblyImage(int index) const
{
    // The image array can be shorter than the list of names, because LoadAssemblies grows it no
    // further than the last requested assembly.
    if (index < 0 || size_t(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[index];
}

int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    // Slots of assemblies that were not loaded hold null, so a search for null would wrongly match
    // one of them.
    if (image == nullptr)
        return -1;
    auto position = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return position != m_AssemblyImages.end() ? int(position - m_AssemblyImages.begin()) : -1;
}

MonoClass* MonoManager::FindClassInAllImages(const char* nameSpace, const char* name) const
{
    // The core library is asked first and wins over a class of the same name in the game's
    // assemblies, which follow in index order.
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetClassFromAssembly(const std::string& className, const std::string& nameSpace,
                                             const std::string& assemblyName) const
{
    MonoImage* image = nullptr;
    // A listed assembly is taken from its slot alone: if it was not loaded, the result is null.
    // Names that are not in the list are looked for among the assemblies the runtime has loaded.
    auto named = std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), assemblyName);
    if (named != m_AssemblyNames.end())
        image = GetAssemblyImage(int(named - m_AssemblyNames.begin()));
    else
        image = FindLoadedAssemblyImage(assemblyName.c_str());
    return image != nullptr ? mono_class_from_name(image, nameSpace.c_str(), className.c_str()) : nullptr;
}

void MonoManager::UpgradeAssemblyNames(std::vector<std::string>& assemblyNames,
                                       const std::set<std::string>& customDlls)
{
    // Both fixed slots must exist before they are overwritten; a shorter list keeps its entries as
    // they are.
    if (assemblyNames.size() >= 2)
    {
        assemblyNames[kEngineAssembly] = kEngineAssemblyFileName;
        assemblyNames[kEditorAssembly].clear();
    }
    for (const std::string& name : customDlls)
    {
        // Names are appended at the end, so the existing indices stay valid, and one already
        // present is not added twice. A list of three ending in c.dll, given c.dll and d.dll, ends
        // up with four entries.
        if (std::find(assemblyNames.begin(), assemblyNames.end(), name) == assemblyNames.end())
            assemblyNames.push_back(name);
    }
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Scripts);
    TRANSFER(m_AssemblyNames);
    // Data of version 1 keeps the custom libraries in a separate set, which is read after the
    // other fields and merged into the names. Version 2 has the single list.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        std::set<std::string> customDlls;
        transfer.Transfer(customDlls, "m_CustomDlls");
        UpgradeAssemblyNames(m_AssemblyNames, customDlls);
    }
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(MonoManager)

// ---- look-ups of engine classes and methods ---------------------------------------------------------------

MonoClass* GetEngineClass(const char* name, bool optional)
{
    // Searches the engine image and no other. Without that image the result is null; the optional
    // flag changes whether a miss is logged, not what is returned.
    MonoImage* image = GetMonoManager().GetEngineImage();
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, kEngineNamespace, name) : nullptr;
    if (klass == nullptr && !optional)
        ErrorString(
            Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
    return klass;
}

ScriptingMethod* GetEngineMethod(const char* className, const char* methodName)
{
    // The class is requested as optional so that a missing class logs one message, the one below
    // that names both class and method.
    MonoClass* klass = GetEngineClass(className, true);
    // A parameter count of -1 accepts any number of parameters, so an overloaded name does not
    // select a particular overload.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        ErrorString(Format(
            "Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!",
            className, methodName));
        return nullptr;
    }
    return GetMonoManager().GetMethodRegistry().GetMethodRecord(method);
}

MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName)
{
    static const char* const kNamespaces[] = {"ZeltaEngine", "ZeltaEditor", "ZeltaEditorInternal"};
    // The first namespace that has the class decides. If that class lacks the method, the result
    // is null and the later namespaces are not tried. Nothing is logged here.
    for (const char* nameSpace : kNamespaces)
    {
        if (MonoClass* klass = GetMonoManager().FindClassInAllImages(nameSpace, className))
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

// A miss is logged but null is still returned, so the caller has to check the result.
MonoClass* GetRequiredScriptingType(const char* nameSpace, const char* name)
{
    MonoClass* klass = GetMonoManager().GetTypeRegistry().GetType(nameSpace, name);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type %s.%s", nameSpace, name));
    return klass;
}

// Takes the namespace from the caller, whereas GetEngineMethod is bound to the engine's own. Here
// too a miss is logged and returned as null.
ScriptingMethod* GetRequiredScriptingMethod(const char* nameSpace, const char* className,
                                            const char* methodName)
{
    ScriptingMethod* method =
        GetMonoManager().GetMethodRegistry().GetMethodByName(nameSpace, className, methodName);
    if (method == nullptr)
        ErrorString(Format("Unable to find method %s in %s", methodName, className));
    return method;
}
