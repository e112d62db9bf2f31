// The portal walk over rooms baked by our own writer: a closed door hides the rooms behind it, opening
// it shows them, openings are seen through only from their own side, and the depth buffer the walk
// leaves hides dynamic boxes in rooms it did not reach. The rays answer the same through cones that
// cover the screen.

#include "Platform/OcclusionKit/OcclusionPortalRay.h"
#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct alignas(16) PortalQueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};

// Three rooms along x: west (0 to 8) and middle (8 to 16) joined by a door (portal 0), middle and east
// (16 to 32) by an opening; the walls lie on the cell tree's midpoints. Objects: 0 ahead of a west
// camera, 1 in the middle room, 2 in the east room, 3 outside every room, 4 behind a west camera, 5
// across the middle and east rooms.
const char kDoorAndOpening[] = "portals yes\nbounds yes\n"
                               "room 0 0 0 8 10 10\n"
                               "room 8 0 0 16 10 10\n"
                               "room 16 0 0 32 10 10\n"
                               "doorway 0 1 door 7\n"
                               "doorway 1 2\n"
                               "object 10 5 4 4 6 6 6\n"
                               "object 11 11 4 4 13 6 6\n"
                               "object 12 24 4 4 26 6 6\n"
                               "object 13 40 4 4 41 6 6\n"
                               "object 14 0.5 4 4 1 6 6\n"
                               "object 15 14 4 4 18 6 6\n";

// A camera at x looking along +x (or -x), 90 degrees wide, near 0.1 and far 100 unless given.
OcclusionCamera CameraAlongX(float x, bool backwards = false, float f = 100.0f)
{
    const float n = 0.1f, s = backwards ? -1.0f : 1.0f;
    const float matrix[16] = {0, 0, 1, -5,
                              0, 1, 0, -5,
                              s * f / (f - n), 0, 0, -s * x * f / (f - n) - f * n / (f - n),
                              s, 0, 0, -s * x};
    const float position[3] = {x, 5, 5};
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    SetOcclusionCamera(&camera, matrix, position, 0, 1);
    return camera;
}

// The database our writer bakes from the description, or null.
OcclusionData* BakeDatabase(const std::string& text)
{
    OcclusionWriterScene scene;
    std::string error;
    EXPECT_TRUE(ReadOcclusionWriterScene(text, scene, error)) << error;
    const std::vector<unsigned char> bytes = WriteOcclusionData(scene, error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes.empty() ? nullptr : CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
}

// The objects (at most two) a query in the mode lists over the rooms the description bakes; status 0.
std::vector<int32_t> ListedInBakedRooms(const std::string& text, uint32_t mode, const OcclusionCamera& camera)
{
    OcclusionData* data = BakeDatabase(text);
    if (data == nullptr)
        return {-1};
    std::unique_ptr<PortalQueryBlock> block(new PortalQueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block->bytes, data);
    int32_t items[2];
    OcclusionIndexList list;
    InitOcclusionIndexList(&list, items, 2);
    EXPECT_EQ(RunOcclusionQuery(query, mode, &list, nullptr, &camera), 0);
    FreeOcclusionData(data, nullptr);
    return std::vector<int32_t>(items, items + list.count);
}

// The listing in object order: the rays list objects in the order rays first meet them.
std::vector<int32_t> Sorted(std::vector<int32_t> objects)
{
    std::sort(objects.begin(), objects.end());
    return objects;
}

class WrittenPortals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = BakeDatabase(kDoorAndOpening);
        ASSERT_NE(m_Data, nullptr);
        m_Query = CreateOcclusionQuery(m_Block->bytes, m_Data);
        InitPortalStateBits(&m_States, m_StateWords, sizeof(m_StateWords), false);
        SetQueryPortalStates(m_Query, &m_States);
    }
    void TearDown() override { FreeOcclusionData(m_Data, nullptr); }

    std::vector<int32_t> Listed(uint32_t mode, const OcclusionCamera& camera, int expectedStatus = 0)
    {
        int32_t items[6];
        OcclusionIndexList list;
        InitOcclusionIndexList(&list, items, 6);
        EXPECT_EQ(RunOcclusionQuery(m_Query, mode, &list, nullptr, &camera), expectedStatus);
        return std::vector<int32_t>(items, items + list.count);
    }

    std::unique_ptr<PortalQueryBlock> m_Block{new PortalQueryBlock};
    OcclusionData* m_Data = nullptr;
    OcclusionQuery* m_Query = nullptr;
    uint32_t m_StateWords[1] = {0};
    PortalStateBits m_States;
};

