/*
 * Keeps a list of quality levels and an index into it, and carries the chosen level to the systems
 * that draw with it. Transfer reads the list and upgrades older layouts; AwakeFromLoad then
 * repairs the values, lets the saved preference replace the index and calls ApplySettings. At run
 * time SetCurrentIndex switches levels, while the setters edit the level in use. Texture and
 * level-of-detail options leave through callbacks, but anti-aliasing and vertical sync only cause
 * a resolution request, carried out in the screen manager's Update. GetCurrent indexes the list
 * unchecked, so a change to list or index must end with a valid index.
 */
#include "Runtime/Misc/QualitySettings.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/LoadingGraphicsHooks.h"
#include "Runtime/Misc/ScreenManager.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/HookTables.h"

#include <algorithm>

IMPLEMENT_CLASS(QualitySettings)

#define TRANSFER_INT(x) transfer.TransferWithTypeString(x, #x, "int", 0x800)

namespace
{
const char kQualityPreference[] = "ZeltaGraphicsQuality";
const char* const kDefaultLevelNames[QualitySettings::kDefaultLevelCount] = {
    "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

// Both start as null, and ApplySettings tests each one before calling it, so a level can be
// applied before the texture system has installed anything.
QualitySettings::Receivers s_Receivers = {nullptr, nullptr};

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Asks the screen for the resolution it already has (the pending request when there is one), so that
// the back buffer is made again with the current anti-aliasing and vertical sync.
void ReapplyResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // A request counts as pending only with both sizes set, the same test ScreenManager::Update
    // uses. Asking for the old size here would cancel a resize still waiting for that Update.
    const bool pending = screen->GetRequestedWidth() != -1 && screen->GetRequestedHeight() != -1;
    const int width = pending ? screen->GetRequestedWidth() : screen->GetWidth();
    const int height = pending ? screen->GetRequestedHeight() : screen->GetHeight();
    screen->RequestResolution(width, height, screen->IsFullScreen(),
                              screen->GetCurrentResolution().refreshRate);
}
} // namespace

// ==== QualitySetting =====================================================================================

void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = Clamp(shadows, 0, 2);
    shadowResolution = Clamp(shadowResolution, 0, 3);
    shadowProjection = Clamp(shadowProjection, 0, 1);
    shadowCascades = Clamp(shadowCascades, 1, 4);
    // Three cascades are not supported and fall back to two; the clamp above has already limited
    // the value to 1-4.
    if (shadowCascades == 3)
        shadowCascades = 2;
    // Rounds down to a supported sample count: 3 gives 2, 7 gives 4, 16 gives 8, and 1 or a
    // negative value gives 0.
    antiAliasing = antiAliasing < 2 ? 0 : (antiAliasing < 4 ? 2 : (antiAliasing < 8 ? 4 : 8));
    shadowDistance = std::max(shadowDistance, 0.0f);
    blendWeights = Clamp(blendWeights, 1, 4);
    if (blendWeights == 3)
        blendWeights = 2;
    textureQuality = Clamp(textureQuality, 0, 10);
    anisotropicTextures = Clamp(anisotropicTextures, 0, 3);
    vSyncCount = Clamp(vSyncCount, 0, 2);
    // The negated test also catches NaN, for which every ordered comparison is false; a plain
    // "lodBias <= 0" would let it through.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = Clamp(maximumLODLevel, 0, 7);
}

