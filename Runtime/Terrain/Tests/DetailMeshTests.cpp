// Detail patch meshes: no mesh for nothing to draw, the dithered instance counts, reproducible placement,
// the 50000-vertex limit and the room billboard bounds leave for the unfolded quads.

#include "Runtime/Terrain/Tests/DetailTestSupport.h"

#include <cmath>
#include <set>
#include <utility>

namespace
{
// Marsaglia's published xorshift-128, seeded as the detail generator seeds it, and its unit value.
struct XorShift128
{
    UInt32 x, y, z, w;
    explicit XorShift128(UInt32 seed)
        : x(seed), y(x * 1812433253u + 1u), z(y * 1812433253u + 1u), w(z * 1812433253u + 1u)
    {
    }
    UInt32 Next()
    {
        const UInt32 t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        return w = w ^ (w >> 19) ^ (t ^ (t >> 8));
    }
    float NextUnit() { return float(double(Next() & 0x7FFFFFu) / 8388607.0); }
};

class DetailMeshTest : public DetailTest
{
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        std::vector<DetailPrototype> prototypes(2);
        for (DetailPrototype& prototype : prototypes)
        {
            prototype.prototypeTexture = MakeTexture(8, 8);
            prototype.renderMode = kDetailWaving;
        }
        Details().SetDetailPrototypes(prototypes);
        Details().SetDetailResolution(16, 8); // 2 x 2 patches of 8 x 8 cells over 100 x 100
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectHighLevel(mesh);
        DetailTest::TearDown();
    }
    // Every cell of patch (0, 0) wants count instances of the prototype.
    void Fill(int prototype, int count)
    {
        const std::vector<int> counts(64, count);
        Details().SetLayers(0, 0, 8, 8, prototype, counts.data());
    }
    Mesh* Build(int mode, float density)
    {
        Mesh* mesh = Details().BuildMesh(0, 0, Vector3f(100, 10, 100), mode, density);
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        return mesh;
    }
    std::vector<Mesh*> m_Meshes;
};

TEST_F(DetailMeshTest, NothingOfTheModeOrNoDensityGivesNoMesh)
{
    Fill(0, 3);
    EXPECT_EQ(Build(kDetailVertexLit, 1.0f), nullptr);
    EXPECT_EQ(Build(kDetailWaving, 0.0f), nullptr);
    EXPECT_EQ(Details().BuildMesh(1, 1, Vector3f(100, 10, 100), kDetailWaving, 1.0f), nullptr);
    EXPECT_NE(Build(kDetailWaving, 1.0f), nullptr);
}

TEST_F(DetailMeshTest, OneWantedInstanceGivesOnePerCellAndHalfDensityFollowsTheDither)
{
    Fill(0, 1);
    const Mesh* full = Build(kDetailWaving, 1.0f);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetVertexCount(), 64u * 4u);

    const Mesh* half = Build(kDetailWaving, 0.5f);
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->GetVertexCount(), 32u * 4u);
    // The cells whose dither value is 33 or more: the second and fourth of each pair of rows of the
    // matrix, read at (cx & 7) * 8 + (cy & 7).
    const int dither[64] = {1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
                            8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
                            34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22};
    std::set<std::pair<int, int>> cells;
    for (UInt32 i = 0; i < half->GetVertexCount(); i += 4)
    {
        const Vector2f uv2 = half->GetUvBegin(1)[i];
        const int cx = int(uv2.x * 16.0f);
        const int cy = int(uv2.y * 16.0f);
        EXPECT_GE(dither[cx * 8 + cy], 33) << cx << ", " << cy;
        cells.insert({cx, cy});
    }
    EXPECT_EQ(cells.size(), 32u);
}

