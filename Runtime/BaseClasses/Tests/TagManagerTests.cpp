/*
 * Checks the mapping between tag or layer names and their numbers in both directions: the built-in
 * entries, those added from a stored tag manager, and which entry wins when a name or number is
 * used twice. The tables are process-wide, so the defaults are registered anew before each test. A
 * test then applies stored names through the fixture's helper or registers single entries, and
 * looks them up. Where a registration is refused, a log catcher has to be in place beforehand,
 * because the message is part of the expected result.
 */
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGameObjectTests();
        RegisterDefaultTagsAndLayerMasks();
    }

    // Reads a tag manager that stored these tags and these user layer names (layers 8 on).
    static void Read(const std::vector<std::string>& tags, const std::vector<std::string>& userLayers,
                     const std::string& builtinLayer4 = std::string())
    {
        // Slots not filled below stay empty, like unnamed layers. userLayers may hold at most
        // kNumLayers - kFirstUserLayer names, or the loop would write past the array.
        std::string layers[kNumLayers];
        layers[4] = builtinLayer4;
        for (size_t i = 0; i < userLayers.size(); ++i)
            layers[kFirstUserLayer + i] = userLayers[i];
        TagManager::ApplyReadTagsAndLayers(tags, layers);
    }
};
} // namespace

TEST_F(TagManagerTest, BuiltinTagsAndLayers)
{
    struct
    {
        const char* name;
        int tag;
    } const tags[] = {{"Untagged", 0},   {"Respawn", 1}, {"Finish", 2},         {"EditorOnly", 3},
                      {"MainCamera", 5}, {"Player", 6},  {"GameController", 7}, {"Nothing", -1}};
    for (const auto& t : tags)
    {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.tag, StringToTag(t.name));
        // -1 stands for an unknown name and is no tag number, so there is nothing to convert back.
        if (t.tag >= 0)
        {
            EXPECT_EQ(t.name, TagToString(UInt32(t.tag)));
        }
    }
    // Number 4 is a gap between EditorOnly (3) and MainCamera (5).
    EXPECT_EQ("", TagToString(4));
    EXPECT_EQ(2, StringToLayer("Ignore Raycast"));
    EXPECT_EQ(4, StringToLayer("Water"));
    EXPECT_EQ("TransparentFX", LayerToString(1));
    EXPECT_EQ("", LayerToString(3));
    EXPECT_EQ(-1, StringToLayer("Nothing"));
}

TEST_F(TagManagerTest, StoredTagsAreNumberedFromTwentyThousand)
{
    Read({"Enemy", "Pickup", ""}, {});
    // A stored tag gets 20000 plus its index in the list, so Pickup at index 1 is 20001.
    EXPECT_EQ(20000, StringToTag("Enemy"));
    EXPECT_EQ(20001, StringToTag("Pickup"));
    EXPECT_EQ("", TagToString(20002));
    EXPECT_EQ("Pickup", TagToString(20001));
    EXPECT_EQ(6, StringToTag("Player"));
    EXPECT_EQ((std::vector<std::string>{"Enemy", "Pickup", ""}), TagManager::GetUserTags());
    // Reading again starts over from the defaults.
    Read({"Boss"}, {});
    EXPECT_EQ(-1, StringToTag("Enemy"));
    EXPECT_EQ(20000, StringToTag("Boss"));
}

TEST_F(TagManagerTest, StoredNamesOfBuiltinLayersAreIgnored)
{
    Read({}, {"Terrain"}, "Lava");
    EXPECT_EQ("Water", LayerToString(4));
    EXPECT_EQ("Terrain", LayerToString(8));
    EXPECT_EQ(8, StringToLayer("Terrain"));
    EXPECT_EQ(-1, StringToLayer("Lava"));
}

TEST_F(TagManagerTest, DuplicateUserLayersKeepBothNamesAndTheFirstLookup)
{
    ScopedLogCatcher log;
    // These fill layers 8 to 12. Layer 9 keeps its name although Ground is taken, but the lookup
    // by name stays with 8.
    Read({}, {"Ground", "Ground", "", "", ""});
    EXPECT_TRUE(log.Contains("Default GameObject BitMask: Ground already registered"));
    EXPECT_EQ(1u, log.Count()); // the empty names register silently
    EXPECT_EQ("Ground", LayerToString(8));
    EXPECT_EQ("Ground", LayerToString(9));
    EXPECT_EQ(8, StringToLayer("Ground"));
}

// The unnamed user layers register their empty names, but the empty name finds no layer (it found the
// first unnamed one, 8).
TEST_F(TagManagerTest, TheEmptyNameFindsNoLayer)
{
    Read({}, {"", "", "Ground"});
    EXPECT_EQ(-1, StringToLayer(""));
    // Unnamed layers still take up their places: index 2 gives 8 + 2 = 10.
    EXPECT_EQ(10, StringToLayer("Ground"));
    EXPECT_EQ("", LayerToString(8));
}

TEST_F(TagManagerTest, DuplicateTagsAreLoggedAndTheFirstWins)
{
    ScopedLogCatcher log;
    // First a known name with a new number, then new names with numbers already in use. Each is
    // logged and leaves the old entry as it was.
    RegisterTag("Player", 30);
    EXPECT_TRUE(log.Contains("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(6, StringToTag("Player"));
    RegisterTag("Other", 6);
    EXPECT_TRUE(log.Contains("Default GameObject Tag for name: Other already registered"));
    EXPECT_EQ("Player", TagToString(6));
    RegisterLayer(4, "Sea");
    EXPECT_TRUE(log.Contains("Default GameObject BitMask for name: Sea already registered"));
    EXPECT_EQ("Water", LayerToString(4));
}

TEST_F(TagManagerTest, WrittenTagsEndWithOneEmptyName)
{
    EXPECT_EQ(std::vector<std::string>{""}, TagManager::GetTagsForWriting());
    Read({"Enemy"}, {});
    EXPECT_EQ((std::vector<std::string>{"Enemy", ""}), TagManager::GetTagsForWriting());
    // The stored list already ends with an empty name, so no second one is added, and repeated
    // reading and writing does not lengthen it.
    Read({"Enemy", ""}, {});
    EXPECT_EQ((std::vector<std::string>{"Enemy", ""}), TagManager::GetTagsForWriting());
    EXPECT_EQ("Builtin Layer 7", TagManager::GetLayerFieldName(7));
    EXPECT_EQ("User Layer 8", TagManager::GetLayerFieldName(8));
    std::string layers[kNumLayers];
    TagManager::GetLayerNames(layers);
    EXPECT_EQ("Default", layers[0]);
}

TEST_F(TagManagerTest, LayerIndexOutOfBounds)
{
    ScopedLogCatcher log;
    // Valid layers are 0 to 31, so 32 is the first index outside.
    EXPECT_EQ("", LayerToString(32));
    EXPECT_TRUE(log.Contains("Layer index out of bounds"));
}
