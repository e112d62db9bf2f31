/*
 * Turns a light's stored settings and its transform into what rendering needs: a keyword, a
 * texture, a light matrix, a final colour and a fixed-function vertex light. Setters and load
 * steps change the stored values, then Precalc derives the rest and pushes the halo and flare to
 * their managers. The light matrix and the vertex light are built later, on first use, and kept
 * until an input changes. World position, forward and matrix are copies taken from the transform,
 * so they must be refreshed before anything derived from them is used. Registration with the light
 * manager brackets the time in which halo and flare handles exist.
 */
#include "Runtime/Camera/Lighting/Light.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Drawing/FlareManager.h"
#include "Runtime/Camera/Drawing/HaloManager.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_CLASS_WITH_CALLBACKS(Light, &Light::InitializeClass, nullptr, &Light::CleanupClass)

namespace
{
// The light keywords are the first five of the keyword registry.
const int kLightKeywordCount = 5;
// These values are bit positions in the global keyword set, and SetLightKeyword clears positions 0
// to 4 as one group, so they must stay below kLightKeywordCount and match the registry's order.
const int kKeywordSpot = 0;
const int kKeywordDirectional = 1;
const int kKeywordDirectionalCookie = 2;
const int kKeywordPoint = 3;
const int kKeywordPointCookie = 4;
const float kMaxLightIntensity = 8.0f;

float ClampLightValue(float value, float low, float high)
{
    return ClampNaNToLow(value, low, high);
}

// Intensity and colour feed the shaders as they are: a stored light is held to the intensity setter's
// range, and a colour component that is NaN or negative becomes 0, each change logged.
void CheckLightColorAndIntensity(ColorRGBAf& color, float& intensity, int instanceID)
{
    const float clampedIntensity = ClampLightValue(intensity, 0.0f, kMaxLightIntensity);
    // NaN compares unequal to everything, itself included, so a NaN intensity is logged here as
    // well as one out of range.
    if (!(clampedIntensity == intensity))
        DebugStringToFile(Format("Light intensity %g is outside 0 to %g and was set to %g", intensity,
                                 kMaxLightIntensity, clampedIntensity),
                          0, "", __LINE__, kWarning, instanceID);
    intensity = clampedIntensity;
    float* components[4] = {&color.r, &color.g, &color.b, &color.a};
    // The negated test catches NaN, which "less than 0" would let through. There is no upper
    // limit, so components above 1 are kept.
    for (float* component : components)
        if (!(*component >= 0.0f))
        {
            DebugStringToFile(
                Format("Light colour component %g is not a number of 0 or more and was set to 0", *component),
                0, "", __LINE__, kWarning, instanceID);
            *component = 0.0f;
        }
}
} // namespace

// The texture ID of 0 and the directional keyword are placeholders that do not match the point
// type; Precalc has to run before the light is drawn. The spot factors are the exception and are
// worked out in the body.
Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Type(kLightPoint), m_Color(1, 1, 1, 1), m_Intensity(1.0f), m_Range(10.0f),
      m_SpotAngle(30.0f), m_CookieSize(10.0f), m_DrawHalo(false), m_ActuallyLightmapped(false),
      m_RenderMode(kLightRenderModeAuto), m_Lightmapping(kLightmappingAuto),
      m_WorldToLocalMatrix(Matrix4x4f::identity), m_WorldPosition(0, 0, 0), m_WorldForward(0, 0, 1),
      m_FinalColor(1, 1, 1, 1), m_CotanHalfSpotAngle(0.0f), m_InvCosHalfSpotAngle(0.0f),
      m_LightTextureInstanceID(0), m_TextureMatrixKind(kLightMatrixPoint),
      m_KeywordIndex(kKeywordDirectional), m_CachedVertexLight(),
      m_VertexLightValid(false), m_ScreenRect{0, 0, 0, 0}
{
    m_CullingMask.m_Bits = ~0u;
    CalculateSpotFactors();
}

Light::~Light()
{
    // A light destroyed while still listed would leave the manager with a dangling pointer.
    if (m_InManagerList)
        GetLightManager().RemoveLight(this);
}

