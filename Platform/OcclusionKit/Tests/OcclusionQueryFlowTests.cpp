// The query over data expanded from a packed stream: a tile split along x at 0.5 into cell 0 (seeing
// object 1) and cell 1 (seeing object 0). A camera finds its cell's objects; whatever fails lists every
// object; object bounds limit the list to the frustum; the buffer left for other objects; the caller's
// floating-point exception masks survive every status.

#include "Platform/OcclusionKit/OcclusionCellLookup.h"
#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Platform/OcclusionKit/OcclusionScreenProjection.h"
#include "Platform/OcclusionKit/Tests/PackedStreamWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <xmmintrin.h>

namespace
{
using namespace occlusiontest;

struct alignas(16) FlowQueryBlock
{
    unsigned char bytes[kOcclusionQueryBytes];
};

uint32_t WordAt(const std::vector<unsigned char>& block, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, &block[offset], 4);
    return word;
}

void PutWord(std::vector<unsigned char>& block, size_t offset, uint32_t word)
{
    std::memcpy(&block[offset], &word, 4);
}

// The stream's native block; with bounds, object 0 spans x 0.6 to 0.9 and object 1 x 0.1 to 0.4 (both
// y and z 0.4 to 0.6), stored after the block's end.
std::vector<unsigned char> FlowBlock(bool bounds)
{
    const std::vector<unsigned char> stream = Stream({});
    std::vector<unsigned char> block(GetExpandedOcclusionDataSize(stream.data(), stream.size()));
    EXPECT_TRUE(ExpandPackedOcclusionData(block.data(), block.size(), stream.data(), stream.size()));
    if (!bounds)
        return block;
    const size_t at = block.size();
    const float boxes[2][8] = {{0.6f, 0.4f, 0.4f, 1, 0.9f, 0.6f, 0.6f, 1}, {0.1f, 0.4f, 0.4f, 1, 0.4f, 0.6f, 0.6f, 1}};
    block.resize(at + sizeof(boxes));
    std::memcpy(&block[at], boxes, sizeof(boxes));
    PutWord(block, 4, uint32_t(block.size()));
    PutWord(block, WordAt(block, 8) + 72, uint32_t(at - WordAt(block, 8)));
    return block;
}

class OcclusionQueryFlowTest : public ::testing::Test
{
protected:
    void Bind(bool bounds)
    {
        const std::vector<unsigned char> bytes = FlowBlock(bounds);
        m_Data = CreateOcclusionDatabase(bytes.data(), bytes.size(), nullptr);
        ASSERT_NE(m_Data, nullptr);
        m_Query = CreateOcclusionQuery(m_Block.get(), m_Data);
    }
    void TearDown() override { FreeOcclusionData(m_Data, nullptr); }

    // The listed objects of a query from the position, looking through the identity matrix, optionally
    // with a plane keeping x above 0.5.
    std::vector<int32_t> Query(uint32_t mode, std::array<float, 3> position, bool plane = false)
    {
        OcclusionCamera camera;
        InitOcclusionCamera(&camera);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SetOcclusionCamera(&camera, identity, position.data(), 0, 0);
        const float keepRight[1][4] = {{1, 0, 0, -0.5f}};
        if (plane)
            SetOcclusionCameraPlanes(&camera, keepRight, 1);
        int32_t items[4];
        OcclusionIndexList list;
        InitOcclusionIndexList(&list, items, 4);
        m_Status = RunOcclusionQuery(m_Query, mode, &list, nullptr, &camera);
        return std::vector<int32_t>(items, items + list.count);
    }

    std::unique_ptr<FlowQueryBlock> m_Block{new FlowQueryBlock};
    OcclusionData* m_Data = nullptr;
    OcclusionQuery* m_Query = nullptr;
    int m_Status = -1;
};

TEST_F(OcclusionQueryFlowTest, ACameraListsWhatItsCellSeesAndEveryFailureListsEverything)
{
    Bind(false);
    struct Case
    {
        uint32_t mode;
        std::array<float, 3> position;
        int status;
        std::vector<int32_t> listed;
    };
    const Case cases[] = {
        {1, {0.25f, 0.5f, 0.5f}, 0, {1}},    {1, {0.75f, 0.5f, 0.5f}, 0, {0}},
        {1, {1.5f, 0.5f, 0.5f}, 5, {0, 1}},  {0, {0.25f, 0.5f, 0.5f}, 0, {0, 1}},
        {3, {0.25f, 0.5f, 0.5f}, 3, {0, 1}}, {4, {0.25f, 0.5f, 0.5f}, 3, {0, 1}},
    };
    for (const Case& c : cases)
    {
        unsigned char* const top = m_Query->arenaTop;
        EXPECT_EQ(Query(c.mode, c.position), c.listed) << c.mode << " " << c.position[0];
        EXPECT_EQ(m_Status, c.status);
        EXPECT_EQ(m_Query->arenaTop, top);
    }

    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    EXPECT_EQ(RunOcclusionQuery(m_Query, 1, nullptr, nullptr, &camera), 3);
}

