#include "Runtime/Camera/SceneSettings.h"

#include "Platform/OcclusionKit/Tests/OcclusionTestBlocks.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"

namespace
{
Rows ExpectedSceneSettings()
{
    // A manager's base node carries 0x8000; the alignment after the data bytes marks their vector.
    Rows rows{Row(0, "Base", "SceneSettings", -1, 0x8000)};
    AppendVectorHead(rows, 1, "m_PVSData", 0);
    rows[1] = Row(1, "m_PVSData", "vector", -1, 0x4000);
    rows.push_back(Row(3, "data", "UInt8", 1, 0));
    rows.push_back(Row(1, "m_QueryMode", "UInt32", 4, 0));
    AppendVectorHead(rows, 1, "m_PVSObjectsArray", 0);
    AppendPPtr(rows, 3, "data", "PPtr<Renderer>", 0);
    AppendVectorHead(rows, 1, "m_PVSPortalsArray", 0);
    AppendPPtr(rows, 3, "data", "PPtr<OcclusionPortal>", 0);
    return rows;
}
} // namespace

TEST(SceneSettingsTest, TypeTreeAndRoundTrip)
{
    InitializeRendererTests();
    const TreeCase cases[] = {{"SceneSettings", ClassID(SceneSettings), &ExpectedSceneSettings}};
    ExpectGeneratedTrees(cases);

    // Three data bytes (padded to four), query mode 2, one renderer, two portals.
    const UInt8 stream[] = {3, 0, 0, 0, 7, 8, 9,  0, 2, 0, 0, 0, 1, 0, 0,  0, 42, 0, 0, 0, 0, 0,
                            0, 0, 2, 0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0, 46, 0, 0,  0, 0, 0, 0, 0};
    dynamic_array<UInt8> data(kMemDynamicArray);
    data.assign(stream, stream + sizeof(stream));
    ScopedObject object(Object::Produce(ClassID(SceneSettings)));
    SceneSettings& settings = static_cast<SceneSettings&>(*object);
    ReadObjectFromVector(&settings, data);
    ASSERT_EQ(3u, settings.GetPVSData().size());
    EXPECT_EQ(9, settings.GetPVSData()[2]);
    EXPECT_EQ(2u, settings.GetQueryMode());
    ASSERT_EQ(1u, settings.GetPVSObjects().size());
    EXPECT_EQ(42, settings.GetPVSObjects()[0].GetInstanceID());
    ASSERT_EQ(2u, settings.GetPVSPortals().size());
    EXPECT_EQ(46, settings.GetPVSPortals()[1].GetInstanceID());

    dynamic_array<UInt8> written(kMemDynamicArray);
    WriteObjectToVector(settings, &written);
    EXPECT_EQ(std::vector<UInt8>(data.begin(), data.end()),
              std::vector<UInt8>(written.begin(), written.end()));

    // The same settings stored in the other byte order.
    const UInt8 swappedStream[] = {0, 0, 0, 3, 7, 8, 9, 0, 0, 0,  0, 2, 0, 0, 0, 1, 0, 0,  0, 42, 0, 0,
                                   0, 0, 0, 0, 0, 2, 0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0, 46, 0, 0,  0, 0};
    dynamic_array<UInt8> swapped(kMemDynamicArray);
    swapped.assign(swappedStream, swappedStream + sizeof(swappedStream));
    TypeTree tree;
    GenerateTypeTree(settings, tree);
    ScopedObject other(Object::Produce(ClassID(SceneSettings)));
    SceneSettings& fromSwapped = static_cast<SceneSettings&>(*other);
    SafeReadObject(fromSwapped, tree, swapped, kTransferSwapEndian);
    dynamic_array<UInt8> rewritten(kMemDynamicArray);
    WriteObjectToVector(fromSwapped, &rewritten);
    EXPECT_EQ(std::vector<UInt8>(data.begin(), data.end()),
              std::vector<UInt8>(rewritten.begin(), rewritten.end()));
}

// Loading the settings makes the occlusion database from their data, in either byte order; data that
// cannot be read leaves none (cameras cull by their frustum) and says so; no data is no database. The
// settings write back what the database holds.
TEST(SceneSettingsTest, LoadingMakesTheOcclusionDatabase)
{
    InitializeRendererTests();
    struct Case
    {
        std::vector<unsigned char> bytes;
        bool database;
    };
    std::vector<unsigned char> cut = occlusiontest::BlockBuilder().Bytes();
    cut.resize(cut.size() - 16);
    const Case cases[] = {{occlusiontest::BlockBuilder().Bytes(), true},
                          {occlusiontest::BlockBuilder().Bytes(true), true},
                          {cut, false},
                          {{}, false}};
    for (const Case& c : cases)
    {
        // The data bytes (a multiple of four), query mode 1, no renderers, no portals.
        std::vector<UInt8> bytes(4 + c.bytes.size() + 12, 0);
        const UInt32 length = UInt32(c.bytes.size()), queryMode = 1;
        std::memcpy(bytes.data(), &length, 4);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + 4);
        std::memcpy(bytes.data() + 4 + c.bytes.size(), &queryMode, 4);
        dynamic_array<UInt8> stream(kMemDynamicArray);
        stream.assign(bytes.data(), bytes.data() + bytes.size());
        ScopedObject object(Object::Produce(ClassID(SceneSettings)));
        SceneSettings& settings = static_cast<SceneSettings&>(*object);
        ReadObjectFromVector(&settings, stream);
        LogListenerCapture log;
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(settings.GetOcclusionData() != nullptr, c.database) << c.bytes.size();
        if (c.database)
        {
            EXPECT_EQ(GetOcclusionObjectUserIndex(settings.GetOcclusionData(), 2), 9u);
        }
        EXPECT_EQ(log.Contains("The occlusion culling data cannot be read"), !c.bytes.empty() && !c.database);
        // Loading again replaces the database.
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(settings.GetOcclusionData() != nullptr, c.database);
        // Written back: the database's block in the native byte order, else the data as read.
        dynamic_array<UInt8> written(kMemDynamicArray);
        WriteObjectToVector(settings, &written);
        const std::vector<unsigned char> expected = c.database ? occlusiontest::BlockBuilder().Bytes() : c.bytes;
        EXPECT_EQ(std::vector<UInt8>(written.begin() + 4, written.begin() + 4 + expected.size()), expected);
    }
}
