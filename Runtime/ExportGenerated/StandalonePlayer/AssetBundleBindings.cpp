// Bindings of ZeltaEngine.AssetBundle and AssetBundleCreateRequest: bundles made from bytes in memory or
// opened from stored bundle files, their assets by name or all of them, of a type, and unloading.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingAsyncOperation.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TypedAssetLoad.h"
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
    // A null name becomes an empty string here, so Contains and LoadAsync can pass their argument
    // straight in; Load turns a null name away before it gets this far.
    std::string text = name != nullptr ? ScriptingStringToCpp(name) : std::string();
    // Only the bytes 'A' to 'Z' change, whatever the locale: "Props/Crate" becomes "props/crate",
    // while the bytes of a multi-byte character pass through untouched.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

MonoObject* AssetBundleCreateRequest_Get_assetBundle(MonoObject* self)
{
    // Two casts, because the wrapper holds the pointer as an AsyncOperation*: it has to come back
    // as that type first, and only then go down to the derived request.
    AssetBundleCreateRequest* request =
        self != nullptr ? static_cast<AssetBundleCreateRequest*>(
                              static_cast<AsyncOperation*>(GetNativePointerFromScriptingObject(self)))
                        : nullptr;
    // The dereference below relies on this raise not returning.
    if (request == nullptr)
        RaiseNullExceptionObject(self);
    // The request gives an instance ID, not a pointer, so the bundle is looked up afresh on each
    // read of the property.
    return ObjectToScriptingObject(Object::IDToPointer(request->GetAssetBundleInstanceID()));
}

// A null array gives a null request without raising.
MonoObject* AssetBundle_CreateFromMemory(MonoArray* bytes)
{
    if (bytes == nullptr)
        return nullptr;
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(
        static_cast<const UInt8*>(GetScriptingArrayStart(bytes)), size_t(GetScriptingArraySize(bytes)));
    // The wrapper takes over the new request's reference. If no wrapper can be made, the helper
    // releases the request and returns null, so nothing is left to clean up here.
    return CreateScriptingAsyncOperationOfClass(request,
                                                GetMonoManager().GetCommonClasses().assetBundleCreateRequest);
}

// Unlike CreateFromMemory, this returns the bundle itself rather than a request to wait on.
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

// Answers from the name's range alone, without touching an asset or its type, so a name found here
// can still give null from Load when no asset under it matches the type asked for.
ScriptingBool AssetBundle_Contains(MonoObject* self, MonoString* name)
{
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    const AssetBundle::Range range = bundle.GetPathRange(LowerCaseName(name));
    // The range is half open: equal ends mean that nothing is stored under the name.
    return range.first != range.second;
}

// The entry's asset as the type asks for it; only a match has its preload range read, so the objects of
// assets passed over stay on disk.
MonoObject* LoadBundleEntryAs(AssetBundle& bundle, const AssetInfo& entry, MonoClass* klass, MonoObject* type)
{
    Object* asset = entry.asset;
    // An entry whose asset does not resolve counts as a mismatch, so callers simply move on to the
    // next one.
    if (asset == nullptr)
        return nullptr;
    MonoObject* match = MatchAssetToScriptingType(*asset, klass, type);
    if (match != nullptr)
        bundle.PreloadRange(entry);
    return match;
}

// The first asset stored under the name, in container order, that matches the type.
MonoObject* AssetBundle_Load(MonoObject* self, MonoString* name, MonoObject* type)
{
    // The type is resolved before the bundle, so a type that raises does so first. The class can
    // still come back null, which the check below turns into a null result.
    MonoClass* klass = RequestedScriptingClassOrRaise(type);
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    if (name == nullptr || klass == nullptr)
        return nullptr;
    const AssetBundle::Range range = bundle.GetPathRange(LowerCaseName(name));
    // Several assets may share a name. If "crate" holds a texture and then a material, asking for
    // the material passes over the first entry and returns the second.
    for (AssetBundle::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        if (MonoObject* match = LoadBundleEntryAs(bundle, entry->second, klass, type))
            return match;
    }
    return nullptr;
}

