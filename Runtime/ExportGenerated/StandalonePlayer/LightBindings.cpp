// Bindings of ZeltaEngine.Light: the light component's settings and the lights that affect a layer.

#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>
#include <vector>

namespace
{
// Exposes a light's settings to scripts and lets them list lights by type and layer. The property
// accessors resolve the managed self to a Light and read or write it directly, while GetLights has
// no self and walks the light manager's linked list instead. Setting the range, spot angle or
// render mode also drops the vertex light cache, and the first two rerun Precalc, so the value has
// to be stored before those calls. Export_ZeltaEngineLight registers everything through a pair of
// parallel tables.
int Light_Get_type(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetType();
}

// The integer goes on without a range check, and no cache call follows here as it does for the
// range; anything a change of type requires is left to SetType.
void Light_Set_type(MonoObject* self, int type)
{
    ResolveSelf<Light>(self).SetType(type);
}

void Light_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = ResolveSelf<Light>(self).GetColor();
}

void Light_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    ResolveSelf<Light>(self).SetColor(*value);
}

float Light_Get_intensity(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetIntensity();
}

void Light_Set_intensity(MonoObject* self, float intensity)
{
    ResolveSelf<Light>(self).SetIntensity(intensity);
}

int Light_Get_shadows(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetShadows();
}

void Light_Set_shadows(MonoObject* self, int shadowType)
{
    ResolveSelf<Light>(self).SetShadows(shadowType);
}

// The shadow values a script sets are stored as given: the clamps of the light's consistency check apply
// only when that check runs.
float Light_Get_shadowStrength(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetShadowSettings().m_Strength;
}

// Writes straight into the light's shadow settings without a setter, a cache invalidation or a
// Precalc call. The bias, softness and fade setters work the same way.
void Light_Set_shadowStrength(MonoObject* self, float value)
{
    ResolveSelf<Light>(self).GetShadowSettings().m_Strength = value;
}

float Light_Get_shadowBias(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetShadowSettings().m_Bias;
}

void Light_Set_shadowBias(MonoObject* self, float value)
{
    ResolveSelf<Light>(self).GetShadowSettings().m_Bias = value;
}

float Light_Get_shadowSoftness(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetShadowSettings().m_Softness;
}

void Light_Set_shadowSoftness(MonoObject* self, float value)
{
    ResolveSelf<Light>(self).GetShadowSettings().m_Softness = value;
}

float Light_Get_shadowSoftnessFade(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetShadowSettings().m_SoftnessFade;
}

void Light_Set_shadowSoftnessFade(MonoObject* self, float value)
{
    ResolveSelf<Light>(self).GetShadowSettings().m_SoftnessFade = value;
}

float Light_Get_range(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetRange();
}

void Light_Set_range(MonoObject* self, float range)
{
    Light& light = ResolveSelf<Light>(self);
    // A range of -5 is stored as 0 and 10 stays 10. The test is written as "greater than zero" so
    // that NaN, which fails every such comparison, also ends up as 0.
    light.SetRange(range > 0.0f ? range : 0.0f);
    // Both calls come after the store so that whatever they rebuild or recompute is based on the
    // new range, not the previous one.
    light.InvalidateVertexLightCache();
    light.Precalc();
}

float Light_Get_spotAngle(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetSpotAngle();
}

// The consistency check keeps the angle in 1..179.
void Light_Set_spotAngle(MonoObject* self, float angle)
{
    Light& light = ResolveSelf<Light>(self);
    light.SetSpotAngle(angle);
    // Has to run between the store and Precalc: an angle of 200 is first stored as is, then
    // brought down to 179 here, and only then used by Precalc. The same check also clamps the
    // shadow values, so one stored out of range earlier may change at this point.
    light.CheckConsistency();
    light.InvalidateVertexLightCache();
    light.Precalc();
}

MonoObject* Light_Get_cookie(MonoObject* self)
{
    return ObjectToScriptingObject(ResolveSelf<Light>(self).GetCookie());
}

void Light_Set_cookie(MonoObject* self, MonoObject* cookie)
{
    // The managed wrapper is resolved as a Texture, the base type, so the cookie is not restricted
    // to one kind of texture here.
    Texture* texture = ResolveScriptingWrapper<Texture>(cookie);
    ResolveSelf<Light>(self).SetCookie(texture);
}

MonoObject* Light_Get_flare(MonoObject* self)
{
    // The light gives out its flare as an instance ID, not as a pointer like the cookie, so the ID
    // is wrapped in a PPtr before it is turned into a script object.
    return StoredReferenceToScriptingObject(
        PPtr<Flare>::FromInstanceID(ResolveSelf<Light>(self).GetFlareInstanceID()), "m_Flare");
}

void Light_Set_flare(MonoObject* self, MonoObject* flare)
{
    ResolveSelf<Light>(self).SetFlare(ResolveScriptingWrapper<Flare>(flare));
}

int Light_Get_renderMode(MonoObject* self)
{
    return ResolveSelf<Light>(self).GetRenderMode();
}

void Light_Set_renderMode(MonoObject* self, int mode)
{
    Light& light = ResolveSelf<Light>(self);
    light.SetRenderMode(mode);
    // The cache is dropped after the mode has changed, but unlike the range and angle setters this
    // one does not call Precalc.
    light.InvalidateVertexLightCache();
}

int Light_Get_cullingMask(MonoObject* self)
{
    // The mask is unsigned natively and signed in scripts. The cast keeps the bits, so a mask with
    // all 32 layers set reads as -1, and setting -1 selects all of them again.
    return int(ResolveSelf<Light>(self).GetCullingMask());
}

void Light_Set_cullingMask(MonoObject* self, int mask)
{
    ResolveSelf<Light>(self).SetCullingMask(UInt32(mask));
}

