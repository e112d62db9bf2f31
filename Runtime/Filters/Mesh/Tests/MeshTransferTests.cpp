// The mesh's stored forms: current version at every compression level through the native, swapped and
// type-tree readers, the legacy sequence, older versions, and the check of corrupt data.
#include "Runtime/Filters/Mesh/MeshLegacyRecords.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

namespace
{
class MeshTransferTests : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }
};

// The two sub-meshes of the full mesh index vertices 0 to 11, so the count cannot go below 12
// without changing them.
const UInt32 kVertexCount = 12;

// Every channel, two sub-meshes and a skin: what every stored form must carry.
void MakeFullMesh(Mesh& mesh)
{
    std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
    std::vector<Vector4f> tangents(kVertexCount);
    std::vector<Vector2f> uv(kVertexCount), uv2(kVertexCount);
    std::vector<ColorRGBA32> colors(kVertexCount);
    std::vector<BoneInfluence> skin(kVertexCount);
    for (UInt32 v = 0; v < kVertexCount; ++v)
    {
        // The angle runs from 0 to 5.5 radians, which gives x and z both signs, while y climbs
        // from -4 to 7.
        const float a = float(v) * 0.5f;
        positions[v] = Vector3f(std::cos(a) * 3, float(v) - 4, std::sin(a));
        // The sign of z flips from one vertex to the next at first. A compressed normal has its z
        // rebuilt from x and y, so the sign has to be carried separately, and this data needs both
        // values. The rebuild also relies on unit length, hence the normalising.
        normals[v] = NormalizeZeroSafe(Vector3f(std::cos(a), 0.3f, v % 2 ? std::sin(a) : -std::sin(a)));
        // w is -1 for vertices 0, 3, 6 and 9 and 1 for the rest, so a lost or constant handedness
        // shows up.
        tangents[v] = Vector4f(-std::sin(a), 0, std::cos(a), v % 3 ? 1.0f : -1.0f);
        uv[v] = Vector2f(float(v) / kVertexCount, 1 - float(v) / kVertexCount);
        uv2[v] = Vector2f(0.25f, float(v) / 24);
        // v * 20 reaches 220 at most and fits a byte. Red and blue differ at each vertex, so
        // swapped channels are noticed: vertex 3 is (60, 7, 252, 255).
        colors[v] = ColorRGBA32(UInt8(v * 20), 7, UInt8(255 - v), 255);
        // The two weights add up to 1, and the bone indices stay within 0 to 2 to match the three
        // bind poses set below.
        skin[v].weight[0] = 0.5f;
        skin[v].weight[1] = 0.5f;
        skin[v].boneIndex[0] = int(v % 3);
        skin[v].boneIndex[1] = 2;
    }
    mesh.SetName("Full");
    mesh.SetVertices(positions.data(), kVertexCount);
    mesh.SetNormals(normals.data(), kVertexCount);
    mesh.SetTangents(tangents.data(), kVertexCount);
    mesh.SetUv(0, uv.data(), kVertexCount);
    mesh.SetUv(1, uv2.data(), kVertexCount);
    mesh.SetColors32(colors.data(), kVertexCount);
    mesh.SetSubMeshCount(2);
    const UInt32 first[] = {0, 1, 2, 2, 3, 4};
    // Seven indices as a line strip: a count that is no multiple of 3 and a topology other than
    // triangles, so a reader that assumes triangles for each sub-mesh fails the comparison.
    const UInt32 second[] = {5, 6, 7, 8, 9, 10, 11};
    mesh.SetIndices(first, 6, 0, kPrimitiveTriangles);
    mesh.SetIndices(second, 7, 1, kPrimitiveLineStrip);
    Matrix4x4f poses[3];
    for (int i = 0; i < 3; ++i)
        poses[i].SetTranslate(Vector3f(float(i), 0, 0));
    mesh.SetBindposes(poses, 3);
    mesh.SetBoneWeights(skin.data(), kVertexCount);
    mesh.RecalculateBounds();
    // Any nonzero value would do here; zero could not be told from a field that was never read.
    mesh.SetMeshUsageFlags(6);
}

