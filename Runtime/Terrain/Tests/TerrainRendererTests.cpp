// The terrain renderer's level of detail: the strict split test, the clamp of the maximum level, and
// step 2 leaving no leaf next to one two levels coarser, across a terrain border too, with the edge
// masks stitching the finer side.

#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <random>

namespace
{
class TerrainRendererTest : public TerrainTest
{
protected:
    void TearDown() override
    {
        for (Object* data : m_Data)
            DeleteObjectInternal(data);
        TerrainTest::TearDown();
    }

    TerrainData& MakeData(int resolution)
    {
        m_Data.push_back(NewTerrainData(resolution));
        return static_cast<TerrainData&>(*m_Data.back());
    }

    std::vector<Object*> m_Data;
};

TEST_F(TerrainRendererTest, APatchExactlyAtItsScaledErrorIsSplitAndTheMaximumLevelIsClamped)
{
    TerrainData& data = MakeData(0); // the root and four level-0 patches
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetSize(Vector3f(32, 32766, 32)); // one unit per sample value
    const float one = 1.0f / 32766.0f;
    heightmap.SetHeights(1, 1, 1, 1, &one, false); // not a sample of the root: its error is 1
    ASSERT_EQ(1.0f, heightmap.GetPrecomputedError(0, 0, 1));
    TerrainRenderer renderer(&data, Vector3f(0, 0, 0), -1);
    const TerrainPatch& root = renderer.GetPatches().back();

    // 4 from the root's box, an error scale of 4.
    renderer.SelectPatches(Vector3f(36, 0, 16), 4.0f, 0, 0.0f);
    EXPECT_EQ(kPatchSplit, root.state);
    EXPECT_EQ(kPatchLeaf, renderer.GetPatches()[0].state);
    renderer.SelectPatches(Vector3f(36, 0, 16), 3.99f, 0, 4.0f);
    EXPECT_EQ(kPatchLeaf, root.state);
    EXPECT_FALSE(root.near); // exactly at the split distance
    EXPECT_EQ(kPatchNotDrawn, renderer.GetPatches()[0].state);
    // A level above the root's makes the root the only leaf; a negative one means the finest.
    renderer.SelectPatches(Vector3f(16, 0, 16), 100.0f, 7, 1.0f);
    EXPECT_EQ(kPatchLeaf, root.state);
    EXPECT_TRUE(root.near);
    renderer.SelectPatches(Vector3f(36, 0, 16), 0.0f, -3, 0.0f);
    EXPECT_EQ(kPatchLeaf, root.state); // an error of 0 needs no split
    renderer.SelectPatches(Vector3f(16, 0, 16), 0.0f, -3, 0.0f);
    EXPECT_EQ(kPatchSplit, root.state); // inside the box every patch splits down to level 0
}

// For every leaf, the same-level patch next to it in each direction is drawn, split, or covered by a leaf
// one level coarser, never by one two or more levels coarser.
void ExpectNoLeafNextToOneTwoLevelsCoarser(const std::vector<const TerrainRenderer*>& row)
{
    const int levels = row[0]->GetLevels();
    auto side = [&](int level) { return 1 << (levels - level); };
    // The state of the patch at (x, y, level) of the row of terrains laid along X; -1 outside.
    auto state = [&](int x, int y, int level) {
        const int n = side(level);
        if (x < 0 || y < 0 || y >= n || x >= n * int(row.size()))
            return -1;
        const TerrainRenderer& renderer = *row[size_t(x / n)];
        int index = y * n + x % n;
        for (int l = 0; l < level; ++l)
            index += side(l) * side(l);
        return renderer.GetPatches()[size_t(index)].state;
    };
    for (size_t t = 0; t < row.size(); ++t)
        for (const TerrainPatch& patch : row[t]->GetPatches())
        {
            if (patch.state != kPatchLeaf)
                continue;
            const int x = patch.x + int(t) * side(patch.level);
            const int steps[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : steps)
            {
                const int nx = x + step[0], ny = patch.y + step[1];
                if (state(nx, ny, patch.level) != kPatchNotDrawn || patch.level + 1 > levels)
                    continue;
                EXPECT_NE(kPatchNotDrawn, state(nx / 2, ny / 2, patch.level + 1))
                    << "leaf " << x << "," << patch.y << " level " << patch.level;
            }
        }
}

TEST_F(TerrainRendererTest, AfterStepTwoNeighbouringLeavesDifferByOneLevelAcrossTheBorder)
{
    // A rough terrain on the left of a flat one, the camera just inside the left one's right border.
    TerrainData& rough = MakeData(65);
    TerrainData& flat = MakeData(65);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> height(0.0f, 1.0f);
    std::vector<float> heights(65 * 65);
    for (float& h : heights)
        h = height(random);
    rough.GetHeightmap().SetHeights(0, 0, 65, 65, heights.data(), false);
    TerrainRenderer left(&rough, Vector3f(0, 0, 0), -1);
    TerrainRenderer right(&flat, Vector3f(64, 0, 0), -1);
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);

