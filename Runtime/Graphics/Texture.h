#pragma once
// Texture: the abstract base of every texture kind. It owns the device texture's ID, the sampler
// settings, the usage and colour-space values handed to the device, the UV scale and texel size that
// materials read; and the process-wide anisotropic mode and master texture limit (the number of top
// mip levels every upload skips), with the walk that re-uploads every texture after a reset.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Vector2.h"

class ImageReference;

// Texture environments read a texture through TexEnvTexture and stay on its list of users, so a
// change of mip bias or UV scale reaches every material slot that samples it.
class Texture : public NamedObject, public TexEnvTexture
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)
public:
    Texture(MemLabelId label, ObjectCreationMode mode);

    bool MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;

    // ---- What each kind answers, in slot order ----------------------------------------------------
    virtual int GetDimension() const = 0;
    // Copies image imageIndex into the destination, scaled to its size; false without CPU data.
    virtual bool ExtractImage(ImageReference* destination, int imageIndex = 0) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    // Re-creates the device texture (after a device reset or a master-limit change).
    virtual void ReloadToGfxDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    // Makes the texture the named texture of the global shader properties, with an identity matrix.
    void SetGlobalProperty(FastPropertyName name);
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }

    // ---- Sampler settings: each applies only when the value changes --------------------------------
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetUsageMode() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour space uploads and sampler calls pass: the stored one only in the linear colour space.
    int GetActiveTextureColorSpace() const;

    TexEnvTextureValues GetTexEnvValues() const override;
    // Hand m_MipBias (SetBias) or the UV scale (SetUVScale) to every environment using the texture.
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();

    const Vector2f& GetUVScale() const { return m_UVScale; }
    const Vector2f& GetTexelSize() const { return m_TexelSize; }
    void SetTexelSize(float x, float y) { m_TexelSize = Vector2f(x, y); }

    // The device's own object for the texture, for native plug-ins.
    void* GetNativeTexturePtr();

    // ---- Process-wide settings ----------------------------------------------------------------------
    static int GetAnisoLimit();
    static void SetAnisoLimit(int mode);
    static void SetAnisoLimitForced(int mode, bool force);
    // -1 means the default (9 for the forced minimum, 16 for the maximum).
    static void SetAnisotropicLimits(int forcedMinimum, int globalMaximum);
    static void SetGlobalAnisoLimits(int minimum, int maximum);
    static void GetGlobalAnisoLimits(int& minimum, int& maximum);
    static int GetMasterTextureLimit();
    // With reload, every texture re-uploads under the new limit (ReloadAllTextures).
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    // Every texture in memory, and every texture object of a serialized file that has an instance ID
    // but is not read yet (it is read first), re-creates its device texture.
    static void ReloadAllTextures();
    // Runs after every reload of all textures: procedural materials regenerate their outputs then (their
    // area sits above the textures and installs it). Null: none.
    static void SetAfterReloadAllTextures(void (*callback)());

protected:
    ~Texture() override;

    // Textures exist without a device too (tools, tests): they then have no device texture IDs.
    static TextureID CreateTextureIDIfDevice();
    static void FreeTextureIDIfDevice(TextureID& texture);
    // A texture uploads on awaking when it has data, or when it was read from a file (whatever it holds).
    static bool ShouldUploadOnAwake(bool hasData, AwakeFromLoadMode mode)
    {
        return hasData ||
               (mode != kDefaultAwakeFromLoad && mode != kInstantiateOrCreateFromCodeAwakeFromLoad);
    }

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    int m_LightmapFormat = 0; // usage value handed unchanged to the device with every 2D upload
    int m_ColorSpace = 0;     // 1: the colour data is stored in sRGB
    Vector2f m_UVScale;
    Vector2f m_TexelSize;

private:
    void ReleaseTextureID();
};

// The loaded (or loadable) texture of an instance ID as environments see it; null for anything else.
// The engine installs it as the resolver of saved texture references.
TexEnvTexture* ResolveTextureInstanceID(int instanceID);