namespace
{
// RenderSettings calls this through a plain Object reference, and the cast is unchecked, so the
// object passed must be a Light.
void SetupLightHaloAndFlare(Object& object)
{
    Light& light = static_cast<Light&>(object);
    light.UpdateHalo();
    light.UpdateFlare();
}
} // namespace

void Light::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(Light), kOnTransformChanged, &Light::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
    CreateLightManager();
    RenderSettings::SetLightHaloAndFlareSetup(&SetupLightHaloAndFlare);
}

void Light::CleanupClass()
{
    // The callback is withdrawn before the manager goes, the reverse of the order in
    // InitializeClass.
    RenderSettings::SetLightHaloAndFlareSetup(nullptr);
    DestroyLightManager();
}

// The order of these calls is the stored layout for the streamed readers and writers, so a field
// that is moved, added or removed needs a new version and a branch for older data.
template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.TransferWithTypeString(m_Type, "m_Type", "int", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", 0x800);
    // Must be read before the cookie size, which old data derive from it: a stored angle of 30
    // gives a cookie size of 60.
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", 0x800);
    // Lights stored before the cookie size existed tiled directional cookies by the spot angle.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_CookieSize = m_SpotAngle * 2.0f;
    else
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", 0x800);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    // Pads after the two bools above, so that the flare reference starts on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.TransferWithTypeString(m_RenderMode, "m_RenderMode", "int");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.TransferWithTypeString(m_Lightmapping, "m_Lightmapping", "int");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(Light)

// ---- Lifecycle
// ----------------------------------------------------------------------------------------------------

void Light::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    // Needs the spot angle set above. The final colour, texture and keyword are not derived here
    // and keep their earlier values until Precalc runs.
    CalculateSpotFactors();
    m_RenderMode = kLightRenderModeAuto;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask.m_Bits = ~0u;
    m_Lightmapping = kLightmappingAuto;
}

