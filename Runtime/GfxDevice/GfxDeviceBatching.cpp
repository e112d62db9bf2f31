// The common bodies of the device's batching operations and their process-wide state.

#include "Runtime/GfxDevice/GfxDeviceBatching.h"

#include "PlatformDependent/Linux/PerformanceCounter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StartupOrder.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>

namespace
{
// 32000 counts indices, not bytes: the static buffer takes 32000 * 2 = 64000 bytes. The alignment
// value is handed to the allocator together with that size.
enum
{
    kMaxStaticBatchIndices = 32000,
    kStaticBatchBufferAlignment = 32
};

// The one static batch of the process. BeginStaticBatching resets it, StaticBatchMesh adds to it
// and EndStaticBatching draws it, so starting a second batch before ending the first discards what
// the first collected. The index buffer outlives the individual batches and is reused by the next
// one.
struct StaticBatchState
{
    bool active = false;
    UInt64 startTime = 0;
    ChannelAssigns channels;
    UInt32 indexCount = 0;
    UInt32 vertexCount = 0;
    UInt32 subMeshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // Together with maxVertex this is an empty range: the largest UInt32 as the minimum and 0 as
    // the maximum let the first sub-mesh set both ends by plain comparison.
    UInt32 minVertex = 0xFFFFFFFF;
    UInt32 maxVertex = 0;
    UInt16* indices = nullptr; // kMaxStaticBatchIndices, allocated once
};

// The one dynamic batch of the process. Unlike the static state it owns no memory: both write
// pointers lead into a chunk obtained from the dynamic VBO, and they mean something only between a
// successful BeginDynamicBatching and the matching EndDynamicBatching.
struct DynamicBatchState
{
    bool active = false;
    UInt64 startTime = 0;
    ChannelAssigns channels;
    UInt32 channelMask = 0;
    UInt32 maxVertices = 0;
    UInt32 maxIndices = 0;
    UInt32 vertexCount = 0;
    UInt32 indexCount = 0;
    UInt32 subMeshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // Bytes per vertex in the chunk, derived from channelMask. It has to match the stride that
    // TransformBatchVertices computes from the same mask, because vertexWrite advances by it.
    UInt32 stride = 0;
    // Both pointers stand just behind the data written so far, so indexWrite - indexCount is the
    // start of the index block.
    UInt8* vertexWrite = nullptr;
    UInt16* indexWrite = nullptr;
};

StaticBatchState s_StaticBatch;
DynamicBatchState s_DynamicBatch;

// The indexCount 16-bit indices that start firstIndexByte bytes into the mesh's indices; null when the
// range lies outside them.
const UInt16* GetIndexRange(const IndexBufferData& indices, UInt32 firstIndexByte, UInt32 indexCount)
{
    if (indices.indices == nullptr || indices.count < 0)
        return indexCount == 0 ? indices.indices : nullptr;
    // The sum is done in 64 bits so that a large offset or count cannot wrap and pass the check.
    // With 6 indices in the mesh, firstIndexByte 6 and indexCount 3 give end = 12, which just fits
    // 6 * 2, and the result points at index 3. An odd byte offset is refused because it would
    // split a 16-bit index.
    UInt64 end = UInt64(firstIndexByte) + UInt64(indexCount) * 2;
    if ((firstIndexByte & 1) != 0 || end > UInt64(indices.count) * 2)
        return nullptr;
    return indices.indices + firstIndexByte / 2;
}

// Writes one sub-mesh's indices (each plus offset) after `written` indices already in dest; a strip
// joins the previous one through two degenerate triangles and is kept at an even length. Returns the
// number written; room must hold indexCount + 3.
UInt32 AppendBatchIndices(UInt16* dest, UInt32 written, bool joinStrip, bool strip, const UInt16* source,
                          UInt32 indexCount, int offset)
{
    UInt16* out = dest + written;
    // Repeating the last index written and the first new one yields only zero-area triangles
    // between the strips. Strip 0,1,2 is stored as 0,1,2,2; joining 5,6,7,8 then appends
    // 2,5,5,6,7,8 and returns 6. An empty sub-mesh adds no join, since source[0] would not belong
    // to it.
    if (joinStrip && indexCount > 0)
    {
        *out++ = dest[written - 1];
        *out++ = UInt16(source[0] + offset);
    }
    for (UInt32 i = 0; i < indexCount; ++i)
        *out++ = UInt16(source[i] + offset);
    // The winding of strip triangles alternates with their position. An even length plus two
    // joining indices makes the next sub-mesh start at an even position, so its triangles keep
    // their facing.
    if (strip && (indexCount & 1) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return UInt32(out - (dest + written));
}

// Worst case for a strip: two joining indices plus one for padding. The callers test this bound
// before AppendBatchIndices, which does no bounds check of its own.
UInt32 BatchIndexRoom(UInt32 indexCount, bool strip)
{
    return strip ? indexCount + 3 : indexCount;
}

// Shared end-of-batch accounting for static and dynamic batches. One batch is counted per call,
// however many sub-meshes were merged into it, and nothing is recorded while the stats are
// inactive.
void AddBatchStats(GfxDeviceStats& stats, UInt32 subMeshCount, SInt64 elapsed, int primitives,
                   UInt32 vertices)
{
    if (!stats.active)
        return;
    stats.batches += 1;
    stats.batchedDrawCalls += SInt32(subMeshCount);
    stats.batchTime += elapsed;
    stats.batchedTriangles += primitives;
    stats.batchedVertices += SInt32(vertices);
}

// The matrix is stored column by column, so elements 12 to 14 hold the translation. The input is
// taken as (x, y, z, 1) and there is no perspective divide.
void TransformPoint(const float* m, const float* p, float* out)
{
    for (int row = 0; row < 3; ++row)
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
}

// Same as TransformPoint without the translation, because moving a mesh must not change its
// normals or tangents. The length is left scaled; TransformBatchVertices corrects it.
void TransformDirection(const float* m, const float* v, float* out)
{
    for (int row = 0; row < 3; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2];
}

void CleanupBatching()
{
    FreeStaticBatchingBuffer();
}
} // namespace

// Only a cleanup is registered: the index buffer is allocated by the first BeginStaticBatching, so
// there is nothing to set up at startup.
ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairStaticBatching, nullptr, CleanupBatching);

