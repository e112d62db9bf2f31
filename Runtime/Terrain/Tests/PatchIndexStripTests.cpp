// The patch index strips of the 16 edge masks: triangle counts, the stitched triangles, one winding, no
// odd vertex on a stitched edge, and strips that unstripify (meshoptimizer) to the same triangles.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

#include <meshoptimizer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <set>

namespace
{
typedef std::array<UInt32, 3> Triangle;

// Numbers the vertices of a 17 x 17 patch with x as the major axis, so V(3, 4) is 55. With z in 0
// to 16, v / 17 and v % 17 give x and z back, as the checks below rely on.
UInt32 V(int x, int z)
{
    return UInt32(17 * x + z);
}

// Each triangle rotated to start at its smallest index (the winding kept), as a set.
std::multiset<Triangle> TriangleSet(const UInt32* indices, size_t count)
{
    // A multiset keeps duplicates, so a triangle that a strip draws twice makes the comparison
    // fail instead of vanishing.
    std::multiset<Triangle> triangles;
    for (size_t i = 0; i + 2 < count; i += 3)
    {
        Triangle t = {indices[i], indices[i + 1], indices[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        triangles.insert(t);
    }
    return triangles;
}

Triangle Rotated(Triangle t)
{
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

// Twice the signed area in the (x, z) plane. (3, 4), (3, 5), (4, 5) gives 0 * 1 - 1 * 1 = -1, the
// winding expected here; a degenerate triangle gives 0.
int SignedArea(const Triangle& t)
{
    auto x = [](UInt32 v) { return int(v) / 17; };
    auto z = [](UInt32 v) { return int(v) % 17; };
    return (x(t[1]) - x(t[0])) * (z(t[2]) - z(t[0])) - (z(t[1]) - z(t[0])) * (x(t[2]) - x(t[0]));
}

TEST(PatchIndexStripTest, EveryMaskHasItsTrianglesWoundAlikeAndItsStripUnstripifiesToThem)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        // A clear bit means a stitched edge. The full grid has 16 * 16 * 2 triangles, 1536
        // indices, and each stitched edge saves 24 of them: one triangle for each of its eight
        // two-cell segments.
        const int stitched = 4 - std::popcount(unsigned(mask));
        const std::vector<UInt32> list = BuildPatchTriangleList(mask);
        ASSERT_EQ(size_t(1536 - 24 * stitched), list.size());
        const std::multiset<Triangle> triangles = TriangleSet(list.data(), list.size());
        for (const Triangle& t : triangles)
        {
            EXPECT_LT(SignedArea(t), 0);
            // No odd vertex of a stitched edge.
            for (UInt32 v : t)
            {
                const int x = int(v) / 17, z = int(v) % 17;
                // The order follows the mask bits: bit 0 is x = 0, bit 1 is x = 16, bit 2 is z =
                // 16 and bit 3 is z = 0.
                const bool odd[4] = {x == 0 && z % 2 == 1, x == 16 && z % 2 == 1, z == 16 && x % 2 == 1,
                                     z == 0 && x % 2 == 1};
                for (int edge = 0; edge < 4; ++edge)
                    EXPECT_FALSE((mask & (1 << edge)) == 0 && odd[edge]) << v;
            }
        }
        const PatchIndices& patch = GetPatchIndexStrip(mask);
        ASSERT_EQ(kPrimitiveTriangleStrip, patch.topology);
        const std::vector<unsigned> strip(patch.indices.begin(), patch.indices.end());
        // The bound is the worst case for a strip of this length; the call returns the count
        // really written, and the resize drops the rest. ~0u is the restart index, which no vertex
        // number of a patch equals.
        std::vector<unsigned> unstripped(meshopt_unstripifyBound(strip.size()));
        unstripped.resize(meshopt_unstripify(unstripped.data(), strip.data(), strip.size(), ~0u));
        EXPECT_EQ(triangles, TriangleSet(unstripped.data(), unstripped.size()));
        // Comparing addresses shows that only the low four bits of the mask choose the strip, and
        // that a repeated call returns the same object.
        EXPECT_EQ(&patch, &GetPatchIndexStrip(mask + 16 * 5));
    }
}

TEST(PatchIndexStripTest, FullMaskIsTheRegularGridAndStitchedCornersFollowTheFan)
{
    const std::vector<UInt32> full = BuildPatchTriangleList(15);
    const std::multiset<Triangle> regular = TriangleSet(full.data(), full.size());
    EXPECT_EQ(1u, regular.count(Rotated({V(3, 4), V(3, 5), V(4, 5)})));
    EXPECT_EQ(1u, regular.count(Rotated({V(3, 4), V(4, 5), V(4, 4)})));

    // x = 0 and z = 0 stitched: the corner block around v(1, 1).
    const std::vector<UInt32> corner = BuildPatchTriangleList(2 | 4);
    // Mask 2 | 4 leaves bits 0 and 3 clear. The first six triangles below fill the corner's two by
    // two cells, which take eight in the regular grid; V(0, 1) and V(1, 0) are gone.
    const std::multiset<Triangle> stitched = TriangleSet(corner.data(), corner.size());
    for (const Triangle& t : {Triangle{V(0, 0), V(0, 2), V(1, 1)}, Triangle{V(0, 2), V(1, 2), V(1, 1)},
                              Triangle{V(0, 0), V(1, 1), V(2, 0)}, Triangle{V(1, 1), V(2, 1), V(2, 0)},
                              Triangle{V(1, 1), V(1, 2), V(2, 2)}, Triangle{V(1, 1), V(2, 2), V(2, 1)},
                              // segment k = 2 of the x = 0 edge
                              Triangle{V(1, 4), V(0, 4), V(1, 5)}, Triangle{V(0, 4), V(0, 6), V(1, 5)},
                              Triangle{V(0, 6), V(1, 6), V(1, 5)}})
        EXPECT_EQ(1u, stitched.count(Rotated(t))) << t[0] << " " << t[1] << " " << t[2];
}

TEST(PatchIndexStripTest, APatchMeshTakesItsMasksStrip)
{
    InitializeObjectModelForTests();
    ScopedObject meshObject(Object::Produce(ClassID(Mesh)));
    Mesh& mesh = static_cast<Mesh&>(*meshObject);
    // The positions can all be zero because only the index buffer is compared.
    const std::vector<Vector3f> vertices(289, Vector3f(0, 0, 0));
    mesh.SetVertices(vertices.data(), 289);
    Heightmap::UpdatePatchIndices(mesh, 9);
    std::vector<UInt32> triangles;
    mesh.GetTriangles(triangles);
    // Mask 9 has two clear bits, so 1536 - 2 * 24 indices. The temporary list lives until the full
    // expression ends, after TriangleSet has read it.
    EXPECT_EQ(TriangleSet(BuildPatchTriangleList(9).data(), 1536 - 48), TriangleSet(triangles.data(), triangles.size()));
}
} // namespace
