// Data baked by our own writer from rooms and doorways, loaded and queried by the runtime: each room sees
// the objects of the rooms it reaches through doorways, an object in no room is seen from everywhere,
// the block reads the same in either byte order, and descriptions the writer cannot bake say why.

#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace
{
struct alignas(16) RoomsQueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};

// Three rooms along x: west (0 to 10) and middle (10 to 20) joined by a door, east (20 to 30) walled off.
// Objects: one in each room, one outside every room.
const char kThreeRooms[] = "byteorder little   # the native order\n"
                           "room 0 0 0 10 10 10\n"
                           "room 10 0 0 20 10 10\n"
                           "room 20 0 0 30 10 10\n"
                           "doorway 0 1 door 12\n"
                           "object 3 2 2 2 4 4 4\n"
                           "object 4 12 2 2 14 4 4\n"
                           "object 5 22 2 2 24 4 4\n"
                           "object 6 40 2 2 41 4 4\n";

std::vector<unsigned char> Bake(const std::string& text, bool bigEndian = false)
{
    OcclusionWriterScene scene;
    std::string error;
    EXPECT_TRUE(ReadOcclusionWriterScene(text, scene, error)) << error;
    scene.bigEndian = bigEndian;
    std::vector<unsigned char> data = WriteOcclusionData(scene, error);
    EXPECT_FALSE(data.empty()) << error;
    return data;
}

// The objects listed for a camera at the position, seeing everything from -100 to 100.
std::vector<int32_t> Listed(const std::vector<unsigned char>& bytes, std::array<float, 3> position)
{
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    EXPECT_NE(data, nullptr);
    if (data == nullptr)
        return {};
    std::unique_ptr<RoomsQueryBlock> block(new RoomsQueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block.get(), data);
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    const float wide[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};
    SetOcclusionCamera(&camera, wide, position.data(), 0, 0);
    int32_t items[8];
    OcclusionIndexList list;
    InitOcclusionIndexList(&list, items, 8);
    EXPECT_EQ(RunOcclusionQuery(query, 1, &list, nullptr, &camera), 0);
    FreeOcclusionData(data, nullptr);
    return std::vector<int32_t>(items, items + list.count);
}

TEST(WrittenRooms, EachRoomSeesWhatItsDoorwaysReach)
{
    for (bool bigEndian : {false, true})
    {
        const std::vector<unsigned char> bytes = Bake(kThreeRooms, bigEndian);
        EXPECT_EQ(Listed(bytes, {5, 5, 5}), (std::vector<int32_t>{0, 1, 3})) << bigEndian;
        EXPECT_EQ(Listed(bytes, {15, 5, 5}), (std::vector<int32_t>{0, 1, 3}));
        EXPECT_EQ(Listed(bytes, {25, 5, 5}), (std::vector<int32_t>{2, 3}));
        EXPECT_EQ(Listed(bytes, {10, 5, 5}), (std::vector<int32_t>{0, 1, 3})); // on the wall: the low room
    }
    const std::vector<unsigned char> bytes = Bake(kThreeRooms);
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetOcclusionObjectCount(data), 4u);
    EXPECT_EQ(GetOcclusionObjectUserIndex(data, 2), 5u);
    ASSERT_EQ(GetOcclusionPortalCount(data), 1u);
    EXPECT_EQ(GetOcclusionPortalUserIndex(data, 0), 12u);
    FreeOcclusionData(data, nullptr);
    // The big-endian block is the native one with every word reversed.
    const std::vector<unsigned char> swapped = Bake(kThreeRooms, true);
    ASSERT_EQ(swapped.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(swapped[i], bytes[i / 4 * 4 + 3 - i % 4]) << i;
}

// Six rooms along x (two groups of compressed rows): 0 and 1 joined, 2, 3 and 4 joined, 5 alone; one
// object a room. Plain, compressed and masked rows answer alike.
TEST(WrittenRooms, CompressedRowsAnswerAsPlainOnes)
{
    std::string rooms;
    for (int room = 0; room < 6; ++room)
    {
        const std::string x = std::to_string(room * 10), next = std::to_string(room * 10 + 10);
        const std::string inside = std::to_string(room * 10 + 2), far = std::to_string(room * 10 + 4);
        rooms += "room " + x + " 0 0 " + next + " 10 10\n";
        rooms += "object " + std::to_string(room) + " " + inside + " 2 2 " + far + " 4 4\n";
    }
    rooms += "doorway 0 1\ndoorway 2 3\ndoorway 3 4 door 0\n";
    const std::vector<std::vector<int32_t>> expected = {{0, 1}, {0, 1}, {2, 3, 4}, {2, 3, 4}, {2, 3, 4}, {5}};
    for (const char* form : {"plain", "compressed", "masked"})
        for (bool bigEndian : {false, true})
        {
            const std::vector<unsigned char> bytes = Bake(rooms + "rows " + form + "\n", bigEndian);
            for (int room = 0; room < 6; ++room)
                EXPECT_EQ(Listed(bytes, {room * 10.0f + 5, 5, 5}), expected[size_t(room)]) << form << " " << room;
        }
}

