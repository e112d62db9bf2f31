// Build settings: level names, files and indices after loading, class hashes, and the serialized form.

#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Utilities/VersionNumbers.h"

#include <gtest/gtest.h>

namespace
{
class BuildSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineForTests();
        m_Object = Object::Produce(ClassID(BuildSettings));
        // A fatal failure in SetUp keeps the test body from running, so a test never calls Build()
        // on a null object.
        ASSERT_NE(m_Object, nullptr);
    }
    void TearDown() override { DeleteObjectInternal(m_Object); }

    BuildSettings& Build() { return static_cast<BuildSettings&>(*m_Object); }
    // Sets the list first and then runs the step that follows a read from disk. The order matters,
    // since AwakeFromLoad works on the list it finds, for example turning an empty one into a
    // single level.
    void Load(std::vector<std::string> levels)
    {
        Build().GetLevels() = std::move(levels);
        Build().AwakeFromLoad(kDidLoadFromDisk);
    }

    Object* m_Object = nullptr;
};
} // namespace

TEST_F(BuildSettingsTest, Defaults)
{
    EXPECT_TRUE(Build().GetEnableDynamicBatching());
    EXPECT_TRUE(Build().GetIsDebugBuild());
    EXPECT_TRUE(Build().GetUsesOnMouseEvents());
    EXPECT_EQ(Build().GetVersion(), "1.6.0");
    // The numeric version has to agree with the version text.
    EXPECT_EQ(Build().GetIntVersion(), GetNumericVersion("1.6.0"));
    EXPECT_EQ(Build().GetLevelCount(), 0);
}

TEST_F(BuildSettingsTest, LevelFilesNamesAndIndices)
{
    // The paths cover a folder, nested folders, no extension, and a name with a dot of its own.
    Load({"Levels/Intro.level", "Levels/Outdoor/Main.level", "Plain", "Folder/NoExtension",
          "Dotted.name.level"});
    struct
    {
        int index;
        const char* name;
        // The first level lives in "mainData" and the numbering starts after it, so level n is in
        // "level" followed by n - 1: index 4 gives "level3".
        const char* file;
    } const levels[] = {
        {0, "Intro", "mainData"},
        {1, "Main", "level0"},
        {2, "Plain", "level1"},
        {3, "NoExtension", "level2"},
        {4, "Dotted.name", "level3"},
        {-1, "", ""},
        {5, "", ""},
    };
    for (const auto& l : levels)
    {
        SCOPED_TRACE(l.index);
        EXPECT_EQ(Build().GetLevelName(l.index), l.name);
        EXPECT_EQ(Build().GetLevelFileName(l.index), l.file);
    }
    struct
    {
        const char* name;
        int index;
    } const lookups[] = {{"main", 1},  {"MAIN", 1}, {"Main.level", -1},
                         {"intro", 0}, {"", -1},    {"Outdoor", -1}};
    for (const auto& l : lookups)
        EXPECT_EQ(Build().GetLevelIndex(l.name), l.index) << l.name;
}

TEST_F(BuildSettingsTest, AnEmptyListLoadsAsOneLevelInMainData)
{
    EXPECT_EQ(Build().GetLevelIndex(""), -1); // before loading there are no levels
    Load({});
    EXPECT_EQ(Build().GetLevelCount(), 1);
    EXPECT_EQ(Build().GetLevelName(0), "");
    EXPECT_EQ(Build().GetLevelFileName(0), "mainData");
    // The single level added by loading has an empty name, so the empty string, not found before,
    // now matches index 0.
    EXPECT_EQ(Build().GetLevelIndex(""), 0);
}

TEST_F(BuildSettingsTest, GeneratedTypeTree)
{
    // Rows follow the serialized order, with the first number giving the nesting depth. Adding,
    // renaming or moving a serialized field changes this list. The size is -1 where it depends on
    // the content, while a pair has a fixed 8 bytes, 4 for each half.
    Rows expected{Row(0, "Base", "BuildSettings", -1, 0x8000, 2),
                  Row(1, "levels", "vector", -1, 0x8000),
                  Row(2, "Array", "Array", -1, 0x8000, 1, true),
                  Row(3, "size", "SInt32", 4, 0),
                  Row(3, "data", "string", -1, 0x8000),
                  Row(4, "Array", "Array", -1, 0x4001, 1, true),
                  Row(5, "size", "SInt32", 4, 0x1),
                  Row(5, "data", "char", 1, 0x1),
                  Row(1, "enableDynamicBatching", "bool", 1, 0),
                  Row(1, "isDebugBuild", "bool", 1, 0),
                  Row(1, "usesOnMouseEvents", "bool", 1, 0x4000),
                  Row(1, "m_Version", "string", -1, 0x8000),
                  Row(2, "Array", "Array", -1, 0x4001, 1, true),
                  Row(3, "size", "SInt32", 4, 0x1),
                  Row(3, "data", "char", 1, 0x1),
                  Row(1, "runtimeClassHashes", "map", -1, 0),
                  Row(2, "Array", "Array", -1, 0, 1, true),
                  Row(3, "size", "SInt32", 4, 0),
                  Row(3, "data", "pair", 8, 0),
                  Row(4, "first", "int", 4, 0),
                  Row(4, "second", "UInt32", 4, 0)};
    TypeTree tree;
    GenerateTypeTree(Build(), tree);
    EXPECT_EQ(FlattenTree(tree), expected);
}

TEST_F(BuildSettingsTest, RoundTripAndClassHashes)
{
    Build().GetLevels() = {"A/First.level", "B/Second.level"};
    Build().GetRuntimeClassHashes() = {{1, 0x1111u}, {4, 0x4444u}, {114, 0xDEADBEEFu}};
    Build().SetVersion("3.5.7f6");
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Build(), &data);

    ScopedObject copy(Object::Produce(ClassID(BuildSettings)));
    ReadObjectFromVector(copy.get(), data);
    BuildSettings& read = static_cast<BuildSettings&>(*copy);
    // The same step that Load takes, here run on the copy before its levels are asked for.
    read.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.GetLevelCount(), 2);
    EXPECT_EQ(read.GetLevelName(1), "Second");
    EXPECT_EQ(read.GetLevelFileName(1), "level0");
    EXPECT_EQ(read.GetVersion(), "3.5.7f6");
    EXPECT_EQ(read.GetIntVersion(), GetNumericVersion("3.5.7f6"));
    // Numeric versions must also order correctly, not just match their own text.
    EXPECT_GT(read.GetIntVersion(), GetNumericVersion("1.6.0"));
    EXPECT_EQ(read.GetClassHash(4), 0x4444u);
    EXPECT_EQ(read.GetClassHash(114), 0xDEADBEEFu);
    EXPECT_EQ(read.GetClassHash(1), 0x1111u);
    EXPECT_EQ(read.GetClassHash(2), 0u); // absent: accepts any bundle hash
    // The identifiers 2 and 200 cover both kinds of miss: one falls between stored keys 1 and 4,
    // the other lies past the largest, 114.
    EXPECT_EQ(read.GetClassHash(200), 0u);

    // Stored out of order, the hashes are still found.
    std::swap(Build().GetRuntimeClassHashes()[0], Build().GetRuntimeClassHashes()[2]);
    WriteObjectToVector(Build(), &data);
    // The test does not call AwakeFromLoad after this second read, so finding the hashes must not
    // depend on that call.
    ReadObjectFromVector(copy.get(), data);
    EXPECT_EQ(read.GetClassHash(1), 0x1111u);
    EXPECT_EQ(read.GetClassHash(114), 0xDEADBEEFu);
}
