// Bindings of ZeltaEngine.LightmapSettings: the loaded scene's lightmaps as LightmapData objects, the
// lightmaps mode, the colour space they were baked in and the scene's light probes.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>
#include <vector>

namespace
{
// A reference field of a managed LightmapData, found by name.
MonoObject** LightmapDataField(MonoObject* data, const char* name)
{
    // The name must be that of a field the managed class has, because the result goes straight to
    // mono_field_get_offset.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(data), name);
    // Mono counts the offset of an instance field from the start of the object, header included,
    // so it is added to the object pointer itself.
    return reinterpret_cast<MonoObject**>(reinterpret_cast<char*>(data) + mono_field_get_offset(field));
}

// Builds a new array with new LightmapData objects on each call. A script that edits an element
// changes only that copy and has to assign the array back for the scene to see it.
MonoArray* LightmapSettings_Get_lightmaps()
{
    const std::vector<LightmapData>& lightmaps = GetLightmapSettings().GetLightmaps();
    MonoClass* dataClass = GetEngineClass("LightmapData");
    MonoArray* array = mono_array_new(mono_domain_get(), dataClass, lightmaps.size());
    for (size_t i = 0; i < lightmaps.size(); ++i)
    {
        MonoObject* data = mono_object_new(mono_domain_get(), dataClass);
        // References stored into managed objects go through a write barrier so that a generational
        // collector learns of them; after a plain pointer store it could miss the texture wrapper
        // and free it while still in use.
        mono_gc_wbarrier_generic_store(
            LightmapDataField(data, "m_Lightmap"),
            StoredReferenceToScriptingObject(lightmaps[i].m_Lightmap, "m_Lightmap"));
        mono_gc_wbarrier_generic_store(
            LightmapDataField(data, "m_IndirectLightmap"),
            StoredReferenceToScriptingObject(lightmaps[i].m_IndirectLightmap, "m_IndirectLightmap"));
        // The array variant of the barrier takes the array as well as the address of slot i, which
        // is computed from the start of the element data.
        mono_gc_wbarrier_set_arrayref(array, static_cast<MonoObject**>(GetScriptingArrayStart(array)) + i, data);
    }
    return array;
}

void LightmapSettings_Set_lightmaps(MonoArray* lightmaps)
{
    const int count = GetScriptingArraySizeOrZero(lightmaps);
    // For an empty array the pointer stays null and is never read, since both loops run zero
    // times; an empty list then replaces the scene's lightmaps.
    MonoObject* const* elements =
        count > 0 ? static_cast<MonoObject**>(GetScriptingArrayStart(lightmaps)) : nullptr;
    // Every element is checked before the records are made: a raise would lose them.
    for (int i = 0; i < count; ++i)
        if (elements[i] == nullptr)
            RaiseNullException("(null)");
    // Reached only when no element is null, so the update is all or nothing: if the last of three
    // elements is null, the exception comes before any lightmap is replaced.
    std::vector<LightmapData> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* data = elements[i];
        // The managed fields are read by the same names the getter writes, so renaming one means
        // changing both functions.
        records[size_t(i)].m_Lightmap = ResolveScriptingWrapper<Texture2D>(*LightmapDataField(data, "m_Lightmap"));
        records[size_t(i)].m_IndirectLightmap =
            ResolveScriptingWrapper<Texture2D>(*LightmapDataField(data, "m_IndirectLightmap"));
    }
    // The list is replaced in one call once all the records are filled, so the settings never hold
    // a partly converted set.
    GetLightmapSettings().SetLightmaps(records);
}

int LightmapSettings_Get_lightmapsMode()
{
    return GetLightmapSettings().GetLightmapsMode();
}

void LightmapSettings_Set_lightmapsMode(int mode)
{
    GetLightmapSettings().SetLightmapsMode(mode);
}

int LightmapSettings_Get_bakedColorSpace()
{
    return GetLightmapSettings().GetBakedColorSpace();
}

// The colour space the maps were baked in is the baker's to say.
void LightmapSettings_Set_bakedColorSpace(int)
{
}

MonoObject* LightmapSettings_Get_lightProbes()
{
    // The settings keep the probes as an instance ID, which is wrapped in a PPtr and then
    // converted in the same way as the lightmap textures.
    return StoredReferenceToScriptingObject(
        PPtr<LightProbes>::FromInstanceID(GetLightmapSettings().GetLightProbesInstanceID()), "m_LightProbes");
}

// Anything but light probes clears the reference.
void LightmapSettings_Set_lightProbes(MonoObject* probes)
{
    const LightProbes* resolved = ResolveScriptingWrapper<LightProbes>(probes);
    // Only the ID is stored, and 0 stands for no probes.
    GetLightmapSettings().SetLightProbesInstanceID(resolved != nullptr ? resolved->GetInstanceID() : 0);
}

const char* const kLightmapSettingsBindingNames[] = {
    "ZeltaEngine.LightmapSettings::get_lightmaps",
    "ZeltaEngine.LightmapSettings::set_lightmaps",
    "ZeltaEngine.LightmapSettings::get_lightmapsMode",
    "ZeltaEngine.LightmapSettings::set_lightmapsMode",
    "ZeltaEngine.LightmapSettings::get_bakedColorSpace",
    "ZeltaEngine.LightmapSettings::set_bakedColorSpace",
    "ZeltaEngine.LightmapSettings::get_lightProbes",
    "ZeltaEngine.LightmapSettings::set_lightProbes",
    nullptr,
};

// Each function must sit at the index of its name. The bakedColorSpace setter is listed even
// though its body is empty, so that the name still has an entry.
const void* const kLightmapSettingsBindingFunctions[] = {
    BINDING_FUNCTION(LightmapSettings_Get_lightmaps),
    BINDING_FUNCTION(LightmapSettings_Set_lightmaps),
    BINDING_FUNCTION(LightmapSettings_Get_lightmapsMode),
    BINDING_FUNCTION(LightmapSettings_Set_lightmapsMode),
    BINDING_FUNCTION(LightmapSettings_Get_bakedColorSpace),
    BINDING_FUNCTION(LightmapSettings_Set_bakedColorSpace),
    BINDING_FUNCTION(LightmapSettings_Get_lightProbes),
    BINDING_FUNCTION(LightmapSettings_Set_lightProbes),
    nullptr,
};
static_assert(std::size(kLightmapSettingsBindingNames) == std::size(kLightmapSettingsBindingFunctions));
} // namespace

void RegisterLightmapSettingsBindings()
{
    RegisterInternalCallTable(kLightmapSettingsBindingNames, kLightmapSettingsBindingFunctions);
}