// Repairs stored values in place but derives nothing from them, so a caller that changes a live
// light follows it with Precalc, as SetCookie does.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    CheckLightColorAndIntensity(m_Color, m_Intensity, GetInstanceID());
    Texture* cookie = GetCookie();
    if (cookie != nullptr)
    {
        const bool isCube = cookie->GetClassID() == ClassID(Cubemap);
        // A point light needs a cubemap and the other types need anything but one. A 2D texture on
        // a point light gives true != false, so the cookie is dropped.
        if ((m_Type == kLightPoint) != isCube)
        {
            m_Cookie = PPtr<Texture>();
            cookie = nullptr;
        }
    }
    // Looks at a cookie that passed the test above; one already dropped is null here and causes no
    // second message.
    if (cookie != nullptr && m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
    {
        ErrorStringObject("Spotlight cookies must be square (width and height must be equal)",
                          GetInstanceID());
        m_Cookie = PPtr<Texture>();
    }
    // A range of 0 is accepted here although GetLightMatrix divides by it; IsValidToRender is the
    // test that rejects such a light.
    m_Range = std::max(m_Range, 0.0f);
    // Keeps the half angle between 0.5 and 89.5 degrees, where neither the tangent nor the cosine
    // that CalculateSpotFactors divides by is zero.
    m_SpotAngle = ClampLightValue(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = ClampLightValue(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = ClampLightValue(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = ClampLightValue(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // For a light that is already registered and was changed by something other than a disk load,
    // the cached transform and the manager's choice of main light may be out of date.
    if ((awakeMode & kDidLoadFromDisk) == 0 && IsAddedToManager())
    {
        RefreshCachedTransform();
        GetLightManager().UpdateMainLight(this);
    }
    m_VertexLightValid = false;
    Precalc();
}

void Light::AddToManager()
{
    // Comes before AddLight so that the manager never sees a light with an old position or
    // direction.
    RefreshCachedTransform();
    GetLightManager().AddLight(this);
    UpdateHalo();
    UpdateFlare();
}

// Both handles return to their "none" values, 0 for the halo and -1 for the flare, so a second
// call deletes nothing twice.
void Light::RemoveFromManager()
{
    if (m_InManagerList)
        GetLightManager().RemoveLight(this);
    // The halo manager may already be gone, in which case the handle is simply forgotten.
    if (HaloManager* halos = GetHaloManagerPtr(); halos != nullptr && m_HaloHandle != 0)
        halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
    if (m_FlareHandle != -1)
        FlareManager::Get().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

// Brings the halo in line with the current state by creating, updating or deleting it, so callers
// need not check first whether the light is registered or has a halo.
void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManagerPtr();
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (halos == nullptr)
    {
        m_HaloHandle = 0;
        return;
    }
    if (!m_DrawHalo || !IsAddedToManager() || settings == nullptr)
    {
        if (m_HaloHandle != 0)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
        return;
    }
    if (m_HaloHandle == 0)
        m_HaloHandle = halos->AddHalo();
    const float strength = settings->GetHaloStrength();
    // Uses the stored colour, not the final one, so no colour space conversion applies. With
    // intensity 2, strength 0.5 and alpha 0.5 the factor is 0.5; the halo's size scales with
    // strength too, so a range of 10 gives 5.
    const ColorRGBA32 color(m_Color * (m_Intensity * strength * m_Color.a));
    GameObject& gameObject = GetGameObject();
    // The mask on the layer keeps the shift below the 32 bits of the value; layer 5 gives 0x20.
    halos->UpdateHalo(m_HaloHandle, gameObject.GetComponent<Transform>().GetPosition(), color, m_Range * strength,
                      1u << (gameObject.GetLayer() & 31));
}

void Light::UpdateFlare()
{
    // An unregistered light is treated as having no flare, so the branch below also removes the
    // flare of a light that has been taken out.
    Flare* flare = IsAddedToManager() ? static_cast<Flare*>(m_Flare) : nullptr;
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (flare == nullptr || settings == nullptr)
    {
        if (m_FlareHandle != -1)
            FlareManager::Get().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
        return;
    }
    FlareManager& manager = FlareManager::Get();
    if (m_FlareHandle == -1)
        m_FlareHandle = manager.AddFlare();
    const bool directional = m_Type == kLightDirectional;
    GameObject& gameObject = GetGameObject();
    const Transform& transform = gameObject.GetComponent<Transform>();
    // A directional light has no place, so the manager receives its world forward vector in the
    // position argument, told apart by the directional flag.
    const Vector3f position = directional ? transform.TransformDirection(Vector3f(0, 0, 1)) : transform.GetPosition();
    // Lights ignore layers 1 and 2 as a new lens flare does.
    manager.UpdateFlare(m_FlareHandle, flare, position, directional, settings->GetFlareStrength(), m_FinalColor,
                        1u << (gameObject.GetLayer() & 31), 6);
}

void Light::SetFlare(Flare* flare)
{
    const PPtr<Flare> handle(flare);
    if (handle == m_Flare)
        return;
    m_Flare = handle;
    if (IsAddedToManager())
        UpdateFlare();
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    UpdateHalo();
}

// An unregistered light just drops its vertex light, since AddToManager refreshes the cached
// transform later. For a registered one Precalc is run mainly for its last steps, which move the
// halo and flare.
void Light::OnTransformChanged(void* receiver, int, MessageData&)
{
    Light& light = *static_cast<Light*>(receiver);
    if (light.IsAddedToManager())
    {
        light.RefreshCachedTransform();
        light.Precalc();
    }
    light.m_VertexLightValid = false;
}

// Without a transform the previous values stay. The matrix leaves out scale, so scaling the object
// does not change the light's range or cookie size.
void Light::RefreshCachedTransform()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    transform->GetWorldToLocalMatrixNoScale(m_WorldToLocalMatrix);
    m_WorldPosition = transform->GetPosition();
    m_WorldForward = transform->TransformDirection(Vector3f(0, 0, 1));
}

// ---- Setters
// ------------------------------------------------------------------------------------------------------

void Light::NotifyManagerOfChange()
{
    // Dropping the vertex light only marks it, and SetAsVertexLight rebuilds it when next needed.
    // Precalc runs before the manager is told, so the manager works with current derived values.
    m_VertexLightValid = false;
    Precalc();
    if (m_InManagerList)
        GetLightManager().UpdateMainLight(this);
}

void Light::SetType(int type)
{
    m_Type = type;
    NotifyManagerOfChange();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    NotifyManagerOfChange();
}

void Light::SetIntensity(float intensity)
{
    // Clamps to the same 0 to 8 as CheckLightColorAndIntensity, but without a log message.
    m_Intensity = ClampLightValue(intensity, 0.0f, kMaxLightIntensity);
    NotifyManagerOfChange();
}

// Nothing in Precalc or the vertex light depends on the shadow type, so informing the manager is
// enough.
void Light::SetShadows(int shadowType)
{
    m_Shadows.m_Type = shadowType;
    if (m_InManagerList)
        GetLightManager().UpdateMainLight(this);
}

void Light::SetCookie(Texture* cookie)
{
    const PPtr<Texture> handle(cookie);
    if (handle == m_Cookie)
        return;
    m_Cookie = handle;
    // May drop the cookie just set, for example a 2D texture on a point light. Precalc has to
    // follow so that it picks the texture and keyword for the cookie that is left.
    CheckConsistency();
    Precalc();
}

void Light::SetScreenRect(float x, float y, float width, float height)
{
    m_ScreenRect[0] = x;
    m_ScreenRect[1] = y;
    m_ScreenRect[2] = width;
    m_ScreenRect[3] = height;
}

// ---- Stored values
// ------------------------------------------------------------------------------------------------

Texture* Light::GetCookie() const
{
    return m_Cookie.Get();
}

float Light::GetLuminance() const
{
    // The weights add up to 1, so a white light of intensity 2 has luminance 2. The stored colour
    // is used, before any colour space conversion.
    return (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b) * m_Intensity;
}

// The stored mode counts only once the light has really been baked; until then it renders as
// realtime. Area lights are baked only, whatever is stored.
int Light::GetLightmappingForRender() const
{
    if (m_Type == kLightArea)
        return kLightmappingBakedOnly;
    return m_ActuallyLightmapped ? m_Lightmapping : kLightmappingRealtimeOnly;
}

int Light::GetShadowResolution() const
{
    // A resolution of -1 means the light follows the current quality level; without quality
    // settings the result is 0.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

// ---- Derived data
// -------------------------------------------------------------------------------------------------

void Light::CalculateSpotFactors()
{
    // Converts half the full cone angle to radians. A 90 degree spot gives 45 degrees, a cotangent
    // of 1 and an inverse cosine of about 1.414.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * kPI;
    m_CotanHalfSpotAngle = 1.0f / std::tan(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);
}

// Must run after a change of type, cookie, colour, intensity, range or spot angle. It stores
// texture instance IDs rather than pointers, with 0 for none; ResolveLightTexture looks them up at
// use.
void Light::Precalc()
{
    const int cookieID = m_Cookie.GetInstanceID();
    switch (m_Type)
    {
    case kLightSpot:
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        const Texture2D* defaultCookie =
            cookieID == 0 && settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
        const int defaultCookieID = defaultCookie != nullptr ? defaultCookie->GetInstanceID() : 0;
        // The light's own cookie wins over the scene's default one. Both cases share one keyword,
        // unlike directional and point lights, whose keyword depends on having a cookie.
        m_LightTextureInstanceID = cookieID != 0 ? cookieID : defaultCookieID;
        m_TextureMatrixKind = kLightMatrixSpot;
        m_KeywordIndex = kKeywordSpot;
        break;
    }
    case kLightDirectional:
        m_LightTextureInstanceID = cookieID;
        m_TextureMatrixKind = cookieID != 0 ? kLightMatrixDirectionalCookie : kLightMatrixDirectional;
        m_KeywordIndex = cookieID != 0 ? kKeywordDirectionalCookie : kKeywordDirectional;
        break;
    case kLightPoint:
    {
        Texture2D* attenuation = GetBuiltinAttenuationTexture();
        const int attenuationID = attenuation != nullptr ? attenuation->GetInstanceID() : 0;
        // Without a cookie the texture slot carries the built-in attenuation texture instead.
        m_LightTextureInstanceID = cookieID != 0 ? cookieID : attenuationID;
        m_TextureMatrixKind = kLightMatrixPoint;
        m_KeywordIndex = cookieID != 0 ? kKeywordPointCookie : kKeywordPoint;
        break;
    }
    // Other types, such as area lights, keep the texture, matrix kind and keyword they had before.
    default:
        break;
    }
    // The conversion comes before the multiplication because it is not linear: in linear space a
    // stored 0.5 at intensity 2 becomes roughly 0.4, while converting the product 1.0 would give
    // 1.0.
    m_FinalColor = GammaToActiveColorSpace(m_Color) * m_Intensity;
    CalculateSpotFactors();
    // These come after the final colour, which UpdateFlare passes on.
    UpdateHalo();
    UpdateFlare();
}

// Expects a non-zero range. For a matrix kind without a case here the output is left untouched,
// which is why GetCachedLightMatrix returns early for plain directional lights.
void Light::GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    const float invRange = 1.0f / m_Range;
    Matrix4x4f temp;
    switch (m_TextureMatrixKind)
    {
    case kLightMatrixSpot:
    {
        Matrix4x4f projection = Matrix4x4f::identity;
        // Makes w equal to z times twice the tangent of the half angle, so x/w and y/w run from
        // -0.5 to 0.5 across the cone. At 90 degrees the factor is 2, and a point on the edge with
        // x = z lands on 0.5.
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(invRange, invRange, invRange));
        MultiplyMatrices4x4(projection, scale, temp);
        MultiplyMatrices4x4(temp, worldToLight, out);
        break;
    }
    case kLightMatrixPoint:
    {
        // Scales light space so that the range becomes length 1: with range 10, a point 5 units
        // away ends at length 0.5.
        Matrix4x4f scale;
        scale.SetScale(Vector3f(invRange, invRange, invRange));
        MultiplyMatrices4x4(scale, worldToLight, out);
        break;
    }
    case kLightMatrixDirectionalCookie:
    {
        // Maps one cookie tile to 0..1 around the light's axis and flattens z to 0. With size 10,
        // x = -5 gives 0 and x = 5 gives 1; the offset of 0.5 is applied after the scale, so it is
        // in texture units.
        const float invSize = 1.0f / m_CookieSize;
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scale;
        scale.SetScale(Vector3f(invSize, invSize, 0.0f));
        MultiplyMatrices4x4(translate, scale, temp);
        MultiplyMatrices4x4(temp, worldToLight, out);
        break;
    }
    default:
        break;
    }
}

// Returns null for a directional light without a cookie, which has no light matrix. Otherwise the
// pointer refers to the light's own cache, whose contents are overwritten when an input changes.
const Matrix4x4f* Light::GetCachedLightMatrix() const
{
    if (m_TextureMatrixKind == kLightMatrixDirectional)
        return nullptr;
    // The cache key holds each input that GetLightMatrix reads. A new input must be both compared
    // and stored here, or an outdated matrix would be returned.
    LightMatrixCache& cache = m_LightMatrixCache;
    // Compared bit for bit: a NaN input remakes the matrix rather than keeping one made from another.
    const bool same =
        cache.kind == m_TextureMatrixKind && std::memcmp(&cache.range, &m_Range, sizeof(float)) == 0 &&
        std::memcmp(&cache.cotanHalfSpotAngle, &m_CotanHalfSpotAngle, sizeof(float)) == 0 &&
        std::memcmp(&cache.cookieSize, &m_CookieSize, sizeof(float)) == 0 &&
        std::memcmp(cache.worldToLight.GetPtr(), m_WorldToLocalMatrix.GetPtr(), sizeof(float) * 16) == 0;
    if (!same)
    {
        GetLightMatrix(m_WorldToLocalMatrix, cache.matrix);
        cache.worldToLight = m_WorldToLocalMatrix;
        cache.range = m_Range;
        cache.cotanHalfSpotAngle = m_CotanHalfSpotAngle;
        cache.cookieSize = m_CookieSize;
        cache.kind = m_TextureMatrixKind;
    }
    return &cache.matrix;
}

void Light::SetLightKeyword() const
{
    // Five keywords give the mask 11111 in binary. Clearing the whole group first leaves exactly
    // one light keyword on, whatever the previous light set, and the other keywords keep their
    // state.
    const ShaderKeywordSet lightKeywords = (ShaderKeywordSet(1) << kLightKeywordCount) - 1;
    g_ShaderKeywords = (g_ShaderKeywords & ~lightKeywords) | ShaderKeywordBit(m_KeywordIndex);
}

void Light::SetLightColorAndTexture(float scale) const
{
    SetLightColorAndTexture(scale, GetLightingVector(kLightingLightColor0));
}

// If the texture cannot be resolved, the global property keeps whatever was set before.
void Light::SetLightColorAndTexture(float scale, float* value) const
{
    SetLightColor(scale, value);
    if (TexEnvTexture* texture = ResolveLightTexture())
        GetGlobalProperties().SetTexture(GetLightTextureName(), texture);
}

FastPropertyName Light::GetLightTextureName()
{
    // The name is set on the first call instead of during static initialisation, and later calls
    // reuse it.
    static FastPropertyName name;
    if (!name.IsValid())
        name.SetName("_LightTexture0");
    return name;
}

// The target must have room for four floats. The scale also applies to the final colour's alpha.
void Light::SetLightColor(float scale, float* value) const
{
    const ColorRGBAf color = m_FinalColor * scale;
    value[0] = color.r;
    value[1] = color.g;
    value[2] = color.b;
    value[3] = color.a;
}

TexEnvTexture* Light::ResolveLightTexture() const
{
    return ResolveTextureInstanceID(m_LightTextureInstanceID);
}

// The fourth position component tells the kinds apart: 1 marks a place, 0 a direction. Directional
// lights therefore put their forward vector in the position slot, with no attenuation, and a spot
// angle of -1 stands for no cone.
void Light::SetupVertexLight(GfxVertexLight& out) const
{
    out.type = m_Type;
    const float quadAtten = GetQuadraticAttenuation();
    const Vector3f forward = GetWorldForward();
    switch (m_Type)
    {
    case kLightSpot:
        out = {{m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f},
               {forward.x, forward.y, forward.z, 0.0f},
               {},
               0.0f,
               quadAtten,
               m_SpotAngle,
               m_Type};
        break;
    case kLightDirectional:
        out = {{forward.x, forward.y, forward.z, 0.0f}, {1, 0, 0, 0}, {}, 0.0f, 0.0f, -1.0f, m_Type};
        break;
    case kLightPoint:
        out = {{m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f},
               {1, 0, 0, 0},
               {},
               0.0f,
               quadAtten,
               -1.0f,
               m_Type};
        break;
    // Nothing positional is written for an area light, so those fields keep what the caller passed
    // in.
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
    // Set after the switch because the assignments above replace the whole struct, zeroing colour
    // and range.
    out.color[0] = m_FinalColor.r;
    out.color[1] = m_FinalColor.g;
    out.color[2] = m_FinalColor.b;
    out.color[3] = m_FinalColor.a;
    out.range = m_Range;
}

void Light::SetAsVertexLight(int index)
{
    // The flag is cleared by AwakeFromLoad, OnTransformChanged and NotifyManagerOfChange. Any
    // other code that changes a value SetupVertexLight reads must clear it too, or the device gets
    // old data.
    if (!m_VertexLightValid)
    {
        SetupVertexLight(m_CachedVertexLight);
        m_VertexLightValid = true;
    }
    GetGfxDevice().SetLight(index, m_CachedVertexLight);
}

// Rejects ranges that would make the inverse range in GetLightMatrix infinite or huge. Directional
// and area lights do not depend on range here and pass.
bool Light::IsValidToRender() const
{
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8f;
    return true;
}

float Light::AttenuateApprox(float squaredDistance) const
{
    // Takes the squared distance to spare a square root. The result is 1 at the light and 0.5
    // where the factor times the squared distance is 1; it has no cutoff, so it stays above 0 at
    // the edge of the range.
    return 1.0f / (1.0f + GetQuadraticAttenuation() * squaredDistance);
}