TEST_F(OcclusionQueryFlowTest, ObjectBoundsKeepTheListInsideTheFrustum)
{
    Bind(true);
    // From cell 1 the row lists object 0 only; every failure lists both, less those outside the planes.
    EXPECT_EQ(Query(1, {0.75f, 0.5f, 0.5f}), (std::vector<int32_t>{0}));
    EXPECT_EQ(Query(1, {2.0f, 0.5f, 0.5f}), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Query(1, {2.0f, 0.5f, 0.5f}, true), (std::vector<int32_t>{0}));
    EXPECT_EQ(Query(1, {0.25f, 0.5f, 0.5f}, true), (std::vector<int32_t>{}));
}

TEST_F(OcclusionQueryFlowTest, TheCallersExceptionMasksSurviveEveryStatus)
{
    Bind(false);
    const unsigned int saved = _mm_getcsr();
    for (unsigned int masks : {0x1F80u, 0x1D80u, 0x0080u})
    {
        _mm_setcsr((saved & ~0x1F80u) | masks);
        for (uint32_t mode : {0u, 1u, 3u})
            for (float x : {0.25f, 9.0f})
            {
                Query(mode, {x, 0.5f, 0.5f});
                EXPECT_EQ(_mm_getcsr() & 0x1F80u, masks) << mode << " " << m_Status;
            }
    }
    _mm_setcsr(saved);
}

// A tile whose rows would run past the block, or are too short for the scene's objects, is never read.
TEST(OcclusionRows, RowsPastTheBlockOrTooShortAreRefused)
{
    std::vector<unsigned char> block = FlowBlock(false);
    const uint32_t tile = WordAt(block, WordAt(block, 12));
    std::vector<unsigned char> pastEnd = block;
    PutWord(pastEnd, tile + 76, uint32_t(block.size() - tile - 4));
    EXPECT_EQ(CreateOcclusionDatabase(pastEnd.data(), pastEnd.size(), nullptr), nullptr);

    std::vector<unsigned char> shortRows = block;
    PutWord(shortRows, tile + 68, 2); // two cells of no bits each
    OcclusionData* data = CreateOcclusionDatabase(shortRows.data(), shortRows.size(), nullptr);
    ASSERT_NE(data, nullptr);
    std::unique_ptr<FlowQueryBlock> queryBlock(new FlowQueryBlock);
    OcclusionQuery* query = CreateOcclusionQuery(queryBlock.get(), data);
    EXPECT_EQ(GetCellVisibilityRow(query, GetOcclusionTile(query, 0), 0, false), nullptr);
    EXPECT_EQ(query->status, 1);
    FreeOcclusionData(data, nullptr);
}

// The buffer a query leaves: view-cell-only mode makes it a grid answered by the frustum (a plain row
// carries no grid), a portal mode a depth buffer left at far, which hides only what is off the view.
TEST_F(OcclusionQueryFlowTest, TheBufferHidesNothingInsideTheView)
{
    Bind(false);
    alignas(16) static unsigned char block[kOcclusionBufferBytes];
    InitOcclusionBuffer(block);
    const float inside[2][3] = {{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}};
    const float outside[2][3] = {{2.0f, 0.2f, 0.2f}, {3.0f, 0.3f, 0.3f}};
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, outside[0], outside[1])); // neither kind yet
    for (uint32_t mode : {1u, 3u})
    {
        SetQueryOcclusionBuffer(m_Query, block);
        Query(mode, {0.25f, 0.5f, 0.5f});
        SetQueryOcclusionBuffer(m_Query, nullptr);
        EXPECT_EQ(OcclusionBufferInBlock(block)->depthKind, mode == 3);
        EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, inside[0], inside[1])) << mode;
        EXPECT_FALSE(TestBoxAgainstOcclusionBuffer(block, outside[0], outside[1])) << mode;
    }
}

// A depth buffer hides a box behind pixels nearer than its nearest corner; one pixel at least as far
// shows it; a box larger than the scene, or with coordinates past 2^118, is always shown.
TEST(OcclusionBuffer, TheDepthTest)
{
    alignas(16) static unsigned char block[kOcclusionBufferBytes];
    OcclusionBuffer* buffer = OcclusionBufferInBlock(block);
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    buffer->gridKind = 0;
    buffer->depthKind = 1;
    BuildOcclusionView(&buffer->view, &camera);
    const float scene[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(buffer->depth.sceneBounds, scene, sizeof(scene));
    buffer->depth.filled = 1;
    const uint16_t nearKey = DepthKey(0.25f);
    for (uint16_t& pixel : buffer->depth.pixels)
        pixel = nearKey;
    const float box[2][3] = {{-0.1f, -0.1f, 0.5f}, {0.1f, 0.1f, 0.6f}};
    EXPECT_FALSE(TestBoxAgainstOcclusionBuffer(block, box[0], box[1]));
    buffer->depth.pixels[DepthPixelIndex(63, 63)] = DepthKey(0.5f);
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, box[0], box[1]));
    buffer->depth.pixels[DepthPixelIndex(63, 63)] = nearKey;
    const float large[2][3] = {{-0.1f, -0.1f, 0.5f}, {0.1f, 0.1f, 1.5f}};
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, large[0], large[1]));
    const float huge[2][3] = {{-0.1f, -0.1f, 0.5f}, {0.1f, 0.1f, 1e36f}};
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, huge[0], huge[1]));
    buffer->depth.filled = 0;
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, box[0], box[1]));
}

