/*
 * Compresses small meshes into packed bit vectors, decompresses them into a second mesh and
 * compares the two. Some tests look at the packed integers between the two steps or change them
 * there, to pin down the stored form and to see that vectors which contradict each other are
 * refused. A last test compresses a mesh whose vertex data is already gone.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
class CompressedMeshTests : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
};

// The bones are numbered 10 to 13, so a bone index that was read back can't be mistaken for a slot
// number or for the 0 of an unused slot.
void SetOneVertexSkin(Mesh& mesh, const float weights[4])
{
    const Vector3f position(0, 0, 0);
    mesh.SetVertices(&position, 1);
    BoneInfluence influence;
    for (int i = 0; i < 4; ++i)
    {
        influence.weight[i] = weights[i];
        influence.boneIndex[i] = 10 + i;
    }
    mesh.SetBoneWeights(&influence, 1);
}

// One triangle with normals and colours.
void MakeShadedTriangle(Mesh& mesh)
{
    MakeFan(mesh, 3);
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const ColorRGBA32 colors[3] = {};
    mesh.SetNormals(normals, 3);
    mesh.SetColors32(colors, 3);
}

std::vector<UInt32> Unpacked(const PackedBitVector& vector)
{
    std::vector<UInt32> values(vector.m_NumItems);
    EXPECT_TRUE(vector.UnpackInts(values.data()));
    return values;
}
} // namespace

TEST_F(CompressedMeshTests, SkinWeightsAddUpTo31)
{
    struct Case
    {
        const char* what;
        float weights[4];
        std::vector<UInt32> stored;
        std::vector<UInt32> bones;
        float decoded[4];
    } const cases[] = {
        {"the last weight is raised to make 31", {0.5f, 0.5f, 0, 0}, {15, 16}, {10, 11}, {15.0f / 31, 16.0f / 31, 0, 0}},
        {"the fourth weight is the remainder", {0.4f, 0.3f, 0.2f, 0.1f}, {12, 9, 6}, {10, 11, 12, 13},
         {12.0f / 31, 9.0f / 31, 6.0f / 31, 4.0f / 31}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedMesh mesh;
        SetOneVertexSkin(*mesh, c.weights);
        CompressedMesh compressed;
        compressed.Compress(*mesh, 1);
        EXPECT_EQ(c.stored, Unpacked(compressed.m_Weights));
        EXPECT_EQ(c.bones, Unpacked(compressed.m_BoneIndices));

        ScopedMesh read;
        ASSERT_TRUE(compressed.Decompress(*read));
        const BoneInfluence& influence = read->GetSkin()[0];
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(c.decoded[i], influence.weight[i]) << i;
            // Slots after the last stored bone are read back as bone 0.
            EXPECT_EQ(i < int(c.bones.size()) ? 10 + i : 0, influence.boneIndex[i]) << i;
        }
    }
}

// Both sets go into m_UV: 3 vertices * 2 floats * 2 sets = 12 items.
TEST_F(CompressedMeshTests, TwoTextureSetsShareOneVector)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 3);
    const Vector2f uv[3] = {{0, 0}, {0.5f, 0.5f}, {1, 1}};
    const Vector2f uv2[3] = {{1, 0}, {0, 1}, {0.25f, 0.75f}};
    mesh->SetUv(0, uv, 3);
    mesh->SetUv(1, uv2, 3);
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    EXPECT_EQ(12u, compressed.m_UV.m_NumItems);
    ScopedMesh read;
    ASSERT_TRUE(compressed.Decompress(*read));
    // Bits 0, 3 and 4: positions and the two texture sets.
    ASSERT_EQ(0x19u, read->GetAvailableChannels());
    EXPECT_NEAR(0.75f, read->GetUvBegin(1)[2].y, 1e-4f);
    EXPECT_NEAR(0.5f, read->GetUvBegin(0)[1].x, 1e-4f);
}

// Only x and y of a normal are stored, with a sign for z, whose size is rebuilt from 1 - x² - y².
// Rounding can push that below zero.
TEST_F(CompressedMeshTests, QuantisedNormalsOutsideTheUnitCircleGetZeroZ)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 3);
    const Vector3f normals[3] = {{0.7071f, 0.7071f, 0.0f}, {1, 0, 0}, {0, 0, -1}};
    mesh->SetNormals(normals, 3);
    CompressedMesh compressed;
    compressed.Compress(*mesh, 3);
    // Force x = y = 1 for vertex 0: 1 - x² - y² is -1.
    compressed.m_Normals.m_Start = 1;
    // With a range of 0 each item decodes to m_Start, whatever its bits say.
    compressed.m_Normals.m_Range = 0;
    ScopedMesh read;
    ASSERT_TRUE(compressed.Decompress(*read));
    // The square root of a negative number would be NaN, which equals nothing and would fail here.
    EXPECT_EQ(0.0f, std::fabs(read->GetNormalBegin()[0].z));
}

// Each case spoils one thing in a freshly compressed mesh. Vectors with a bit size of 0 need no
// bytes, so they agree with themselves and only a comparison with the vertex count can refuse
// them. The huge count, 4294967280, is even a multiple of 3. The lone weight of 1 never reaches
// the sum of 31 that ends a vertex.
TEST_F(CompressedMeshTests, CountsThatDoNotFitTheVerticesAreRefused)
{
    struct Case
    {
        const char* what;
        void (*corrupt)(CompressedMesh& compressed);
    } cases[] = {
        {"bytes short of the items", [](CompressedMesh& c) { c.m_Vertices.m_Data.pop_back(); }},
        {"bit size over 32", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 40; }},
        {"normals of another count", [](CompressedMesh& c) { c.m_Normals.m_NumItems = 4; c.m_Normals.m_BitSize = 0; c.m_Normals.m_Data.clear(); }},
        {"missing normal signs", [](CompressedMesh& c) { c.m_NormalSigns = PackedBitVector(); }},
        {"colours of another count", [](CompressedMesh& c) { const UInt32 one = 1; c.m_Colors.PackInts(&one, 1); }},
        {"a huge claimed count", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 0xFFFFFFF0u; c.m_Vertices.m_BitSize = 0; c.m_Vertices.m_Data.clear(); }},
        {"weights that end early", [](CompressedMesh& c) { const UInt32 w = 1; c.m_Weights.PackInts(&w, 1); c.m_BoneIndices.PackInts(&w, 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedMesh mesh;
        MakeShadedTriangle(*mesh);
        CompressedMesh compressed;
        compressed.Compress(*mesh, 1);
        c.corrupt(compressed);
        ScopedMesh read;
        EXPECT_FALSE(compressed.Decompress(*read));
    }
}

// The vertex data is freed by hand after the awake, so Compress meets a mesh that had normals and
// colours but has no bytes to read them from. It has to store no items.
TEST_F(CompressedMeshTests, StaticMeshWithoutItsVerticesCompressesToNothing)
{
    ScopedMesh mesh;
    MakeShadedTriangle(*mesh);
    mesh->SetIsReadable(false);
    mesh->AwakeFromLoad(kDidLoadFromDisk); // no device: the mesh keeps its copies
    ASSERT_NE(nullptr, mesh->GetVertexData().GetDataPtr());
    const_cast<VertexData&>(mesh->GetVertexData()).Deallocate(); // as after an upload
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    EXPECT_EQ(0u, compressed.m_Vertices.m_NumItems);
    EXPECT_EQ(0u, compressed.m_Normals.m_NumItems);
    EXPECT_EQ(0u, compressed.m_Colors.m_NumItems);
}