    const Vector3f camera(63.5f, 0.5f, 40);
    left.SelectPatches(camera, 1000.0f, 0, 10.0f);
    right.SelectPatches(camera, 1000.0f, 0, 10.0f);
    ASSERT_EQ(kPatchLeaf, left.GetPatches()[size_t(3 + 2 * 4)].state); // level 0 at the border
    ASSERT_EQ(kPatchLeaf, right.GetPatches().back().state);            // the flat root
    left.RenderStep2();
    right.RenderStep2();
    ExpectNoLeafNextToOneTwoLevelsCoarser({&left, &right});
    EXPECT_EQ(kPatchSplit, right.GetPatches().back().state);
    // The finest leaf at the border meets a leaf one level coarser: its x = 16 edge is stitched.
    const TerrainPatch& border = left.GetPatches()[size_t(3 + 2 * 4)];
    EXPECT_EQ(kPatchLeaf, border.state);
    EXPECT_EQ(0, left.GetEdgeMask(border) & 2);
    // A border without a neighbour is drawn at full resolution.
    EXPECT_NE(0, left.GetEdgeMask(left.GetPatches()[size_t(3 + 3 * 4)]) & 4);
}
} // namespace

namespace
{
TEST_F(TerrainRendererTest, PostponedErrorsSplitToTheMaximumLevelAndReloadAllFollowsNewLevels)
{
    TerrainData& data = MakeData(65);
    Heightmap& heightmap = data.GetHeightmap();
    const float raised = 0.5f;
    heightmap.SetHeights(40, 40, 1, 1, &raised, true); // errors postponed around the sample
    TerrainRenderer renderer(&data, Vector3f(0, 0, 0), -1);
    // Far away with a tiny error scale every patch would be a leaf; +infinity still splits.
    renderer.SelectPatches(Vector3f(1000, 0, 1000), 1e-6f, 0, 0.0f);
    EXPECT_EQ(kPatchSplit, renderer.GetPatches().back().state);
    EXPECT_EQ(kPatchLeaf, renderer.GetPatches()[size_t(heightmap.GetPatchIndex(2, 2, 0))].state);
    EXPECT_EQ(kPatchNotDrawn, renderer.GetPatches()[size_t(heightmap.GetPatchIndex(0, 0, 0))].state);

    heightmap.SetResolution(129);
    renderer.ReloadAll();
    ASSERT_EQ(size_t(heightmap.GetPatchCount()), renderer.GetPatches().size());
    const TerrainPatch& root = renderer.GetPatches().back();
    EXPECT_EQ(3, root.level);
    EXPECT_EQ(Vector3f(64, 0, 64), root.bounds.m_Center);
    const TerrainPatch& last = renderer.GetPatches()[size_t(heightmap.GetPatchIndex(7, 7, 0))];
    EXPECT_EQ(7, last.x);
    EXPECT_EQ(7, last.y);
    EXPECT_EQ(0.0f, last.error);
}
} // namespace