// The grid: a box inside it by its voxels, one outside it through the boundary voxels its silhouette
// from the camera falls on, a point on the maximum face in the last voxel.
TEST(OcclusionBuffer, TheVisibleSpaceGridTest)
{
    alignas(16) static unsigned char block[kOcclusionBufferBytes];
    OcclusionBuffer* buffer = OcclusionBufferInBlock(block);
    buffer->gridKind = 1;
    buffer->depthKind = 0;
    VisibleSpaceGrid& grid = buffer->grid;
    std::memset(&grid, 0, sizeof(grid));
    const float bounds[6] = {0, 0, 0, 4, 4, 4};
    std::memcpy(grid.bounds, bounds, sizeof(bounds));
    grid.counts[0] = grid.counts[1] = grid.counts[2] = 4;
    const float camera[3] = {0.5f, 0.5f, 0.5f};
    std::memcpy(grid.cameraPosition, camera, sizeof(camera));
    grid.voxels[0] = 1u << 3; // voxel (3, 0, 0)
    const float inVoxel[2][3] = {{3.2f, 0.2f, 0.2f}, {3.5f, 0.5f, 0.5f}};
    const float elsewhere[2][3] = {{1.2f, 2.2f, 0.2f}, {1.5f, 2.5f, 0.5f}};
    const float onFace[2][3] = {{4, 0.2f, 0.2f}, {4, 0.3f, 0.3f}};
    const float beyond[2][3] = {{8, 0.4f, 0.4f}, {9, 0.6f, 0.6f}};
    const float beyondElsewhere[2][3] = {{8, 6, 0.4f}, {9, 7, 0.6f}};
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, inVoxel[0], inVoxel[1]));
    EXPECT_FALSE(TestBoxAgainstOcclusionBuffer(block, elsewhere[0], elsewhere[1]));
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, onFace[0], onFace[1]));
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, beyond[0], beyond[1]));
    EXPECT_FALSE(TestBoxAgainstOcclusionBuffer(block, beyondElsewhere[0], beyondElsewhere[1]));
    grid.counts[0] = 0; // no grid: the frustum alone (off here) decides
    EXPECT_TRUE(TestBoxAgainstOcclusionBuffer(block, elsewhere[0], elsewhere[1]));
}

// The view's planes: with the identity matrix exactly the boxes overlapping the cube -1 to 1 pass, one
// only touching a face fails; the depth-test rectangle is half a cell wider than the corners' cells.
TEST(OcclusionView, PlanesAndTheDepthTestRectangle)
{
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    OcclusionView view;
    BuildOcclusionView(&view, &camera);
    EXPECT_EQ(view.planeCount, 6);
    const float a[3] = {0.5f, 0.5f, 0.5f}, b[3] = {2, 2, 2}, c[3] = {1, 0, 0}, d[3] = {1.5f, 0.5f, 0.5f};
    EXPECT_TRUE(TestBoxAgainstPlanes(&view, a, b));
    EXPECT_FALSE(TestBoxAgainstPlanes(&view, c, d));

    // Columns: clip x from (20.3 - 63.5) / 63.5 to (30.8 - 63.5) / 63.5.
    const float low[3] = {(20.3f - 63.5f) / 63.5f, 0, 0.5f}, high[3] = {(30.8f - 63.5f) / 63.5f, 0, 0.5f};
    ScreenRect rect;
    EXPECT_EQ(ProjectBoxToDepthTestRect(&view, &rect, low, high), 1);
    EXPECT_EQ(rect.x0, 19);
    EXPECT_EQ(rect.x1, 32);
    EXPECT_EQ(rect.y0, 63);
    EXPECT_EQ(rect.y1, 65);
}

// The inverse brings a perspective matrix and an affine one back to the identity; it may overwrite its source.
TEST(OcclusionView, InvertMatrix4GivesTheIdentityBack)
{
    const float perspective[16] = {1.2f, 0, 0.1f, 0, 0, 1.5f, 0, -3, 0, 0.2f, -1.002f, -0.2002f, 0, 0, -1, 0};
    const float affine[16] = {0, 2, 0, 4, -1, 0, 0, 5, 0, 0, 3, -6, 0, 0, 0, 1};
    for (const float* m : {perspective, affine})
    {
        float inverse[16];
        std::copy(m, m + 16, inverse);
        InvertMatrix4(inverse, inverse);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += m[row * 4 + k] * inverse[k * 4 + column];
                EXPECT_NEAR(sum, row == column ? 1.0f : 0.0f, 1e-5f) << row << " " << column;
            }
    }
}
} // namespace
