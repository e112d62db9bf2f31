// Quality settings: the default levels, the clamps, choosing a level (with the "ZeltaGraphicsQuality"
// preference), applying a level, the setters, the serialized layout and the older stored layouts.

#include "Runtime/Misc/QualitySettings.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Renderer/LODGroupManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// What the receivers and the test screen were given. It is global because the receivers are plain
// functions with no object to write to. The -1 values mean that no call has arrived.
struct Received
{
    int anisoLimit = -1;
    int masterTextureLimit = -1;
    bool reloadTextures = false;
    int resolutionRequests = 0;
};
Received s_Received;

void ReceiveAnisoLimit(int limit)
{
    s_Received.anisoLimit = limit;
}
void ReceiveMasterTextureLimit(int limit, bool reload)
{
    s_Received.masterTextureLimit = limit;
    s_Received.reloadTextures = reload;
}
// A screen without a display that counts the resolutions applied from requests.
class CountingScreen : public ScreenManager
{
public:
    // Reports success without touching a display and keeps the arguments, so tests can check what
    // was applied and not only how often.
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        ++s_Received.resolutionRequests;
        m_LastWidth = width;
        m_LastHeight = height;
        m_LastFullScreen = fullScreen;
        m_LastRefreshRate = refreshRate;
        return true;
    }
    int m_LastWidth = 0;
    int m_LastHeight = 0;
    bool m_LastFullScreen = false;
    // Starts at -1 because 0 is a rate the tests expect to receive.
    int m_LastRefreshRate = -1;
};

// Applies what the quality settings asked the screen for, and counts it.
int ResolutionRequests()
{
    // Requests are only carried out by the screen manager's update, so it has to run before the
    // counter is read. The result is a running total since the last reset, not the number from
    // this call.
    GetScreenManager().Update();
    return s_Received.resolutionRequests;
}

class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineForTests();
        // The preferences go to a registry of this test's own.
        char folder[] = "/tmp/quality_prefs_XXXXXX";
        // mkdtemp writes the generated name over the X characters, so the template must be a
        // writable array and not a string literal pointer.
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_ConfigFolder = folder;
        // Must come before the first preference access of the test, so that the user's own
        // settings are neither read nor changed.
        setenv("XDG_CONFIG_HOME", folder, 1);
        m_PlayerSettings = Object::Produce(ClassID(PlayerSettings));
        static_cast<PlayerSettings&>(*m_PlayerSettings).companyName = "Tests";
        static_cast<PlayerSettings&>(*m_PlayerSettings).productName = "Quality";
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_PlayerSettings);

        // Clears what an earlier test left behind, before the receivers and the screen can write
        // to it.
        s_Received = Received();
        QualitySettings::SetReceivers({&ReceiveAnisoLimit, &ReceiveMasterTextureLimit});
        // The resolution test casts the global screen manager back to CountingScreen, which is
        // valid only because this type is installed here.
        CreateScreenManager(new CountingScreen());
        GetScreenManager().SetCurrentSize(800, 600);
        m_Object = Object::Produce(ClassID(QualitySettings));
        ASSERT_NE(m_Object, nullptr);
    }
    void TearDown() override
    {
        // The receivers are static and outlive the fixture's object, so they are detached before
        // anything is destroyed.
        QualitySettings::SetReceivers({nullptr, nullptr});
        DestroyScreenManager();
        DeleteObjectInternal(m_Object);
        DeleteObjectInternal(m_PlayerSettings);
        std::system(("rm -rf " + m_ConfigFolder).c_str());
    }

    QualitySettings& Quality() { return static_cast<QualitySettings&>(*m_Object); }

    Object* m_Object = nullptr;
    Object* m_PlayerSettings = nullptr;
    std::string m_ConfigFolder;
};

// ---- older stored layouts -------------------------------------------------------------------------------

