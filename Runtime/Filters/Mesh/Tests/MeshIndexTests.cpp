// Index setting, triangle queries, normals, skin and copies of the mesh.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
class MeshIndexTests : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
};

// A unit cube of 24 vertices (four a face) and 36 indices, faces wound outwards.
void MakeCube(Mesh& mesh)
{
    std::vector<Vector3f> positions;
    std::vector<UInt32> indices;
    // Faces are made in the order -x, +x, -y, +y, -z, +z, so face n has axis n / 2 and vertices 4n
    // to 4n + 3. CubeNormalsAreFaceNormals relies on this order.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f})
        {
            // Taking the next two axes in cyclic order makes u cross v point along +axis. Corners
            // 0 to 3 go round the square in that sense.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const UInt32 base = UInt32(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                Vector3f p;
                p[axis] = 0.5f * sign;
                p[u] = (corner == 1 || corner == 2) ? 0.5f : -0.5f;
                p[v] = (corner >= 2) ? 0.5f : -0.5f;
                positions.push_back(p);
            }
            // Corners in order face +axis. On the negative side the last two indices of each
            // triangle are swapped, which turns the face to -axis.
            if (sign > 0)
                indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else
                indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    mesh.SetVertices(positions.data(), UInt32(positions.size()));
    ASSERT_TRUE(mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles));
}
} // namespace

