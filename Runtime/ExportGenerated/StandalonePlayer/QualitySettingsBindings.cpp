// Bindings of ZeltaEngine.QualitySettings: the quality levels and the values of the current one, and the
// device's frame queue.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <iterator>

namespace
{
// Fetches the current level anew on each call, so a getter follows a level change at once. The
// result is const: the setters below go through QualitySettings instead of writing to the level.
const QualitySetting& Level()
{
    return GetQualitySettings().GetCurrent();
}
} // namespace

// This getter and its setter stand outside the unnamed namespace, so they have external linkage
// and other source files can use them. Moving them inside would break such users at link time.
int QualitySettings_Get_pixelLightCount()
{
    return Level().pixelLightCount;
}

// The count is passed on as it comes; no range is applied at this point.
void QualitySettings_Set_pixelLightCount(int count)
{
    GetQualitySettings().SetPixelLightCount(count);
}

namespace
{
// The native list of level names is converted into a script array on each call.
MonoArray* QualitySettings_Get_names()
{
    return StringVectorToScriptingArray(GetQualitySettings().GetQualityLevelNames());
}

// Registered twice below, for GetQualityLevel and for get_currentLevel, so both report the same
// index.
int QualitySettings_CUSTOM_GetQualityLevel()
{
    return GetQualitySettings().GetCurrentIndex();
}

// The flag comes from the script and is only forwarded; SetCurrentIndex acts on it and clamps the
// index.
void QualitySettings_CUSTOM_SetQualityLevel(int index, ScriptingBool applyExpensiveChanges)
{
    GetQualitySettings().SetCurrentIndex(index, ScriptingBoolIsTrue(applyExpensiveChanges));
}

// A property setter has no room for the second argument, so true is fixed here. Assigning
// currentLevel = 2 does the same as SetQualityLevel(2, true).
void QualitySettings_Set_currentLevel(int index)
{
    GetQualitySettings().SetCurrentIndex(index, true);
}

// The level index is clamped to the existing levels by SetCurrentIndex.
void QualitySettings_CUSTOM_IncreaseLevel(ScriptingBool applyExpensiveChanges)
{
    // One reference serves both the read of the index and the write that depends on it.
    QualitySettings& settings = GetQualitySettings();
    // At the top level the clamp makes this a step to the same level: with 6 levels and index 5,
    // it asks for 6 and gets 5.
    settings.SetCurrentIndex(settings.GetCurrentIndex() + 1, ScriptingBoolIsTrue(applyExpensiveChanges));
}

// The counterpart of IncreaseLevel, relying on the same clamp at the lower end: from index 0 it
// asks for -1 and stays at 0.
void QualitySettings_CUSTOM_DecreaseLevel(ScriptingBool applyExpensiveChanges)
{
    QualitySettings& settings = GetQualitySettings();
    settings.SetCurrentIndex(settings.GetCurrentIndex() - 1, ScriptingBoolIsTrue(applyExpensiveChanges));
}

// The projection crosses to script as a plain int, in both directions, with no check of its value
// in these bindings.
int QualitySettings_Get_shadowProjection()
{
    return Level().shadowProjection;
}

void QualitySettings_Set_shadowProjection(int projection)
{
    GetQualitySettings().SetShadowProjection(projection);
}

int QualitySettings_Get_shadowCascades()
{
    return Level().shadowCascades;
}

// The count is not restricted here, so any rule about which numbers of cascades are valid has to
// be kept by SetShadowCascades.
void QualitySettings_Set_shadowCascades(int cascades)
{
    GetQualitySettings().SetShadowCascades(cascades);
}

float QualitySettings_Get_shadowDistance()
{
    return Level().shadowDistance;
}

void QualitySettings_Set_shadowDistance(float distance)
{
    GetQualitySettings().SetShadowDistance(distance);
}

// The script name and the native field differ: masterTextureLimit is stored as textureQuality in
// the level. Search for both names when changing its meaning.
int QualitySettings_Get_masterTextureLimit()
{
    return Level().textureQuality;
}

// Uses the script's name for the value, while the getter above reads the result from
// textureQuality.
void QualitySettings_Set_masterTextureLimit(int limit)
{
    GetQualitySettings().SetMasterTextureLimit(limit);
}

float QualitySettings_Get_lodBias()
{
    return Level().lodBias;
}

void QualitySettings_Set_lodBias(float bias)
{
    GetQualitySettings().SetLODBias(bias);
}

// Read from the level like lodBias, but as a separate value: neither setter in these bindings
// touches the other.
int QualitySettings_Get_maximumLODLevel()
{
    return Level().maximumLODLevel;
}

void QualitySettings_Set_maximumLODLevel(int level)
{
    GetQualitySettings().SetMaximumLODLevel(level);
}

int QualitySettings_Get_particleRaycastBudget()
{
    return Level().particleRaycastBudget;
}

void QualitySettings_Set_particleRaycastBudget(int budget)
{
    GetQualitySettings().SetParticleRaycastBudget(budget);
}

// Turns the native bool into the 1 or 0 that a ScriptingBool carries; the setter goes the other
// way through ScriptingBoolIsTrue.
ScriptingBool QualitySettings_Get_softVegetation()
{
    return Level().softVegetation ? 1 : 0;
}

void QualitySettings_Set_softVegetation(ScriptingBool enable)
{
    GetQualitySettings().SetSoftVegetation(ScriptingBoolIsTrue(enable));
}

// Asks the graphics device, not the quality level, because the length of the frame queue is a
// device value. It therefore does not go through Level().
int QualitySettings_Get_maxQueuedFrames()
{
    return GetGfxDevice().GetMaxBufferedFrames();
}

void QualitySettings_Set_maxQueuedFrames(int frames)
{
    // Limits the request to -1 through 10 before the device sees it: 25 becomes 10, -7 becomes -1,
    // and 3 passes unchanged.
    GetGfxDevice().SetMaxBufferedFrames(std::clamp(frames, -1, 10));
}

// Back to a value of the quality level: unlike maxQueuedFrames, this one is read through Level().
int QualitySettings_Get_vSyncCount()
{
    return Level().vSyncCount;
}

void QualitySettings_Set_vSyncCount(int count)
{
    GetQualitySettings().SetVSyncCount(count);
}

int QualitySettings_Get_antiAliasing()
{
    return Level().antiAliasing;
}

// The sample count is forwarded unchanged, so a script's odd values reach SetAntiAliasing.
void QualitySettings_Set_antiAliasing(int samples)
{
    GetQualitySettings().SetAntiAliasing(samples);
}

// Reads the stored player setting directly. In spite of the field's name, this raw value is what
// scripts see as the desired colour space, while the active one comes from the method used below.
int QualitySettings_Get_desiredColorSpace()
{
    return GetPlayerSettings().m_ActiveColorSpace;
}

// Goes through the method instead of the field, so its answer can differ from desiredColorSpace.
// Neither of the two has a setter in the tables, so scripts can only read them.
int QualitySettings_Get_activeColorSpace()
{
    return GetPlayerSettings().GetActiveColorSpace();
}

int QualitySettings_Get_blendWeights()
{
    return Level().blendWeights;
}

// Completes the pattern of the level values: written through QualitySettings, read back through
// Level().
void QualitySettings_Set_blendWeights(int weights)
{
    GetQualitySettings().SetBlendWeights(weights);
}

// The position in this list is what ties a name to its function in the next table. Insert new rows
// at the same place in both and keep nullptr last.
const char* const kQualitySettingsBindingNames[] = {
    "ZeltaEngine.QualitySettings::get_names",
    "ZeltaEngine.QualitySettings::GetQualityLevel",
    "ZeltaEngine.QualitySettings::SetQualityLevel",
    "ZeltaEngine.QualitySettings::get_currentLevel",
    "ZeltaEngine.QualitySettings::set_currentLevel",
    "ZeltaEngine.QualitySettings::IncreaseLevel",
    "ZeltaEngine.QualitySettings::DecreaseLevel",
    "ZeltaEngine.QualitySettings::get_pixelLightCount",
    "ZeltaEngine.QualitySettings::set_pixelLightCount",
    "ZeltaEngine.QualitySettings::get_shadowProjection",
    "ZeltaEngine.QualitySettings::set_shadowProjection",
    "ZeltaEngine.QualitySettings::get_shadowCascades",
    "ZeltaEngine.QualitySettings::set_shadowCascades",
    "ZeltaEngine.QualitySettings::get_shadowDistance",
    "ZeltaEngine.QualitySettings::set_shadowDistance",
    "ZeltaEngine.QualitySettings::get_masterTextureLimit",
    "ZeltaEngine.QualitySettings::set_masterTextureLimit",
    "ZeltaEngine.QualitySettings::get_anisotropicFiltering",
    "ZeltaEngine.QualitySettings::set_anisotropicFiltering",
    "ZeltaEngine.QualitySettings::get_lodBias",
    "ZeltaEngine.QualitySettings::set_lodBias",
    "ZeltaEngine.QualitySettings::get_maximumLODLevel",
    "ZeltaEngine.QualitySettings::set_maximumLODLevel",
    "ZeltaEngine.QualitySettings::get_particleRaycastBudget",
    "ZeltaEngine.QualitySettings::set_particleRaycastBudget",
    "ZeltaEngine.QualitySettings::get_softVegetation",
    "ZeltaEngine.QualitySettings::set_softVegetation",
    "ZeltaEngine.QualitySettings::get_maxQueuedFrames",
    "ZeltaEngine.QualitySettings::set_maxQueuedFrames",
    "ZeltaEngine.QualitySettings::get_vSyncCount",
    "ZeltaEngine.QualitySettings::set_vSyncCount",
    "ZeltaEngine.QualitySettings::get_antiAliasing",
    "ZeltaEngine.QualitySettings::set_antiAliasing",
    "ZeltaEngine.QualitySettings::get_desiredColorSpace",
    "ZeltaEngine.QualitySettings::get_activeColorSpace",
    "ZeltaEngine.QualitySettings::get_blendWeights",
    "ZeltaEngine.QualitySettings::set_blendWeights",
    nullptr,
};

// Two things break the one-to-one pattern: the level getter appears twice, and the anisotropic
// filtering rows use Texture functions that are not defined in this file. A change to those
// functions also changes QualitySettings.
const void* const kQualitySettingsBindingFunctions[] = {
    BINDING_FUNCTION(QualitySettings_Get_names),
    BINDING_FUNCTION(QualitySettings_CUSTOM_GetQualityLevel),
    BINDING_FUNCTION(QualitySettings_CUSTOM_SetQualityLevel),
    BINDING_FUNCTION(QualitySettings_CUSTOM_GetQualityLevel),
    BINDING_FUNCTION(QualitySettings_Set_currentLevel),
    BINDING_FUNCTION(QualitySettings_CUSTOM_IncreaseLevel),
    BINDING_FUNCTION(QualitySettings_CUSTOM_DecreaseLevel),
    BINDING_FUNCTION(QualitySettings_Get_pixelLightCount),
    BINDING_FUNCTION(QualitySettings_Set_pixelLightCount),
    BINDING_FUNCTION(QualitySettings_Get_shadowProjection),
    BINDING_FUNCTION(QualitySettings_Set_shadowProjection),
    BINDING_FUNCTION(QualitySettings_Get_shadowCascades),
    BINDING_FUNCTION(QualitySettings_Set_shadowCascades),
    BINDING_FUNCTION(QualitySettings_Get_shadowDistance),
    BINDING_FUNCTION(QualitySettings_Set_shadowDistance),
    BINDING_FUNCTION(QualitySettings_Get_masterTextureLimit),
    BINDING_FUNCTION(QualitySettings_Set_masterTextureLimit),
    BINDING_FUNCTION(Texture_Get_anisotropicFiltering),
    BINDING_FUNCTION(Texture_Set_anisotropicFiltering),
    BINDING_FUNCTION(QualitySettings_Get_lodBias),
    BINDING_FUNCTION(QualitySettings_Set_lodBias),
    BINDING_FUNCTION(QualitySettings_Get_maximumLODLevel),
    BINDING_FUNCTION(QualitySettings_Set_maximumLODLevel),
    BINDING_FUNCTION(QualitySettings_Get_particleRaycastBudget),
    BINDING_FUNCTION(QualitySettings_Set_particleRaycastBudget),
    BINDING_FUNCTION(QualitySettings_Get_softVegetation),
    BINDING_FUNCTION(QualitySettings_Set_softVegetation),
    BINDING_FUNCTION(QualitySettings_Get_maxQueuedFrames),
    BINDING_FUNCTION(QualitySettings_Set_maxQueuedFrames),
    BINDING_FUNCTION(QualitySettings_Get_vSyncCount),
    BINDING_FUNCTION(QualitySettings_Set_vSyncCount),
    BINDING_FUNCTION(QualitySettings_Get_antiAliasing),
    BINDING_FUNCTION(QualitySettings_Set_antiAliasing),
    BINDING_FUNCTION(QualitySettings_Get_desiredColorSpace),
    BINDING_FUNCTION(QualitySettings_Get_activeColorSpace),
    BINDING_FUNCTION(QualitySettings_Get_blendWeights),
    BINDING_FUNCTION(QualitySettings_Set_blendWeights),
    nullptr,
};
// Both tables hold 38 entries, 37 bindings and the closing null. Only the count is compared, so
// the order must be checked by eye.
static_assert(std::size(kQualitySettingsBindingNames) == std::size(kQualitySettingsBindingFunctions));
} // namespace

// Apart from the pixel light pair, this is the only function here with external linkage.
void RegisterQualitySettingsBindings()
{
    RegisterInternalCallTable(kQualitySettingsBindingNames, kQualitySettingsBindingFunctions);
}