int GetMaxStaticBatchIndices()
{
    return kMaxStaticBatchIndices;
}

// Lists divide and drop an incomplete last primitive, while strips share vertices between
// neighbours. Quads count as two triangles each, so 8 indices give 4. For joined strips the result
// includes the degenerate triangles, as it sees only the index total.
int GetPrimitiveCount(int indexCount, GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return indexCount / 3;
    case kPrimitiveTriangleStrip:
        return indexCount - 2;
    case kPrimitiveQuads:
        return (indexCount / 4) * 2;
    case kPrimitiveLines:
        return indexCount / 2;
    case kPrimitiveLineStrip:
        return indexCount - 1;
    case kPrimitivePoints:
        return indexCount;
    default:
        return 0;
    }
}

void FreeStaticBatchingBuffer()
{
    if (s_StaticBatch.indices != nullptr)
        ENGINE_FREE(kMemBatchedGeometry, s_StaticBatch.indices);
    // Clearing the pointer makes a repeated call do nothing and lets the next BeginStaticBatching
    // allocate again.
    s_StaticBatch.indices = nullptr;
}

// Returns a snapshot of the counters, but the index pointer still refers to the shared buffer,
// whose contents the next batch overwrites.
StaticBatchInfo GetStaticBatchInfo()
{
    const StaticBatchState& s = s_StaticBatch;
    return StaticBatchInfo{s.indices,   s.indexCount, s.vertexCount, s.subMeshCount,
                           s.minVertex, s.maxVertex,  s.active};
}

