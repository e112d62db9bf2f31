// Vertex channel editing, bounds and sub-mesh queries of the mesh.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
// ScopedMesh objects are created inside the tests, so the object model is set up before each test
// body runs.
class MeshVertexTests : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
};

const UInt32 kNormalUvBits = (1u << kVertexChannelNormal) | (1u << kVertexChannelUV0);

// Compares with exact float equality, so it suits values that are stored or computed without
// rounding. Checking each component separately makes a failure name the axis.
void ExpectVectorEq(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
}
} // namespace

TEST_F(MeshVertexTests, FreshMeshHasOneEmptySubMeshAndNoBuffer)
{
    ScopedMesh mesh;
    // A new mesh already has sub-mesh 0, which is why other tests can call SetIndices on it
    // without SetSubMeshCount first.
    ASSERT_EQ(1u, mesh->GetSubMeshCount());
    EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount);
    ExpectVectorEq(Vector3f::zero, mesh->GetSubMesh(0).localAABB.m_Extent);
    EXPECT_TRUE(mesh->GetIsReadable());
    // With no vertices there is nothing to upload, so the result is null rather than an empty
    // buffer.
    EXPECT_EQ(nullptr, mesh->PrepareVBO(0));
}

TEST_F(MeshVertexTests, VertexCountLimit)
{
    ScopedMesh mesh;
    LogListenerCapture log;
    // One array of 65536 serves both calls: 65535 is the largest count accepted, and one more is
    // logged and leaves the earlier vertices in place.
    std::vector<Vector3f> positions(65536, Vector3f::zero);
    mesh->SetVertices(positions.data(), 65535);
    EXPECT_EQ(65535u, mesh->GetVertexCount());
    mesh->SetVertices(positions.data(), 65536);
    EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    EXPECT_EQ(65535u, mesh->GetVertexCount());
}

TEST_F(MeshVertexTests, ShrinkingUnderAnIndexIsRefusedUntilTheIndicesChange)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 100);
    LogListenerCapture log;
    const std::vector<Vector3f> positions = MakePositions(50);
    // The fan's indices reach past vertex 49, so cutting to 50 vertices would leave them pointing
    // outside the array. The call is refused as a whole and the count stays 100.
    mesh->SetVertices(positions.data(), 50);
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small."));
    EXPECT_EQ(100u, mesh->GetVertexCount());

    const UInt32 triangle[] = {0, 1, 2};
    // The highest index is now 2, so the same call with 50 vertices passes.
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
    mesh->SetVertices(positions.data(), 50);
    EXPECT_EQ(50u, mesh->GetVertexCount());
}

TEST_F(MeshVertexTests, GrownVerticesGetDefaults)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> three = MakePositions(3);
    mesh->SetVertices(three.data(), 3);
    const Vector3f normals[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Vector2f uv[3] = {{0.5f, 0.5f}, {1, 1}, {0.25f, 0}};
    // The nines differ from the default, so a grown uv2 entry that merely repeated old data would
    // fail the check below.
    const Vector2f uv2[3] = {{9, 9}, {9, 9}, {9, 9}};
    mesh->SetNormals(normals, 3);
    mesh->SetUv(0, uv, 3);
    mesh->SetUv(1, uv2, 3);

    const std::vector<Vector3f> five = MakePositions(5);
    mesh->SetVertices(five.data(), 5);
    for (UInt32 v = 3; v < 5; ++v)
    {
        ExpectVectorEq(Vector3f::zero, mesh->GetNormalBegin()[v]);
        EXPECT_EQ(Vector2f(0, 0), mesh->GetUvBegin(0)[v]);
        // New uv2 entries must match the uv entry of the same vertex, here (0, 0).
        EXPECT_EQ(mesh->GetUvBegin(0)[v], mesh->GetUvBegin(1)[v]);
    }
    // The old vertices keep their values.
    ExpectVectorEq(normals[2], mesh->GetNormalBegin()[2]);
    EXPECT_EQ(uv2[1], mesh->GetUvBegin(1)[1]);
}

TEST_F(MeshVertexTests, SameCountKeepsBoundsAndSendsOnlyModify)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> positions = MakePositions(4);
    mesh->SetVertices(positions.data(), 4);
    std::vector<std::string>& received = mesh.Record();
    std::vector<Vector3f> moved = positions;
    // Moves a vertex far outside the old box without changing the count. The box maximum stays at
    // x = 3, so a caller who moves vertices in place has to call RecalculateBounds.
    moved[0] = Vector3f(100, 100, 100);
    mesh->SetVertices(moved.data(), 4);
    EXPECT_EQ(std::vector<std::string>{"OnDidModifyMesh"}, received);
    EXPECT_EQ(3.0f, mesh->GetBounds().GetMax().x); // not recalculated

    // The reference stays bound to the live record, so it is cleared to separate the next call.
    // Going from 4 to 3 vertices changes the count, which recalculates the bounds and adds the
    // second message.
    received.clear();
    mesh->SetVertices(moved.data(), 3);
    EXPECT_EQ((std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}), received);
}