// Largest quantisation step of each level (positions, uv, normals and tangents), with some slack.
float Tolerance(int level, float range, int bits)
{
    // Level 0 stores raw values, which must come back exactly. Its entry in the bit tables is 0,
    // which would make the divisor below (1 << 0) - 1 = 0.
    if (level == 0)
        return 0;
    // One step of the range at the given bit count, times 1.5. Positions at level 3, for example,
    // get 8 / 1023 * 1.5, or about 0.0117.
    return range / float((1u << bits) - 1) * 1.5f + 1e-6f;
}

// Compares what the stored form must keep exactly, such as indices, sub-meshes and colours, and
// allows a margin for what compression rounds. The ASSERT checks on counts and channels come
// before the loops that index both meshes by them. A failed one leaves this helper but not the
// calling test.
void ExpectSameMesh(const Mesh& expected, const Mesh& actual, int level)
{
    // Both tables are indexed by compression level and give the bits per component.
    static const int kPositionBits[4] = {0, 20, 16, 10};
    static const int kNormalBits[4] = {0, 8, 8, 6};
    ASSERT_EQ(expected.GetVertexCount(), actual.GetVertexCount());
    ASSERT_EQ(expected.GetAvailableChannels(), actual.GetAvailableChannels());
    EXPECT_STREQ(expected.GetName(), actual.GetName());
    // Indices must match exactly at each level, since a rounded index would name another vertex.
    EXPECT_EQ(expected.GetIndexBuffer(), actual.GetIndexBuffer());
    ASSERT_EQ(expected.GetSubMeshCount(), actual.GetSubMeshCount());
    for (UInt32 s = 0; s < expected.GetSubMeshCount(); ++s)
    {
        EXPECT_EQ(expected.GetSubMesh(s).firstByte, actual.GetSubMesh(s).firstByte);
        EXPECT_EQ(expected.GetSubMesh(s).indexCount, actual.GetSubMesh(s).indexCount);
        EXPECT_EQ(expected.GetSubMesh(s).topology, actual.GetSubMesh(s).topology);
    }
    EXPECT_EQ(expected.GetMeshUsageFlags(), actual.GetMeshUsageFlags());
    EXPECT_EQ(expected.GetBindposes().size(), actual.GetBindposes().size());
    const float position = Tolerance(level, 8.0f, kPositionBits[level]);
    // At level 3 this gives 2 / 63 * 1.5 * 4, or about 0.19, and at level 1 about 0.047.
    const float unit = Tolerance(level, 2.0f, kNormalBits[level]) * 4; // z is rebuilt from x and y
    // One step of an 8-bit value, used for all compressed levels alike.
    const float uvStep = level == 0 ? 0.0f : 1.0f / 255.0f;
    ASSERT_EQ(expected.GetSkin().size(), actual.GetSkin().size());
    // The channels to compare are taken from the expected mesh alone; the actual mesh was checked
    // above to have the same ones.
    const VertexData& data = expected.GetVertexData();
    for (UInt32 v = 0; v < expected.GetVertexCount(); ++v)
    {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(expected.GetVertexBegin()[v][i], actual.GetVertexBegin()[v][i], position) << v;
            if (data.HasChannel(kVertexChannelNormal))
            {
                EXPECT_NEAR(expected.GetNormalBegin()[v][i], actual.GetNormalBegin()[v][i], unit) << v;
            }
        }
        for (int i = 0; i < 4 && data.HasChannel(kVertexChannelTangent); ++i)
            EXPECT_NEAR(expected.GetTangentBegin()[v][i], actual.GetTangentBegin()[v][i], unit) << v;
        for (int set = 0; set < 2; ++set)
            for (int i = 0; i < 2 && data.HasChannel(kVertexChannelUV0 + set); ++i)
                EXPECT_NEAR(expected.GetUvBegin(set)[v][i], actual.GetUvBegin(set)[v][i], uvStep) << v;
        if (data.HasChannel(kVertexChannelColor))
        {
            EXPECT_EQ(expected.GetColorBegin()[v], actual.GetColorBegin()[v]) << v;
        }
        // Bone indices are compared exactly at each level, while a compressed weight may be off by
        // 1/31.
        for (int i = 0; i < 4 && !expected.GetSkin().empty(); ++i)
        {
            EXPECT_EQ(expected.GetSkin()[v].boneIndex[i], actual.GetSkin()[v].boneIndex[i]) << v;
            EXPECT_NEAR(expected.GetSkin()[v].weight[i], actual.GetSkin()[v].weight[i], level ? 1.0f / 31 : 0)
                << v;
        }
    }
}

