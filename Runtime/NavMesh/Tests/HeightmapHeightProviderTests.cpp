/*
 * Checks that a height query on a navigation polygon gives the nearer of mesh and terrain below a
 * lifted point. The fixture builds a flat grid mesh with one rising off-mesh link, loads it and
 * makes a query on it. The tests hand that query, a list of terrain placements and a terrain
 * service to a provider and call GetHeight. An analytic slope makes the expected heights easy to
 * work out by hand, and the last test goes through the engine's terrain manager instead.
 */
#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/NavMesh/HeightmapHeightProvider.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

using namespace navtest;

namespace
{
// An analytic heightfield standing in for the terrain service: a slope rising 0.1 per unit of x,
// from the terrain's corner height.
class SlopeTerrain : public ITerrainManager
{
public:
    bool SampleHeight(Object*, const Vector3f& terrainPosition, const Vector3f& point,
                      float& height) const override
    {
        // Measured from the terrain's own corner, so raising a placement raises its whole slope: a
        // corner at x = 0, y = 0.2 gives 0.2 + 0.1 * 2.5 = 0.45 at x = 2.5.
        height = terrainPosition.y + 0.1f * (point.x - terrainPosition.x);
        return true;
    }
};

class HeightmapHeightProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        GridDesc desc;
        desc.cellsPerTile = 4;
        desc.offMesh.push_back({{0.5f, 0, 0.5f}, {3.5f, 1.0f, 0.5f}, 0.5f, true, 0xff});
        m_Grid = BuildGridMesh(desc); // flat at y = 0, walkable climb 0.5: the lift is 0.525
        m_Mesh = LoadMesh(m_Grid.set);
        m_Query = MakeQuery(m_Mesh.get());
        // SlopeTerrain ignores the object it is handed, so a live object of another class serves
        // as terrain data. It must exist, because a placement whose object cannot be found is
        // skipped.
        m_TerrainData.reset(new ScopedObject(Object::Produce(ClassID(NavMeshLayers))));
    }

    HeightmapData Terrain(float cornerHeight) const
    {
        HeightmapData data;
        data.position = Vector3f(0, cornerHeight, 0);
        data.terrainData = PPtr<Object>(m_TerrainData->get());
        return data;
    }

    GridMesh m_Grid;
    // Members are destroyed in reverse order, so the query goes before the mesh it was made from.
    MeshPtr m_Mesh;
    QueryPtr m_Query;
    std::unique_ptr<ScopedObject> m_TerrainData;
    SlopeTerrain m_Slope;
};

TEST_F(HeightmapHeightProviderTest, NearerOfMeshAndTerrainBelowTheLiftedPointWins)
{
    const PolyRef ground = m_Grid.RefAt(2, 1);
    const float point[3] = {2.5f, 0.0f, 1.5f}; // lifted to 0.525
    HeightmapData unloadable;
    unloadable.terrainData = PPtr<Object>::FromInstanceID(987654); // no such object: skipped
    struct Case
    {
        const char* name;
        std::vector<HeightmapData> terrains;
        // At x = 2.5 the slope adds 0.25 to each corner height. A corner of 0.4 gives 0.65, above
        // 0.525, so the mesh answers; corners of -1 and 0.1 give -0.75 and 0.35, and the higher
        // counts; -0.8 gives -0.55, farther down than the mesh at 0.
        float expected;
    } const cases[] = {
        {"mesh alone", {}, 0.0f},
        {"terrain nearer", {Terrain(0.2f)}, 0.2f + 0.25f},
        {"terrain above the lifted point", {Terrain(0.4f)}, 0.0f},
        {"highest terrain below counts", {Terrain(-1.0f), Terrain(0.1f), unloadable}, 0.1f + 0.25f},
        {"mesh nearer", {Terrain(-0.8f)}, 0.0f},
    };
    for (const Case& c : cases)
    {
        HeightmapHeightProvider provider(m_Query.get(), &c.terrains, &m_Slope);
        // No case expects this value, so a call that leaves the output untouched is noticed.
        float height = -99.0f;
        EXPECT_EQ(kNavMeshSuccess, provider.GetHeight(ground, point, &height)) << c.name;
        EXPECT_FLOAT_EQ(c.expected, height) << c.name;
    }
}

TEST_F(HeightmapHeightProviderTest, OffMeshHeightsFollowTheLinkAndNothingKeepsTheInput)
{
    const std::vector<HeightmapData> none;
    HeightmapHeightProvider provider(m_Query.get(), &none, nullptr);
    const float point[3] = {2.0f, 0.0f, 0.5f};
    const float lifted[3] = {2.0f, 0.525f, 0.5f};
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {3.5f, 1.0f, 0.5f};
    const float d0 = NavVDist(lifted, start), d1 = NavVDist(lifted, end);
    float height = 0.0f;
    EXPECT_EQ(kNavMeshSuccess, provider.GetHeight(m_Grid.offMeshRef[0], point, &height));
    // The link climbs from 0 to 1, so the height equals the share of the way covered, taken from
    // the distances to the lifted point: about 1.589 / (1.589 + 1.573) = 0.5025, not the 0.5 of
    // the flat midpoint.
    EXPECT_NEAR(d0 / (d0 + d1), height, 1e-5f);

    // Off the polygon and without terrains: the unlifted height and failure.
    const float outside[3] = {9.0f, 0.7f, 9.0f};
    EXPECT_EQ(kNavMeshFailure, provider.GetHeight(m_Grid.RefAt(0, 0), outside, &height));
    EXPECT_EQ(0.7f, height);
    EXPECT_EQ(kNavMeshFailure, provider.GetHeight(0, point, &height));
}

// Through the engine's own terrain manager: a flat terrain data 0.2 above the mesh (0.5 of a 0.4-high
// terrain placed at 0) answers where its rectangle covers the point, and the mesh elsewhere.
TEST_F(HeightmapHeightProviderTest, TheTerrainManagerAnswersInsideItsTerrainsRectangle)
{
    ASSERT_NE(nullptr, GetITerrainManager());
    ScopedObject terrainData(Object::Produce(ClassID(TerrainData)));
    Heightmap& heightmap = static_cast<TerrainData*>(terrainData.get())->GetHeightmap();
    heightmap.SetResolution(33);
    // The terrain spans 0 to 2 in x and z, so x = 1.5 lies on it and x = 2.5 lies beside it but
    // still on the mesh.
    heightmap.SetSize(Vector3f(2.0f, 0.4f, 2.0f));
    const std::vector<float> half(33 * 33, 0.5f);
    heightmap.SetHeights(0, 0, 33, 33, half.data(), false);
    HeightmapData placed;
    placed.terrainData = PPtr<Object>(terrainData.get());
    const std::vector<HeightmapData> terrains = {placed};
    HeightmapHeightProvider provider(m_Query.get(), &terrains, GetITerrainManager());

    const float inside[3] = {1.5f, 0.0f, 1.5f}, outside[3] = {2.5f, 0.0f, 1.5f};
    float height = -99.0f;
    EXPECT_EQ(kNavMeshSuccess, provider.GetHeight(m_Grid.RefAt(1, 1), inside, &height));
    EXPECT_NEAR(0.2f, height, 1e-4f);
    EXPECT_EQ(kNavMeshSuccess, provider.GetHeight(m_Grid.RefAt(2, 1), outside, &height));
    EXPECT_FLOAT_EQ(0.0f, height);
}
} // namespace
