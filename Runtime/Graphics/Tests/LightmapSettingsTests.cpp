// The lightmap settings (stored form, appending, the texture cache, the dual-lightmaps switch) and the
// light probe group's stored form.
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"

#include <memory>

namespace
{
// Checks LightmapSettings through its setters, getters and stored bytes. Each test starts with a
// freshly produced settings object and one texture, and Entries builds lists of any length whose
// entries all point at that texture. Lists go in by SetLightmaps or AppendLightmaps, and the tests
// compare the list and the texture ID cache that follows it. The two row functions hold the
// expected stored layouts, which one test compares with the generated trees before it sends a
// filled object through byte-swapped data.
class LightmapSettingsTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        m_Settings.reset(new ScopedObject(Object::Produce(ClassID(LightmapSettings))));
        m_Texture.reset(new ScopedTexture<Texture2D>);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed only after TearDown returns, so both objects are
        // reset here, in reverse order of creation, while the base fixture is still set up.
        m_Texture.reset();
        m_Settings.reset();
        TextureTestBase::TearDown();
    }

    LightmapSettings& Settings() { return static_cast<LightmapSettings&>(**m_Settings); }
    Texture2D& Texture() { return **m_Texture; }

    // count entries whose far lightmap is the test texture.
    std::vector<LightmapData> Entries(size_t count)
    {
        std::vector<LightmapData> entries(count);
        // The other handles keep their defaults, which is why the cache test can expect zero for
        // the indirect lightmap.
        for (LightmapData& entry : entries)
            entry.m_Lightmap = PPtr<Texture2D>(&Texture());
        return entries;
    }

    std::unique_ptr<ScopedObject> m_Settings;
    std::unique_ptr<ScopedTexture<Texture2D>> m_Texture;
};

// The rows are listed in stored order, and the first number is the nesting depth: 1 for a field of
// the object, 3 for a list element, 4 for a field of that element. LightmapData also has
// m_ThirdLightmap, but it has no row because it is not part of the stored form.
Rows LightmapSettingsRows()
{
    Rows rows{Row(0, "Base", "LightmapSettings", -1, 0x8000)};
    AppendPPtr(rows, 1, "m_LightProbes", "PPtr<LightProbes>", 0);
    AppendVectorHead(rows, 1, "m_Lightmaps", 0);
    rows.push_back(Row(3, "data", "LightmapData", 16, 0));
    AppendPPtr(rows, 4, "m_Lightmap", "PPtr<Texture2D>", 0);
    AppendPPtr(rows, 4, "m_IndirectLightmap", "PPtr<Texture2D>", 0);
    rows.push_back(Row(1, "m_LightmapsMode", "int", 4, 0));
    rows.push_back(Row(1, "m_BakedColorSpace", "int", 4, 0));
    rows.push_back(Row(1, "m_UseDualLightmapsInForward", "bool", 1, 0x4000));
    return rows;
}

Rows LightProbeGroupRows()
{
    Rows rows{Row(0, "Base", "LightProbeGroup", 9, 0x8000)};
    AppendComponentFields(rows);
    rows.push_back(Row(1, "m_Enabled", "UInt8", 1, 0x4101));
    return rows;
}
} // namespace

