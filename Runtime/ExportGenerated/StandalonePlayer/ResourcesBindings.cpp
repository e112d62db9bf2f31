// Bindings of ZeltaEngine.Resources: the game's assets by resource path and by folder, the built-in
// resources, and unloading assets.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingAsyncOperation.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TypedAssetLoad.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ObjectServices.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/Word.h"

#include <iterator>

namespace
{
// Serves script requests for assets through the resource manager, which maps resource paths to
// stored object references. Load takes the path range the manager finds, while LoadAll walks all
// entries and filters them by folder; both pass each candidate to LoadResourceAs, which loads it
// and matches it to the requested type. This accessor can yield null, and both callers test for
// that before they use the manager. Built-in resources and unloading go to other engine services.
ResourceManager* GetResourceManagerIfLoaded()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

// Used for the folder given to LoadAll; the entry paths are lowered there in the same way, so that
// the two compare without regard to case.
std::string LowerCase(MonoString* text)
{
    const EngineString lower = ToLower(ScriptingStringToCpp(text));
    return std::string(lower.begin(), lower.end());
}

// The entry's asset, read when not in memory, with the assets it depends on, as the type asks for it.
MonoObject* LoadResourceAs(ResourceManager& manager, const PPtr<Object>& entry, MonoClass* klass,
                           MonoObject* type)
{
    Object* asset = entry;
    if (asset == nullptr)
        return nullptr;
    // Reached only for an asset that exists, and done before the type match, so a candidate of the
    // wrong type has had its dependencies loaded too.
    manager.PreloadDependencies(entry.GetInstanceID());
    return MatchAssetToScriptingType(*asset, klass, type);
}

// Both lower case: the folder itself, everything for the empty folder, and what lies below it ("a" holds
// "a/x", not "ab/x").
bool ResourcePathIsInFolder(const std::string& path, const std::string& folder)
{
    // A path shorter than the folder already fails here, which keeps the index below in range. The
    // folder is expected without a closing slash: for "ui/" and "ui/icon" the character tested
    // next would be 'i', not '/'.
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder.empty() || path[folder.size()] == '/';
}

MonoArray* Resources_FindObjectsOfTypeAll(MonoObject* type)
{
    // The flag makes the search include hidden objects.
    return FindAllObjectsOfType(ScriptingTypeRegistry::GetTypeFromReflectionType(type), kFindIncludingHidden);
}

MonoObject* Resources_Load(MonoString* path, MonoObject* type)
{
    MonoClass* klass = RequestedScriptingClassOrRaise(type);
    ResourceManager* manager = GetResourceManagerIfLoaded();
    // The type is checked first and may raise; a null path, class or manager after that just gives
    // null.
    if (path == nullptr || klass == nullptr || manager == nullptr)
        return nullptr;
    const ResourceManager::Range range = manager->GetPathRange(ScriptingStringToCpp(path));
    // Several assets can share one path, so the first that matches the type wins. If a path holds
    // a texture and then a sprite, asking for the sprite skips the first entry.
    for (ResourceManager::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        if (MonoObject* match = LoadResourceAs(*manager, entry->second, klass, type))
            return match;
    }
    return nullptr;
}

MonoArray* Resources_LoadAll(MonoString* path, MonoObject* type)
{
    MonoClass* klass = RequestedScriptingClassOrRaise(type);
    ResourceManager* manager = GetResourceManagerIfLoaded();
    std::vector<MonoObject*> found;
    // When something is missing the search is skipped, and the script gets an empty array instead
    // of null.
    if (path != nullptr && klass != nullptr && manager != nullptr)
    {
        const std::string folder = LowerCase(path);
        for (const auto& entry : manager->GetAll())
        {
            const EngineString entryPath = ToLower(entry.first);
            if (!ResourcePathIsInFolder(std::string(entryPath.begin(), entryPath.end()), folder))
                continue;
            if (MonoObject* match = LoadResourceAs(*manager, entry.second, klass, type))
                found.push_back(match);
        }
    }
    // The element class is Object whatever type was requested.
    return WrapperVectorToScriptingArray(found, ClassIDToScriptingClassFromManager(ClassID(Object)));
}

MonoObject* Resources_GetBuiltinResource(MonoObject* type, MonoString* path)
{
    // The type is tested before the path, so with both missing this is the exception the script
    // sees.
    if (type == nullptr)
        RaiseNullException("(null)");
    // Checked before the path becomes an engine string: a raise would leave that string behind.
    if (GetScriptingStringLength(path) == 0)
        RaiseArgumentException("Invalid path");
    return GetBuiltinResourceForScripting(type, ScriptingStringToCpp(path));
}

// Ignores both arguments and gives null for every path.
MonoObject* Resources_LoadAssetAtPath(MonoString*, MonoObject*)
{
    return nullptr;
}

void Resources_UnloadAsset(MonoObject* asset)
{
    UnloadObjectFromScripting(ResolveScriptingWrapper(asset, ClassID(Object)));
}

MonoObject* Resources_UnloadUnusedAssets()
{
    // The unload is queued, and the script gets an operation object through which to follow it.
    return CreateScriptingAsyncOperation(QueueUnloadUnusedAssets());
}

const char* const kResourcesBindingNames[] = {
    "ZeltaEngine.Resources::FindObjectsOfTypeAll",
    "ZeltaEngine.Resources::Load",
    "ZeltaEngine.Resources::LoadAll",
    "ZeltaEngine.Resources::GetBuiltinResource",
    "ZeltaEngine.Resources::LoadAssetAtPath",
    "ZeltaEngine.Resources::UnloadAsset",
    "ZeltaEngine.Resources::UnloadUnusedAssets",
    nullptr,
};

const void* const kResourcesBindingFunctions[] = {
    BINDING_FUNCTION(Resources_FindObjectsOfTypeAll),
    BINDING_FUNCTION(Resources_Load),
    BINDING_FUNCTION(Resources_LoadAll),
    BINDING_FUNCTION(Resources_GetBuiltinResource),
    BINDING_FUNCTION(Resources_LoadAssetAtPath),
    BINDING_FUNCTION(Resources_UnloadAsset),
    BINDING_FUNCTION(Resources_UnloadUnusedAssets),
    nullptr,
};
// Compares lengths only; names and functions must also stand in the same order.
static_assert(std::size(kResourcesBindingNames) == std::size(kResourcesBindingFunctions));
} // namespace

void RegisterResourcesBindings()
{
    RegisterInternalCallTable(kResourcesBindingNames, kResourcesBindingFunctions);
}