// Byte-swaps what the mesh writes as raw bytes, so that a swapping writer produces a big-endian file.
void SwapRawBytes(Mesh& mesh)
{
    // Swapping twice restores the mesh, so callers use this in pairs. Between the two calls the
    // mesh holds numbers in the wrong byte order and must not be compared or drawn. The const_cast
    // is needed because the accessor hands out the vertex data as const.
    const_cast<VertexData&>(mesh.GetVertexData()).SwapEndianess();
    mesh.SwapIndexBytes();
}

// A mesh to read into. Unlike ScopedMesh it is neither reset nor awakened first, as the read has
// to fill it.
struct ScopedReadMesh
{
    Mesh* mesh = Object::Produce<Mesh>();
    ~ScopedReadMesh() { DestroyObjectHighLevel(mesh, true); }
};
} // namespace

TEST_F(MeshTransferTests, EveryCompressionLevelSurvivesEveryReader)
{
    // Each level goes through four paths: native bytes, native bytes with a type tree, swapped
    // bytes, and swapped bytes with a type tree.
    for (int level = 0; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        ScopedMesh source;
        MakeFullMesh(*source);
        source->SetMeshCompression(UInt8(level));

        ScopedReadMesh native;
        ReadValue<false>(WriteValue<false>(*source), *native.mesh);
        ExpectSameMesh(*source, *native.mesh, level);

        StoredData stored = WriteStoredData(*source);
        ScopedReadMesh safe;
        SafeReadStoredData(stored.tree, stored.bytes, *safe.mesh);
        ExpectSameMesh(*source, *safe.mesh, level);

        // A compressed mesh holds no raw bytes in the stream: its packed vectors are swapped by the writer.
        if (level == 0)
            SwapRawBytes(*source);
        const dynamic_array<UInt8> bigEndian = WriteValue<true>(*source);
        StoredData storedBig = StoredDataWriter<true>::Write(*source);
        // The source is also the expected side of the comparisons, so its own byte order is
        // restored before they run.
        if (level == 0)
            SwapRawBytes(*source);
        ScopedReadMesh swapped;
        ReadValue<true>(bigEndian, *swapped.mesh);
        ExpectSameMesh(*source, *swapped.mesh, level);
        ScopedReadMesh safeSwapped;
        SafeReadStoredData(storedBig.tree, storedBig.bytes, *safeSwapped.mesh, kTransferSwapEndian);
        ExpectSameMesh(*source, *safeSwapped.mesh, level);
    }
}

TEST_F(MeshTransferTests, CompressedStreamHoldsTheGeometryOnlyInTheCompressedMesh)
{
    ScopedMesh source;
    MakeFullMesh(*source);
    // Measured while the mesh is still uncompressed, as the size that the compressed stream has to
    // beat.
    const size_t plain = WriteValue<false>(*source).size();
    source->SetMeshCompression(2);
    StoredData stored = WriteStoredData(*source);
    EXPECT_LT(stored.bytes.size(), plain);
    // The index buffer, skin and vertex data are written empty; the bind poses in full.
    ScopedReadMesh read;
    // Bind poses and the compression level are not part of the packed geometry, so each has to
    // come back through its own field.
    SafeReadStoredData(stored.tree, stored.bytes, *read.mesh);
    EXPECT_EQ(3u, read.mesh->GetBindposes().size());
    EXPECT_EQ(2, read.mesh->GetMeshCompression());
}