// A level of version 1: vertical sync was one bool.
struct LevelV1
{
    // The name differs from every default level name, so finding it after a read shows that it
    // came from the stored data.
    std::string name = "Old";
    bool syncToVBL = true;
    int antiAliasing = 2;
    // Legacy types report the current type name, so the reader takes them for older versions of
    // the same type.
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(name);
        transfer.TransferWithTypeString(antiAliasing, "antiAliasing", "int");
        TRANSFER(syncToVBL);
        // Pads the stream after the one-byte bool so that the next level starts aligned.
        transfer.Align();
    }
};

// The outer object already has version 5, the version of the current layout, so only the
// conversion of the individual levels is exercised.
struct SettingsWithLevelsV1
{
    int m_CurrentQuality = 0;
    std::vector<LevelV1> m_QualitySettings;
    static const char* GetTypeString() { return "QualitySettings"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        transfer.TransferWithTypeString(m_CurrentQuality, "m_CurrentQuality", "int");
        TRANSFER(m_QualitySettings);
    }
};

// Version 4: per-platform default levels beside the list.
struct SettingsV4
{
    std::vector<QualitySetting> m_QualitySettings;
    // The two platform defaults differ from each other and from the usual index 3, so the result
    // shows which one was used.
    int m_DefaultStandaloneQuality = 1;
    int m_DefaultWebPlayerQuality = 2;
    static const char* GetTypeString() { return "QualitySettings"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(4);
        TRANSFER(m_QualitySettings);
        transfer.TransferWithTypeString(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality", "int");
        transfer.TransferWithTypeString(m_DefaultWebPlayerQuality, "m_DefaultWebPlayerQuality", "int");
    }
};

// Versions 2 and 3: six fixed fields named after the levels; only "Good" stored here.
struct SettingsV3
{
    // A field and not a constant, so that one struct can write both versions.
    int version = 3;
    QualitySetting good;
    static const char* GetTypeString() { return "QualitySettings"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        // The level is stored under its own field name, so the reader has to map "Good" to a
        // position in the list.
        transfer.Transfer(good, "Good");
    }
};

// Reads `legacy` (written with its own tree) into the quality settings.
template <class Legacy> void ReadLegacy(QualitySettings& target, Legacy& legacy)
{
    // The tree is built from the legacy type's own Transfer and describes the bytes written below.
    // The safe read uses it to match stored fields to the current layout, which a direct read of
    // the old bytes could not do.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &legacy, int(sizeof(Legacy)));
    proxy.Transfer(legacy, "Base");
    const dynamic_array<UInt8> data = WriteField(legacy, false);
    SafeReadObject(target, tree, data, 0);
}
} // namespace

TEST_F(QualitySettingsTest, DefaultLevels)
{
    EXPECT_EQ(Quality().GetCurrentIndex(), 3);
    EXPECT_EQ(Quality().GetQualityLevelNames(),
              (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}));
    const std::vector<QualitySetting>& levels = Quality().GetLevels();
    // Each table has one entry per level, from "Fastest" at index 0 to "Fantastic" at index 5.
    const int pixelLights[] = {0, 0, 1, 2, 3, 4};
    const float distances[] = {15, 20, 20, 40, 70, 150};
    const int cascades[] = {1, 1, 1, 2, 2, 4};
    const int budgets[] = {4, 16, 64, 256, 1024, 4096};
    const float biases[] = {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    const int antiAliasing[] = {0, 0, 0, 0, 2, 2};
    const int vSync[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(levels[i].name);
        EXPECT_EQ(levels[i].pixelLightCount, pixelLights[i]);
        EXPECT_EQ(levels[i].shadowDistance, distances[i]);
        EXPECT_EQ(levels[i].shadowCascades, cascades[i]);
        EXPECT_EQ(levels[i].particleRaycastBudget, budgets[i]);
        EXPECT_EQ(levels[i].lodBias, biases[i]);
        EXPECT_EQ(levels[i].antiAliasing, antiAliasing[i]);
        EXPECT_EQ(levels[i].vSyncCount, vSync[i]);
        EXPECT_EQ(levels[i].shadowProjection, 1);
        // Only "Fastest" lowers the texture quality. Soft vegetation starts at "Good" (index 3)
        // and soft particles at "Beautiful" (index 4).
        EXPECT_EQ(levels[i].textureQuality, i == 0 ? 1 : 0);
        EXPECT_EQ(levels[i].softVegetation, i >= 3);
        EXPECT_EQ(levels[i].softParticles, i >= 4);
    }
    // A new level is the "Fastest" column.
    const QualitySetting fresh;
    EXPECT_EQ(fresh.name, "Fastest");
    EXPECT_EQ(fresh.blendWeights, levels[0].blendWeights);
    EXPECT_EQ(fresh.shadowDistance, levels[0].shadowDistance);

    // Cutting the list to one level first shows that Reset rebuilds all six and does not just keep
    // what is there.
    Quality().GetLevels().resize(1);
    Quality().Reset();
    EXPECT_EQ(Quality().GetQualitySettingsCount(), 6);
}

