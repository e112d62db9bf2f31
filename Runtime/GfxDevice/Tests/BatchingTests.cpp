/*
 * Drives static and dynamic batching, procedural draws, the matrix stack and the batch vertex
 * transform without a real graphics API, with a recording device and buffers that keep what they
 * are given. A batch runs Begin, then a call per mesh, then End. The static path gathers indices
 * into a shared vertex buffer and hands them over in one draw at End; the dynamic path takes a
 * chunk at Begin, writes transformed vertices and rebased indices into it, and releases and draws
 * it at End. Static batch state and the current device are reached through free functions, so they
 * are not part of the fixture, while the frame statistics belong to each test's own device.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/GfxDeviceImmediate.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A chunk buffer whose memory the test can read after the batch.
class CapturingDynamicVBO : public DynamicVBO
{
public:
    // Cleared by a test to make GetChunk fail, as when no chunk memory can be had.
    bool available = true;
    // Sized for the maximum asked for, not for what was written, so tests look only at the leading
    // part that the released counts cover.
    std::vector<UInt8> vertices;
    std::vector<UInt16> indices;
    int draws = 0;

    bool GetChunk(UInt32 mask, UInt32 maxVertices, UInt32 maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override
    {
        // Fails before touching the state or the arrays, so the previous chunk's contents and
        // counts stay readable.
        if (!available)
            return false;
        // The base class's getters, such as GetLastRenderMode, report these fields, so an override
        // that hands out its own memory has to fill them in.
        m_LastChunkShaderChannelMask = mask;
        m_LastChunkStride = GetDefaultVertexStride(mask);
        m_LastRenderMode = mode;
        // The 0xCD fill makes an element the batch never wrote stand out from real data such as a
        // zero position. The assign may reallocate, so the pointers handed out last only until the
        // next GetChunk.
        vertices.assign(size_t(maxVertices) * m_LastChunkStride, 0xCD);
        indices.assign(maxIndices, 0xCDCD);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override
    {
        // Only the counts are noted; the arrays stay as they are, which lets a test read the batch
        // after End.
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = actualIndices;
    }
    void DrawChunk(const ChannelAssigns&) override { ++draws; }
};

// Routes the batching code's request for a dynamic buffer to the capturing chunk; everything else
// is the recording device's own behaviour.
class BatchTestDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunk; }
    CapturingDynamicVBO chunk;
};

// A shared vertex buffer that keeps what static batching asks it to draw.
class CapturingVBO : public SystemMemoryVBO
{
public:
    std::vector<UInt16> drawnIndices;
    UInt32 rangeBegin = 0, rangeEnd = 0, drawVertexCount = 0;
    // Starts as a topology that no static test draws with, so a draw that never came cannot pass
    // for a strip or a list.
    GfxPrimitiveType drawnTopology = kPrimitivePoints;

    void UpdateVertexData(const VertexBufferData& data) override { UpdateAllVertexStreams(data); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void* indices, UInt32 indexCount, GfxPrimitiveType topology,
                           UInt32 begin, UInt32 end, UInt32 vertexCount) override
    {
        const UInt16* first = static_cast<const UInt16*>(indices);
        // Copied rather than kept as a pointer, because the index memory belongs to the batch and
        // the next one writes over it.
        drawnIndices.assign(first, first + indexCount);
        drawnTopology = topology;
        rangeBegin = begin;
        rangeEnd = end;
        drawVertexCount = vertexCount;
    }
    bool IsVertexBufferLost() const override { return false; }
};

// Positions and colours in one stream of 16 bytes a vertex.
struct PositionColorVertex
{
    // Twelve bytes of position put the colour at byte 12 and make the vertex 16 bytes, the offset
    // and stride that PositionColorData declares.
    float position[3];
    UInt32 color;
};

// Describes the caller's array without copying it, so the array must outlive the returned data.
VertexBufferData PositionColorData(const PositionColorVertex* meshVertices, UInt32 vertexCount)
{
    VertexBufferData vertices;
    // Zeroing first leaves the channels and streams not set below empty instead of holding stack
    // garbage.
    std::memset(&vertices, 0, sizeof(vertices));
    vertices.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    vertices.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
    vertices.streams[0] = StreamInfo{(1 << kShaderChannelVertex) | (1 << kShaderChannelColor), 0, 0, 16, 0};
    vertices.buffer = reinterpret_cast<const UInt8*>(meshVertices);
    // The byte size is what the range checks measure against: four vertices give 64 bytes.
    vertices.bufferSize = vertexCount * sizeof(PositionColorVertex);
    vertices.vertexCount = vertexCount;
    return vertices;
}

class Batching : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counters move only while this is set. Each test gets a new fixture and so a new
        // device, which is why the totals expected below start from zero.
        device.GetFrameStats().active = true;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }

    BatchTestDevice device;
    ChannelAssigns channels;
};
} // namespace

TEST_F(Batching, StaticStripsJoinThroughDegenerateTriangles)
{
    // A strip of four and a strip of three share one index array. The mesh calls take the start as
    // a byte offset, so 8 means index 4, the value 20.
    const UInt16 meshIndices[] = {10, 11, 12, 13, 20, 21, 22};
    const IndexBufferData data{meshIndices, 7, 1u << kPrimitiveTriangleStrip};
    CapturingVBO vbo;
    device.BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    device.StaticBatchMesh(10, 4, data, 0, 4);
    device.StaticBatchMesh(20, 3, data, 8, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity.m_Data, 0, 0);

    // The join repeats the last index, 13, and the next strip's first, 20, which makes only
    // triangles without area. The second strip then starts at position 6; an even start keeps its
    // winding. Its three indices bring the total to nine, and repeating 22 makes it even again.
    const std::vector<UInt16> expected = {10, 11, 12, 13, 13, 20, 20, 21, 22, 22};
    EXPECT_EQ(expected, vbo.drawnIndices);
    EXPECT_EQ(kPrimitiveTriangleStrip, vbo.drawnTopology);
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(2, stats.batchedDrawCalls);
    // Ten strip indices make 10 - 2 = 8 triangles, so the degenerate ones are counted too. The
    // vertices are the meshes' declared counts, 4 + 3 = 7, without the repeats.
    EXPECT_EQ(8, stats.batchedTriangles);
    EXPECT_EQ(7, stats.batchedVertices);
    // One world matrix serves both meshes: it is given once, at End, so static meshes must already
    // share a space.
    EXPECT_EQ(1, device.CountCalls("SetWorldMatrix("));
    EXPECT_FALSE(GetStaticBatchInfo().active);
}

TEST_F(Batching, StaticTriangleListsAppendWithoutDegeneratesAndTrackTheVertexRange)
{
    UInt16 meshIndices[9];
    for (int i = 0; i < 9; ++i)
        meshIndices[i] = UInt16(100 + i);
    const IndexBufferData data{meshIndices, 9, 1};
    CapturingVBO vbo;
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(100, 10, data, 0, 3);
    // Byte offset 6 is index 3, so this mesh supplies 103 to 108. Those values lie outside its
    // declared vertices 50 to 59, which shows that the range below comes from the arguments and
    // not from a scan of the indices.
    device.StaticBatchMesh(50, 10, data, 6, 6);
    device.EndStaticBatching(vbo, Matrix4x4f::identity.m_Data, 0, 0);

    EXPECT_EQ(9u, vbo.drawnIndices.size());
    EXPECT_EQ(103, vbo.drawnIndices[3]);
    // The range is the union of 100 to 110 and 50 to 60, its end exclusive. The vertex count is
    // the sum 10 + 10 = 20, not the width of the range.
    EXPECT_EQ(50u, vbo.rangeBegin);
    EXPECT_EQ(110u, vbo.rangeEnd);
    EXPECT_EQ(20u, vbo.drawVertexCount);
    EXPECT_EQ(3, device.GetFrameStats().batchedTriangles);

    // Statistics count only while active; the buffer is reused by the next batch.
    device.GetFrameStats().active = false;
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(0, 3, data, 0, 3);
    device.EndStaticBatching(vbo, Matrix4x4f::identity.m_Data, 0, 0);
    EXPECT_EQ(1, device.GetFrameStats().batches);
    EXPECT_EQ(0u, GetStaticBatchInfo().minVertex);
}

TEST_F(Batching, StaticSubMeshOutsideItsIndicesOrTheBufferIsSkipped)
{
    LogListenerCapture log;
    // Exactly as many indices as a batch may hold, so one mesh can fill it to the brim and the
    // next has no room at all.
    std::vector<UInt16> many(GetMaxStaticBatchIndices(), 1);
    const IndexBufferData data{many.data(), int(many.size()), 1};
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    // Two bytes an index: starting 4 bytes before the end leaves two indices where three are asked
    // for.
    device.StaticBatchMesh(0, 3, data, UInt32(many.size()) * 2 - 4, 3); // runs past the mesh's indices
    EXPECT_EQ(0u, GetStaticBatchInfo().indexCount);
    device.StaticBatchMesh(0, 3, data, 0, UInt32(many.size()));
    device.StaticBatchMesh(0, 3, data, 0, 3); // the batch is full
    // The refused meshes leave no trace: neither the index count nor the mesh count moves, and the
    // batch stays open with what it had.
    EXPECT_EQ(many.size(), GetStaticBatchInfo().indexCount);
    EXPECT_EQ(1u, GetStaticBatchInfo().subMeshCount);
    EXPECT_TRUE(log.Contains("does not fit the batch"));
}

TEST_F(Batching, DynamicBatchTransformsVerticesAndRebasesIndices)
{
    // Two meshes of one triangle each, positions and colours in one stream of 16 bytes.
    const PositionColorVertex meshVertices[] = {
        {{0, 0, 0}, 0x11}, {{1, 0, 0}, 0x22}, {{0, 1, 0}, 0x33}, {{5, 5, 5}, 0x44}};
    VertexBufferData vertices = PositionColorData(meshVertices, 4);
    const UInt16 meshIndices[] = {0, 1, 2, 1, 2, 3};
    const IndexBufferData indices{meshIndices, 6, 1};

    float moved[16];
    std::memcpy(moved, Matrix4x4f::identity.m_Data, sizeof(moved));
    // The matrix is column-major, so element 12 is the x of the translation.
    moved[12] = 10; // translate x by 10
    const UInt32 mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor);
    ASSERT_TRUE(device.BeginDynamicBatching(channels, mask, 16, 16, kPrimitiveTriangles));
    EXPECT_EQ(DynamicVBO::kDrawIndexedTriangles, device.chunk.GetLastRenderMode());
    device.DynamicBatchMesh(moved, vertices, 0, 3, indices, 0, 3);
    device.DynamicBatchMesh(Matrix4x4f::identity.m_Data, vertices, 1, 3, indices, 6,
                            3); // vertices 1..3, indices 1 2 3
    device.EndDynamicBatching(2);

    EXPECT_EQ(6u, device.chunk.GetLastChunkVertices());
    EXPECT_EQ(6u, device.chunk.GetLastChunkIndices());
    EXPECT_EQ(1, device.chunk.draws);
    // The second mesh starts at vertex 1 and three vertices are already in the chunk, so its
    // indices 1 2 3 become 1 - 1 + 3 = 3, then 4 and 5.
    const std::vector<UInt16> expected = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(expected, std::vector<UInt16>(device.chunk.indices.begin(), device.chunk.indices.begin() + 6));
    const UInt8* out = device.chunk.vertices.data();
    float position[3];
    UInt32 color;
    // Output vertex 1 is the first mesh's (1, 0, 0) moved by 10, giving x = 11, with its colour
    // copied as it was.
    std::memcpy(position, out + 16 * 1, 12);
    std::memcpy(&color, out + 16 * 1 + 12, 4);
    EXPECT_FLOAT_EQ(11.0f, position[0]);
    EXPECT_EQ(0x22u, color);
    // Output vertex 5 is source vertex 3, drawn with the identity, so each mesh has been
    // transformed by its own matrix.
    std::memcpy(position, out + 16 * 5, 12);
    EXPECT_FLOAT_EQ(5.0f, position[0]);
    EXPECT_EQ(1, device.GetFrameStats().batches);
    EXPECT_EQ(2, device.GetFrameStats().batchedTriangles);
    // The value passed to EndDynamicBatching arrives as this call's first argument.
    EXPECT_EQ(1, device.CountCalls("SetNormalizationAndBackface(2,"));
}

TEST_F(Batching, DynamicStripsJoinAndUnavailableChunkDrawsNothing)
{
    std::vector<UInt8> positions(12 * 4, 0);
    VertexBufferData vertices;
    std::memset(&vertices, 0, sizeof(vertices));
    vertices.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    vertices.streams[0] = StreamInfo{1 << kShaderChannelVertex, 0, 0, 12, 0};
    vertices.buffer = positions.data();
    vertices.bufferSize = UInt32(positions.size());
    vertices.vertexCount = 4;
    const UInt16 strip[] = {0, 1, 2};
    const IndexBufferData indices{strip, 3, 1u << kPrimitiveTriangleStrip};

    ASSERT_TRUE(device.BeginDynamicBatching(channels, 1, 8, 16, kPrimitiveTriangleStrip));
    EXPECT_EQ(DynamicVBO::kDrawIndexedTriangleStrip, device.chunk.GetLastRenderMode());
    device.DynamicBatchMesh(Matrix4x4f::identity.m_Data, vertices, 0, 3, indices, 0, 3);
    device.DynamicBatchMesh(Matrix4x4f::identity.m_Data, vertices, 0, 3, indices, 0, 3);
    device.EndDynamicBatching(0);
    // The first strip has three indices, so 2 is repeated to reach an even four; the join adds 2
    // and the rebased first index 3; then come 3 4 5 and a last 5 to make ten.
    const std::vector<UInt16> expected = {0, 1, 2, 2, 2, 3, 3, 4, 5, 5};
    EXPECT_EQ(expected, std::vector<UInt16>(device.chunk.indices.begin(), device.chunk.indices.begin() + 10));

    device.chunk.available = false;
    // After a refused Begin the mesh and End calls must still do nothing harmful, so callers need
    // not branch; the draw count stays at the one from the strips above.
    EXPECT_FALSE(device.BeginDynamicBatching(channels, 1, 8, 16, kPrimitiveTriangles));
    device.DynamicBatchMesh(Matrix4x4f::identity.m_Data, vertices, 0, 3, indices, 0, 3);
    device.EndDynamicBatching(0);
    EXPECT_EQ(1, device.chunk.draws);
}

// The vertex range comes from the caller's mesh: one that runs past the mesh's bytes is skipped before
// anything is read or written, and the batch goes on with the meshes that fit.
TEST_F(Batching, DynamicSubMeshOutsideItsVertexDataIsSkipped)
{
    LogListenerCapture log;
    const PositionColorVertex meshVertices[4] = {};
    VertexBufferData vertices = PositionColorData(meshVertices, 4);
    const UInt16 meshIndices[] = {0, 1, 2};
    const IndexBufferData indices{meshIndices, 3, 1};
    const UInt32 mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor);

    // With 64 bytes of 16-byte vertices, the first case wants vertices 2 to 4 of 0 to 3. In the
    // second, 0xFFFFFFF0 times 16 needs 36 bits, so the check cannot be done in 32. In the third,
    // the last vertex starts at 4 + 48 = 52: its position ends at 64 and fits, but its colour ends
    // at 68.
    struct Case
    {
        UInt32 firstVertex, vertexCount, streamOffset;
    } outside[] = {
        {2, 3, 0},           // one vertex past the end
        {0xFFFFFFF0u, 3, 0}, // a first vertex whose byte offset wraps 32 bits
        {0, 4, 4},           // the stream starts inside the data but its last colour ends past it
    };
    for (const Case& c : outside)
    {
        SCOPED_TRACE(c.firstVertex);
        vertices.streams[0].offset = c.streamOffset;
        ASSERT_TRUE(device.BeginDynamicBatching(channels, mask, 64, 64, kPrimitiveTriangles));
        device.DynamicBatchMesh(Matrix4x4f::identity.m_Data, vertices, c.firstVertex, c.vertexCount, indices,
                                0, 3);
        device.EndDynamicBatching(0);
        // End still releases the chunk when every mesh was skipped, with both counts zero.
        EXPECT_EQ(0u, device.chunk.GetLastChunkVertices());
        EXPECT_EQ(0u, device.chunk.GetLastChunkIndices());
    }
    EXPECT_TRUE(log.Contains("does not fit the batch"));

    // The last vertex exactly at the end of the data fits.
    vertices.streams[0].offset = 0;
    ASSERT_TRUE(device.BeginDynamicBatching(channels, mask, 64, 64, kPrimitiveTriangles));
    // Vertices 1 to 3 end at 4 * 16 = 64 bytes, equal to the buffer size, so the bound is
    // inclusive.
    device.DynamicBatchMesh(Matrix4x4f::identity.m_Data, vertices, 1, 3, indices, 0, 3);
    device.EndDynamicBatching(0);
    EXPECT_EQ(3u, device.chunk.GetLastChunkVertices());
}

TEST_F(Batching, PrimitiveCountsAndExternalBatchStats)
{
    // Leftover vertices make no primitive: seven line vertices give three lines. Quads count as
    // two triangles each, so seven vertices hold one whole quad and give 2. An unknown topology
    // gives 0.
    EXPECT_EQ(3, GetPrimitiveCount(9, kPrimitiveTriangles));
    EXPECT_EQ(8, GetPrimitiveCount(10, kPrimitiveTriangleStrip));
    EXPECT_EQ(2, GetPrimitiveCount(7, kPrimitiveQuads));
    EXPECT_EQ(3, GetPrimitiveCount(7, kPrimitiveLines));
    EXPECT_EQ(6, GetPrimitiveCount(7, kPrimitiveLineStrip));
    EXPECT_EQ(7, GetPrimitiveCount(7, kPrimitivePoints));
    EXPECT_EQ(0, GetPrimitiveCount(7, GfxPrimitiveType(9)));
    device.AddBatchingStats(12, 30, 4);
    device.GetFrameStats().active = false;
    // The same call with the statistics off must add nothing, so the totals below are those of the
    // first call alone.
    device.AddBatchingStats(12, 30, 4);
    EXPECT_EQ(1, device.GetFrameStats().batches);
    EXPECT_EQ(4, device.GetFrameStats().batchedDrawCalls);
    EXPECT_EQ(12, device.GetFrameStats().batchedTriangles);
    EXPECT_EQ(30, device.GetFrameStats().batchedVertices);
}

TEST_F(Batching, ProceduralDrawsNeedInstancingForSeveralInstances)
{
    LogListenerCapture log;
    // The free draw functions go through the current device, so the fixture's has to be installed,
    // and removed at the end before it is destroyed.
    SetGfxDevice(&device);
    GetGraphicsCaps().supportsInstancing = false;
    DrawProcedural(kPrimitiveTriangles, 30, 1);
    EXPECT_EQ(1, device.CountCalls("DrawProcedural("));
    EXPECT_EQ(1, device.GetFrameStats().drawCalls);
    EXPECT_EQ(30, device.GetFrameStats().triangleCount);
    DrawProcedural(kPrimitiveTriangles, 30, 2);
    EXPECT_TRUE(log.Contains("Can't do instanced Graphics.DrawProcedural"));
    // The refused draw never reached the device, so the count is still the one from the
    // single-instance draw.
    EXPECT_EQ(1, device.CountCalls("DrawProcedural("));

    DrawProceduralIndirect(kPrimitiveTriangles, 5, 0);
    EXPECT_TRUE(log.Contains("Can't do indirect Graphics.DrawProcedural"));
    GetGraphicsCaps().supportsInstancing = true;
    GetGraphicsCaps().hasComputeShaders = true;
    DrawProceduralIndirect(kPrimitiveTriangles, 0, 0);
    EXPECT_TRUE(log.Contains("Graphics.DrawProcedural with invalid buffer"));
    DrawProceduralIndirect(kPrimitiveTriangles, 5, 16);
    EXPECT_EQ(1, device.CountCalls("DrawProceduralIndirect("));
    EXPECT_EQ(2, device.GetFrameStats().drawCalls);
    DrawProcedural(kPrimitiveTriangles, 30, 2);
    // The name is matched with its opening parenthesis, which keeps the indirect draw recorded
    // above out of this count.
    EXPECT_EQ(2, device.CountCalls("DrawProcedural("));
    SetGfxDevice(nullptr);
}

TEST(MatrixStack, FifteenPushesFitAndTheSixteenthOverflows)
{
    LogListenerCapture log;
    MatrixStack stack;
    Matrix4x4f m;
    // A new stack already holds the identity, so fifteen pushes make a depth of 16, with x = 14 on
    // top.
    for (int i = 0; i < 15; ++i)
    {
        m.SetTranslate(Vector3f(float(i), 0, 0));
        stack.Push(m);
    }
    EXPECT_FALSE(log.Contains("Matrix stack full depth reached"));
    EXPECT_EQ(16, stack.GetDepth());
    stack.Push(m);
    EXPECT_TRUE(log.Contains("Matrix stack full depth reached"));
    EXPECT_EQ(16, stack.GetDepth());
    stack.Pop();
    // The overflowing push stored nothing but is remembered: the first Pop only cancels it and
    // leaves 14 on top, and the second uncovers 13. Push and Pop pairs therefore stay balanced
    // even past the limit.
    EXPECT_FLOAT_EQ(14.0f, stack.GetTop()[12]);
    stack.Pop();
    EXPECT_FLOAT_EQ(13.0f, stack.GetTop()[12]);
}

TEST(MatrixStack, PopOnAFreshStackLogsAndKeepsTheIdentity)
{
    LogListenerCapture log;
    MatrixStack stack;
    stack.Pop();
    EXPECT_TRUE(log.Contains("Matrix stack empty"));
    // The bottom entry cannot be popped, so there is a top matrix to read at any time.
    EXPECT_EQ(1, stack.GetDepth());
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), stack.GetTop().GetPtr(), sizeof(float) * 16));
}

TEST(MatrixStack, DeviceMatricesSurviveAStateReset)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    float view[16], world[16], projection[16];
    for (int i = 0; i < 16; ++i)
    {
        // The three matrices share no value, so one restored in another's place would show.
        view[i] = float(i);
        world[i] = float(100 + i);
        projection[i] = float(200 + i);
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    InvalidateDeviceStateKeepingMatrices();
    EXPECT_EQ(0, std::memcmp(view, device.GetViewMatrix(), sizeof(view)));
    EXPECT_EQ(0, std::memcmp(world, device.GetWorldMatrix(), sizeof(world)));
    EXPECT_EQ(0, std::memcmp(projection, device.GetProjectionMatrix(), sizeof(projection)));
    EXPECT_EQ(1, device.CountCalls("InvalidateState("));
    // A depth of 1 shows that keeping the world matrix left no extra entry on its stack.
    EXPECT_EQ(1, GetWorldMatrixStack().GetDepth());
    SetGfxDevice(nullptr);
}

TEST(BatchVertices, DirectionsLoseUniformScaleButPositionsKeepIt)
{
    // Position (1, 0, 0) and normal and tangent along y, through a uniform scale of 3 and a move.
    const float vertex[10] = {1, 0, 0, 0, 1, 0, 0, 1, 0, -1};
    const UInt8* sources[6] = {};
    // Zero strides will do, since with a single vertex there is no next one to step to.
    UInt32 strides[6] = {};
    const UInt8* bytes = reinterpret_cast<const UInt8*>(vertex);
    sources[kShaderChannelVertex] = bytes;
    sources[kShaderChannelNormal] = bytes + 12;
    sources[kShaderChannelTangent] = bytes + 24;
    float matrix[16];
    std::memcpy(matrix, Matrix4x4f::identity.m_Data, sizeof(matrix));
    matrix[0] = matrix[5] = matrix[10] = 3;
    matrix[12] = 5;
    const UInt32 mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelNormal) | (1 << kShaderChannelTangent);
    float out[10];
    TransformBatchVertices(matrix, mask, sources, strides, 1, reinterpret_cast<UInt8*>(out));
    // Position x is 1 * 3 + 5 = 8. The normal and tangent would come out as 3 along y and x but
    // are brought back to length 1, and the move does not touch them. The tangent's w, -1, passes
    // through unchanged.
    const std::vector<float> expected = {8, 0, 0, 0, 1, 0, 0, 1, 0, -1};
    EXPECT_EQ(std::vector<float>(out, out + 10), expected);
}