// A layer outside 0..31 names no bit of a culling mask, so no light affects it.
MonoArray* Light_CUSTOM_GetLights(int type, int layer)
{
    std::vector<Object*> lights;
    // The test also protects the shift below: shifting a 32-bit value by a negative amount or by
    // 32 or more is undefined in C++.
    if (layer >= 0 && layer < 32)
    {
        // Layer 0 gives 1, layer 8 gives 256 and layer 31 gives the top bit, which is why the
        // constant is unsigned.
        const UInt32 layerBit = 1u << layer;
        // The list is linked through the lights themselves, so the loop body must not add or
        // remove lights while it walks.
        for (Light* light = GetLightManager().GetFirstLight(); light != nullptr; light = light->m_NextInList)
        {
            // A light needs both the exact type and the layer's bit: for layer 8, a mask of 0x100
            // or 0x300 passes and 0x200 does not.
            if (light->GetType() == type && (light->GetCullingMask() & layerBit) != 0)
                lights.push_back(light);
        }
    }
    // With no match, or a layer out of range, the list is empty and is still converted. The class
    // is passed explicitly because the vector holds plain Object pointers.
    return ObjectListToScriptingArray(lights, ClassIDToScriptingClassFromManager(ClassID(Light)));
}

const char* const kLightBindingNames[] = {
    "ZeltaEngine.Light::get_type",
    "ZeltaEngine.Light::set_type",
    "ZeltaEngine.Light::INTERNAL_get_color",
    "ZeltaEngine.Light::INTERNAL_set_color",
    "ZeltaEngine.Light::get_intensity",
    "ZeltaEngine.Light::set_intensity",
    "ZeltaEngine.Light::get_shadows",
    "ZeltaEngine.Light::set_shadows",
    "ZeltaEngine.Light::get_shadowStrength",
    "ZeltaEngine.Light::set_shadowStrength",
    "ZeltaEngine.Light::get_shadowBias",
    "ZeltaEngine.Light::set_shadowBias",
    "ZeltaEngine.Light::get_shadowSoftness",
    "ZeltaEngine.Light::set_shadowSoftness",
    "ZeltaEngine.Light::get_shadowSoftnessFade",
    "ZeltaEngine.Light::set_shadowSoftnessFade",
    "ZeltaEngine.Light::get_range",
    "ZeltaEngine.Light::set_range",
    "ZeltaEngine.Light::get_spotAngle",
    "ZeltaEngine.Light::set_spotAngle",
    "ZeltaEngine.Light::get_cookie",
    "ZeltaEngine.Light::set_cookie",
    "ZeltaEngine.Light::get_flare",
    "ZeltaEngine.Light::set_flare",
    "ZeltaEngine.Light::get_renderMode",
    "ZeltaEngine.Light::set_renderMode",
    "ZeltaEngine.Light::get_cullingMask",
    "ZeltaEngine.Light::set_cullingMask",
    "ZeltaEngine.Light::get_pixelLightCount",
    "ZeltaEngine.Light::set_pixelLightCount",
    "ZeltaEngine.Light::GetLights",
    nullptr,
};

// Pairs with the name table by position. The two pixelLightCount entries use the QualitySettings
// functions, so through Light a script reaches a quality setting and not a value of one light.
const void* const kLightBindingFunctions[] = {
    BINDING_FUNCTION(Light_Get_type),
    BINDING_FUNCTION(Light_Set_type),
    BINDING_FUNCTION(Light_CUSTOM_INTERNAL_get_color),
    BINDING_FUNCTION(Light_CUSTOM_INTERNAL_set_color),
    BINDING_FUNCTION(Light_Get_intensity),
    BINDING_FUNCTION(Light_Set_intensity),
    BINDING_FUNCTION(Light_Get_shadows),
    BINDING_FUNCTION(Light_Set_shadows),
    BINDING_FUNCTION(Light_Get_shadowStrength),
    BINDING_FUNCTION(Light_Set_shadowStrength),
    BINDING_FUNCTION(Light_Get_shadowBias),
    BINDING_FUNCTION(Light_Set_shadowBias),
    BINDING_FUNCTION(Light_Get_shadowSoftness),
    BINDING_FUNCTION(Light_Set_shadowSoftness),
    BINDING_FUNCTION(Light_Get_shadowSoftnessFade),
    BINDING_FUNCTION(Light_Set_shadowSoftnessFade),
    BINDING_FUNCTION(Light_Get_range),
    BINDING_FUNCTION(Light_Set_range),
    BINDING_FUNCTION(Light_Get_spotAngle),
    BINDING_FUNCTION(Light_Set_spotAngle),
    BINDING_FUNCTION(Light_Get_cookie),
    BINDING_FUNCTION(Light_Set_cookie),
    BINDING_FUNCTION(Light_Get_flare),
    BINDING_FUNCTION(Light_Set_flare),
    BINDING_FUNCTION(Light_Get_renderMode),
    BINDING_FUNCTION(Light_Set_renderMode),
    BINDING_FUNCTION(Light_Get_cullingMask),
    BINDING_FUNCTION(Light_Set_cullingMask),
    BINDING_FUNCTION(QualitySettings_Get_pixelLightCount),
    BINDING_FUNCTION(QualitySettings_Set_pixelLightCount),
    BINDING_FUNCTION(Light_CUSTOM_GetLights),
    nullptr,
};
// Compares lengths only, so the order of the two tables has to be kept by hand.
static_assert(std::size(kLightBindingNames) == std::size(kLightBindingFunctions));
} // namespace

void Export_ZeltaEngineLight()
{
    RegisterInternalCallTable(kLightBindingNames, kLightBindingFunctions);
}