void TransformBatchVertices(const float matrix[16], UInt32 channelMask, const UInt8* const sources[6],
                            const UInt32 strides[6], UInt32 vertexCount, UInt8* dest)
{
    // Channel by channel, so that each inner loop does one kind of work over every vertex.
    const UInt32 destStride = UInt32(GetDefaultVertexStride(channelMask));
    // Directions go through the upper 3x3 part divided by the first column's length: exact for
    // uniform scale, so a uniformly scaled mesh keeps unit normals.
    const float columnLength = std::sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1] + matrix[2] * matrix[2]);
    // A nearly zero first column would make the division blow up, so directions are then left
    // unscaled. With a uniform scale of 2 the factor is 0.5, and normal (0,1,0) becomes (0,2,0)
    // and then (0,1,0) again.
    const float directionScale = columnLength > 1e-6f ? 1.0f / columnLength : 1.0f;
    UInt32 destOffset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const int size = GetVertexChannelByteSize(channel);
        UInt8* out = dest + destOffset;
        // The output is interleaved in channel order, and each wanted channel takes its place even
        // when the mesh lacks it. Advancing before the null test keeps the later channels at the
        // offsets the mask implies.
        destOffset += size;
        const UInt8* in = sources[channel];
        const UInt32 inStride = strides[channel];
        // A channel that is wanted but absent from the mesh is filled with zeros; otherwise the
        // chunk would keep whatever bytes it held before.
        if (in == nullptr)
        {
            for (UInt32 v = 0; v < vertexCount; ++v, out += destStride)
                std::memset(out, 0, size);
            continue;
        }
        float value[4];
        float result[4];
        switch (channel)
        {
        case kShaderChannelVertex:
            for (UInt32 v = 0; v < vertexCount; ++v, in += inStride, out += destStride)
            {
                // Copying through a local array avoids any demand on the alignment of the vertex
                // data, whose offsets and strides come from the mesh.
                std::memcpy(value, in, 12);
                TransformPoint(matrix, value, result);
                std::memcpy(out, result, 12);
            }
            break;
        case kShaderChannelNormal:
            for (UInt32 v = 0; v < vertexCount; ++v, in += inStride, out += destStride)
            {
                std::memcpy(value, in, 12);
                TransformDirection(matrix, value, result);
                for (int i = 0; i < 3; ++i)
                    result[i] *= directionScale;
                std::memcpy(out, result, 12);
            }
            break;
        case kShaderChannelTangent:
            for (UInt32 v = 0; v < vertexCount; ++v, in += inStride, out += destStride)
            {
                std::memcpy(value, in, 16);
                TransformDirection(matrix, value, result);
                for (int i = 0; i < 3; ++i)
                    result[i] *= directionScale;
                // The fourth component is a sign, not part of the direction, so it passes through
                // without rotation or scaling.
                result[3] = value[3]; // handedness
                std::memcpy(out, result, 16);
            }
            break;
        default:
            for (UInt32 v = 0; v < vertexCount; ++v, in += inStride, out += destStride)
                std::memcpy(out, in, size);
            break;
        }
    }
}

// ---- Static batching ---------------------------------------------------------------------------------

void GfxDevice::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    StaticBatchState& s = s_StaticBatch;
    // Allocated on first use and kept for later batches, so only the counters need resetting
    // below.
    if (s.indices == nullptr)
        s.indices = static_cast<UInt16*>(ENGINE_MALLOC_ALIGNED(
            kMemBatchedGeometry, kMaxStaticBatchIndices * sizeof(UInt16), kStaticBatchBufferAlignment));
    s.startTime = GetPerformanceCounterTicks();
    s.channels = channels;
    s.indexCount = s.vertexCount = s.subMeshCount = 0;
    s.minVertex = 0xFFFFFFFF;
    s.maxVertex = 0;
    s.topology = topology;
    s.active = true;
}