TEST_F(QualitySettingsTest, ConsistencyClampsEveryLevel)
{
    struct
    {
        // A pointer to member lets one table cover different int fields. Each case starts from a
        // fresh level and spoils a single field.
        int QualitySetting::*field;
        int stored;
        int checked;
    } const cases[] = {
        {&QualitySetting::antiAliasing, 3, 2},     {&QualitySetting::antiAliasing, 5, 4},
        {&QualitySetting::antiAliasing, 16, 8},    {&QualitySetting::antiAliasing, 1, 0},
        {&QualitySetting::blendWeights, 3, 2},     {&QualitySetting::blendWeights, 0, 1},
        {&QualitySetting::blendWeights, 7, 4},     {&QualitySetting::shadowCascades, 3, 2},
        {&QualitySetting::shadowCascades, 0, 1},   {&QualitySetting::shadowCascades, 9, 4},
        {&QualitySetting::pixelLightCount, -2, 0}, {&QualitySetting::shadows, 3, 2},
        {&QualitySetting::shadowResolution, 4, 3}, {&QualitySetting::shadowProjection, -1, 0},
        {&QualitySetting::textureQuality, 11, 10}, {&QualitySetting::anisotropicTextures, 4, 3},
        {&QualitySetting::vSyncCount, 3, 2},       {&QualitySetting::maximumLODLevel, 8, 7},
        {&QualitySetting::maximumLODLevel, -1, 0},
    };
    for (const auto& c : cases)
    {
        QualitySetting level;
        // Values between two permitted ones go down to the lower: anti-aliasing 3 becomes 2, 5
        // becomes 4 and 1 becomes 0. Blend weights and cascades have a minimum of 1, so 0 is
        // raised there.
        level.*c.field = c.stored;
        level.CheckConsistency();
        EXPECT_EQ(level.*c.field, c.checked) << c.stored;
    }
    QualitySetting level;
    level.lodBias = -1.0f;
    level.shadowDistance = -5.0f;
    level.CheckConsistency();
    EXPECT_EQ(level.lodBias, 0.0f);
    EXPECT_EQ(level.shadowDistance, 0.0f);

    // An empty list becomes the defaults; the current index follows the list.
    Quality().GetLevels().clear();
    Quality().CheckConsistency();
    EXPECT_EQ(Quality().GetQualitySettingsCount(), 6);
    // The index is still 3 when two levels remain, so the check moves it to the last one, 1.
    Quality().GetLevels().resize(2);
    Quality().CheckConsistency();
    EXPECT_EQ(Quality().GetCurrentIndex(), 1);
}