TEST_F(MeshVertexTests, EmptyArrayRemovesTheChannel)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> positions = MakePositions(3);
    mesh->SetVertices(positions.data(), 3);
    mesh->SetNormals(positions.data(), 3);
    ASSERT_FALSE(mesh->GetNormalBegin().IsNull());
    mesh->SetNormals(nullptr, 0);
    EXPECT_TRUE(mesh->GetNormalBegin().IsNull());
    // Only bit 0, the position channel, is left in the mask.
    EXPECT_EQ(1u, mesh->GetAvailableChannels());
}

TEST_F(MeshVertexTests, WrongLengthIsRefusedWithTheChannelsName)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 4);
    LogListenerCapture log;
    const Vector2f uv[2] = {};
    // Two entries against four vertices. UV set 1 is called uv2 in the message, and the refused
    // call must not leave a half-made channel in the mask.
    mesh->SetUv(1, uv, 2);
    EXPECT_TRUE(log.Contains("Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the "
                             "Mesh.vertices array."));
    EXPECT_EQ(1u, mesh->GetAvailableChannels());
}

TEST_F(MeshVertexTests, ColoursAreClampedRoundedAndSwizzledForTheDevice)
{
    for (bool bgra : {false, true})
    {
        // The byte order is a global device capability, so it is set before the colours are stored
        // and put back after the loop to keep later tests unaffected.
        GetGraphicsCaps().usesBGRAVertexColors = bgra;
        ScopedMesh mesh;
        const Vector3f position(0, 0, 0);
        mesh->SetVertices(&position, 1);
        // Red 1.2 clamps to 1 and is stored as 255, green 0.5 * 255 = 127.5 rounds up to 128, and
        // blue -1 clamps to 0.
        const ColorRGBAf color(1.2f, 0.5f, -1, 1);
        mesh->SetColors(&color, 1);
        const ColorRGBA32 stored = mesh->GetColorBegin()[0];
        // The stored bytes have red and blue exchanged on a BGRA device. GetColors32 and GetColors
        // undo the exchange, so callers see the same values either way.
        EXPECT_EQ(bgra ? 0 : 255, stored.r);
        EXPECT_EQ(128, stored.g);
        EXPECT_EQ(bgra ? 255 : 0, stored.b);
        ColorRGBA32 bytes;
        mesh->GetColors32(&bytes);
        EXPECT_EQ(255, bytes.r);
        EXPECT_EQ(0, bytes.b);
        ColorRGBAf back;
        mesh->GetColors(&back);
        EXPECT_EQ(1.0f, back.r);
        // Green comes back as 128/255, not 0.5, because the channel keeps only eight bits.
        EXPECT_FLOAT_EQ(128.0f / 255.0f, back.g);
        EXPECT_EQ(0.0f, back.b);
        EXPECT_EQ(1.0f, back.a);
    }
    GetGraphicsCaps().usesBGRAVertexColors = false;
}

TEST_F(MeshVertexTests, StreamCompressedMeshIgnoresSettersSilently)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 3);
    // Has to follow MakeFan, since the setters do nothing once stream compression is on.
    mesh->SetStreamCompression(1);
    std::vector<std::string>& received = mesh.Record();
    LogListenerCapture log;
    // 70000 is over the vertex limit, yet no error may be logged: the compression check comes
    // before the size check.
    const std::vector<Vector3f> positions = MakePositions(70000);
    const Vector2f uv[3] = {};
    const ColorRGBA32 colors[3] = {};
    mesh->SetVertices(positions.data(), 70000);
    mesh->SetNormals(positions.data(), 3);
    mesh->SetUv(0, uv, 3);
    mesh->SetColors32(colors, 3);
    mesh->RecalculateNormals();
    EXPECT_EQ(1u, mesh->GetAvailableChannels());
    EXPECT_EQ(3u, mesh->GetVertexCount());
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(log.GetEntries().empty());
}

// ---- Bounds and sub-meshes -------------------------------------------------------------------------

TEST_F(MeshVertexTests, RecalculateBounds)
{
    ScopedMesh mesh;
    const Vector3f positions[2] = {{0, 0, 0}, {2, 4, -2}};
    mesh->SetVertices(positions, 2);
    mesh->RecalculateBounds();
    // The corners are (0, 0, -2) and (2, 4, 0), so the centre is (1, 2, -1) and the extent, half
    // the size, is (1, 2, 1).
    ExpectVectorEq(Vector3f(1, 2, -1), mesh->GetBounds().m_Center);
    ExpectVectorEq(Vector3f(1, 2, 1), mesh->GetBounds().m_Extent);
    // A sub-mesh without indices has the zero box.
    ExpectVectorEq(Vector3f::zero, mesh->GetSubMesh(0).localAABB.m_Extent);
    ExpectVectorEq(Vector3f::zero, mesh->GetSubMesh(0).localAABB.m_Center);

    mesh->Clear(false);
    // Without vertices the box must collapse to zero instead of keeping the old one or an inverted
    // one.
    mesh->RecalculateBounds();
    ExpectVectorEq(Vector3f::zero, mesh->GetBounds().m_Extent);
}