// The order of the calls is the order of the fields in the serialized data, so moving, adding or
// removing one changes the layout and needs a new version with a branch for the old one.
template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", 0x800);
    TRANSFER_INT(pixelLightCount);
    TRANSFER_INT(shadows);
    TRANSFER_INT(shadowResolution);
    TRANSFER_INT(shadowProjection);
    TRANSFER_INT(shadowCascades);
    transfer.Transfer(shadowDistance, "shadowDistance", 0x800);
    TRANSFER_INT(blendWeights);
    TRANSFER_INT(textureQuality);
    TRANSFER_INT(anisotropicTextures);
    TRANSFER_INT(antiAliasing);
    transfer.Transfer(softParticles, "softParticles", 0x800);
    transfer.Transfer(softVegetation, "softVegetation", 0x801);
    // The two bools above can leave the position off a four-byte boundary; aligning puts the
    // following integers back on one.
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Older levels only switched vertical sync on or off.
        bool syncToVBL = vSyncCount != 0;
        transfer.Transfer(syncToVBL, "syncToVBL", 0x800);
        // The old switch maps on to a count of 1 and off to 0, so a version 1 level never ends up
        // with a count of 2.
        vSyncCount = syncToVBL ? 1 : 0;
    }
    else
        TRANSFER_INT(vSyncCount);
    transfer.Transfer(lodBias, "lodBias", 0x800);
    TRANSFER_INT(maximumLODLevel);
    TRANSFER_INT(particleRaycastBudget);
    transfer.Align();
}

// ==== QualitySettings ====================================================================================

void QualitySettings::SetReceivers(const Receivers& receivers)
{
    RecordHookTableMembers("QualitySettings::Receivers", &receivers,
                           {HOOK_TABLE_MEMBER(setAnisoLimit), HOOK_TABLE_MEMBER(setMasterTextureLimit)});
    // The whole table is replaced, so a caller passing one null member removes the receiver
    // installed there before. Nothing is pushed here; new receivers get their first values at the
    // next ApplySettings.
    s_Receivers = receivers;
}

// The list is filled at construction because the index starts at 3, which must already name an
// element when GetCurrent is called before any load.
QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(GetDefaultLevels())
{
}

QualitySettings::~QualitySettings() = default;

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
}