TEST_F(QualitySettingsTest, ChoosingALevelClampsAndRemembersIt)
{
    // Index 9 is past the last of six levels and becomes 5. The preference stores the clamped
    // value, not the requested one.
    Quality().SetCurrentIndex(9, true);
    EXPECT_EQ(Quality().GetCurrentIndex(), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("ZeltaGraphicsQuality", -1), 5);
    // "Good" to "Beautiful" changes anti-aliasing: the back buffer is made again...
    Quality().SetCurrentIndex(3, false);
    s_Received.resolutionRequests = 0;
    Quality().SetCurrentIndex(4, true);
    EXPECT_EQ(ResolutionRequests(), 1);
    // ... "Beautiful" to "Fantastic" changes neither.
    Quality().SetCurrentIndex(5, true);
    // Both levels have anti-aliasing 2 and vertical sync 1, so the total stays at 1.
    EXPECT_EQ(ResolutionRequests(), 1);
    // "Fantastic" to "Fastest" changes both anti-aliasing and vertical sync, yet no resolution is
    // requested because the second argument is false.
    Quality().SetCurrentIndex(0, false);
    EXPECT_EQ(ResolutionRequests(), 1);
    Quality().SetCurrentIndex(-2, true);
    EXPECT_EQ(Quality().GetCurrentIndex(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("ZeltaGraphicsQuality", -1), 0);
}

TEST_F(QualitySettingsTest, ANewBackBufferIsRequestedAtTheScreensResolution)
{
    CountingScreen& screen = static_cast<CountingScreen&>(GetScreenManager());
    Quality().SetCurrentIndex(3, false);
    // "Good" has no anti-aliasing, so 4 is a real change and needs a new back buffer at the
    // current 800 by 600.
    Quality().SetAntiAliasing(4);
    EXPECT_EQ(ResolutionRequests(), 1);
    EXPECT_EQ(screen.m_LastWidth, 800);
    EXPECT_EQ(screen.m_LastHeight, 600);
    EXPECT_FALSE(screen.m_LastFullScreen);
    EXPECT_EQ(screen.m_LastRefreshRate, 0);
    // A pending request keeps its size.
    screen.RequestResolution(1024, 768, true, 60);
    // Changes vertical sync from 1 to 2 while the larger size is still waiting to be applied, so
    // both must end up in one resolution change.
    Quality().SetVSyncCount(2);
    EXPECT_EQ(ResolutionRequests(), 2);
    EXPECT_EQ(screen.m_LastWidth, 1024);
    EXPECT_EQ(screen.m_LastHeight, 768);
    // Only the size is carried over: the pending request asked for full screen, but the applied
    // one is windowed.
    EXPECT_FALSE(screen.m_LastFullScreen);
}

TEST_F(QualitySettingsTest, TheStoredPreferenceWinsAtLoad)
{
    Quality().AwakeFromLoad(kDidLoadFromDisk); // no preference yet: the stored level stays
    EXPECT_EQ(Quality().GetCurrentIndex(), 3);
    // One value above the range, one below and one inside: 12 loads as 5, -4 as 0, and 2
    // unchanged.
    for (int stored : {12, -4, 2})
    {
        ASSERT_TRUE(PlayerPrefs::SetInt("ZeltaGraphicsQuality", stored));
        Quality().AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(Quality().GetCurrentIndex(), stored > 5 ? 5 : (stored < 0 ? 0 : stored)) << stored;
    }
}

TEST_F(QualitySettingsTest, ApplyingPushesTextureAndLevelOfDetailOptions)
{
    // Level 1 gets values unlike its defaults, so what the receivers and the level-of-detail
    // manager hold must come from applying this level.
    Quality().GetLevels()[1].anisotropicTextures = 3;
    Quality().GetLevels()[1].textureQuality = 2;
    Quality().GetLevels()[1].lodBias = 0.6f;
    Quality().GetLevels()[1].maximumLODLevel = 1;
    Quality().SetStrippedMaximumLODLevel(2);
    Quality().SetCurrentIndex(1, true);
    EXPECT_EQ(s_Received.anisoLimit, 3);
    EXPECT_EQ(s_Received.masterTextureLimit, 2);
    EXPECT_TRUE(s_Received.reloadTextures);
    EXPECT_EQ(GetLODGroupManager().GetLODBias(), 0.6f);
    // The world plays in the player: stripped levels do not exist.
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 2);
    Quality().SetMaximumLODLevel(4);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 4);
}