// Sub-meshes share one index buffer of 16-bit values, so three indices take 6 bytes and the second
// sub-mesh begins at byte 6. With nine in the first it moves to 18, and back to 6 when the first
// shrinks. Its six indices have to survive both moves.
TEST_F(MeshIndexTests, GrowingAndShrinkingARangeMovesTheLaterSubMeshes)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> positions = MakePositions(10);
    mesh->SetVertices(positions.data(), 10);
    mesh->SetSubMeshCount(2);
    const UInt32 three[] = {0, 1, 2};
    const UInt32 six[] = {3, 4, 5, 6, 7, 8};
    const UInt32 nine[] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_TRUE(mesh->SetIndices(three, 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(six, 6, 1, kPrimitiveTriangles));
    EXPECT_EQ(6u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ(18u, mesh->GetIndexBuffer().size());
    ASSERT_TRUE(mesh->SetIndices(nine, 9, 0, kPrimitiveTriangles));
    EXPECT_EQ(18u, mesh->GetSubMesh(1).firstByte);
    std::vector<UInt32> out;
    mesh->GetIndices(out, 1);
    EXPECT_EQ(std::vector<UInt32>(six, six + 6), out);
    ASSERT_TRUE(mesh->SetIndices(three, 3, 0, kPrimitiveTriangles));
    mesh->GetIndices(out, 1);
    EXPECT_EQ(std::vector<UInt32>(six, six + 6), out);
    EXPECT_EQ(6u, mesh->GetSubMesh(1).firstByte);
}

// The mesh first gets a valid triangle, and after each refusal that triangle is read back, so a
// check made after the first write would show up. The five vertices are 0 to 4, which makes 5 the
// first index out of bounds.
TEST_F(MeshIndexTests, RefusalsChangeNothing)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> positions = MakePositions(5);
    mesh->SetVertices(positions.data(), 5);
    const UInt32 valid[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(valid, 3, 0, kPrimitiveTriangles));
    const UInt32 four[] = {0, 1, 2, 3};
    const UInt32 outside[] = {0, 1, 5};
    const UInt32 wide[] = {0, 1, 65536}; // would be stored as its low bits, 0
    struct Case
    {
        const UInt32* indices;
        UInt32 count;
        UInt32 subMesh;
        int topology;
        const char* message;
    } cases[] = {
        {nullptr, 3, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
        {valid, 3, 1, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {four, 4, 0, kPrimitiveTriangles, "must be a multiple of 3."},
        {outside, 3, 0, kPrimitiveTriangles, "Some indices are referencing out of bounds vertices."},
        {wide, 3, 0, kPrimitiveTriangles, "Some indices are referencing out of bounds vertices."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so that the message of an earlier case can't satisfy this
        // one.
        LogListenerCapture log;
        EXPECT_FALSE(mesh->SetIndices(c.indices, c.count, c.subMesh, c.topology)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        std::vector<UInt32> out;
        mesh->GetIndices(out, 0);
        EXPECT_EQ(std::vector<UInt32>(valid, valid + 3), out) << c.message;
    }
    // Other topologies take any count.
    EXPECT_TRUE(mesh->SetIndices(four, 4, 0, kPrimitiveLines));
}

TEST_F(MeshIndexTests, WideIndexIsRefusedEvenWithEnoughVertices)
{
    ScopedMesh mesh;
    // A mesh re-formatted (or read) past 65,536 vertices: 65,537 passes the vertex check but cannot be
    // held in 16 bits.
    mesh->FormatVertices(70000, 1u << kVertexChannelPosition);
    // Cut to 16 bits, 65537 would become 1, a vertex that exists, so the triangle would silently
    // be a wrong one. The vertex count of 70000 doesn't catch it, so the width needs its own
    // check.
    const UInt32 wide[] = {65537, 0, 1};
    LogListenerCapture log;
    EXPECT_FALSE(mesh->SetIndices(wide, 3, 0, kPrimitiveTriangles));
    EXPECT_TRUE(log.Contains("Failed setting triangles. Some indices are referencing out of bounds vertices."));
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
}

// Triangle n of a fan is (0, n + 1, n + 2), so number 2 is (0, 3, 4). Five vertices give numbers 0
// to 2, and 3 is the first one refused.
TEST_F(MeshIndexTests, TriangleIndicesByNumber)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 5); // three triangles
    UInt32 triangle[3];
    ASSERT_TRUE(mesh->GetTriangleIndices(2, triangle));
    EXPECT_EQ(0u, triangle[0]);
    EXPECT_EQ(3u, triangle[1]);
    EXPECT_EQ(4u, triangle[2]);
    EXPECT_FALSE(mesh->GetTriangleIndices(3, triangle));
}

// The cube doesn't share vertices between faces, so no normal is averaged over an edge and each
// equals the outward axis of its face.
TEST_F(MeshIndexTests, CubeNormalsAreFaceNormals)
{
    ScopedMesh mesh;
    MakeCube(*mesh);
    mesh->RecalculateNormals();
    ASSERT_EQ(24u, mesh->GetVertexCount());
    StrideIterator<Vector3f> positions = mesh->GetVertexBegin();
    StrideIterator<Vector3f> normals = mesh->GetNormalBegin();
    for (UInt32 v = 0; v < 24; ++v)
    {
        // Each face's vertices share the one axis at ±0.5 of that face.
        const int face = int(v / 4);
        // Follows the order in which MakeCube adds faces: vertex 13 is in face 3, which is axis 1,
        // and its position then gives the sign.
        const int axis = face / 2;
        Vector3f expected = Vector3f::zero;
        expected[axis] = positions[v][axis] > 0 ? 1.0f : -1.0f;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(expected[i], normals[v][i], 1e-6f) << v;
    }
}

// A skinned mesh keeps position and normal (0x03) in stream 0 and moves the texture set (0x08) to
// stream 1. Without a skin all three share stream 0 (0x0B). Changing the layout moves the vertex
// bytes, so a position is read back afterwards.
TEST_F(MeshIndexTests, BoneWeightsChooseTheStreamLayout)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> positions = MakePositions(3);
    mesh->SetVertices(positions.data(), 3);
    mesh->SetNormals(positions.data(), 3);
    const Vector2f uv[3] = {};
    mesh->SetUv(0, uv, 3);
    BoneInfluence weights[3];
    for (BoneInfluence& w : weights)
    {
        w.weight[0] = 0.6f;
        w.weight[1] = 0.2f;
        w.boneIndex[1] = 1;
    }
    LogListenerCapture log;
    // Two weights for three vertices are refused; the count has to match the vertex count.
    EXPECT_FALSE(mesh->SetBoneWeights(weights, 2));
    EXPECT_TRUE(log.Contains("Mesh.boneWeights is out of bounds."));
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    EXPECT_EQ(0x03u, mesh->GetVertexData().GetStream(0).channelMask);
    EXPECT_EQ(0x08u, mesh->GetVertexData().GetStream(1).channelMask);
    EXPECT_EQ(positions[2], mesh->GetVertexBegin()[2]);

    // The form for two bones begins with the weights, scaled to add up to 1: 0.6 / 0.8 = 0.75 and
    // 0.2 / 0.8 = 0.25.
    const float* twoBone = static_cast<const float*>(mesh->GetSkinInfluence(2));
    ASSERT_NE(nullptr, twoBone);
    EXPECT_FLOAT_EQ(0.75f, twoBone[0]);
    EXPECT_FLOAT_EQ(0.25f, twoBone[1]);
    // There are no forms for three bones, so the result is null.
    EXPECT_EQ(nullptr, mesh->GetSkinInfluence(3));
    // The form for one bone starts with a plain integer index and no weight; here it is bone 0,
    // the one with the larger weight.
    EXPECT_EQ(1, static_cast<const SInt32*>(mesh->GetSkinInfluence(1))[0] + 1);
    EXPECT_EQ(1, mesh->GetMaxBoneIndex()); // whatever the weights

    // Null with a count of 0 removes the skin, which brings back the single stream and leaves no
    // influences to ask for.
    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(0x0Bu, mesh->GetVertexData().GetStream(0).channelMask);
    EXPECT_EQ(nullptr, mesh->GetSkinInfluence(4));
}

// Clear(true) empties the mesh but keeps the channel mask, here position and normal, while
// Clear(false) drops that too. One sub-mesh remains, so indices can be set again at 0.
TEST_F(MeshIndexTests, ClearKeepsOrDropsTheLayout)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 100);
    mesh->SetNormals(MakePositions(100).data(), 100);
    mesh->Clear(true);
    EXPECT_EQ(0x03u, mesh->GetAvailableChannels());
    EXPECT_EQ(0u, mesh->GetVertexCount());
    EXPECT_EQ(1u, mesh->GetSubMeshCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());

    ScopedMesh other;
    MakeFan(*other, 10);
    other->Clear(false);
    EXPECT_EQ(0u, other->GetAvailableChannels());
}