QualitySettings& GetQualitySettings()
{
    return static_cast<QualitySettings&>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

std::vector<QualitySetting> QualitySettings::GetDefaultLevels()
{
    // The rows below are initialised by position, so the member order here must match them. The
    // fourth row, "Good", reads as 2 pixel lights, shadows 2, shadow resolution 1, 2 cascades and
    // distance 40.
    struct Column
    {
        int pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int blendWeights, textureQuality, aniso, antiAliasing;
        bool softParticles, softVegetation;
        int vSync;
        float lodBias;
        int raycastBudget;
    } const columns[kDefaultLevelCount] = {
        {0, 0, 0, 1, 15, 1, 1, 0, 0, false, false, 0, 0.3f, 4},
        {0, 0, 0, 1, 20, 2, 0, 0, 0, false, false, 0, 0.4f, 16},
        {1, 1, 0, 1, 20, 2, 0, 1, 0, false, false, 0, 0.7f, 64},
        {2, 2, 1, 2, 40, 2, 0, 1, 0, false, true, 1, 1.0f, 256},
        {3, 2, 2, 2, 70, 4, 0, 2, 2, true, true, 1, 1.5f, 1024},
        {4, 2, 2, 4, 150, 4, 0, 2, 2, true, true, 1, 2.0f, 4096},
    };
    std::vector<QualitySetting> levels(kDefaultLevelCount);
    for (int i = 0; i < kDefaultLevelCount; ++i)
    {
        const Column& c = columns[i];
        QualitySetting& level = levels[i];
        level.name = kDefaultLevelNames[i];
        level.pixelLightCount = c.pixelLights;
        level.shadows = c.shadows;
        level.shadowResolution = c.shadowResolution;
        level.shadowProjection = 1;
        level.shadowCascades = c.cascades;
        level.shadowDistance = c.shadowDistance;
        level.blendWeights = c.blendWeights;
        level.textureQuality = c.textureQuality;
        level.anisotropicTextures = c.aniso;
        level.antiAliasing = c.antiAliasing;
        level.softParticles = c.softParticles;
        level.softVegetation = c.softVegetation;
        level.vSyncCount = c.vSync;
        level.lodBias = c.lodBias;
        level.maximumLODLevel = 0;
        level.particleRaycastBudget = c.raycastBudget;
    }
    return levels;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = GetDefaultLevels();
    // Index 3 is "Good" in the default list, the same starting index as in a newly constructed
    // object.
    m_CurrentQuality = 3;
}

void QualitySettings::ClampCurrentIndex()
{
    // The size is converted to int before 1 is subtracted, so the bound is signed. With six
    // levels, 9 becomes 5 and -2 becomes 0. The list must not be empty, since the upper bound
    // would then be -1.
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, int(m_QualitySettings.size()) - 1);
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Every index computation relies on a list that is never empty.
    if (m_QualitySettings.empty())
        m_QualitySettings = GetDefaultLevels();
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    // Has to come last: the valid range depends on the list, which may just have been replaced by
    // the six defaults.
    ClampCurrentIndex();
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Every index below needs a list that is not empty, whatever woke the object (after a read the
    // checks have run already and change nothing more).
    CheckConsistency();
    // The loaded index is only the fallback for a missing preference. A saved preference may come
    // from a run with more levels, so the index is clamped again before ApplySettings uses it.
    m_CurrentQuality = PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality);
    ClampCurrentIndex();
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    const QualitySetting& level = GetCurrent();
    if (s_Receivers.setAnisoLimit != nullptr)
        s_Receivers.setAnisoLimit(level.anisotropicTextures);
    if (s_Receivers.setMasterTextureLimit != nullptr)
        s_Receivers.setMasterTextureLimit(level.textureQuality, true);
    // Levels the build stripped do not exist while the game runs.
    int maximumLOD = level.maximumLODLevel;
    // The higher number wins: a level asking for 0 in a build that stripped up to 2 uses 2.
    // Outside play the level's own value is used unchanged.
    if (IsWorldPlaying())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    GetLoadingGraphicsHooks().setLevelOfDetail(level.lodBias, maximumLOD);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    // Copied before the index moves, so that the anti-aliasing and vertical sync of both levels
    // can be compared at the end.
    const QualitySetting old = GetCurrent();
    m_CurrentQuality = index;
    ClampCurrentIndex();
    // Written after clamping, so the preference holds an index that exists: asking for 9 among six
    // levels saves 5.
    PlayerPrefs::SetInt(kQualityPreference, m_CurrentQuality);
    ApplySettings();
    const QualitySetting& now = GetCurrent();
    // Without applyExpensiveChanges a difference in these two options stays in the level, and no
    // new back buffer is requested for it. Equal values skip the request too.
    if (applyExpensiveChanges && (now.antiAliasing != old.antiAliasing || now.vSyncCount != old.vSyncCount))
        ReapplyResolution();
}

