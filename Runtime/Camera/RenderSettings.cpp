/*
 * Holds a scene's fog, ambient, halo and flare settings and pushes them to where rendering uses
 * them. The fog setters store a value and run ApplyFog, which rewrites the whole set of fog
 * parameters on the device, so no setter depends on what another one published. The halo and flare
 * strengths travel through a function pointer that is called for each light object instead. Waking
 * the object uses the same two routes, while the ambient colour reaches the device only through
 * ApplyAmbient.
 */
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS_WITH_CALLBACKS(RenderSettings, &RenderSettings::InitializeClass, nullptr, nullptr)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(RenderSettings)

namespace
{
// What a scene without fog publishes: no fog within any sensible distance.
const float kFogOffStart = 10000.0f;
// With the usual linear formula (end - d) / (end - start), a distance of 500 gives 19500 / 10000 =
// 1.95, which clamps to 1 and means no fog. The two constants must differ, or the divisor would be
// zero.
const float kFogOffEnd = 20000.0f;

// Fills all four components, so the value is the same whichever one a shader reads. It writes
// straight into the device's parameter storage and so needs a device; ApplyFog checks for one
// first.
void SetBuiltinVector(int index, float value)
{
    float* vector = GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
    vector[0] = vector[1] = vector[2] = vector[3] = value;
}
} // namespace

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // The plain fields have no initializers of their own; their first values come from here.
    Reset();
}

void RenderSettings::InitializeClass()
{
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
}

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", 0x800);
    // Pads after the single-byte bool so that the colour starts at an aligned offset. The order of
    // these calls is the stored layout, so reading and writing stay in step only while it is kept.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", 0x800);
    transfer.TransferWithTypeString(m_FogMode, "m_FogMode", "int", 0x800);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 0x800);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 0x800);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 0x800);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", 0x800);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 0x800);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

// The skybox material, halo texture and spot cookie references are left as they are.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = 3;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN would fog everything.
    if (std::isnan(m_FogDensity))
        DebugStringToFile("Fog density is NaN and was set to 0", 0, "", __LINE__, kWarning, GetInstanceID());
    m_FogDensity = ClampNaNToLow(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    ShaderPropertySheet& globals = GetGlobalProperties();
    globals.SetTexture(MakeFastPropertyName("_LightTextureB0"), GetBuiltinAttenuationTexture());
    ApplyFog();
    // Resolved once into a plain pointer: a reference that resolves to nothing comes out as null
    // and selects the built-in falloff.
    Texture2D* haloTexture = m_HaloTexture;
    globals.SetTexture(MakeFastPropertyName("_HaloFalloff"),
                       haloTexture != nullptr ? haloTexture : GetBuiltinRadialFalloffTexture());
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    if ((awakeMode & kDidLoadFromDisk) == 0)
        ReapplyLightHaloAndFlare();
}

// ---- Halos and flares -----------------------------------------------------------------------------------

namespace
{
RenderSettings::LightHaloAndFlareSetup s_LightHaloAndFlareSetup = nullptr;
}

void RenderSettings::SetLightHaloAndFlareSetup(LightHaloAndFlareSetup setup)
{
    RecordHookTableInstalled("RenderSettings::LightHaloAndFlareSetup", setup != nullptr);
    s_LightHaloAndFlareSetup = setup;
}

// The instance IDs are gathered first and each is resolved only at its turn, so a light destroyed
// by an earlier setup call comes out as null and is skipped, where a stored pointer would dangle.
void RenderSettings::ReapplyLightHaloAndFlare()
{
    if (s_LightHaloAndFlareSetup == nullptr)
        return;
    std::vector<SInt32> lights;
    Object::FindAllDerivedObjects(ClassID(Light), &lights);
    for (SInt32 instanceID : lights)
    {
        PPtr<Object> light;
        light.SetInstanceID(instanceID);
        if (Object* object = light)
            s_LightHaloAndFlareSetup(*object);
    }
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    ReapplyLightHaloAndFlare();
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    ReapplyLightHaloAndFlare();
}

// ---- Fog and ambient ------------------------------------------------------------------------------------

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    ApplyFog();
}

void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = material;
}

void RenderSettings::ApplyFog()
{
    // Switching fog off publishes mode 0 but keeps m_FogMode, so switching it on again brings back
    // the chosen mode.
    const int mode = m_Fog ? m_FogMode : 0;
    SetGlobalFogMode(mode);
    // Tools and loader tests run without a device; there is nothing to publish to then.
    if (!IsGfxDevice())
        return;
    // With fog off the numbers are made neutral as well as the mode, so a shader that still
    // evaluates fog gets none: a density of 0 gives exp(0) = 1, full visibility, at any distance.
    SetBuiltinVector(kShaderVecFogStart, mode != 0 ? m_LinearFogStart : kFogOffStart);
    SetBuiltinVector(kShaderVecFogEnd, mode != 0 ? m_LinearFogEnd : kFogOffEnd);
    SetBuiltinVector(kShaderVecFogDensity, mode != 0 ? m_FogDensity : 0.0f);
    // Converted on the way out, so m_FogColor keeps the value that was set. After a change of the
    // active colour space the device holds the old conversion until ApplyFog runs again.
    const ColorRGBAf color = GammaToActiveColorSpace(m_FogColor);
    float* fogColor = GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kShaderVecFogColor);
    fogColor[0] = color.r;
    fogColor[1] = color.g;
    fogColor[2] = color.b;
    fogColor[3] = color.a;
}

// Unlike ApplyFog this does not check for a device, so the caller must have one. Alpha is halved
// along with the colour: with gamma as the active space, the default (0.2, 0.2, 0.2, 1) is sent as
// (0.1, 0.1, 0.1, 0.5).
void RenderSettings::ApplyAmbient()
{
    const ColorRGBAf color = GammaToActiveColorSpace(m_AmbientLight);
    const float ambient[4] = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f};
    GetGfxDevice().SetAmbient(ambient);
}

// The result runs from 0 (no fog) towards 1 (fog only). With the default density of 0.01, a
// distance of 50 gives scaled = 0.5 and 1 - exp(-0.25), about 0.22; a distance of 100 gives about
// 0.63.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float scaled = m_FogDensity * distance;
    return 1.0f - std::exp(-(scaled * scaled));
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    static PPtr<Texture2D> s_BuiltinSpotCookie;
    static bool s_BuiltinSpotCookieLookedUp = false;
    if (!s_BuiltinSpotCookieLookedUp)
    {
        // Set before the lookup and kept apart from the reference, so a missing resource is
        // searched for once and not again on every call.
        s_BuiltinSpotCookieLookedUp = true;
        s_BuiltinSpotCookie = GetBuiltinResourceManager().GetResource<Texture2D>("Soft.psd");
    }
    return s_BuiltinSpotCookie;
}

RenderSettings& GetRenderSettings()
{
    return static_cast<RenderSettings&>(GetManagerFromContext(ManagerContext::kRenderSettings));
}

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}