// Gathers the sub-mesh's indices on the CPU and leaves its vertices where they are. A sub-mesh
// that is refused changes neither the buffer nor the counters, so the batch can go on with the
// next one.
void GfxDevice::StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices,
                                UInt32 firstIndexByte, UInt32 indexCount)
{
    StaticBatchState& s = s_StaticBatch;
    const UInt16* source = GetIndexRange(indices, firstIndexByte, indexCount);
    const bool strip = s.topology == kPrimitiveTriangleStrip;
    // The strip reserve counts even for the first sub-mesh: a strip of 31997 indices fits an empty
    // batch, one of 31998 does not, since 31998 + 3 exceeds 32000.
    if (!s.active || source == nullptr ||
        UInt64(s.indexCount) + BatchIndexRoom(indexCount, strip) > kMaxStaticBatchIndices)
    {
        ErrorString(
            Format("Static batch: sub-mesh with %u indices from byte %u does not fit the batch; skipped",
                   indexCount, firstIndexByte));
        return;
    }
    s.vertexCount += vertexCount;
    if (firstVertex < s.minVertex)
        s.minVertex = firstVertex;
    // maxVertex is one past the last vertex used. Sub-meshes at 100 with 24 vertices and at 10
    // with 4 give the range 10 to 124, while vertexCount is only 28, because gaps are not counted.
    if (firstVertex + vertexCount > s.maxVertex)
        s.maxVertex = firstVertex + vertexCount;
    // Offset 0 keeps the indices as they are: all sub-meshes of a static batch refer to the one
    // VBO that is passed to EndStaticBatching.
    s.indexCount +=
        AppendBatchIndices(s.indices, s.indexCount, strip && s.indexCount > 0, strip, source, indexCount, 0);
    s.subMeshCount += 1;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const float matrix[16], int transformType, int /*sourceChannels*/)
{
    StaticBatchState& s = s_StaticBatch;
    if (!s.active)
        return;
    // One matrix serves the whole batch, so it must be set before the draw and must suit every
    // sub-mesh gathered.
    SetWorldMatrixAndType(matrix, transformType);
    vbo.DrawCustomIndexed(s.channels, s.indices, s.indexCount, s.topology, s.minVertex, s.maxVertex,
                          s.vertexCount);
    // Taken after the draw call, so the time covers gathering the indices as well as issuing the
    // draw.
    AddBatchStats(GetFrameStats(), s.subMeshCount, SInt64(GetElapsedPerformanceCounterTicks(s.startTime)),
                  GetPrimitiveCount(int(s.indexCount), s.topology), s.vertexCount);
    s.active = false;
}

// ---- Dynamic batching --------------------------------------------------------------------------------

namespace
{
// Where each wanted channel of vertices firstVertex to firstVertex + vertexCount - 1 starts, and its
// stride; absent channels get null and 0. False when the transform kernel, which reads a channel's
// default byte size at every vertex, would read past the caller's vertex data.
bool FindBatchVertexSources(const VertexBufferData& vertices, UInt32 channelMask, UInt32 firstVertex,
                            UInt32 vertexCount, const UInt8* sources[kShaderChannelCount],
                            UInt32 strides[kShaderChannelCount])
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        sources[channel] = nullptr;
        strides[channel] = 0;
        const ChannelInfo& info = vertices.channels[channel];
        const bool wanted = (channelMask & (1u << channel)) != 0;
        // Skipped channels keep the null source set above, which TransformBatchVertices turns into
        // zeros.
        if (!wanted || info.dimension == 0 || vertices.buffer == nullptr || info.stream >= kMaxVertexStreams)
            continue;
        const StreamInfo& stream = vertices.streams[info.stream];
        // Byte position of the channel in the first vertex. With stream offset 0, channel offset
        // 12, stride 24 and firstVertex 10 it is 252; for 4 vertices of a 12-byte channel the data
        // ends at 252 + 72 + 12 = 336. The last vertex needs only the channel's own bytes, not a
        // full stride.
        const UInt64 start = UInt64(stream.offset) + info.offset + UInt64(firstVertex) * stream.stride;
        if (vertexCount > 0 &&
            start + UInt64(vertexCount - 1) * stream.stride + UInt64(GetVertexChannelByteSize(channel)) >
                vertices.bufferSize)
            return false;
        sources[channel] = vertices.buffer + start;
        strides[channel] = stream.stride;
    }
    return true;
}
} // namespace

