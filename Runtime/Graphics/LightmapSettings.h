#pragma once
// LightmapSettings (class 157, the level manager in context slot 20): the scene's baked lightmaps, its
// baked light probes and the lightmap mode. Renderers name a lightmap by index; the render loops bind
// the device textures of that entry from the cache kept here.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <vector>

class Texture2D;

// One lightmap entry.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;         // the far (or only) lightmap
    PPtr<Texture2D> m_IndirectLightmap; // the near lightmap of dual lightmapping
    PPtr<Texture2D> m_ThirdLightmap;    // set by scripts only; not stored

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The baked light probes asset (class 197), held by instance ID.
struct LightProbesReference
{
    SInt32 instanceID = 0;

    static const char* GetTypeString() { return "PPtr<LightProbes>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The device textures of one entry; 0 where the handle is empty or its texture missing.
struct LightmapTextureIDs
{
    TextureID lightmap;
    TextureID indirectLightmap;
    TextureID thirdLightmap;
};

class LightmapSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kSingleLightmapsMode = 0,
        kDualLightmapsMode = 1,
        kDirectionalLightmapsMode = 2,
        // Appending stops here; renderers keep their index in a byte where 255 means none.
        kMaxLightmaps = 254
    };

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);

    // Installs the level loader's access to the lightmaps of an additively loaded level.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the whole list, third handles included.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Adds the entries of an additively loaded level, as many as the limit leaves room for.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(int colorSpace) { m_BakedColorSpace = colorSpace; }
    // Dual lightmaps in the forward path: only in dual mode, and only when asked for.
    bool GetUseDualLightmapsInForward() const;
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    SInt32 GetLightProbesInstanceID() const { return m_LightProbes.instanceID; }
    void SetLightProbesInstanceID(SInt32 instanceID) { m_LightProbes.instanceID = instanceID; }

    // One entry per lightmap, as of the last change to the list.
    const std::vector<LightmapTextureIDs>& GetLightmapTextureIDs() const { return m_TextureIDs; }

protected:
    ~LightmapSettings() override = default;

private:
    void RebuildTextureIDs();

    LightProbesReference m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode;   // kSingleLightmapsMode, kDualLightmapsMode or kDirectionalLightmapsMode
    int m_BakedColorSpace; // the colour space the lightmaps were baked in
    bool m_UseDualLightmapsInForward;
    std::vector<LightmapTextureIDs> m_TextureIDs; // run time: the device textures of m_Lightmaps
};

// The scene's lightmap settings; null before a level is loaded.
LightmapSettings* GetLightmapSettingsPtr();
LightmapSettings& GetLightmapSettings();