TEST_F(WrittenPortals, AClosedDoorHidesTheRoomsBehindItUntilItOpens)
{
    for (uint32_t mode : {2u, 3u})
    {
        SetPortalState(&m_States, 0, false);
        EXPECT_EQ(Listed(mode, CameraAlongX(2)), (std::vector<int32_t>{0, 3})) << mode;
        SetPortalState(&m_States, 0, true);
        EXPECT_EQ(Listed(mode, CameraAlongX(2)), (std::vector<int32_t>{0, 1, 5, 2, 3})) << mode;
    }
    // The rays (mode 4, alone or after the view cell's row) stop at the closed door as the screen does.
    for (uint32_t mode : {4u, 5u})
    {
        SetPortalState(&m_States, 0, false);
        EXPECT_EQ(Sorted(Listed(mode, CameraAlongX(2))), (std::vector<int32_t>{0, 3})) << mode;
        SetPortalState(&m_States, 0, true);
        EXPECT_EQ(Sorted(Listed(mode, CameraAlongX(2))), (std::vector<int32_t>{0, 1, 2, 3, 5})) << mode;
    }
}

TEST_F(WrittenPortals, RaysPassAnOpeningOnlyFromItsOwnSideAndWriteNoDepth)
{
    EXPECT_EQ(Sorted(Listed(4, CameraAlongX(10))), (std::vector<int32_t>{1, 2, 3, 5}));
    EXPECT_EQ(Sorted(Listed(4, CameraAlongX(30, true))), (std::vector<int32_t>{1, 2, 5}));
    // Looking away from the opening: the rays meet neither it nor the middle room behind the camera.
    EXPECT_EQ(Sorted(Listed(4, CameraAlongX(20))), (std::vector<int32_t>{2, 3}));
    alignas(16) static unsigned char buffer[kOcclusionBufferBytes];
    InitOcclusionBuffer(buffer);
    SetQueryOcclusionBuffer(m_Query, buffer);
    SetPortalState(&m_States, 0, false);
    Listed(4, CameraAlongX(2));
    const OcclusionDepthBuffer& depth = OcclusionBufferInBlock(buffer)->depth;
    EXPECT_EQ(std::count(std::begin(depth.pixels), std::end(depth.pixels), uint16_t(0xFFFF)), 128 * 128);
    SetQueryOcclusionBuffer(m_Query, nullptr);
}

TEST_F(WrittenPortals, AnOpeningLeadsOnBothWaysAndFromItsPlane)
{
    EXPECT_EQ(Listed(2, CameraAlongX(10)), (std::vector<int32_t>{1, 5, 2, 3}));
    EXPECT_EQ(Listed(2, CameraAlongX(30, true)), (std::vector<int32_t>{2, 5, 1}));
    // On the opening's plane (the east room's leaf) the camera passes it into the middle room.
    EXPECT_EQ(Listed(2, CameraAlongX(16, true)), (std::vector<int32_t>{5, 1}));
}

TEST_F(WrittenPortals, TheDepthBufferHidesDynamicBoxesBehindTheClosedDoor)
{
    alignas(16) static unsigned char buffer[kOcclusionBufferBytes];
    const float middle[2][3] = {{11, 4, 4}, {12, 6, 6}}, west[2][3] = {{5, 4, 4}, {6, 6, 6}};
    for (bool open : {false, true})
    {
        SetPortalState(&m_States, 0, open);
        InitOcclusionBuffer(buffer);
        SetQueryOcclusionBuffer(m_Query, buffer);
        Listed(2, CameraAlongX(2));
        EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(buffer, west[0], west[1]));
        EXPECT_EQ(TestBoxAgainstOcclusionBuffer(buffer, middle[0], middle[1]), open);
    }
    SetQueryOcclusionBuffer(m_Query, nullptr);
}

TEST_F(WrittenPortals, ACameraOutsideTheRoomsListsEverythingInView)
{
    EXPECT_EQ(Listed(2, CameraAlongX(-5), 5), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}))
        << "status 5 falls back to the frustum";
    EXPECT_EQ(Listed(4, CameraAlongX(-5), 5), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}
} // namespace