TEST_F(QualitySettingsTest, SettersOfTheCurrentLevel)
{
    Quality().SetCurrentIndex(3, false); // vSyncCount 1, antiAliasing 0
    s_Received.resolutionRequests = 0;
    Quality().SetVSyncCount(1); // unchanged: nothing happens
    EXPECT_EQ(ResolutionRequests(), 0);
    // Clamped to 2, which still differs from the current 1, so a request follows.
    Quality().SetVSyncCount(5);
    EXPECT_EQ(ResolutionRequests(), 1);
    EXPECT_EQ(Quality().GetCurrent().vSyncCount, 2);
    Quality().SetAntiAliasing(3);
    EXPECT_EQ(ResolutionRequests(), 2);
    EXPECT_EQ(Quality().GetCurrent().antiAliasing, 2);

    // Resets the recorded value, so the 10 checked below must come from this setter: 20 is clamped
    // before it is both stored and sent on.
    s_Received.masterTextureLimit = -1;
    Quality().SetMasterTextureLimit(20);
    EXPECT_EQ(Quality().GetCurrent().textureQuality, 10);
    EXPECT_EQ(s_Received.masterTextureLimit, 10);
    Quality().SetBlendWeights(3);
    EXPECT_EQ(Quality().GetCurrent().blendWeights, 2);
    Quality().SetLODBias(2.5f);
    EXPECT_EQ(GetLODGroupManager().GetLODBias(), 2.5f);
    Quality().SetParticleRaycastBudget(7);
    EXPECT_EQ(Quality().GetCurrent().particleRaycastBudget, 7);
    // Still 2: none of the setters since the anti-aliasing change needs a new back buffer.
    EXPECT_EQ(ResolutionRequests(), 2);

    Quality().SetPixelLightCount(-3); // stored as given
    // The setter does not clamp, unlike CheckConsistency, which turns a negative pixel light count
    // into 0.
    EXPECT_EQ(Quality().GetCurrent().pixelLightCount, -3);
    Quality().SetShadowDistance(-1.0f);
    EXPECT_EQ(Quality().GetShadowDistance(), 0.0f);
    // Goes down to the nearest permitted count, as in CheckConsistency: 3 becomes 2.
    Quality().SetShadowCascades(3);
    EXPECT_EQ(Quality().GetCurrent().shadowCascades, 2);
    Quality().SetShadowProjection(5);
    EXPECT_EQ(Quality().GetCurrent().shadowProjection, 1);
    Quality().SetSoftVegetation(false);
    EXPECT_FALSE(Quality().GetCurrent().softVegetation);
}