TEST_F(LightmapSettingsTests, StoredFormsMatchAndRoundTripInBothByteOrders)
{
    const TreeCase cases[] = {{"LightmapSettings", ClassID(LightmapSettings), &LightmapSettingsRows},
                              {"LightProbeGroup", ClassID(LightProbeGroup), &LightProbeGroupRows}};
    ExpectGeneratedTrees(cases);

    // Read before any setter runs, so this is the mode a new object starts in.
    EXPECT_EQ(Settings().GetLightmapsMode(), int(LightmapSettings::kDualLightmapsMode));
    Settings().SetLightmaps(Entries(2));
    Settings().SetLightmapsMode(LightmapSettings::kDirectionalLightmapsMode);
    Settings().SetBakedColorSpace(1);
    Settings().SetUseDualLightmapsInForward(true);
    // Only the ID is compared later, so the ID of a texture serves as well as that of real light
    // probes.
    Settings().SetLightProbesInstanceID(Texture().GetInstanceID());
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Settings(), &data);

    ScopedObject copy(Object::Produce(ClassID(LightmapSettings)));
    ReadSwappedObject(*copy, WriteSwappedObject(Settings()));
    LightmapSettings& read = static_cast<LightmapSettings&>(*copy);
    EXPECT_EQ(read.GetLightmaps().size(), 2u);
    EXPECT_EQ(read.GetLightmaps()[1].m_Lightmap, PPtr<Texture2D>(&Texture()));
    EXPECT_EQ(read.GetLightmapsMode(), int(LightmapSettings::kDirectionalLightmapsMode));
    EXPECT_EQ(read.GetLightProbesInstanceID(), Texture().GetInstanceID());
    dynamic_array<UInt8> again(kMemDynamicArray);
    // Comparing the bytes covers fields not read back above. The forward flag needs this, because
    // its getter returns false in the directional mode set here.
    WriteObjectToVector(read, &again);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(data.begin(), data.end()));
}

// The limit is 254 entries, and an append takes as many as still fit: with 250 present and 10
// offered, 4 go in and the message names both numbers.
TEST_F(LightmapSettingsTests, AppendingStopsAtTheLimitWithAMessage)
{
    struct Case
    {
        size_t present;
        size_t appended;
        const char* message; // null: nothing logged
        size_t after;
    };
    const Case cases[] = {
        {250, 10,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 "
         "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
         254},
        {254, 3,
         "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 "
         "lightmaps.",
         254},
        {2, 3, nullptr, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.present);
        // The settings object is shared by the cases, so the list is replaced each time; the last
        // case starts again from 2 entries after the one before ended at 254.
        Settings().SetLightmaps(Entries(c.present));
        // Capture begins after SetLightmaps, so the check for an empty log concerns the append
        // alone.
        LogListenerCapture log;
        Settings().AppendLightmaps(Entries(c.appended));
        EXPECT_EQ(Settings().GetLightmaps().size(), c.after);
        // The cache must grow with the list, even when the append was cut short.
        EXPECT_EQ(Settings().GetLightmapTextureIDs().size(), c.after);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message));
        else
            EXPECT_TRUE(log.GetEntries().empty());
    }
}

TEST_F(LightmapSettingsTests, CacheHoldsEachEntrysTexturesAndZeroForEmptyHandles)
{
    ScopedTexture<Texture2D> third;
    std::vector<LightmapData> entries = Entries(1);
    entries[0].m_ThirdLightmap = PPtr<Texture2D>(&*third);
    Settings().SetLightmaps(entries);
    ASSERT_EQ(Settings().GetLightmapTextureIDs().size(), 1u);
    const LightmapTextureIDs& ids = Settings().GetLightmapTextureIDs()[0];
    // Without this check, two zero IDs would pass the comparison on the next line.
    EXPECT_NE(ids.lightmap, 0u);
    EXPECT_EQ(ids.lightmap, Texture().GetTextureID());
    EXPECT_EQ(ids.indirectLightmap, 0u);
    EXPECT_EQ(ids.thirdLightmap, third->GetTextureID());
}

// The flag is set once before the loop and the getter combines it with the mode. It reads false in
// single mode and true in dual mode without being set again, so changing the mode does not clear
// it.
TEST_F(LightmapSettingsTests, DualLightmapsInForwardOnlyInDualMode)
{
    Settings().SetUseDualLightmapsInForward(true);
    const std::pair<int, bool> cases[] = {{LightmapSettings::kSingleLightmapsMode, false},
                                          {LightmapSettings::kDualLightmapsMode, true},
                                          {LightmapSettings::kDirectionalLightmapsMode, false}};
    for (const auto& c : cases)
    {
        Settings().SetLightmapsMode(c.first);
        EXPECT_EQ(Settings().GetUseDualLightmapsInForward(), c.second) << c.first;
    }
    // Back in dual mode, a false result can come only from the flag, not from the mode.
    Settings().SetLightmapsMode(LightmapSettings::kDualLightmapsMode);
    Settings().SetUseDualLightmapsInForward(false);
    EXPECT_FALSE(Settings().GetUseDualLightmapsInForward());
}
