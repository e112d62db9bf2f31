#pragma once
// Light: the component that lights the scene (spot, directional, point or area). An enabled light on
// an active game object sits in the LightManager's list; everything the render loops need per frame
// (final colour, spot factors, texture, keyword, texture-matrix kind) is derived here when the light
// changes, never per object.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

class Flare;
class TexEnvTexture;
class Texture;
struct FastPropertyName;

// Light types; directional is the device's kLightDirectional (1).
enum LightType
{
    kLightSpot = 0,
    kLightPoint = 2,
    kLightArea = 3
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeForcePixel = 1,
    kLightRenderModeForceVertex = 2
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2
};

// How GetLightMatrix builds the light's texture projection.
enum LightTextureMatrixKind
{
    kLightMatrixSpot = 0,
    kLightMatrixPoint = 1,
    kLightMatrixDirectionalCookie = 2,
    kLightMatrixDirectional = 3
};

struct ShadowSettings
{
    int m_Type = 0;              // 0 none; any other value casts shadows
    int m_Resolution = -1;       // -1: the quality level's shadow resolution
    float m_Strength = 1.0f;     // darkness of the shadow
    float m_Bias = 0.05f;        // kept in 0..10
    float m_Softness = 4.0f;     // kept in 1..8
    float m_SoftnessFade = 1.0f; // kept in 0.1..5

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Type, "m_Type", "int", 0x800);
        transfer.TransferWithTypeString(m_Resolution, "m_Resolution", "int");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

class Light : public Behaviour
{
    REGISTER_DERIVED_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

public:
    Light(MemLabelId label, ObjectCreationMode mode);

    // Registers the "OnTransformChanged" handler and creates the light manager; destroys it.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // Drops cookies of the wrong kind and clamps range, angles, cookie size and shadow settings.
    void CheckConsistency() override;
    void Reset() override;