TEST_F(QualitySettingsTest, GeneratedTypeTree)
{
    // Flag bits shared by the rows below the root, except for the last field, which has none.
    const int f = 0x800;
    // Rows are listed depth first, with the depth as first argument. Their order is the order in
    // which the fields are serialized, so moving, renaming or retyping a field fails here.
    Rows expected{Row(0, "Base", "QualitySettings", -1, 0x8000, 5),
                  Row(1, "m_CurrentQuality", "int", 4, f),
                  Row(1, "m_QualitySettings", "vector", -1, f | 0x8000),
                  Row(2, "Array", "Array", -1, f | 0x8000, 1, true),
                  Row(3, "size", "SInt32", 4, f),
                  Row(3, "data", "QualitySetting", -1, f | 0x8000, 2),
                  Row(4, "name", "string", -1, f | 0x8000),
                  Row(5, "Array", "Array", -1, f | 0x4001, 1, true),
                  Row(6, "size", "SInt32", 4, f | 0x1),
                  Row(6, "data", "char", 1, f | 0x1)};
    for (const char* name :
         {"pixelLightCount", "shadows", "shadowResolution", "shadowProjection", "shadowCascades"})
        expected.push_back(Row(4, name, "int", 4, f));
    expected.push_back(Row(4, "shadowDistance", "float", 4, f));
    for (const char* name : {"blendWeights", "textureQuality", "anisotropicTextures", "antiAliasing"})
        expected.push_back(Row(4, name, "int", 4, f));
    expected.push_back(Row(4, "softParticles", "bool", 1, f));
    expected.push_back(Row(4, "softVegetation", "bool", 1, 0x801 | 0x4000));
    expected.push_back(Row(4, "vSyncCount", "int", 4, f));
    expected.push_back(Row(4, "lodBias", "float", 4, f));
    expected.push_back(Row(4, "maximumLODLevel", "int", 4, f));
    expected.push_back(Row(4, "particleRaycastBudget", "int", 4, f | 0x4000));
    // Back at depth 1: this field belongs to the settings object and comes after the whole level
    // list.
    expected.push_back(Row(1, "m_StrippedMaximumLODLevel", "int", 4, 0));

    TypeTree tree;
    GenerateTypeTree(Quality(), tree);
    const Rows rows = FlattenTree(tree);
    // Stops the test on a count mismatch, since the loop below would otherwise index past the
    // shorter list.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
}

TEST_F(QualitySettingsTest, RoundTrip)
{
    Quality().GetLevels().resize(2);
    Quality().GetLevels()[1].name = "Custom";
    Quality().GetLevels()[1].vSyncCount = 2;
    Quality().GetLevels()[1].softVegetation = true;
    Quality().GetLevels()[1].lodBias = 1.25f;
    Quality().GetLevels()[1].particleRaycastBudget = 99;
    Quality().SetStrippedMaximumLODLevel(3);
    // Moves the current index from 3 to 1 to fit the two remaining levels, which is why the copy
    // is expected to read 1.
    Quality().CheckConsistency();
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Quality(), &data);

    // The copy starts with the six default levels, so finding two shows that reading replaces the
    // list and does not add to it.
    ScopedObject copy(Object::Produce(ClassID(QualitySettings)));
    ReadObjectFromVector(copy.get(), data);
    QualitySettings& read = static_cast<QualitySettings&>(*copy);
    EXPECT_EQ(read.GetCurrentIndex(), 1);
    ASSERT_EQ(read.GetQualitySettingsCount(), 2);
    const QualitySetting& level = read.GetLevels()[1];
    EXPECT_EQ(level.name, "Custom");
    EXPECT_EQ(level.vSyncCount, 2);
    EXPECT_TRUE(level.softVegetation);
    EXPECT_EQ(level.lodBias, 1.25f);
    EXPECT_EQ(level.particleRaycastBudget, 99);
    EXPECT_EQ(read.GetStrippedMaximumLODLevel(), 3);
}

// Stored data is checked when the object wakes: an empty level list (which every index computation
// would read past) becomes the six defaults, and out-of-range values are clamped.
TEST_F(QualitySettingsTest, WakingStoredDataWithoutLevelsOrWithBadValuesIsSafe)
{
    // A copy read from what Quality() stores, not yet woken.
    auto readStored = [this]
    {
        // The copy is returned as a raw pointer, and each caller hands it to a ScopedObject that
        // owns it.
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(Quality(), &data);
        Object* copy = Object::Produce(ClassID(QualitySettings));
        ReadObjectFromVector(copy, data);
        return copy;
    };

    Quality().GetLevels().clear();
    ScopedObject empty(readStored());
    QualitySettings& read = static_cast<QualitySettings&>(*empty);
    // Reading alone leaves the list empty; it is the wake-up call below that fills it.
    ASSERT_EQ(read.GetQualitySettingsCount(), 0);
    read.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.GetQualitySettingsCount(), 6);
    EXPECT_EQ(read.GetCurrentIndex(), 3);

    // The list was cleared above, so index 3 must exist again before it is written to. The current
    // index is still 3, which makes the spoiled level the one GetCurrent returns.
    Quality().GetLevels() = QualitySettings::GetDefaultLevels();
    Quality().GetLevels()[3].antiAliasing = 5;
    Quality().GetLevels()[3].blendWeights = 7;
    ScopedObject bad(readStored());
    QualitySettings& checked = static_cast<QualitySettings&>(*bad);
    checked.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(checked.GetCurrent().antiAliasing, 4);
    EXPECT_EQ(checked.GetCurrent().blendWeights, 4);
}

