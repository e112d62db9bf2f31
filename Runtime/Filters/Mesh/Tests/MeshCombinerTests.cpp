// Mesh combining beyond what scripts reach: lightmap tiling of the second texture coordinates, and the
// skin of meshes with and without weights, whose bind poses shift the bones of the meshes after them.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
// Combines two small meshes built by Triangle, then reads channels, skin and bind poses of the
// result. Vertices 0 to 2 come from the first instance and 3 to 5 from the second.
class MeshCombiner : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
};

Mesh& Triangle(ScopedMesh& mesh)
{
    MakeFan(*mesh, 3);
    return *mesh;
}

// Neither mesh has a second texture set, yet the combined mesh gets one, since a tiled instance
// derives it from its first set. The instance without texture coordinates contributes zeros.
TEST_F(MeshCombiner, ATiledInstanceGivesLightmapCoordinatesFromTheFirstSet)
{
    ScopedMesh plainMesh, texturedMesh, combinedMesh;
    Mesh& plain = Triangle(plainMesh);
    Mesh& textured = Triangle(texturedMesh);
    const Vector2f uv[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    textured.SetUv(0, uv, 3);
    MeshCombineInstances instances(2);
    instances[0].mesh = &plain;
    instances[1].mesh = &textured;
    // x and y scale, z and w are added. Vertex 4 is the second of the textured mesh, so its u is 1
    // * 0.5 + 0.1 = 0.6; vertex 5 has v = 1 * 0.25 + 0.2 = 0.45.
    instances[1].lightmapTilingOffset = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    Mesh& combined = *combinedMesh;
    CombineMeshVertices(instances, "Combined", combined, true);
    ASSERT_TRUE(combined.GetAvailableChannels() & (1u << kVertexChannelUV1));
    const StrideIterator<Vector2f> uv2 = combined.GetUvBegin(1);
    EXPECT_EQ(uv2[0].x, 0.0f);
    EXPECT_FLOAT_EQ(uv2[4].x, 1.0f * 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(uv2[5].y, 1.0f * 0.25f + 0.2f);
    EXPECT_STREQ(combined.GetName(), "Combined");
}

// The bind poses of all instances are joined, 2 + 1 = 3, so bone 0 of the second mesh becomes bone
// 2. Leaving out the poses of a mesh without weights would tie its neighbour to the wrong bones.
TEST_F(MeshCombiner, BindPosesWithoutWeightsStillShiftTheBonesAfterThem)
{
    ScopedMesh posesMesh, weightedMesh, combinedMesh;
    Mesh& posesOnly = Triangle(posesMesh);
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    posesOnly.SetBindposes(poses, 2);
    Mesh& weighted = Triangle(weightedMesh);
    BoneInfluence influences[3];
    for (BoneInfluence& influence : influences)
    {
        influence.weight[0] = 1.0f;
        influence.boneIndex[0] = 0;
    }
    weighted.SetBoneWeights(influences, 3);
    weighted.SetBindposes(poses, 1);
    MeshCombineInstances instances(2);
    instances[0].mesh = &posesOnly;
    instances[1].mesh = &weighted;
    Mesh& combined = *combinedMesh;
    CombineMeshVertices(instances, "Skinned", combined, true);
    ASSERT_EQ(combined.GetSkin().size(), 6u);
    // Vertices of the unweighted mesh still get a skin entry, with zero weights, so that the skin
    // has one entry for each of the 6 vertices.
    EXPECT_EQ(combined.GetSkin()[0].weight[0], 0.0f);
    EXPECT_EQ(combined.GetSkin()[3].boneIndex[0], 2);
    EXPECT_EQ(combined.GetBindposes().size(), 3u);
}
} // namespace

namespace
{
// More vertices than 16-bit indices reach would wrap the combined triangles: the combination is refused
// and the destination keeps what it had.
TEST_F(MeshCombiner, MoreVerticesThanAMeshHoldsLeaveTheDestinationUnchanged)
{
    ScopedMesh bigMesh, combinedMesh;
    // 40000 vertices fit one mesh, but the same mesh used twice makes 80000, over the limit of
    // 65535.
    std::vector<Vector3f> positions(40000, Vector3f(0, 0, 0));
    bigMesh->SetVertices(positions.data(), UInt32(positions.size()));
    const UInt32 triangle[3] = {0, 1, 2};
    bigMesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    Mesh& combined = Triangle(combinedMesh);
    combined.SetName("Kept");
    MeshCombineInstances instances(2);
    instances[0].mesh = &*bigMesh;
    instances[1].mesh = &*bigMesh;
    LogListenerCapture log;
    CombineMeshes(instances, combined, true, true);
    EXPECT_TRUE(log.Contains("Cannot combine 80000 vertices into mesh Kept: a mesh may not have more than 65535 vertices."));
    // Three vertices and one sub-mesh are what Triangle built, so the refusal came before anything
    // was cleared.
    EXPECT_EQ(combined.GetVertexCount(), 3u);
    EXPECT_EQ(combined.GetSubMeshCount(), 1u);
}
} // namespace