// The name's preload range read on the loading thread; the request keeps the bundle, the name and the
// type for its asset.
MonoObject* AssetBundle_LoadAsync(MonoObject* self, MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    MonoClass* requestClass = GetMonoManager().GetCommonClasses().assetBundleRequest;
    // The name is lowered for the lookup only. Unlike Load, a null name or type is not turned away
    // here.
    MonoObject* request =
        CreateScriptingAsyncOperationOfClass(bundle.LoadAsync(LowerCaseName(name)), requestClass);
    if (request == nullptr)
        return nullptr;
    // For a field of reference type Mono takes the object pointer itself, not the address of a
    // variable holding it. The field names must match those declared in the managed request class.
    mono_field_set_value(request, mono_class_get_field_from_name(requestClass, "m_AssetBundle"), self);
    // The script's own spelling is kept, not the lowered one, so a later lookup with it has to
    // lower it again.
    mono_field_set_value(request, mono_class_get_field_from_name(requestClass, "m_Path"), name);
    mono_field_set_value(request, mono_class_get_field_from_name(requestClass, "m_Type"), type);
    return request;
}

// Every asset of the bundle that matches the type, in container order.
MonoArray* AssetBundle_LoadAll(MonoObject* self, MonoObject* type)
{
    // Without a class for the type nothing matches, and the script gets an empty array rather than
    // null.
    MonoClass* klass = RequestedScriptingClassOrRaise(type);
    AssetBundle& bundle = ResolveSelf<AssetBundle>(self);
    std::vector<MonoObject*> matches;
    for (const auto& entry : bundle.GetAll())
    {
        MonoObject* match = klass != nullptr ? LoadBundleEntryAs(bundle, entry.second, klass, type) : nullptr;
        if (match != nullptr)
            matches.push_back(match);
    }
    // The array's element class is Object's whatever type was asked for, so the elements have to
    // be cast one by one.
    return WrapperVectorToScriptingArray(matches, ClassIDToScriptingClassFromManager(ClassID(Object)));
}

void AssetBundle_Unload(MonoObject* self, ScriptingBool unloadAllLoadedObjects)
{
    UnloadAssetBundleFile(&ResolveSelf<AssetBundle>(self), ScriptingBoolIsTrue(unloadAllLoadedObjects));
}

// Row n here names the function in row n of the table below, and the null entry ends the list. Add
// or move a binding at the same place in both.
const char* const kAssetBundleBindingNames[] = {
    "ZeltaEngine.AssetBundleCreateRequest::get_assetBundle",
    "ZeltaEngine.AssetBundle::CreateFromMemory",
    "ZeltaEngine.AssetBundle::CreateFromFile",
    "ZeltaEngine.AssetBundle::get_mainAsset",
    "ZeltaEngine.AssetBundle::Contains",
    "ZeltaEngine.AssetBundle::Load",
    "ZeltaEngine.AssetBundle::LoadAsync",
    "ZeltaEngine.AssetBundle::LoadAll",
    "ZeltaEngine.AssetBundle::Unload",
    nullptr,
};

const void* const kAssetBundleBindingFunctions[] = {
    BINDING_FUNCTION(AssetBundleCreateRequest_Get_assetBundle),
    BINDING_FUNCTION(AssetBundle_CreateFromMemory),
    BINDING_FUNCTION(AssetBundle_CreateFromFile),
    BINDING_FUNCTION(AssetBundle_Get_mainAsset),
    BINDING_FUNCTION(AssetBundle_Contains),
    BINDING_FUNCTION(AssetBundle_Load),
    BINDING_FUNCTION(AssetBundle_LoadAsync),
    BINDING_FUNCTION(AssetBundle_LoadAll),
    BINDING_FUNCTION(AssetBundle_Unload),
    nullptr,
};
// Compares lengths only: a forgotten row stops the build, but two rows swapped in one table still
// compile and bind names to the wrong functions.
static_assert(std::size(kAssetBundleBindingNames) == std::size(kAssetBundleBindingFunctions));
} // namespace

void RegisterAssetBundleBindings()
{
    RegisterInternalCallTable(kAssetBundleBindingNames, kAssetBundleBindingFunctions);
}