TEST_F(MeshTransferTests, SwizzledColoursAreWrittenInRgbaOrder)
{
    ScopedMesh source;
    MakeFullMesh(*source);
    const ColorRGBA32 before = source->GetColorBegin()[3];
    // The flag is global and is needed just for the preparation step, which is what swaps the
    // colours. It is put back before writing, so the writer has to go by the mesh's own state.
    GetGraphicsCaps().usesBGRAVertexColors = true;
    source->PrepareVertexDataForDevice();
    GetGraphicsCaps().usesBGRAVertexColors = false;
    ASSERT_TRUE(source->AreColorsSwizzled());
    const dynamic_array<UInt8> bytes = WriteValue<false>(*source);
    // Writing may not leave the mesh changed: its colours must still be in device order. The red
    // slot of vertex 3 therefore still holds the original blue, 252.
    EXPECT_TRUE(source->AreColorsSwizzled());
    EXPECT_EQ(before.b, source->GetColorBegin()[3].r);
    ScopedReadMesh read;
    ReadValue<false>(bytes, *read.mesh);
    EXPECT_EQ(before, read.mesh->GetColorBegin()[3]);
}

namespace
{
// Wraps the array so that it can be written alone, with a single alignment after the last record.
struct BlendShapeList
{
    std::vector<MeshBlendShape> m_Shapes;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Shapes, "m_Shapes");
        transfer.Align();
    }
};
} // namespace

TEST_F(MeshTransferTests, BlendShapeNamesArePaddedAndRecordsAreNot)
{
    // Shape names of 1, 2 and 3 characters: each name is padded to 4 bytes, and a record (name,
    // 2 counts, 2 vectors, 2 bools) is 4 + 4 + 8 + 24 + 2 = 42 bytes with nothing after its bools.
    BlendShapeList shapes;
    for (const char* name : {"a", "bb", "ccc"})
    {
        MeshBlendShape shape;
        shape.name = name;
        shapes.m_Shapes.push_back(shape);
    }
    const dynamic_array<UInt8> bytes = WriteValue<false>(shapes);
    // Names are aligned in the stream, records are not: "a" is 4 + 1 + 3 padding, the record 42 bytes
    // to 46; "bb" starts 2 past a multiple of 4 and ends aligned at 52, the record at 86; "ccc" ends at
    // 93, padded to 96, the record at 130, and the array is aligned once to 132.
    EXPECT_EQ(132u, bytes.size());
    // Both offsets hold the length prefix of a name, 2 for "bb" and 3 for "ccc". Had records been
    // padded to 4 bytes, the second would start at 48 and not at 46.
    EXPECT_EQ(2, bytes[46]);
    EXPECT_EQ(3, bytes[86]);
}

// ---- Legacy sequence -------------------------------------------------------------------------------

TEST_F(MeshTransferTests, LegacyFileLogsOncePerMeshAndUnrollsStrips)
{
    ScopedMesh source;
    const std::vector<Vector3f> positions = MakePositions(4);
    source->SetVertices(positions.data(), 4);
    const UInt32 strip[] = {0, 1, 2, 3};
    ASSERT_TRUE(source->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip));
    const dynamic_array<UInt8> bytes = WriteValue<false>(*source, kTransferLegacyFile);

    // The capture starts after the mesh is written, so it holds just what reading prints.
    StdoutCapture output;
    ScopedReadMesh read;
    ReadValue<false>(bytes, *read.mesh, kTransferLegacyFile);
    const std::string printed = output.Stop();
    // Equal first and last positions mean that the text does not occur twice. They are also equal
    // when it is missing altogether, which the next check rules out.
    EXPECT_EQ(printed.find("Reading compressed mesh..."), printed.rfind("Reading compressed mesh..."));
    EXPECT_NE(std::string::npos, printed.find("Reading compressed mesh...\n"));
    std::vector<UInt32> indices;
    read.mesh->GetIndices(indices, 0);
    // A strip turns its winding at each step, so the second triangle (1, 2, 3) is stored as (2, 1,
    // 3) to face the same way as the first.
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 2, 1, 3}), indices);
    EXPECT_EQ(kPrimitiveTriangles, read.mesh->GetSubMesh(0).topology);
    EXPECT_EQ(positions[3], read.mesh->GetVertexBegin()[3]);
}

// ---- Older versions --------------------------------------------------------------------------------