    // ---- Setters (each keeps the derived data and the main light current) -----------------------
    void SetType(int type);
    void SetColor(const ColorRGBAf& color);
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    void SetShadows(int shadowType);
    void SetCookie(Texture* cookie);
    // Nothing when unchanged; else stores and, while the light is in the manager, updates its flare.
    void SetFlare(Flare* flare);
    // The script bindings write these fields themselves and then refresh what depends on them.
    void SetRange(float range) { m_Range = range; }
    void SetSpotAngle(float angle) { m_SpotAngle = angle; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
    void SetCookieSize(float size) { m_CookieSize = size; }
    void SetLightmapping(int mode) { m_Lightmapping = mode; }
    void SetActuallyLightmapped(bool baked) { m_ActuallyLightmapped = baked; }
    ShadowSettings& GetShadowSettings() { return m_Shadows; }
    void InvalidateVertexLightCache() { m_VertexLightValid = false; }

    // ---- Stored values -----------------------------------------------------------------------------
    int GetType() const { return m_Type; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    float GetIntensity() const { return m_Intensity; }
    float GetRange() const { return m_Range; }
    float GetSpotAngle() const { return m_SpotAngle; }
    float GetCookieSize() const { return m_CookieSize; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    int GetShadows() const { return m_Shadows.m_Type; }
    // The colour's luminance times the intensity: how bright the light looks, for ranking lights.
    float GetLuminance() const;
    Texture* GetCookie() const;
    bool HasCookie() const { return m_Cookie.GetInstanceID() != 0; }
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    int GetRenderMode() const { return m_RenderMode; }
    UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
    int GetLightmappingRaw() const { return m_Lightmapping; }
    // 2 for area lights; the stored mode when the light was baked; else 0.
    int GetLightmappingForRender() const;
    // Its m_Resolution, or the current quality level's shadow resolution when that is -1.
    int GetShadowResolution() const;

    // ---- Derived data ------------------------------------------------------------------------------
    // Final colour, spot factors, light texture, keyword and texture-matrix kind from the stored values.
    void Precalc();
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int GetLightTextureID() const { return m_LightTextureInstanceID; }
    int GetTextureMatrixKind() const { return m_TextureMatrixKind; }
    int GetKeywordIndex() const { return m_KeywordIndex; }
    // The cached transform values, refreshed while the light is in the manager.
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The transform's forward (0, 0, 1) direction in world space.
    const Vector3f& GetWorldForward() const { return m_WorldForward; }
    // The light's normalized screen rectangle (x, y, width, height) of the current camera's culling.
    const float* GetScreenRect() const { return m_ScreenRect; }
    void SetScreenRect(float x, float y, float width, float height);

    // The texture projection "_LightMatrix0" from a world-to-light matrix; out untouched for a
    // directional light without cookie.
    void GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // GetLightMatrix of the cached world-to-light matrix, or null for a directional light without cookie.
    // Every pass the light lights sets it: it is remade only when the matrix, range, spot cotangent,
    // cookie size or kind it was made from differ (main thread: it is kept in the light).
    const Matrix4x4f* GetCachedLightMatrix() const;
    // Keyword bits 0..4 of the global set cleared, the light's own set.
    void SetLightKeyword() const;
    // "_LightColor0" = final colour x scale; the light texture bound as "_LightTexture0".
    void SetLightColorAndTexture(float scale) const;
    // The same with "_LightColor0"'s storage looked up by the caller.
    void SetLightColorAndTexture(float scale, float* lightColorParam) const;
    // Only the colour part: final colour x scale into lightColorParam.
    void SetLightColor(float scale, float* lightColorParam) const;
    // The light texture (cookie or attenuation) the instance ID names; null when none is loaded.
    TexEnvTexture* ResolveLightTexture() const;
    // "_LightTexture0", the global property a light's texture is bound as.
    static FastPropertyName GetLightTextureName();
    void SetupVertexLight(GfxVertexLight& out) const;
    // The cached vertex-light record (filled when stale) handed to the device as light index.
    void SetAsVertexLight(int index);
    bool IsValidToRender() const;
    // While the light is in the manager and draws a halo: its halo record (taken when it has none) gets
    // the light's position, colour and range scaled by the scene's halo strength; otherwise the record
    // goes.
    void UpdateHalo();
    // While the light is in the manager and its flare resolves: its flare record (taken when it has
    // none) follows the light, at the scene's flare strength; otherwise the record goes.
    void UpdateFlare();
    void SetDrawHalo(bool drawHalo);
    bool GetDrawHalo() const { return m_DrawHalo; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    // k = 25 / range^2 of the attenuation 1 / (1 + k d2): the light is down to 1/26 at its range. The
    // vertex lights and the CPU ranking both use it, so they fade alike.
    float GetQuadraticAttenuation() const { return 25.0f / (m_Range * m_Range); }
    // 1 / (1 + k d2) with k the quadratic attenuation.
    float AttenuateApprox(float squaredDistance) const;

    // The manager's list links; null while not registered.
    Light* m_PrevInList = nullptr;
    Light* m_NextInList = nullptr;
    bool m_InManagerList = false;

protected:
    ~Light() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void OnTransformChanged(void* receiver, int messageIndex, MessageData& data);
    void RefreshCachedTransform();
    void CalculateSpotFactors();
    void NotifyManagerOfChange();

    // ---- Serialized ---------------------------------------------------------------------------------
    int m_Type;
    ColorRGBAf m_Color; // as authored (gamma space)
    float m_Intensity;  // 0..8
    float m_Range;      // world units, spot and point lights
    float m_SpotAngle;  // full cone angle in degrees, 1..179
    float m_CookieSize; // world size of a directional cookie's tile
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie; // cube map for point lights, square 2D texture for spot lights
    bool m_DrawHalo;
    bool m_ActuallyLightmapped; // set when the light was baked
    PPtr<Flare> m_Flare;
    int m_RenderMode;
    BitField m_CullingMask;
    int m_Lightmapping;

    // ---- Runtime -------------------------------------------------------------------------------------
    Matrix4x4f m_WorldToLocalMatrix; // without scale
    Vector3f m_WorldPosition;
    Vector3f m_WorldForward; // read per lit object by the base pass and SH: kept, not queried
    ColorRGBAf m_FinalColor; // active colour space, times intensity
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int m_LightTextureInstanceID; // cookie or attenuation texture; 0 none
    int m_TextureMatrixKind;
    int m_KeywordIndex; // 0..4: SPOT, DIRECTIONAL, DIRECTIONAL_COOKIE, POINT, POINT_COOKIE
    GfxVertexLight m_CachedVertexLight;
    bool m_VertexLightValid;
    float m_ScreenRect[4];
    int m_HaloHandle = 0;   // in the scene's halo manager; 0 for none
    int m_FlareHandle = -1; // in the flare manager; -1 for none
    // GetCachedLightMatrix's result and what it was made from; kind -1: not made yet.
    struct LightMatrixCache
    {
        Matrix4x4f worldToLight;
        float range, cotanHalfSpotAngle, cookieSize;
        int kind = -1;
        Matrix4x4f matrix;
    };
    mutable LightMatrixCache m_LightMatrixCache;
};