TEST_F(QualitySettingsTest, OlderLevelsStoredVerticalSyncAsABool)
{
    SettingsWithLevelsV1 legacy;
    legacy.m_QualitySettings.resize(2);
    // The first level keeps its default of true, so both conversions are covered: true becomes a
    // count of 1 and false becomes 0.
    legacy.m_QualitySettings[1].syncToVBL = false;
    ReadLegacy(Quality(), legacy);
    ASSERT_EQ(Quality().GetQualitySettingsCount(), 2);
    EXPECT_EQ(Quality().GetLevels()[0].vSyncCount, 1);
    EXPECT_EQ(Quality().GetLevels()[1].vSyncCount, 0);
    // Fields whose layout did not change must survive the conversion of their neighbour.
    EXPECT_EQ(Quality().GetLevels()[0].antiAliasing, 2);
    EXPECT_EQ(Quality().GetLevels()[0].name, "Old");
}

TEST_F(QualitySettingsTest, VersionFourTakesTheStandaloneLevelAndTheDefaultNames)
{
    SettingsV4 legacy;
    // With exactly six levels the names are replaced by the default ones by position, so "Renamed"
    // at index 2 reads back as "Simple".
    legacy.m_QualitySettings.resize(6);
    legacy.m_QualitySettings[2].name = "Renamed";
    ReadLegacy(Quality(), legacy);
    // The standalone default of 1 is taken, not the web player's 2.
    EXPECT_EQ(Quality().GetCurrentIndex(), 1);
    EXPECT_EQ(Quality().GetLevels()[2].name, "Simple");

    // Without six levels the names stay; a missing standalone level reads as 3.
    legacy.m_QualitySettings.resize(4);
    ReadLegacy(Quality(), legacy);
    EXPECT_EQ(Quality().GetLevels()[2].name, "Renamed");
}

TEST_F(QualitySettingsTest, VersionsTwoAndThreeStoreSixNamedLevels)
{
    SettingsV3 legacy;
    // The default for "Good" is 2 pixel lights, so 7 can only come from the stored field.
    legacy.good.pixelLightCount = 7;
    legacy.good.shadowProjection = 1;
    ReadLegacy(Quality(), legacy);
    ASSERT_EQ(Quality().GetQualitySettingsCount(), 6);
    // "Good" is the fourth level, so its stored values land at index 3.
    EXPECT_EQ(Quality().GetLevels()[3].pixelLightCount, 7);
    EXPECT_EQ(Quality().GetLevels()[3].name, "Good");
    EXPECT_EQ(Quality().GetLevels()[5].particleRaycastBudget, 4096); // not stored: its default
    EXPECT_EQ(Quality().GetLevels()[5].shadowProjection, 1);
    EXPECT_EQ(Quality().GetCurrentIndex(), 3); // the standalone default when absent

    // For version 2 the projection becomes 0 on every level, even on "Good", which stored 1. With
    // version 3 the last level kept its default of 1.
    legacy.version = 2;
    ReadLegacy(Quality(), legacy);
    for (const QualitySetting& level : Quality().GetLevels())
        EXPECT_EQ(level.shadowProjection, 0) << level.name;
}