namespace
{
// A mesh as version 1 stored it: per-channel arrays and level-of-detail index data.
struct MeshVersion1
{
    std::string m_Name = "Old";
    std::vector<MeshLegacyLOD> m_LODData;
    std::vector<Vector3f> m_Vertices;
    std::vector<Vector2f> m_UV;
    std::vector<MeshLegacyTangent> m_TangentSpace;

    // The root of the written type tree carries this name, so the real mesh can be read from it.
    static const char* GetTypeString() { return "Mesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, and the mesh picks its conversion by it.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_LODData, "m_LODData");
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_TangentSpace, "m_TangentSpace");
    }
};
} // namespace

TEST_F(MeshTransferTests, Version1LevelOfDetailDataBecomesTriangleSubMeshes)
{
    MeshVersion1 old;
    old.m_Vertices = MakePositions(5);
    old.m_UV.assign(5, Vector2f(0.5f, 0.25f));
    MeshLegacyLOD lod;
    lod.m_MeshData.resize(2);
    // The first sub-mesh has faces and the second a strip, so both old ways of storing indices are
    // converted in one read.
    lod.m_MeshData[0].faces = {{0, 1, 2}};
    lod.m_MeshData[1].strips = {1, 2, 3, 4};
    old.m_LODData.push_back(lod);
    old.m_TangentSpace.resize(5);
    old.m_TangentSpace[4].normal = Vector3f(0, 1, 0);
    old.m_TangentSpace[4].tangent = Vector3f(1, 0, 0);
    old.m_TangentSpace[4].handedness = -1;
    StoredData stored = WriteStoredData(old);

    ScopedReadMesh read;
    SafeReadStoredData(stored.tree, stored.bytes, *read.mesh);
    Mesh& mesh = *read.mesh;
    ASSERT_EQ(5u, mesh.GetVertexCount());
    EXPECT_EQ(Vector2f(0.5f, 0.25f), mesh.GetUvBegin(0)[4]);
    ASSERT_EQ(2u, mesh.GetSubMeshCount());
    std::vector<UInt32> indices;
    mesh.GetIndices(indices, 0);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2}), indices);
    mesh.GetIndices(indices, 1);
    // The strip 1, 2, 3, 4 gives (1, 2, 3) and then (2, 3, 4) with its first two indices
    // exchanged.
    EXPECT_EQ((std::vector<UInt32>{1, 2, 3, 3, 2, 4}), indices);
    EXPECT_EQ(kPrimitiveTriangles, mesh.GetSubMesh(1).topology);
    // The second sub-mesh uses vertices 1 to 4, so its range has to be worked out from the
    // converted indices and does not start at 0.
    EXPECT_EQ(1u, mesh.GetSubMesh(1).firstVertex);
    EXPECT_EQ(4u, mesh.GetSubMesh(1).vertexCount);
    EXPECT_EQ(Vector3f(0, 1, 0), mesh.GetNormalBegin()[4]);
    // The old record keeps handedness as a separate number; it ends up in w of the tangent.
    EXPECT_EQ(-1.0f, mesh.GetTangentBegin()[4].w);
}

TEST_F(MeshTransferTests, Version7StripsBecomeTriangles)
{
    ScopedMesh source;
    const std::vector<Vector3f> positions = MakePositions(4);
    source->SetVertices(positions.data(), 4);
    source->SetSubMeshCount(2);
    const UInt32 strip[] = {0, 1, 2, 3};
    // Both triangles of this strip, (0, 1, 1) and (1, 1, 2), repeat a vertex and so have no area.
    // The conversion drops them and the sub-mesh becomes empty.
    const UInt32 degenerate[] = {0, 1, 1, 2};
    ASSERT_TRUE(source->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip));
    ASSERT_TRUE(source->SetIndices(degenerate, 4, 1, kPrimitiveTriangleStrip));
    StoredData stored = WriteStoredData(*source);
    // Just the version number in the tree changes; the bytes stay as written. The reader must
    // decide by that number that strips need converting.
    stored.tree.m_Version = 7;

    ScopedReadMesh read;
    SafeReadStoredData(stored.tree, stored.bytes, *read.mesh);
    std::vector<UInt32> indices;
    read.mesh->GetIndices(indices, 0);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 2, 1, 3}), indices);
    read.mesh->GetIndices(indices, 1);
    EXPECT_TRUE(indices.empty());
    // Sub-mesh 0 grew from 4 indices to 6, at 2 bytes each. The start of sub-mesh 1 therefore
    // moves from byte 8 to byte 12, even though nothing is left in it.
    EXPECT_EQ(12u, read.mesh->GetSubMesh(1).firstByte);

    // The current version keeps its strips.
    stored.tree.m_Version = 8;
    ScopedReadMesh current;
    SafeReadStoredData(stored.tree, stored.bytes, *current.mesh);
    EXPECT_EQ(kPrimitiveTriangleStrip, current.mesh->GetSubMesh(0).topology);
}