// Reserves room for the whole batch up front; the maxima given here are the limits
// DynamicBatchMesh checks against. When no chunk is obtained it returns false and the batch stays
// inactive, so later sub-meshes are refused with an error.
bool GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, UInt32 channelMask, UInt32 maxVertices,
                                     UInt32 maxIndices, GfxPrimitiveType topology)
{
    DynamicBatchState& s = s_DynamicBatch;
    s.startTime = GetPerformanceCounterTicks();
    s.channels = channels;
    s.channelMask = channelMask;
    s.maxVertices = maxVertices;
    s.maxIndices = maxIndices;
    s.vertexCount = s.indexCount = s.subMeshCount = 0;
    s.topology = topology;
    s.stride = UInt32(GetDefaultVertexStride(channelMask));
    void* vertices = nullptr;
    void* indices = nullptr;
    DynamicVBO::RenderMode mode = topology == kPrimitiveTriangleStrip ? DynamicVBO::kDrawIndexedTriangleStrip
                                                                      : DynamicVBO::kDrawIndexedTriangles;
    s.active = GetDynamicVBO().GetChunk(channelMask, maxVertices, maxIndices, mode, &vertices, &indices);
    s.vertexWrite = static_cast<UInt8*>(vertices);
    s.indexWrite = static_cast<UInt16*>(indices);
    return s.active;
}

// Copies a sub-mesh into the chunk with its vertices already transformed by matrix, which is what
// lets sub-meshes with different matrices share one draw.
void GfxDevice::DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices, UInt32 firstVertex,
                                 UInt32 vertexCount, const IndexBufferData& indices, UInt32 firstIndexByte,
                                 UInt32 indexCount)
{
    DynamicBatchState& s = s_DynamicBatch;
    const UInt16* source = GetIndexRange(indices, firstIndexByte, indexCount);
    const bool strip = s.topology == kPrimitiveTriangleStrip;
    const UInt8* sources[kShaderChannelCount];
    UInt32 strides[kShaderChannelCount];
    // All tests come before the first write, so a skipped sub-mesh leaves the chunk and the
    // counters untouched. FindBatchVertexSources stands last and fills sources and strides for the
    // code below.
    if (!s.active || source == nullptr || UInt64(s.vertexCount) + vertexCount > s.maxVertices ||
        UInt64(s.indexCount) + BatchIndexRoom(indexCount, strip) > s.maxIndices ||
        !FindBatchVertexSources(vertices, s.channelMask, firstVertex, vertexCount, sources, strides))
    {
        ErrorString(
            Format("Dynamic batch: sub-mesh with %u vertices and %u indices does not fit the batch; skipped",
                   vertexCount, indexCount));
        return;
    }

    // Indices are rebased onto the vertices already in the chunk. The chunk's index block is written
    // from its start, so the previous last index is read back through the write pointer.
    const int offset = int(s.vertexCount) - int(firstVertex);
    UInt16* chunkStart = s.indexWrite - s.indexCount;
    const UInt32 written = AppendBatchIndices(chunkStart, s.indexCount, strip && s.vertexCount > 0, strip,
                                              source, indexCount, offset);

    TransformBatchVertices(matrix, s.channelMask, sources, strides, vertexCount, s.vertexWrite);

    // The counters and pointers move only after both writes, which relied on their old values.
    // They must move together, since the next call finds the chunk start from indexWrite and
    // indexCount.
    s.vertexCount += vertexCount;
    s.indexCount += written;
    s.vertexWrite += UInt64(vertexCount) * s.stride;
    s.indexWrite += written;
    s.subMeshCount += 1;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    DynamicBatchState& s = s_DynamicBatch;
    if (!s.active)
        return; // no chunk was lent: nothing to release or draw
    DynamicVBO& vbo = GetDynamicVBO();
    // The chunk is handed back before it is drawn, with the amounts actually written, which may be
    // below the maxima reserved at the start.
    vbo.ReleaseChunk(s.vertexCount, s.indexCount);
    // The vertices already went through their own matrices in TransformBatchVertices; any other
    // world matrix here would transform them a second time.
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity.GetPtr(), transformType);
    vbo.DrawChunk(s.channels);
    AddBatchStats(GetFrameStats(), s.subMeshCount, SInt64(GetElapsedPerformanceCounterTicks(s.startTime)),
                  GetPrimitiveCount(int(s.indexCount), s.topology), s.vertexCount);
    s.active = false;
}

// Records a batch whose totals the caller already knows. It differs from AddBatchStats in adding
// no time, so batchTime covers only batches that went through the begin and end pairs above.
void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    GfxDeviceStats& stats = GetFrameStats();
    if (!stats.active)
        return;
    stats.batches += 1;
    stats.batchedDrawCalls += batchedCalls;
    stats.batchedTriangles += batchedTris;
    stats.batchedVertices += batchedVerts;
}
