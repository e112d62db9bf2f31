// Bindings of ZeltaEngine.AssetBundle and AssetBundleCreateRequest: bundles made from bytes in memory or
// opened from stored bundle files, their assets by name or all of them, and unloading. Type filters are
// applied by the managed side over the assets of a name.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingAsyncOperation.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreation.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace
{
// Container names are stored in lower case (ASCII letters only).
std::string LowerCaseName(MonoString* name)
{
    std::string text = name != nullptr ? ScriptingStringToCpp(name) : std::string();
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

MonoObject* AssetBundleCreateRequest_Get_assetBundle(MonoObject* self)
{
    AssetBundleCreateRequest* request =
        self != nullptr ? static_cast<AssetBundleCreateRequest*>(
                              static_cast<AsyncOperation*>(GetNativePointerFromScriptingObject(self)))
                        : nullptr;
    if (request == nullptr)
        RaiseNullExceptionObject(self);
    return ObjectToScriptingObject(Object::IDToPointer(request->GetAssetBundleInstanceID()));
}

MonoObject* AssetBundle_CreateFromMemory(MonoArray* bytes)
{
    if (bytes == nullptr)
        return nullptr;
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(
        static_cast<const UInt8*>(GetScriptingArrayStart(bytes)), size_t(GetScriptingArraySize(bytes)));
    return CreateScriptingAsyncOperationOfClass(request,
                                                GetMonoManager().GetCommonClasses().assetBundleCreateRequest);
}

MonoObject* AssetBundle_CreateFromFile(MonoString* path)
{
    if (path == nullptr)
        return nullptr;
    return ObjectToScriptingObject(CreateAssetBundleFromFile(ScriptingStringToCpp(path)));
}

MonoObject* AssetBundle_Get_mainAsset(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<AssetBundle>(self).GetMainAsset());
}

ScriptingBool AssetBundle_Contains(MonoObject* self, MonoString* name)
{
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    const AssetBundle::Range range = bundle.GetPathRange(LowerCaseName(name));
    return range.first != range.second;
}

// Every asset stored under the name, in container order, each read when it is not in memory yet.
MonoArray* AssetBundle_LoadNamedAll(MonoObject* self, MonoString* name)
{
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    const std::string lowerCaseName = LowerCaseName(name);
    bundle.PreloadAsset(lowerCaseName);
    std::vector<Object*> assets;
    const AssetBundle::Range range = bundle.GetPathRange(lowerCaseName);
    for (AssetBundle::Container::const_iterator entry = range.first; entry != range.second; ++entry)
        assets.push_back(entry->second.asset);
    return ObjectListToScriptingArray(assets, ClassIDToScriptingClassFromManager(ClassID(Object)));
}

// The name's preload range read on the loading thread; the request keeps the bundle, the name and the
// type for its asset.
MonoObject* AssetBundle_LoadAsync(MonoObject* self, MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    MonoClass* requestClass = GetMonoManager().GetCommonClasses().assetBundleRequest;
    MonoObject* request =
        CreateScriptingAsyncOperationOfClass(bundle.LoadAsync(LowerCaseName(name)), requestClass);
    if (request == nullptr)
        return nullptr;
    mono_field_set_value(request, mono_class_get_field_from_name(requestClass, "m_AssetBundle"), self);
    mono_field_set_value(request, mono_class_get_field_from_name(requestClass, "m_Path"), name);
    mono_field_set_value(request, mono_class_get_field_from_name(requestClass, "m_Type"), type);
    return request;
}

// Every asset of the bundle, each read when it is not in memory yet.
MonoArray* AssetBundle_LoadAllAssets(MonoObject* self)
{
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    std::vector<Object*> assets;
    for (const auto& entry : bundle.GetAll())
    {
        if (Object::IDToPointer(entry.second.asset.GetInstanceID()) == nullptr)
            bundle.PreloadRange(entry.second);
        assets.push_back(entry.second.asset);
    }
    return ObjectListToScriptingArray(assets, ClassIDToScriptingClassFromManager(ClassID(Object)));
}

void AssetBundle_Unload(MonoObject* self, ScriptingBool unloadAllLoadedObjects)
{
    UnloadAssetBundleFile(&ResolveSelf<AssetBundle>(self), ScriptingBoolIsTrue(unloadAllLoadedObjects));
}

const char* const kAssetBundleBindingNames[] = {
    "ZeltaEngine.AssetBundleCreateRequest::get_assetBundle",
    "ZeltaEngine.AssetBundle::CreateFromMemory",
    "ZeltaEngine.AssetBundle::CreateFromFile",
    "ZeltaEngine.AssetBundle::get_mainAsset",
    "ZeltaEngine.AssetBundle::Contains",
    "ZeltaEngine.AssetBundle::LoadNamedAll",
    "ZeltaEngine.AssetBundle::LoadAsync",
    "ZeltaEngine.AssetBundle::LoadAllAssets",
    "ZeltaEngine.AssetBundle::Unload",
    nullptr,
};

const void* const kAssetBundleBindingFunctions[] = {
    BINDING_FUNCTION(AssetBundleCreateRequest_Get_assetBundle),
    BINDING_FUNCTION(AssetBundle_CreateFromMemory),
    BINDING_FUNCTION(AssetBundle_CreateFromFile),
    BINDING_FUNCTION(AssetBundle_Get_mainAsset),
    BINDING_FUNCTION(AssetBundle_Contains),
    BINDING_FUNCTION(AssetBundle_LoadNamedAll),
    BINDING_FUNCTION(AssetBundle_LoadAsync),
    BINDING_FUNCTION(AssetBundle_LoadAllAssets),
    BINDING_FUNCTION(AssetBundle_Unload),
    nullptr,
};
static_assert(std::size(kAssetBundleBindingNames) == std::size(kAssetBundleBindingFunctions));
} // namespace

void RegisterAssetBundleBindings()
{
    RegisterInternalCallTable(kAssetBundleBindingNames, kAssetBundleBindingFunctions);
}