TEST_F(DetailMeshTest, InstancesStandWhereTheSeededGeneratorPutsThem)
{
    for (UInt32 seed : {0u, 43u, 123456789u})
    {
        Rand engine(seed);
        XorShift128 reference(seed);
        for (int i = 0; i < 10000; ++i)
            ASSERT_FLOAT_EQ(engine.GetFloat(), reference.NextUnit()) << seed << ": " << i;
    }
    // One instance a cell, row by row: cell (3, 5) of patch (0, 0) is instance 43, seeded with
    // (0 * 2 + 0) * 1013 + 5 * 8 + 3, its corner at (3 / 16, 5 / 16), one cell 1 / 16 wide.
    Fill(0, 1);
    const Mesh* mesh = Build(kDetailWaving, 1.0f);
    ASSERT_NE(mesh, nullptr);
    XorShift128 cell(43);
    const float u = 3.0f / 16.0f + cell.NextUnit() * (1.0f / 16.0f);
    const float v = 5.0f / 16.0f + cell.NextUnit() * (1.0f / 16.0f);
    const Vector2f placed = mesh->GetUvBegin(1)[43 * 4];
    EXPECT_FLOAT_EQ(placed.x, u);
    EXPECT_FLOAT_EQ(placed.y, v);
    EXPECT_FLOAT_EQ(mesh->GetVertexBegin()[43 * 4].x + mesh->GetVertexBegin()[43 * 4 + 3].x, 2.0f * 100.0f * u);
}

TEST_F(DetailMeshTest, TheSamePatchTwiceIsTheSameMesh)
{
    Fill(0, 5);
    const Mesh* first = Build(kDetailWaving, 0.7f);
    const Mesh* second = Build(kDetailWaving, 0.7f);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetVertexCount(), second->GetVertexCount());
    for (UInt32 i = 0; i < first->GetVertexCount(); ++i)
    {
        ASSERT_EQ(first->GetVertexBegin()[i], second->GetVertexBegin()[i]) << i;
        ASSERT_EQ(first->GetColorBegin()[i], second->GetColorBegin()[i]) << i;
    }
    std::vector<UInt32> a, b;
    first->GetTriangles(a);
    second->GetTriangles(b);
    EXPECT_EQ(a, b);
    // Instances stand on the terrain inside their patch, which covers the first 50 x 50 metres.
    for (UInt32 i = 0; i < first->GetVertexCount(); ++i)
    {
        const Vector2f uv2 = first->GetUvBegin(1)[i];
        EXPECT_TRUE(uv2.x >= 0.0f && uv2.x <= 0.5f && uv2.y >= 0.0f && uv2.y <= 0.5f) << i;
    }
}

TEST_F(DetailMeshTest, AQuadPrototypeStopsAtTheVertexLimit)
{
    // 64 cells of 255 quads want 16320 instances; 12500 quads make the 50000 vertices. The second
    // prototype's slot finds no room left.
    Fill(0, 255);
    Fill(1, 255);
    const Mesh* mesh = Build(kDetailWaving, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 50000u);
    std::vector<UInt32> indices;
    mesh->GetTriangles(indices);
    EXPECT_EQ(indices.size(), 12500u * 6u);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 49999u);
}

TEST_F(DetailMeshTest, BillboardBoundsLeaveRoomForTheUnfoldedQuads)
{
    std::vector<DetailPrototype> prototypes = Details().GetDetailPrototypes();
    prototypes[0].renderMode = kDetailBillboardWaving;
    prototypes[0].minWidth = prototypes[0].maxWidth = 2.0f;
    prototypes[0].minHeight = prototypes[0].maxHeight = 3.0f;
    Details().SetDetailPrototypes(prototypes);
    Fill(0, 1);
    const Mesh* mesh = Build(kDetailBillboardWaving, 1.0f);
    ASSERT_NE(mesh, nullptr);
    // All roots stand on the flat ground at height 0; every vertex of a quad sits on its root.
    float lowX = 1e9f, highX = -1e9f;
    for (UInt32 i = 0; i < mesh->GetVertexCount(); ++i)
    {
        EXPECT_EQ(mesh->GetVertexBegin()[i].y, 0.0f);
        lowX = std::min(lowX, mesh->GetVertexBegin()[i].x);
        highX = std::max(highX, mesh->GetVertexBegin()[i].x);
    }
    EXPECT_EQ(mesh->GetTangentBegin()[1], Vector4f(-1.0f, 3.0f, 0.0f, 0.0f));
    EXPECT_EQ(mesh->GetTangentBegin()[3], Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
    const AABB& bounds = mesh->GetBounds();
    EXPECT_NEAR(bounds.GetMin().x, lowX - 3.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetMax().x, highX + 3.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetMin().y, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().y, 3.0f, 1e-5f);
}
} // namespace
