/*
 * Builds five primitive shapes and checks their size, vertex channels and triangle winding, then
 * checks the cube's counts and the lookup of a shape by name. The shapes run through one table of
 * expected half-sizes, each built into a new mesh so nothing carries over.
 */
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class PrimitiveMeshTests : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
};
} // namespace

TEST_F(PrimitiveMeshTests, ShapesFitTheirCollidersAndFaceOutwards)
{
    struct Case
    {
        PrimitiveMeshType type;
        // Half the size on each axis: the capsule is 2 high and 1 wide, the plane 10 by 10 and
        // flat.
        Vector3f extent;
    } cases[] = {{kPrimitiveMeshCube, {0.5f, 0.5f, 0.5f}},
                 {kPrimitiveMeshSphere, {0.5f, 0.5f, 0.5f}},
                 {kPrimitiveMeshCapsule, {0.5f, 1, 0.5f}},
                 {kPrimitiveMeshCylinder, {0.5f, 1, 0.5f}},
                 {kPrimitiveMeshPlane, {5, 0, 5}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        ScopedMesh mesh;
        BuildPrimitiveMesh(c.type, *mesh);
        EXPECT_EQ(0x2Bu, mesh->GetAvailableChannels()); // position, normal, uv, tangent
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(0.0f, mesh->GetBounds().m_Center[i], 1e-5f);
            EXPECT_NEAR(c.extent[i], mesh->GetBounds().m_Extent[i], 1e-5f);
        }
        // Every triangle winds towards the normals of its corners.
        std::vector<UInt32> triangles;
        mesh->GetTriangles(triangles);
        ASSERT_FALSE(triangles.empty());
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f p0 = mesh->GetVertexBegin()[triangles[t]];
            // The cross product's direction follows the corner order, so a positive dot product
            // with each corner normal shows that the triangle faces outwards.
            const Vector3f face = Cross(mesh->GetVertexBegin()[triangles[t + 1]] - p0,
                                        mesh->GetVertexBegin()[triangles[t + 2]] - p0);
            if (SqrMagnitude(face) < 1e-12f)
                continue; // a pole's sliver
            for (int corner = 0; corner < 3; ++corner)
                EXPECT_GT(Dot(face, mesh->GetNormalBegin()[triangles[t + corner]]), 0.0f) << t;
        }
    }
}

TEST_F(PrimitiveMeshTests, CubeHasFourVerticesAFace)
{
    ScopedMesh mesh;
    BuildPrimitiveMesh(kPrimitiveMeshCube, *mesh);
    // Corners are not shared between faces because their normals differ: 6 * 4 = 24 vertices and 6
    // * 2 * 3 = 36 indices.
    EXPECT_EQ(24u, mesh->GetVertexCount());
    EXPECT_EQ(36u, mesh->GetSubMesh(0).indexCount);
    EXPECT_EQ(kPrimitiveMeshCapsule, PrimitiveMeshTypeFromName("capsule"));
    // The lookup is case-sensitive, and an unknown name gives -1.
    EXPECT_EQ(-1, PrimitiveMeshTypeFromName("Cube"));
}
