#pragma once
// QualitySettings: the game's graphics quality levels (each a full set of rendering options) and the
// level in use. The chosen level survives between runs in the player preference
// "ZeltaGraphicsQuality". Applying a level pushes its texture and level-of-detail options at once;
// anti-aliasing and vertical sync need the back buffer re-created, through the screen manager.

#include "Runtime/BaseClasses/GameManager.h"

#include <string>
#include <vector>

// One quality level. A new one is the "Fastest" level.
struct QualitySetting
{
    std::string name = "Fastest";
    int pixelLightCount = 0;     // >= 0
    int shadows = 0;             // 0-2
    int shadowResolution = 0;    // 0-3
    int shadowProjection = 1;    // 0-1
    int shadowCascades = 1;      // 1, 2 or 4
    float shadowDistance = 15;   // >= 0
    int blendWeights = 1;        // 1, 2 or 4
    int textureQuality = 1;      // 0-10: how many top mip levels are dropped
    int anisotropicTextures = 0; // 0-3
    int antiAliasing = 0;        // 0, 2, 4 or 8
    int vSyncCount = 0;          // 0-2 (held before the two bools, transferred after them)
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;    // > 0, else 0
    int maximumLODLevel = 0; // 0-7
    int particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Every field clamped to its range.
    void CheckConsistency();
};

class QualitySettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kDefaultLevelCount = 6
    };

    // Where the texture options of a level go: the texture system installs its receivers; while one is
    // missing its options stay in the level. Anti-aliasing and vertical sync go to the screen manager.
    struct Receivers
    {
        void (*setAnisoLimit)(int anisoLimit);
        void (*setMasterTextureLimit)(int limit, bool reloadTextures);
    };
    static void SetReceivers(const Receivers& receivers);

    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    // The stored preference wins over the stored current level.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The six built-in levels, "Fastest" to "Fantastic".
    static std::vector<QualitySetting> GetDefaultLevels();

    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamps, stores, remembers the choice in the preferences and applies it; with
    // applyExpensiveChanges a change of anti-aliasing or vertical sync re-creates the back buffer.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    int GetQualitySettingsCount() const { return int(m_QualitySettings.size()); }
    std::vector<std::string> GetQualityLevelNames() const;
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
    // The levels themselves, for the data-writing tools and tests.
    std::vector<QualitySetting>& GetLevels() { return m_QualitySettings; }

    // Pushes the current level's texture and level-of-detail options to their systems.
    void ApplySettings();

    // ---- setters of the current level (script properties) ---------------------------------------------
    void SetPixelLightCount(int count);
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetSoftVegetation(bool enable);
    void SetVSyncCount(int count);
    void SetAntiAliasing(int samples);
    void SetLODBias(float bias);
    void SetMaximumLODLevel(int level);
    void SetParticleRaycastBudget(int budget);
    void SetBlendWeights(int weights);
    void SetMasterTextureLimit(int limit);

protected:
    ~QualitySettings() override;

private:
    QualitySetting& Current() { return m_QualitySettings[m_CurrentQuality]; }
    void ClampCurrentIndex();
    // Stores a changed value, checks consistency, then re-creates the back buffer or applies the level.
    template <class T> void SetCurrentField(T QualitySetting::*field, T value, bool needsNewBackBuffer);

    template <class TransferFunction> void TransferOldLevels(TransferFunction& transfer);
    template <class TransferFunction> void TransferOldDefaults(TransferFunction& transfer);

    int m_CurrentQuality = 3;
    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0; // the lowest level-of-detail level kept by the build
};

QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();