// Positions take the whole matrix: x = 1 becomes 1 * 2 + 10 = 12. Normals ignore the translation
// and come out with length 1, so (1, 0, 0) stays as it is despite the scale of 2. The indices are
// copied unchanged.
TEST_F(MeshIndexTests, CopyTransformedMovesPositionsAndTurnsNormals)
{
    ScopedMesh source;
    MakeFan(*source, 4);
    const Vector3f normals[4] = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    source->SetNormals(normals, 4);
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 1, 1));
    matrix.Get(0, 3) = 10; // then moved by 10 along x
    ScopedMesh copy;
    copy->CopyTransformed(*source, matrix);
    ASSERT_EQ(4u, copy->GetVertexCount());
    EXPECT_EQ(Vector3f(12, 2, -1), copy->GetVertexBegin()[1]);
    EXPECT_EQ(Vector3f(1, 0, 0), copy->GetNormalBegin()[0]);
    EXPECT_EQ(Vector3f(0, 1, 0), copy->GetNormalBegin()[2]);
    EXPECT_EQ(source->GetIndexBuffer(), copy->GetIndexBuffer());
}

// The first call makes a copy, as the mesh doesn't belong to the owner. Asking again with that
// copy and the same owner returns the copy itself, so repeated calls don't pile up instances.
TEST_F(MeshIndexTests, InstantiatedCopyBelongsToItsOwner)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 3);
    mesh->SetName("Rock");
    ScopedMesh owner; // any object serves as the owner
    Mesh* copy = Mesh::GetInstantiatedMesh(&*mesh, &*owner);
    ASSERT_NE(&*mesh, copy);
    EXPECT_STREQ("Rock Instance", copy->GetName());
    EXPECT_EQ(3u, copy->GetVertexCount());
    EXPECT_EQ(copy, Mesh::GetInstantiatedMesh(copy, &*owner));
    // No ScopedMesh holds the copy, so the test destroys it itself.
    DestroyObjectHighLevel(copy, true);
}