// ---- Corrupt data ----------------------------------------------------------------------------------

namespace
{
// One way to break a mesh. The text has to match the wording of the log message, since the test
// builds the expected message from it.
struct Corruption
{
    const char* what;
    void (*corrupt)(Mesh& mesh);
};
} // namespace

// The source is a fan of 4 vertices whose indices reach 3. The first case cuts the vertices down
// to 2, so the indices point past the end. The third gives the sub-mesh a topology number that the
// reader must refuse.
TEST_F(MeshTransferTests, CorruptMeshIsReportedAndCleared)
{
    // Each stored mesh breaks one invariant that drawing or the conversions rely on.
    const Corruption cases[] = {
        {"indices", [](Mesh& mesh) { mesh.FormatVertices(2, 1); }},
        {"sub-mesh range", [](Mesh& mesh) { mesh.WriteSubMeshIndices(0, 3, nullptr, 0, kMeshIndicesDontCopy);
                                             // The sub-mesh still claims three indices while the
                                             // buffer is cut to two elements. The const_cast is
                                             // needed because the setters keep the two in step.
                                             const_cast<Mesh::IndexBuffer&>(mesh.GetIndexBuffer()).resize(2); }},
        {"sub-mesh topology", [](Mesh& mesh) { mesh.WriteSubMeshIndices(0, 3, nullptr, 9, kMeshIndicesDontCopy); }},
        {"skin", [](Mesh& mesh) {
             BoneInfluence weights[4];
             mesh.SetBoneWeights(weights, 4);
             mesh.FormatVertices(4, 1);
             // Three influences are left for four vertices, so reading the skin by vertex would
             // run past its end.
             const_cast<std::vector<BoneInfluence>&>(mesh.GetSkin()).resize(3);
         }},
    };
    for (const Corruption& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedMesh source;
        MakeFan(*source, 4);
        source->SetName("Victim");
        c.corrupt(*source);
        const dynamic_array<UInt8> bytes = WriteValue<false>(*source);
        // Listening starts once the damaged mesh is written, so the message found must come from
        // reading it.
        LogListenerCapture log;
        ScopedReadMesh read;
        ReadValue<false>(bytes, *read.mesh);
        EXPECT_TRUE(log.Contains(std::string("Mesh 'Victim' has invalid ") + c.what + " and was cleared."));
        EXPECT_EQ(0u, read.mesh->GetVertexCount());
        EXPECT_TRUE(read.mesh->GetIndexBuffer().empty());
    }
}

TEST_F(MeshTransferTests, VertexDataShorterThanItsLayoutIsCleared)
{
    ScopedMesh source;
    MakeFan(*source, 4);
    dynamic_array<UInt8> bytes = WriteValue<false>(*source);
    // The vertex count sits after the channel mask of the vertex data; the index buffer names 4
    // vertices, so claim 4 while the bytes stay those of 4 but the layout asks for 400.
    const UInt32 count = 4;
    // Looks at each byte offset in turn, as nothing here says how the record is aligned, and
    // copies with memcpy because the offset may be odd. The loop bound keeps both reads inside the
    // array.
    for (size_t at = 0; at + 8 <= bytes.size(); ++at)
    {
        UInt32 mask, stored;
        std::memcpy(&mask, &bytes[at], 4);
        std::memcpy(&stored, &bytes[at + 4], 4);
        // A mask of 1 means positions alone, which is all that a fan has. Only the first match is
        // patched; without a match the mesh would stay valid and the log check below would fail.
        if (mask == 1 && stored == count)
        {
            const UInt32 big = 400;
            std::memcpy(&bytes[at + 4], &big, 4);
            break;
        }
    }
    LogListenerCapture log;
    ScopedReadMesh read;
    ReadValue<false>(bytes, *read.mesh);
    EXPECT_TRUE(log.Contains("has invalid vertex data and was cleared."));
    EXPECT_EQ(0u, read.mesh->GetVertexCount());
}

