#pragma once
// RenderSettings: the scene's fog, ambient light, halo and flare strength, halo texture, spot cookie
// and skybox material (one per loaded scene, manager slot 18). It publishes fog to the graphics device
// as built-in shader values whenever a fog field changes; the ambient colour is pushed per camera by
// the render loops (ApplyAmbient).

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class Material;
class Texture2D;

class RenderSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    // Registers the stored name "m_Ambient" of the ambient colour.
    static void InitializeClass();

    void Reset() override;
    // Fog density and halo strength kept in 0..1.
    void CheckConsistency() override;
    // Sets the light attenuation and halo falloff textures, publishes fog, switches the fixed-function
    // lights off and, unless a scene loads (its lights set themselves up as they wake), sets up the
    // lights' halos and flares again.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // Fog: each setter stores without checks and publishes the fog.
    void SetUseFog(bool fog);
    void SetFogMode(int mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    // Stored only; the render loops push it per camera.
    void SetAmbientLight(const ColorRGBAf& color);
    // Store the strength and set up every light's halo and flare again.
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetSkyboxMaterial(Material* material);

    bool GetUseFog() const { return m_Fog; }
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    PPtr<Material> GetSkyboxMaterial() const { return m_SkyboxMaterial; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    PPtr<Texture2D> GetHaloTexture() const { return m_HaloTexture; }
    PPtr<Texture2D> GetSpotCookie() const { return m_SpotCookie; }
    // The scene's spot cookie, else the built-in soft cookie (looked up once per process; null when the
    // built-in resources lack it).
    Texture2D* GetDefaultSpotCookie() const;

    // The current fog mode (0 with fog off) and the fog start, end, density and colour on the device.
    void ApplyFog();
    // Half the ambient colour, in the active colour space, as the device's ambient.
    void ApplyAmbient();
    // 1 - exp(-(density * distance)^2) with fog on, else 0, whatever the fog mode.
    float CalcFogFactor(float distance) const;

    // Sets up the halo and the flare of one light (an object of class Light or derived). Lights live
    // above this layer: the light class hands its setup in when it is initialized, and takes it back
    // (null) at its cleanup.
    typedef void (*LightHaloAndFlareSetup)(Object& light);
    static void SetLightHaloAndFlareSetup(LightHaloAndFlareSetup setup);
    // Runs the light setup on every light object there is (none before the setup is handed in).
    static void ReapplyLightHaloAndFlare();

protected:
    ~RenderSettings() override = default;

private:
    bool m_Fog;
    ColorRGBAf m_FogColor;
    int m_FogMode; // 1 linear, 2 exponential, 3 exponential squared
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight; // gamma space
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    PPtr<Texture2D> m_HaloTexture; // empty: the built-in falloff
    PPtr<Texture2D> m_SpotCookie;
};

RenderSettings& GetRenderSettings();
// Null while no scene is loaded.
RenderSettings* GetRenderSettingsPtr();