TEST_F(MeshVertexTests, SubMeshCount)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 4); // 6 indices
    mesh->SetSubMeshCount(3);
    ASSERT_EQ(3u, mesh->GetSubMeshCount());
    // Added sub-meshes are empty and start at the end of the index data: 6 indices of 2 bytes each
    // give 12.
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ(12u, mesh->GetSubMesh(2).firstByte);
    EXPECT_EQ(0u, mesh->GetSubMesh(2).indexCount);
    const UInt32 line[] = {1, 3};
    ASSERT_TRUE(mesh->SetIndices(line, 2, 2, kPrimitiveLines));
    // The line added 4 bytes for sub-mesh 2. Dropping that sub-mesh cuts its indices off the
    // buffer, which returns to 12 bytes.
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(12u, mesh->GetIndexBuffer().size());
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(0u, mesh->GetSubMeshCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
}

TEST_F(MeshVertexTests, TrianglesOfEveryTopology)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> positions = MakePositions(10);
    mesh->SetVertices(positions.data(), 10);
    mesh->SetSubMeshCount(3);
    const UInt32 strip[] = {0, 1, 2, 2, 3};
    const UInt32 strip2[] = {0, 1, 2, 3};
    const UInt32 quad[] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(strip, 5, 0, kPrimitiveTriangleStrip));
    ASSERT_TRUE(mesh->SetIndices(strip2, 4, 1, kPrimitiveTriangleStrip));
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 2, kPrimitiveQuads));
    std::vector<UInt32> out;
    mesh->AppendTriangles(out, 0);
    // The strip's other two windows, (1, 2, 2) and (2, 2, 3), repeat a vertex and are left out.
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2}), out);
    out.assign({7});
    mesh->AppendTriangles(out, 1);
    // Appending keeps the 7 already there. The strip's second triangle (1, 2, 3) comes out as (2,
    // 1, 3), since every other strip triangle is flipped to keep one winding.
    EXPECT_EQ((std::vector<UInt32>{7, 0, 1, 2, 2, 1, 3}), out);
    // Unlike AppendTriangles, this replaces the contents of the output. The quad splits along its
    // 0-2 diagonal.
    mesh->GetTrianglesOfSubMesh(out, 2);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 0, 2, 3}), out);
    // The count comes from index counts alone: a strip of 5 counts 3, including its degenerate
    // triangles, a strip of 4 counts 2 and a quad counts 2.
    EXPECT_EQ(3 + 2 + 2, mesh->GetPrimitiveCount());

    LogListenerCapture log;
    out.clear();
    mesh->AppendTriangles(out, 3);
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds."));
    EXPECT_TRUE(out.empty());
}

TEST_F(MeshVertexTests, PrimitiveCountAndVertexRange)
{
    ScopedMesh mesh;
    const std::vector<Vector3f> positions = MakePositions(10);
    mesh->SetVertices(positions.data(), 10);
    mesh->SetSubMeshCount(2);
    const UInt32 triangles[] = {7, 3, 9, 0, 1, 2};
    const UInt32 strip[] = {0, 1, 2, 3, 4};
    ASSERT_TRUE(mesh->SetIndices(triangles, 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(strip, 5, 1, kPrimitiveTriangleStrip));
    // Indices 7, 3 and 9 span vertices 3 to 9, so the range starts at 3 and covers 9 - 3 + 1 = 7
    // vertices, whether used or not.
    EXPECT_EQ(3u, mesh->GetSubMesh(0).firstVertex);
    EXPECT_EQ(7u, mesh->GetSubMesh(0).vertexCount);
    // Six indices replace the three, giving 2 triangles. The strip in sub-mesh 1 must still count
    // its 3 after the buffer before it has grown.
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles));
    EXPECT_EQ(2 + 3, mesh->GetPrimitiveCount());
}

TEST_F(MeshVertexTests, CachedBoneBounds)
{
    ScopedMesh mesh;
    const Vector3f positions[2] = {{1, 0, 0}, {3, 0, 0}};
    mesh->SetVertices(positions, 2);
    Matrix4x4f poses[2];
    poses[0].SetTranslate(Vector3f(0, 2, 0));
    poses[1].SetIdentity();
    mesh->SetBindposes(poses, 2);
    BoneInfluence weights[2];
    weights[0].weight[0] = weights[1].weight[0] = 1;
    weights[1].boneIndex[1] = 7; // a bone beyond the poses with no weight is never read
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 2));
    const std::vector<MinMaxAABB>& boxes = mesh->GetCachedBoneBounds();
    ASSERT_EQ(2u, boxes.size());
    // Boxes are in bone space: pose 0 lifts both vertices by 2 in y, so they span (1, 2, 0) to (3,
    // 2, 0).
    ExpectVectorEq(Vector3f(1, 2, 0), boxes[0].m_Min);
    ExpectVectorEq(Vector3f(3, 2, 0), boxes[0].m_Max);
    // No vertex has weight on bone 1, so its box stays invalid; check IsValid before using a box.
    EXPECT_FALSE(boxes[1].IsValid());
}
