// The heightmap's patch quadtree: patch indices, errors and bounds heights after edits, postponed errors,
// and the vertices of a patch mesh with normals that reach into a neighbouring terrain.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
class HeightmapPatchTest : public TerrainTest
{
};

TEST_F(HeightmapPatchTest, PatchIndicesRunFromTheFinestLevelToTheRoot)
{
    ScopedObject object(NewTerrainData(257));
    const Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    ASSERT_EQ(4, heightmap.GetLevels());
    EXPECT_EQ(0, heightmap.GetPatchIndex(0, 0, 0));
    EXPECT_EQ(255, heightmap.GetPatchIndex(15, 15, 0));
    EXPECT_EQ(256, heightmap.GetPatchIndex(0, 0, 1));
    EXPECT_EQ(340, heightmap.GetPatchIndex(0, 0, 4));
    EXPECT_EQ(341, heightmap.GetPatchCount());
}

TEST_F(HeightmapPatchTest, ARaisedSampleSetsTheErrorOfItsPatchAndItsAncestorsOnly)
{
    ScopedObject object(NewTerrainData(129)); // 3 levels
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    heightmap.SetSize(Vector3f(128, 100, 128));
    // Sample (69, 73) lies inside level-2 patch (1, 1) (samples 64 .. 128) between its coarse samples
    // (every 4th), and inside level-0 patch (4, 4) and level-1 patch (2, 2).
    const float raised = 0.5f;
    heightmap.SetHeights(69, 73, 1, 1, &raised, false);
    const float height = heightmap.GetHeight(69, 73);
    for (int level = 0; level <= 3; ++level)
    {
        const int count = 8 >> level;
        const int px = 69 / (16 << level), py = 73 / (16 << level);
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < count; ++x)
            {
                SCOPED_TRACE(testing::Message() << x << "," << y << " level " << level);
                const bool owner = x == px && y == py;
                EXPECT_EQ(owner && level > 0 ? height : 0.0f, heightmap.GetPrecomputedError(x, y, level));
            }
    }
    // The bounds: only patches whose drawn samples include the raised one reach up (level 0 and 1 only;
    // 69 and 73 are not multiples of 4).
    EXPECT_FLOAT_EQ(height, heightmap.GetPatchBounds(4, 4, 0).m_Center.y * 2.0f);
    EXPECT_EQ(0.0f, heightmap.GetPatchBounds(1, 1, 2).m_Extent.y);
    const AABB root = heightmap.GetPatchBounds(0, 0, 3);
    EXPECT_EQ(Vector3f(64, 0, 64), root.m_Center);
    EXPECT_EQ(Vector3f(64, 0, 64), root.m_Extent);
}

TEST_F(HeightmapPatchTest, PostponedErrorsMarkTheTouchedPatchesUntilComputed)
{
    ScopedObject object(NewTerrainData(65)); // 2 levels: 16 + 4 + 1 patches
    Heightmap& heightmap = static_cast<TerrainData&>(*object).GetHeightmap();
    // Samples (17 .. 18, 33): level-0 patches x 1 (16 .. 32), y 2 (32 .. 48), and, one step past their
    // borders, y 1 (16 .. 32) and x 0 (0 .. 16); level 1: (0, 1) and (0, 0); the root.
    const float values[2] = {0.75f, 0.25f};
    heightmap.SetHeights(17, 33, 2, 1, values, true);
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<int> expected;
    for (int level = 0; level <= 2; ++level)
        for (int y = 0; y < (4 >> level); ++y)
            for (int x = 0; x < (4 >> level); ++x)
                if (heightmap.GetPrecomputedError(x, y, level) == infinity)
                    expected.push_back(heightmap.GetPatchIndex(x, y, level));
    EXPECT_EQ((std::vector<int>{4, 5, 8, 9, 16, 18, 20}), expected);
    // The bounds are current at once.
    EXPECT_GT(heightmap.GetPatchBounds(1, 2, 0).m_Extent.y, 0.0f);

    std::vector<int> computed;
    heightmap.ComputeDelayedLod(computed);
    EXPECT_EQ(expected, computed);
    EXPECT_EQ(0.0f, heightmap.GetPrecomputedError(1, 2, 0));
    EXPECT_GT(heightmap.GetPrecomputedError(0, 1, 1), 0.0f);
    heightmap.ComputeDelayedLod(computed);
    EXPECT_TRUE(computed.empty());
}

// Terrains side by side along X, each answering its right or left neighbour.
class Neighborhood : public TerrainNeighborhood
{
public:
    explicit Neighborhood(TerrainData* data) : m_Data(data) {}
    const TerrainNeighborhood* GetNeighbor(Side side) const override { return m_Neighbors[side]; }
    TerrainData* GetTerrainData() const override { return m_Data; }

    TerrainData* m_Data;
    const TerrainNeighborhood* m_Neighbors[4] = {};
};

TEST_F(HeightmapPatchTest, PatchMeshVerticesAndNormalsAcrossATerrainBorder)
{
    ScopedObject left(NewTerrainData());
    ScopedObject right(NewTerrainData());
    Heightmap& heightmap = static_cast<TerrainData&>(*left).GetHeightmap();
    heightmap.SetSize(Vector3f(64, 10, 32));
    const float top = 1.0f;
    heightmap.SetHeights(32, 32, 1, 1, &top, false);
    // The right terrain rises at its second column: the left's border normal leans away from it.
    std::vector<float> column(33, 1.0f);
    static_cast<TerrainData&>(*right).GetHeightmap().SetHeights(1, 0, 1, 33, column.data(), false);
    Neighborhood leftSide(static_cast<TerrainData*>(left.get())), rightSide(static_cast<TerrainData*>(right.get()));
    leftSide.m_Neighbors[TerrainNeighborhood::kRight] = &rightSide;
    rightSide.m_Neighbors[TerrainNeighborhood::kLeft] = &leftSide;

    ScopedObject meshObject(Object::Produce(ClassID(Mesh)));
    Mesh& mesh = static_cast<Mesh&>(*meshObject);
    heightmap.UpdatePatchMesh(mesh, 0, 0, 1, &leftSide);
    ASSERT_EQ(289u, mesh.GetVertexCount());
    EXPECT_EQ(Vector3f(64, 10, 32), mesh.GetVertexBegin()[16 * 17 + 16]);
    EXPECT_EQ(Vector2f(1, 1), mesh.GetUvBegin(0)[16 * 17 + 16]);
    EXPECT_EQ(Vector3f(0, 0, 0), mesh.GetVertexBegin()[0]);
    EXPECT_EQ(Vector3f(32, 0, 16), mesh.GetVertexBegin()[8 * 17 + 8]);
    EXPECT_EQ(Vector3f(32, 5, 16), mesh.GetBounds().m_Center);

    const Vector3f inside = mesh.GetNormalBegin()[16 * 17 + 8];
    EXPECT_LT(inside.x, 0.0f);
    heightmap.UpdatePatchMesh(mesh, 0, 0, 1, nullptr);
    EXPECT_EQ(Vector3f(0, 1, 0), mesh.GetNormalBegin()[16 * 17 + 8]);
    EXPECT_EQ(Vector3f(0, 1, 0), static_cast<TerrainData&>(*left).GetHeightmap().CalculateNormalSobel(32, 16));
}
} // namespace
