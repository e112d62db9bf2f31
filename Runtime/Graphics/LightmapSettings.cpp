/*
 * Keeps a scene's list of lightmaps together with a parallel cache of their device texture IDs.
 * Loading, replacing and appending each end by rebuilding the cache, so that both can be read with
 * the same index. The level loader merges the lightmaps of additively loaded levels through a
 * table of plain functions, which is installed when the class is initialised and withdrawn at its
 * cleanup.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

IMPLEMENT_CLASS_WITH_CALLBACKS(LightmapSettings, &LightmapSettings::InitializeClass, nullptr,
                               &LightmapSettings::CleanupClass)

namespace
{
int LoaderLightmapCount(Object& settings)
{
    // The loader passes plain Object references and the cast is unchecked, so the object must be a
    // LightmapSettings; the same holds for the two functions below.
    return int(static_cast<LightmapSettings&>(settings).GetLightmaps().size());
}

int LoaderLightmapsMode(Object& settings)
{
    return static_cast<LightmapSettings&>(settings).GetLightmapsMode();
}

void LoaderAppendLightmaps(Object& current, Object& loaded)
{
    static_cast<LightmapSettings&>(current).AppendLightmaps(
        static_cast<LightmapSettings&>(loaded).GetLightmaps());
}

const LightmapSettingsFunctions kLoaderFunctions = {&LoaderLightmapCount, &LoaderLightmapsMode,
                                                    &LoaderAppendLightmaps};

TextureID TextureIDOf(PPtr<Texture2D> texture)
{
    const Texture2D* resolved = texture.Get();
    return resolved != nullptr ? resolved->GetTextureID() : 0;
}
} // namespace

template <class TransferFunction> void LightmapData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Lightmap);
    TRANSFER(m_IndirectLightmap);
}

template <class TransferFunction> void LightProbesReference::Transfer(TransferFunction& transfer)
{
    // Transferred as an object reference rather than a plain integer, in keeping with the PPtr
    // type string.
    TransferPPtr(instanceID, transfer);
}

void LightmapSettings::InitializeClass()
{
    SetLightmapSettingsFunctions(&kLoaderFunctions);
}

void LightmapSettings::CleanupClass()
{
    SetLightmapSettingsFunctions(nullptr);
}

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_LightmapsMode(kDualLightmapsMode), m_BakedColorSpace(0),
      m_UseDualLightmapsInForward(false)
{
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.TransferWithTypeString(m_LightmapsMode, "m_LightmapsMode", "int");
    transfer.TransferWithTypeString(m_BakedColorSpace, "m_BakedColorSpace", "int");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    // Pads the stream after the single-byte bool.
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(LightmapSettings)

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // The cache is not serialized, so it has to be built from the handles that were just read.
    RebuildTextureIDs();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildTextureIDs();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int count = int(m_Lightmaps.size());
    int appended = int(lightmaps.size());
    if (count + appended > kMaxLightmaps)
    {
        // With 250 lightmaps held and 10 arriving, room is 4 and the last 6 are dropped.
        // SetLightmaps does not enforce the limit, so the list may already be longer; the lower
        // bound of 0 then keeps room from going negative.
        const int room = std::max(kMaxLightmaps - count, 0);
        WarningString(
            Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending "
                   "only %i lightmaps. Objects that use lightmaps past that limit won't get proper "
                   "lightmaps.",
                   appended, int(kMaxLightmaps), room));
        appended = room;
    }
    // The list is unchanged here, so the cache still matches it.
    if (appended <= 0)
        return;
    // New entries go at the end, which leaves the indices of existing lightmaps as they were.
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + appended);
    RebuildTextureIDs();
}

bool LightmapSettings::GetUseDualLightmapsInForward() const
{
    return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
}

void LightmapSettings::RebuildTextureIDs()
{
    // The IDs are a snapshot: a texture that gets another ID later is not noticed until the next
    // rebuild.
    std::vector<LightmapTextureIDs> ids(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& data = m_Lightmaps[i];
        ids[i] = LightmapTextureIDs{TextureIDOf(data.m_Lightmap), TextureIDOf(data.m_IndirectLightmap),
                                    TextureIDOf(data.m_ThirdLightmap)};
    }
    m_TextureIDs.swap(ids);
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

LightmapSettings& GetLightmapSettings()
{
    // Dereferences without a null check, so code that may run before a level is loaded needs the
    // pointer form.
    return *GetLightmapSettingsPtr();
}