// View-cell-only queries keep decoded rows (two here: an entry has room for the largest grid): with the
// coded data spoilt after the first queries, the cells decoded last still answer while others fail, a
// failed decode takes the oldest entry's place, and a query in another mode drops the cache.
TEST(WrittenRooms, DecodedRowsAreKeptBetweenViewCellQueries)
{
    std::string rooms;
    for (int room = 0; room < 6; ++room)
        rooms += "room " + std::to_string(room * 10) + " 0 0 " + std::to_string(room * 10 + 10) + " 10 10\nobject " +
                 std::to_string(room) + " " + std::to_string(room * 10 + 2) + " 2 2 " + std::to_string(room * 10 + 4) +
                 " 4 4\n";
    const std::vector<unsigned char> bytes = Bake(rooms + "rows compressed\n");
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<RoomsQueryBlock> block(new RoomsQueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block.get(), data);
    int status = -1;
    auto listFrom = [&](int room, uint32_t mode)
    {
        OcclusionCamera camera;
        InitOcclusionCamera(&camera);
        const float wide[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1};
        const float position[3] = {room * 10.0f + 5, 5, 5};
        SetOcclusionCamera(&camera, wide, position, 0, 0);
        int32_t items[8];
        OcclusionIndexList list;
        InitOcclusionIndexList(&list, items, 8);
        status = RunOcclusionQuery(query, mode, &list, nullptr, &camera);
        return std::vector<int32_t>(items, items + list.count);
    };
    const std::vector<int32_t> everything = {0, 1, 2, 3, 4, 5};
    for (int room = 0; room < 4; ++room)
        EXPECT_EQ(listFrom(room, 1), (std::vector<int32_t>{room}));
    // Spoil the copy the database holds: its coded data now has no length, so nothing decodes.
    unsigned char* copy = reinterpret_cast<unsigned char*>(data);
    uint32_t tileTable, tile, rows;
    std::memcpy(&tileTable, copy + 12, 4);
    std::memcpy(&tile, copy + tileTable, 4);
    std::memcpy(&rows, copy + tile + 76, 4);
    std::memset(copy + tile + rows + 4, 0, 4);
    EXPECT_EQ(listFrom(3, 1), (std::vector<int32_t>{3}));
    EXPECT_EQ(listFrom(2, 1), (std::vector<int32_t>{2}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listFrom(0, 1), everything);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(listFrom(2, 1), everything); // its entry went to the failed decode
    EXPECT_EQ(listFrom(3, 1), (std::vector<int32_t>{3}));
    listFrom(3, 3); // another mode
    EXPECT_EQ(listFrom(3, 1), everything);
    EXPECT_EQ(status, 1);
    FreeOcclusionData(data, nullptr);
}

// A compressed stream that ends early fails the row: the query answers 1 and lists every object.
TEST(WrittenRooms, ACutStreamListsEverything)
{
    std::vector<unsigned char> bytes = Bake(std::string(kThreeRooms) + "rows compressed\n");
    uint32_t tileTable, tile, rows, coded;
    std::memcpy(&tileTable, &bytes[12], 4);
    std::memcpy(&tile, &bytes[tileTable], 4);
    std::memcpy(&rows, &bytes[tile + 76], 4);
    std::memcpy(&coded, &bytes[tile + rows + 4], 4);
    ASSERT_GT(coded, 1u);
    // The group's data now ends after its first word; the rest of the block stays.
    const uint32_t cut = 1;
    std::memcpy(&bytes[tile + rows + 4], &cut, 4);
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<RoomsQueryBlock> block(new RoomsQueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block.get(), data);
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    const float wide[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1}, position[3] = {25, 5, 5};
    SetOcclusionCamera(&camera, wide, position, 0, 0);
    int32_t items[8];
    OcclusionIndexList list;
    InitOcclusionIndexList(&list, items, 8);
    EXPECT_EQ(RunOcclusionQuery(query, 1, &list, nullptr, &camera), 1);
    EXPECT_EQ(std::vector<int32_t>(items, items + list.count), (std::vector<int32_t>{0, 1, 2, 3}));
    FreeOcclusionData(data, nullptr);
}

// With a grid, the buffer a view-cell query leaves hides dynamic boxes in the rooms the camera's room
// does not reach, and sees boxes outside the grid through the boundary voxels they lie behind.
TEST(WrittenRooms, TheVisibleSpaceGridHidesBoxesInUnreachedRooms)
{
    const std::vector<unsigned char> bytes = Bake(std::string(kThreeRooms) + "rows compressed\ngrid 6 1 1\n");
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<RoomsQueryBlock> block(new RoomsQueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block.get(), data);
    alignas(16) static unsigned char buffer[kOcclusionBufferBytes];
    auto visibleFrom = [&](float x, const float minimum[3], const float maximum[3])
    {
        OcclusionCamera camera;
        InitOcclusionCamera(&camera);
        const float wide[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1}, position[3] = {x, 5, 5};
        SetOcclusionCamera(&camera, wide, position, 0, 0);
        InitOcclusionBuffer(buffer);
        SetQueryOcclusionBuffer(query, buffer);
        int32_t items[8];
        OcclusionIndexList list;
        InitOcclusionIndexList(&list, items, 8);
        EXPECT_EQ(RunOcclusionQuery(query, 1, &list, nullptr, &camera), 0);
        SetQueryOcclusionBuffer(query, nullptr);
        return TestBoxAgainstOcclusionBuffer(buffer, minimum, maximum);
    };
    const float west[2][3] = {{2, 2, 2}, {4, 4, 4}}, east[2][3] = {{26, 2, 2}, {28, 4, 4}};
    const float beyondEast[2][3] = {{40, 4, 4}, {41, 6, 6}};
    EXPECT_FALSE(visibleFrom(25, west[0], west[1]));
    EXPECT_TRUE(visibleFrom(25, east[0], east[1]));
    EXPECT_TRUE(visibleFrom(25, beyondEast[0], beyondEast[1]));
    EXPECT_TRUE(visibleFrom(5, west[0], west[1]));
    EXPECT_FALSE(visibleFrom(5, east[0], east[1]));
    FreeOcclusionData(data, nullptr);
}

TEST(WrittenRooms, StoredBoundsLimitTheListToTheFrustum)
{
    std::vector<unsigned char> bytes = Bake(std::string(kThreeRooms) + "bounds yes\n");
    // Far from the scene (x = 95): only objects within 100 of the camera on x stay in view.
    EXPECT_EQ(Listed(bytes, {25, 5, 5}), (std::vector<int32_t>{2, 3}));
    OcclusionData* data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
    std::unique_ptr<RoomsQueryBlock> block(new RoomsQueryBlock);
    EXPECT_TRUE(HasObjectBounds(CreateOcclusionQuery(block.get(), data)));
    FreeOcclusionData(data, nullptr);
}

TEST(WrittenRooms, DescriptionsThatCannotBeBakedSayWhy)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"room 0 0 0 1 1 1\nroom 0 0\n", "line 2"},
        {"room 0 0 0 1 1 1\ndoorway 0 3\n", "a doorway names a room that does not exist"},
        {"room 0 0 0 1 1 1\nobject 1 0 0 0 nan 1 1\n", "line 2"},
        {"room 0 0 0 1 1 1\nroom 0 0 0 1e39 1 1\n", "line 2"},
        {"room 0 0 0 1 1 1\nobject 1 2 0 0 1 1 1\n", "minimum above its maximum"},
        {"object 1 0 0 0 1 1 1\n", "1 to 65535 rooms"},
        {"room 0 0 0 1 1 1\ndoorway 0 0 gate 3\n", "line 2"},
        {"window 1\n", "line 1"},
        {"rows zipped\n", "line 1"},
        {"room 0 0 0 1 1 1\ngrid 2 2 2\n", "compressed rows"},
        {"room 0 0 0 1 1 1\nrows compressed\ngrid 2 0 2\n", "1 to 255 voxels"},
    };
    for (const Case& c : cases)
    {
        OcclusionWriterScene scene;
        std::string error;
        if (ReadOcclusionWriterScene(c.text, scene, error))
        {
            EXPECT_TRUE(WriteOcclusionData(scene, error).empty()) << c.text;
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}
} // namespace