std::vector<std::string> QualitySettings::GetQualityLevelNames() const
{
    std::vector<std::string> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// ---- setters of the current level ----------------------------------------------------------------------

template <class T>
void QualitySettings::SetCurrentField(T QualitySetting::*field, T value, bool needsNewBackBuffer)
{
    // Compares the raw argument with the stored, already clamped value. Asking for 3 samples while
    // 2 are stored therefore passes this test, is rounded back to 2 and still requests a new back
    // buffer.
    if (Current().*field == value)
        return;
    Current().*field = value;
    CheckConsistency();
    // The two paths exclude each other because ApplySettings forwards neither anti-aliasing nor
    // vertical sync, the two fields whose setters pass true.
    if (needsNewBackBuffer)
        ReapplyResolution();
    else
        ApplySettings();
}

void QualitySettings::SetPixelLightCount(int count)
{
    Current().pixelLightCount = count;
}

void QualitySettings::SetShadowProjection(int projection)
{
    Current().shadowProjection = Clamp(projection, 0, 1);
}

void QualitySettings::SetShadowCascades(int cascades)
{
    QualitySetting& level = Current();
    level.shadowCascades = cascades;
    // Reuses the level's own rules instead of a plain clamp, because 3 has to become 2; 0 becomes
    // 1 and 7 becomes 4. Nothing is pushed, as ApplySettings sends no shadow options.
    level.CheckConsistency();
}

void QualitySettings::SetShadowDistance(float distance)
{
    Current().shadowDistance = std::max(distance, 0.0f);
}

void QualitySettings::SetSoftVegetation(bool enable)
{
    Current().softVegetation = enable;
}

void QualitySettings::SetVSyncCount(int count)
{
    SetCurrentField(&QualitySetting::vSyncCount, count, true);
}

void QualitySettings::SetAntiAliasing(int samples)
{
    SetCurrentField(&QualitySetting::antiAliasing, samples, true);
}

void QualitySettings::SetLODBias(float bias)
{
    SetCurrentField(&QualitySetting::lodBias, bias, false);
}

void QualitySettings::SetMaximumLODLevel(int level)
{
    SetCurrentField(&QualitySetting::maximumLODLevel, level, false);
}

void QualitySettings::SetParticleRaycastBudget(int budget)
{
    SetCurrentField(&QualitySetting::particleRaycastBudget, budget, false);
}

void QualitySettings::SetBlendWeights(int weights)
{
    SetCurrentField(&QualitySetting::blendWeights, weights, false);
}

void QualitySettings::SetMasterTextureLimit(int limit)
{
    // The limit lives in textureQuality, which ApplySettings hands to setMasterTextureLimit. A
    // limit of 12 is stored as 10.
    SetCurrentField(&QualitySetting::textureQuality, limit, false);
}

// ---- serialization -------------------------------------------------------------------------------------

// Version 3 and older: six fixed fields named after the levels, each read over its default column.
template <class TransferFunction> void QualitySettings::TransferOldLevels(TransferFunction& transfer)
{
    // Starting from the defaults gives options that the old data lacks a sensible value for each
    // level.
    std::vector<QualitySetting> levels = GetDefaultLevels();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        transfer.Transfer(levels[i], kDefaultLevelNames[i], 0x800);
    // Version 2 and older had no choice of shadow projection.
    if (transfer.IsVersionSmallerOrEqual(2))
        for (QualitySetting& level : levels)
            level.shadowProjection = 0;
    m_QualitySettings = levels;
}

// Version 4 and older: a default level per platform, of which this player takes the standalone one.
template <class TransferFunction> void QualitySettings::TransferOldDefaults(TransferFunction& transfer)
{
    // All four fields are transferred to follow the old layout, though only the standalone one is
    // used afterwards. Its value is not clamped here; CheckConsistency does that later.
    int standalone = 3, webPlayer = 3, mobile = 2, editor = 3;
    transfer.TransferWithTypeString(standalone, "m_DefaultStandaloneQuality", "int");
    transfer.TransferWithTypeString(webPlayer, "m_DefaultWebPlayerQuality", "int");
    transfer.TransferWithTypeString(mobile, "m_DefaultMobileQuality", "int");
    transfer.TransferWithTypeString(editor, "m_EditorQuality", "int");
    m_CurrentQuality = standalone;
    // Names are assigned by position, which only makes sense when the list has exactly the six
    // built-in levels; a list of another length keeps its own names.
    if (m_QualitySettings.size() == size_t(kDefaultLevelCount))
        for (int i = 0; i < kDefaultLevelCount; ++i)
            m_QualitySettings[i].name = kDefaultLevelNames[i];
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // This pass deals only with object references, and none of the fields below is one.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(5);
    // Only reading looks at old layouts; writing takes the current branch. Data of version 3 or
    // older goes through both old readers, version 4 only through the second.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(3))
        TransferOldLevels(transfer);
    else
    {
        TRANSFER_INT(m_CurrentQuality);
        TRANSFER_WITH_FLAGS(m_QualitySettings, 0x800);
    }
    // Must follow the level list, because it renames the levels just read and overwrites the index
    // that version 4 data supplied above.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(4))
        TransferOldDefaults(transfer);
    transfer.TransferWithTypeString(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel", "int");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(QualitySettings)

#undef TRANSFER_INT
