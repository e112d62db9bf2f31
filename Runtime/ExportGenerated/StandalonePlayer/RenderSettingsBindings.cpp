// Bindings of ZeltaEngine.RenderSettings: fog, ambient light, halo and flare strength and the skybox of
// the loaded scene.

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <iterator>

namespace
{
// Every call in these bindings fetches the settings through GetRenderSettings() and keeps no
// reference between calls, so scripts act on whichever settings object is current at that moment.
ScriptingBool RenderSettings_Get_fog()
{
    return GetRenderSettings().GetUseFog() ? 1 : 0;
}

void RenderSettings_Set_fog(ScriptingBool fog)
{
    GetRenderSettings().SetUseFog(ScriptingBoolIsTrue(fog));
}

// The mode crosses as a plain int; the setter forwards it without checking that it names a known
// mode.
int RenderSettings_Get_fogMode()
{
    return GetRenderSettings().GetFogMode();
}

void RenderSettings_Set_fogMode(int mode)
{
    GetRenderSettings().SetFogMode(mode);
}

// Colours cross the script boundary by pointer, not as return values: the caller supplies the
// storage and this function fills it.
void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf* color)
{
    *color = GetRenderSettings().GetFogColor();
}

// The colour is read through the pointer during the call, so it must point to a complete
// ColorRGBAf, alpha included.
void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf* color)
{
    GetRenderSettings().SetFogColor(*color);
}

float RenderSettings_Get_fogDensity()
{
    return GetRenderSettings().GetFogDensity();
}

// Density is forwarded as given, with no lower or upper limit applied here.
void RenderSettings_Set_fogDensity(float density)
{
    GetRenderSettings().SetFogDensity(density);
}

// Scripts say fogStartDistance where the native side says linear fog start; the end distance is
// renamed in the same way.
float RenderSettings_Get_fogStartDistance()
{
    return GetRenderSettings().GetLinearFogStart();
}

void RenderSettings_Set_fogStartDistance(float start)
{
    GetRenderSettings().SetLinearFogStart(start);
}

float RenderSettings_Get_fogEndDistance()
{
    return GetRenderSettings().GetLinearFogEnd();
}

// Changes the end alone; the start keeps its value even if it now lies beyond the end.
void RenderSettings_Set_fogEndDistance(float end)
{
    GetRenderSettings().SetLinearFogEnd(end);
}

// Follows the same pointer convention as the fog colour, and the INTERNAL_ prefix in the
// registered name marks both pairs.
void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf* color)
{
    *color = GetRenderSettings().GetAmbientLight();
}

void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf* color)
{
    GetRenderSettings().SetAmbientLight(*color);
}

float RenderSettings_Get_haloStrength()
{
    return GetRenderSettings().GetHaloStrength();
}

// No range is enforced here, and the flare strength setter below behaves the same; a limit, if
// wanted, belongs in RenderSettings so that native callers get it too.
void RenderSettings_Set_haloStrength(float strength)
{
    GetRenderSettings().SetHaloStrength(strength);
}

float RenderSettings_Get_flareStrength()
{
    return GetRenderSettings().GetFlareStrength();
}

void RenderSettings_Set_flareStrength(float strength)
{
    GetRenderSettings().SetFlareStrength(strength);
}

// Converts the stored reference into a script object and passes the field name along with it, as
// the projector's material getter does.
MonoObject* RenderSettings_Get_skybox()
{
    return StoredReferenceToScriptingObject(GetRenderSettings().GetSkyboxMaterial(), "m_SkyboxMaterial");
}

// A null or missing material clears the skybox.
void RenderSettings_Set_skybox(MonoObject* material)
{
    // ResolveScriptingWrapper yields a pointer that may be null, which is what allows clearing.
    // ResolveSelf would not fit, since it gives a reference.
    GetRenderSettings().SetSkyboxMaterial(ResolveScriptingWrapper<Material>(material));
}

