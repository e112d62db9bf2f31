/*
 * Keeps one vertex block and one index block in CPU memory and draws each chunk from them as
 * client arrays. A chunk goes through GetChunk, ReleaseChunk and DrawChunk in that order; they
 * share the mask, stride, mode, counts and channel offsets left in the members. The blocks are
 * reused, so the next GetChunk hands out the same memory or frees it to grow, and a chunk has to
 * be drawn before another is requested.
 */
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES11.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/GLES11VertexArrays.h"
#include "Runtime/GfxDevice/opengles/GLESChunkDraw.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESQuadIndices.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"

namespace
{
const UInt32 kInitialVertexBytes = 32768;
const UInt32 kInitialIndexBytes = 8096;
const int kBlockAlignment = 32;
} // namespace

DynamicVBOGLES11::DynamicVBOGLES11(GfxDeviceGLES11& device) : m_Device(device)
{
    Reserve(m_Vertices, m_VertexCapacity, kInitialVertexBytes);
    Reserve(m_Indices, m_IndexCapacity, kInitialIndexBytes);
}

DynamicVBOGLES11::~DynamicVBOGLES11()
{
    ENGINE_FREE(kMemDynamicGeometry, m_Vertices);
    ENGINE_FREE(kMemDynamicGeometry, m_Indices);
}

bool DynamicVBOGLES11::Reserve(UInt8*& block, UInt32& capacity, UInt32 size)
{
    if (block != nullptr && capacity >= size)
        return true;
    // The old block goes before the new one is requested, so the two never exist together and
    // nothing is copied. After a failure the block is null with capacity 0, which makes the next
    // call try again.
    ENGINE_FREE(kMemDynamicGeometry, block);
    block = static_cast<UInt8*>(malloc_internal(size, kBlockAlignment, kMemDynamicGeometry,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    capacity = block != nullptr ? size : 0;
    return block != nullptr;
}

bool DynamicVBOGLES11::GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                                RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastRenderMode = renderMode;
    m_LastChunkStride = UInt32(GetDefaultVertexStride(shaderChannelMask));
    // A chunk of no vertices still gets room for 8; blocks stay multiples of 8 bytes.
    UInt64 vertexBytes = UInt64(m_LastChunkStride) * (maxVertices != 0 ? maxVertices : 8);
    // Adding 4 is enough only while the stride is a multiple of 4: three vertices of 12 bytes take
    // 36, which becomes 40.
    if (vertexBytes % 8 != 0)
        vertexBytes += 4;
    *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    if (vertexBytes > 0xFFFFFFFFu || !Reserve(m_Vertices, m_VertexCapacity, UInt32(vertexBytes)))
        return false;
    *outVertices = m_Vertices;
    if (IsIndexed(renderMode) && maxIndices > 0)
    {
        if (UInt64(maxIndices) * 2 > 0xFFFFFFFFu || !Reserve(m_Indices, m_IndexCapacity, maxIndices * 2))
        {
            *outVertices = nullptr;
            return false;
        }
        if (outIndices != nullptr)
            *outIndices = m_Indices;
    }
    return true;
}

void DynamicVBOGLES11::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    RecordReleasedChunk(actualVertices, actualIndices, m_ChannelOffsets);
}

void DynamicVBOGLES11::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0)
        return;
    // With no array buffer bound, GL reads the pointers set below as client addresses; otherwise
    // it would take them as buffer offsets.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLVertexChannel source[kShaderChannelCount];
    GetChunkVertexChannels(m_LastChunkShaderChannelMask, m_LastChunkStride, m_ChannelOffsets, m_Vertices,
                           source);
    SetupGLES11VertexArrays(m_Device, channels, source);
    if (m_LastRenderMode == kDrawQuads && m_QuadIndices.empty())
        m_QuadIndices = MakeQuadTriangleIndices(kMaxGLESChunkQuads);
    DrawGLESChunk(m_Device, m_LastRenderMode, int(m_LastChunkVertices), int(m_LastChunkIndices), m_Indices,
                  m_QuadIndices.data());
}