// ---- Whole files -----------------------------------------------------------------------------------

namespace
{
// The mesh as path IDs 1 and 2 of a whole file.
dynamic_array<UInt8> WriteFile(Mesh& mesh, const char* versionText, int writeOptions)
{
    SerializedFileWriter::Settings settings;
    settings.versionText = versionText;
    SerializedFileWriter writer(settings);
    // The same mesh goes in twice so that a test can read the first copy to get one-time work done
    // and then observe the second read alone.
    EXPECT_TRUE(writer.AddObject(1, mesh, writeOptions));
    EXPECT_TRUE(writer.AddObject(2, mesh, writeOptions));
    dynamic_array<UInt8> bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

// A file opened from memory by the serialized-file reader, as the loading code opens it.
class OpenedFile
{
public:
    // The blocks are pointers into the caller's bytes and not copies, so the array must stay alive
    // and keep its size while the file is in use. The last block may be shorter than the rest,
    // which is why the full size is passed as well.
    explicit OpenedFile(dynamic_array<UInt8>& bytes)
    {
        for (size_t start = 0; start < bytes.size(); start += MemoryCacherRead::kDefaultBlockSize)
            m_Blocks.push_back(bytes.data() + start);
        EXPECT_TRUE(m_File.InitializeMemory("mesh.assets", m_Blocks.data(), UInt32(bytes.size()), 0, 0));
    }
    // The caller owns the returned mesh and has to delete it. The pointer starts as null so that a
    // test can check for an object that was not produced, and the cast is unchecked, so the path
    // ID must be that of a mesh.
    Mesh* Read(SInt32 pathID)
    {
        Object* object = nullptr;
        TypeTree* oldType = nullptr;
        bool changed = false;
        m_File.ReadObject(pathID, 0, kCreateObjectDefault, false, &oldType, &changed, &object);
        return static_cast<Mesh*>(object);
    }

private:
    std::vector<UInt8*> m_Blocks;
    SerializedFile m_File;
};
} // namespace

TEST_F(MeshTransferTests, FileMarked350f5IsReadInTheLegacyLayout)
{
    // The legacy layout knows one vertex stream and triangles or strips only.
    ScopedMesh source;
    MakeFan(*source, 5);
    // The temporary vector lives until the end of the statement, long enough for the call. These
    // normals are not of unit length, which does no harm because the mesh is stored uncompressed.
    source->SetNormals(MakePositions(5).data(), 5);
    // The version text and the write option belong together: one marks the file as old, the other
    // writes the objects in the old layout.
    dynamic_array<UInt8> bytes = WriteFile(*source, "3.5.0f5", kTransferLegacyFile);
    OpenedFile file(bytes);
    Mesh* first = file.Read(1); // also builds the class's current tree, a pass of its own
    StdoutCapture output;
    Mesh* second = file.Read(2);
    const std::string printed = output.Stop();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(printed.find("Reading compressed mesh...\n"), printed.rfind("Reading compressed mesh..."));
    EXPECT_NE(std::string::npos, printed.find("Reading compressed mesh...\n"));
    EXPECT_EQ(0, second->GetMeshCompression());
    // Level 0 allows no tolerance, so the legacy layout has to bring the values back exactly.
    ExpectSameMesh(*source, *second, 0);
    DeleteObjectInternal(first);
    DeleteObjectInternal(second);
}

TEST_F(MeshTransferTests, CurrentFileRoundTrip)
{
    ScopedMesh source;
    MakeFullMesh(*source);
    // Level 3 uses the fewest bits, so the comparison below has the widest margins.
    source->SetMeshCompression(3);
    dynamic_array<UInt8> bytes = WriteFile(*source, kSerializedFileEngineVersion, 0);
    OpenedFile file(bytes);
    Mesh* read = file.Read(1);
    ASSERT_NE(nullptr, read);
    ExpectSameMesh(*source, *read, 3);
    DeleteObjectInternal(read);
}

namespace
{
// Copies the four bytes because the offset may not be a multiple of 4. The caller makes sure that
// at + 4 lies within the array.
UInt32 ReadWord(const dynamic_array<UInt8>& bytes, size_t at)
{
    UInt32 word;
    std::memcpy(&word, &bytes[at], 4);
    return word;
}

void WriteWord(dynamic_array<UInt8>& bytes, size_t at, UInt32 word)
{
    std::memcpy(&bytes[at], &word, 4);
}

// Where the vertex data record of the mesh's first copy starts: its channel mask, its count, then six
// channel records and four stream records.
size_t FindVertexData(const dynamic_array<UInt8>& bytes, UInt32 mask, UInt32 count)
{
    // Matches the mask at 0, the count at 4, the channel count 6 at 8 and the stream count 4 at
    // 36, which is 12 plus six channel records of 4 bytes. Four matching words make a chance hit
    // far less likely than the mask and count alone.
    for (size_t at = 0; at + 40 <= bytes.size(); ++at)
        if (ReadWord(bytes, at) == mask && ReadWord(bytes, at + 4) == count && ReadWord(bytes, at + 8) == 6 &&
            ReadWord(bytes, at + 36) == 4)
            return at;
    // Marks the test as failed without stopping it; the caller goes on with offset 0.
    ADD_FAILURE() << "no vertex data record";
    return 0;
}

const size_t kChannelRecords = 12;      // after the mask, the count and the channel count
const size_t kFirstStreamMask = 12 + 28; // after the channels and the stream count
} // namespace

TEST_F(MeshTransferTests, VertexLayoutTheStoredBytesDoNotBackIsCleared)
{
    struct Case
    {
        const char* what;
        void (*corrupt)(dynamic_array<UInt8>& bytes, size_t record);
    };
    // The dimension is the last byte of a 4-byte channel record, hence the + 3. Position is the
    // first record and normal the second, 4 bytes further on.
    const Case cases[] = {
        {"position of dimension 0",
         [](dynamic_array<UInt8>& bytes, size_t at) { bytes[at + kChannelRecords + 3] = 0; }},
        {"normal of dimension 0",
         [](dynamic_array<UInt8>& bytes, size_t at) { bytes[at + kChannelRecords + 4 + 3] = 0; }},
        {"50 million vertices without a channel", [](dynamic_array<UInt8>& bytes, size_t at) {
             // The mask is cleared in the record and in its first stream, so that the two agree. A
             // vertex without channels takes up no bytes, so the stored data alone sets no bound
             // on the count.
             WriteWord(bytes, at, 0);
             WriteWord(bytes, at + 4, 50000000);
             WriteWord(bytes, at + kFirstStreamMask, 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedMesh source;
        MakeFan(*source, 4);
        source->SetNormals(MakePositions(4).data(), 4);
        source->SetName("Layout");
        dynamic_array<UInt8> bytes = WriteFile(*source, kSerializedFileEngineVersion, 0);
        // Mask 3 stands for positions and normals, the two channels this source has, and 4 is its
        // vertex count.
        c.corrupt(bytes, FindVertexData(bytes, 3, 4));
        OpenedFile file(bytes);
        LogListenerCapture log;
        Mesh* read = file.Read(1);
        ASSERT_NE(nullptr, read);
        EXPECT_TRUE(log.Contains("Mesh 'Layout' has invalid vertex data and was cleared."));
        // Stops here if vertices are left, because the calls below would then work on a layout
        // without data behind it.
        ASSERT_EQ(0u, read->GetVertexCount());
        // A cleared mesh must still be usable: recalculating normals has to cope with zero
        // vertices, and building collision data has to report failure.
        read->RecalculateNormals();
        std::vector<Vector3f> positions;
        std::vector<UInt16> indices;
        std::vector<UInt32> remap;
        EXPECT_FALSE(CollisionMeshData::CreateFromMesh(*read, positions, indices, remap));
        DeleteObjectInternal(read);
    }
}
