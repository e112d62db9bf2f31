/*
 * Owns a texture's device ID and carries changes of its sampler settings to the device and to the
 * texture environments that sample it. A setter stores its value through StoreTextureSetting and,
 * on a change, calls the virtual ApplySettings, which updates the device texture first and the mip
 * bias of the users second. The process-wide half keeps the anisotropic mode, its limits and the
 * master texture limit in file statics; changing them can walk the existing textures, either to
 * apply their settings again or to re-create their device textures.
 */
#include "Runtime/Graphics/Texture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(Texture)

namespace
{
// Process-wide settings, main thread only.
int s_AnisoMode = kTexAnisoPerTexture;
int s_ForcedMinimumAniso = 9;
int s_GlobalMaximumAniso = 16;
int s_MasterTextureLimit = 0;

// SetAnisotropicLimits puts these in place of -1; they repeat the initial values above, so passing
// -1 twice returns to the starting limits.
const int kDefaultForcedMinimumAniso = 9;
const int kDefaultGlobalMaximumAniso = 16;
} // namespace

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_TexID(CreateTextureIDIfDevice()), m_UVScale(1.0f, 1.0f),
      m_TexelSize(1.0f, 1.0f)
{
}

Texture::~Texture()
{
    ReleaseTextureID();
}

TextureID Texture::CreateTextureIDIfDevice()
{
    // Zero stands for no ID; FreeTextureIDIfDevice relies on it to skip textures made without a
    // device.
    return IsGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

void Texture::FreeTextureIDIfDevice(TextureID& texture)
{
    // The reference is cleared even without a device, so a second release, such as the destructor
    // after MainThreadCleanup, finds zero and does nothing.
    if (texture != 0 && IsGfxDevice())
        GetGfxDevice().FreeTextureID(texture);
    texture = 0;
}

void Texture::ReleaseTextureID()
{
    FreeTextureIDIfDevice(m_TexID);
}

bool Texture::MainThreadCleanup()
{
    ReleaseTextureID();
    return Super::MainThreadCleanup();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    // Outside the linear colour space the device gets 0 whatever is stored: a stored 1 is passed
    // as 1 in linear and as 0 otherwise.
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    NotifyMipBiasChanged();
}

TexEnvTextureValues Texture::GetTexEnvValues() const
{
    TexEnvTextureValues values;
    values.textureID = m_TexID;
    values.dimension = GetDimension();
    values.uvScaleX = m_UVScale.x;
    values.uvScaleY = m_UVScale.y;
    values.mipBias = m_TextureSettings.m_MipBias;
    values.texelSizeX = m_TexelSize.x;
    values.texelSizeY = m_TexelSize.y;
    values.dataWidth = static_cast<float>(GetDataWidth());
    values.dataHeight = static_cast<float>(GetDataHeight());
    return values;
}

void Texture::NotifyMipBiasChanged()
{
    for (TexEnv* texEnv : GetTexEnvUsers())
        texEnv->SetBias(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (TexEnv* texEnv : GetTexEnvUsers())
        texEnv->SetUVScale(m_UVScale.x, m_UVScale.y);
}

TexEnvTexture* ResolveTextureInstanceID(int instanceID)
{
    return PPtr<Texture>::FromInstanceID(instanceID).Get("m_Texture");
}

void* Texture::GetNativeTexturePtr()
{
    return IsGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TexID) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sampler settings
// ---------------------------------------------------------------------------------------------------

namespace
{
// Returns true only when the field changed, which lets the setters skip the device call for an
// equal value. A NaN bias is unequal to itself, so setting it again applies again.
template <class T> bool StoreTextureSetting(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void Texture::SetFilterMode(int mode)
{
    if (StoreTextureSetting(m_TextureSettings.m_FilterMode, mode))
        ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (StoreTextureSetting(m_TextureSettings.m_Aniso, level))
        ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (StoreTextureSetting(m_TextureSettings.m_MipBias, bias))
        ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (StoreTextureSetting(m_TextureSettings.m_WrapMode, mode))
        ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (StoreTextureSetting(m_LightmapFormat, mode))
        ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (StoreTextureSetting(m_ColorSpace, colorSpace))
        ApplySettings();
}

// ---------------------------------------------------------------------------------------------------
// Process-wide settings
// ---------------------------------------------------------------------------------------------------

int Texture::GetAnisoLimit()
{
    return s_AnisoMode;
}

void Texture::SetAnisoLimit(int mode)
{
    SetAnisoLimitForced(mode, false);
}

void Texture::SetAnisoLimitForced(int mode, bool force)
{
    // Force is for calls where the mode is the same but the limits behind it have changed.
    if (mode == s_AnisoMode && !force)
        return;
    s_AnisoMode = mode;
    // With limits of 9 and 16 the three cases give 1 to 1, 1 to 16 and 9 to 16.
    if (mode == kTexAnisoDisable)
        SetGlobalAnisoLimits(1, 1);
    else if (mode == kTexAnisoPerTexture)
        SetGlobalAnisoLimits(1, s_GlobalMaximumAniso);
    else
        SetGlobalAnisoLimits(s_ForcedMinimumAniso, s_GlobalMaximumAniso);

    // The limits are set before the walk, so each ApplySettings runs with the new ones in place.
    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID(Texture), &textures);
    for (Object* texture : textures)
        static_cast<Texture*>(texture)->ApplySettings();
}

void Texture::SetAnisotropicLimits(int forcedMinimum, int globalMaximum)
{
    if (forcedMinimum == -1)
        forcedMinimum = kDefaultForcedMinimumAniso;
    if (globalMaximum == -1)
        globalMaximum = kDefaultGlobalMaximumAniso;
    if (forcedMinimum == s_ForcedMinimumAniso && globalMaximum == s_GlobalMaximumAniso)
        return;
    s_ForcedMinimumAniso = forcedMinimum;
    s_GlobalMaximumAniso = globalMaximum;
    // The mode is unchanged here, so without force the call would return before the new limits
    // were used.
    SetAnisoLimitForced(s_AnisoMode, true);
}

void Texture::SetGlobalAnisoLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum <= 0)
        AssertString("gUserMinAniso < 1");
    if (maximum > 16)
        AssertString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int& minimum, int& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == s_MasterTextureLimit)
        return;
    // Stored before the reload because Texture2D asks for the limit at each upload; without a
    // reload, its textures keep their current levels until they next upload.
    s_MasterTextureLimit = limit;
    if (reloadTextures)
        ReloadAllTextures();
}