namespace
{
// A walk that cannot finish ends the stage with status 1: every object is listed and the depth buffer
// is back at far, so nothing it missed is hidden. Here 1,025 open doors (no portal states) from one
// room fill the queue.
TEST(WrittenPortalsOverflow, AFullQueueListsEverything)
{
    std::string text = "portals yes\nroom 0 0 0 10 10 10\nroom 10 0 0 20 10 10\nobject 0 12 2 2 13 3 3\n";
    for (int door = 0; door < 1025; ++door)
        text += "doorway 0 1 door " + std::to_string(door) + "\n";
    OcclusionData* data = BakeDatabase(text);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<PortalQueryBlock> block(new PortalQueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(block->bytes, data);
    alignas(16) static unsigned char buffer[kOcclusionBufferBytes];
    InitOcclusionBuffer(buffer);
    SetQueryOcclusionBuffer(query, buffer);
    int32_t items[2];
    OcclusionIndexList list;
    InitOcclusionIndexList(&list, items, 2);
    const OcclusionCamera camera = CameraAlongX(5);
    // The rays' cell stack (256 entries) overflows the same way.
    for (uint32_t mode : {2u, 4u})
    {
        EXPECT_EQ(RunOcclusionQuery(query, mode, &list, nullptr, &camera), 1) << mode;
        EXPECT_EQ(std::vector<int32_t>(items, items + list.count), std::vector<int32_t>{0}) << mode;
        const OcclusionDepthBuffer& depth = OcclusionBufferInBlock(buffer)->depth;
        EXPECT_EQ(std::count(std::begin(depth.pixels), std::end(depth.pixels), uint16_t(0xFFFF)), 128 * 128) << mode;
    }
    FreeOcclusionData(data, nullptr);
}

// A row of 256 rooms joined by openings, seen through by a camera whose far plane lies at 10,000: past
// 200 cells the coarse pass over the scene's global cells goes on from the fine pass's frontier, and an
// object across the rooms where it takes over is listed once.
TEST(WrittenPortalsOverflow, TheCoarsePassGoesOnPastTwoHundredCells)
{
    std::string text = "portals yes\nbounds yes\nobject 0 2500 2 2 2501 3 3\nobject 1 1985 2 2 2035 3 3\n";
    for (int room = 0; room < 256; ++room)
        text += "room " + std::to_string(room * 10) + " 0 0 " + std::to_string(room * 10 + 10) + " 10 10\n";
    for (int room = 0; room + 1 < 256; ++room)
        text += "doorway " + std::to_string(room) + " " + std::to_string(room + 1) + "\n";
    EXPECT_EQ(ListedInBakedRooms(text, 2, CameraAlongX(5, false, 10000.0f)), (std::vector<int32_t>{1, 0}));
}
} // namespace

namespace
{
// Boxes a tenth of a millimetre wide exactly between four ray centres, 5 and 10 units ahead: the cones,
// one grid step wide at the far plane, still meet them.
TEST(WrittenPortalRays, ASmallObjectBetweenRayCentresIsHit)
{
    const char text[] = "portals yes\nbounds yes\nroom 0 0 0 8 10 10\nroom 8 0 0 16 10 10\ndoorway 0 1\n"
                        "object 0 6.9999 4.9999 4.9999 7.0001 5.0001 5.0001\n"
                        "object 1 11.9999 4.9999 4.9999 12.0001 5.0001 5.0001\n";
    EXPECT_EQ(Sorted(ListedInBakedRooms(text, 4, CameraAlongX(2))), (std::vector<int32_t>{0, 1}));
}

// A ray along x (its y and z components 0) meets the boxes its line passes through, also one that starts
// exactly at the ray's height, and no box beside its line; a box behind the camera is not met.
TEST(WrittenPortalRays, ARayParallelToAnAxisMeetsTheBoxesHoldingItsLine)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const OcclusionRay ray = {{0, 0, 0}, {10, 0, 0}, {0.1f, infinity, infinity}, 0.01f, {0, 0, 0}};
    const struct
    {
        float minimum[3], maximum[3];
        bool met;
    } cases[] = {{{2, -1, -1}, {3, 1, 1}, true},
                 {{2, 0, -1}, {3, 1, 1}, true},
                 {{2, 0.5f, -1}, {3, 1, 1}, false},
                 {{-3, -1, -1}, {-2, 1, 1}, false}};
    for (const auto& box : cases)
    {
        float entry = 0.0f, exit;
        EXPECT_EQ(IntersectRayConeWithBox(box.minimum, box.maximum, entry, exit, ray), box.met) << box.minimum[1];
        if (box.met)
        {
            EXPECT_FLOAT_EQ(entry, 0.2f);
        }
    }
}

// A ray component too small for its reciprocal (infinity): a box face through the ray's origin gives 0
// times infinity, a NaN, which the slab test passes over for the other bound as the library's fmin and
// fmax do. A box whose slab holds the origin strictly is met as before.
TEST(WrittenPortalRays, ANaNSlabBoundGivesWayToTheOtherBound)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float tiny = 1e-40f; // a subnormal: 1 / tiny overflows
    const OcclusionRay ray = {{0, 0, 0}, {10, tiny, 0}, {0.1f, 1.0f / tiny, infinity}, 0.01f, {0, 0, 0}};
    ASSERT_EQ(ray.reciprocal[1], infinity);
    const struct
    {
        float minimum[3], maximum[3];
        bool met;
    } cases[] = {
        {{2, 0, -1}, {3, 1, 1}, false}, {{2, -1, -1}, {3, 0, 1}, false}, {{2, -1, -1}, {3, 1, 1}, true}};
    for (const auto& box : cases)
    {
        float entry = 0.0f, exit;
        EXPECT_EQ(IntersectRayConeWithBox(box.minimum, box.maximum, entry, exit, ray), box.met)
            << box.minimum[1];
        if (box.met)
        {
            EXPECT_FLOAT_EQ(entry, 0.2f);
            EXPECT_FLOAT_EQ(exit, 0.3f);
        }
    }
}
} // namespace