// Names and functions are matched by position alone. The two colour pairs are listed with their
// INTERNAL_ names, which must match the script side letter for letter.
const char* const kRenderSettingsBindingNames[] = {
    "ZeltaEngine.RenderSettings::get_fog",
    "ZeltaEngine.RenderSettings::set_fog",
    "ZeltaEngine.RenderSettings::get_fogMode",
    "ZeltaEngine.RenderSettings::set_fogMode",
    "ZeltaEngine.RenderSettings::INTERNAL_get_fogColor",
    "ZeltaEngine.RenderSettings::INTERNAL_set_fogColor",
    "ZeltaEngine.RenderSettings::get_fogDensity",
    "ZeltaEngine.RenderSettings::set_fogDensity",
    "ZeltaEngine.RenderSettings::get_fogStartDistance",
    "ZeltaEngine.RenderSettings::set_fogStartDistance",
    "ZeltaEngine.RenderSettings::get_fogEndDistance",
    "ZeltaEngine.RenderSettings::set_fogEndDistance",
    "ZeltaEngine.RenderSettings::INTERNAL_get_ambientLight",
    "ZeltaEngine.RenderSettings::INTERNAL_set_ambientLight",
    "ZeltaEngine.RenderSettings::get_haloStrength",
    "ZeltaEngine.RenderSettings::set_haloStrength",
    "ZeltaEngine.RenderSettings::get_flareStrength",
    "ZeltaEngine.RenderSettings::set_flareStrength",
    "ZeltaEngine.RenderSettings::get_skybox",
    "ZeltaEngine.RenderSettings::set_skybox",
    nullptr,
};

// Getter and setter of a property often differ only in one word here, so a swapped pair is easy to
// miss; the untyped pointers give no compile error for it.
const void* const kRenderSettingsBindingFunctions[] = {
    BINDING_FUNCTION(RenderSettings_Get_fog),
    BINDING_FUNCTION(RenderSettings_Set_fog),
    BINDING_FUNCTION(RenderSettings_Get_fogMode),
    BINDING_FUNCTION(RenderSettings_Set_fogMode),
    BINDING_FUNCTION(RenderSettings_CUSTOM_INTERNAL_get_fogColor),
    BINDING_FUNCTION(RenderSettings_CUSTOM_INTERNAL_set_fogColor),
    BINDING_FUNCTION(RenderSettings_Get_fogDensity),
    BINDING_FUNCTION(RenderSettings_Set_fogDensity),
    BINDING_FUNCTION(RenderSettings_Get_fogStartDistance),
    BINDING_FUNCTION(RenderSettings_Set_fogStartDistance),
    BINDING_FUNCTION(RenderSettings_Get_fogEndDistance),
    BINDING_FUNCTION(RenderSettings_Set_fogEndDistance),
    BINDING_FUNCTION(RenderSettings_CUSTOM_INTERNAL_get_ambientLight),
    BINDING_FUNCTION(RenderSettings_CUSTOM_INTERNAL_set_ambientLight),
    BINDING_FUNCTION(RenderSettings_Get_haloStrength),
    BINDING_FUNCTION(RenderSettings_Set_haloStrength),
    BINDING_FUNCTION(RenderSettings_Get_flareStrength),
    BINDING_FUNCTION(RenderSettings_Set_flareStrength),
    BINDING_FUNCTION(RenderSettings_Get_skybox),
    BINDING_FUNCTION(RenderSettings_Set_skybox),
    nullptr,
};
// Guards against a missing row: 21 entries each, 20 bindings and the closing null.
static_assert(std::size(kRenderSettingsBindingNames) == std::size(kRenderSettingsBindingFunctions));
} // namespace

// Passes both tables in one call, names first, so they stay paired.
void RegisterRenderSettingsBindings()
{
    RegisterInternalCallTable(kRenderSettingsBindingNames, kRenderSettingsBindingFunctions);
}