void Texture::SetGlobalProperty(FastPropertyName name)
{
    ShaderPropertySheet& globals = GetGlobalProperties();
    // The environment is looked up after the texture is set, and its matrix may still be the one
    // used with the texture that had this name before.
    globals.SetTexture(name, this);
    if (TexEnv* texEnv = globals.GetTexEnv(name))
        texEnv->ResetMatrix();
}

namespace
{
void (*s_AfterReloadAllTextures)() = nullptr;
} // namespace

void Texture::SetAfterReloadAllTextures(void (*callback)())
{
    RecordHookTableInstalled("Texture::AfterReloadAllTextures", callback != nullptr);
    s_AfterReloadAllTextures = callback;
}

void Texture::ReloadAllTextures()
{
    // Every texture in memory, and every one the persistent manager has handed an ID to without its
    // object being read yet: those are read first, and so upload under the new limit as well.
    std::vector<SInt32> instanceIDs;
    // Collected as IDs, not pointers, since the unread textures have no object yet.
    Object::FindAllDerivedObjects(ClassID(Texture), &instanceIDs);
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->FindInstanceIDsOfClass(ClassID(Texture), instanceIDs);
    // Should both searches report an ID, sorting puts the equal values side by side and unique
    // drops the repeat, so no texture reloads twice: 7, 3, 7 becomes 3, 7.
    std::sort(instanceIDs.begin(), instanceIDs.end());
    instanceIDs.erase(std::unique(instanceIDs.begin(), instanceIDs.end()), instanceIDs.end());
    for (SInt32 instanceID : instanceIDs)
    {
        Object* texture = FindOrReadObject(instanceID);
        if (texture != nullptr)
            static_cast<Texture*>(texture)->ReloadToGfxDevice();
    }
    if (s_AfterReloadAllTextures != nullptr)
        s_AfterReloadAllTextures();
}
