/*
 * Streams per-frame geometry through rings of GL buffers and draws it from there. GetChunk picks a
 * ring by size and lends its write pointer, ReleaseChunk ends the write with the bytes really
 * used, and DrawChunk binds the ring's current buffer, so the three have to run in that order.
 * StreamIndices and StreamVertices push a caller's data through the same rings in one step. Quad
 * chunks draw through one static element buffer instead of the index rings.
 */
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES20.h"

#include "Runtime/GfxDevice/opengles/GLES20VertexAttributes.h"
#include "Runtime/GfxDevice/opengles/GLESChunkDraw.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESQuadIndices.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
UInt32 RoundUpTo1K(UInt32 size)
{
    // Adding 1023 and clearing the low ten bits rounds up: 1 gives 1024, 1024 stays, 1025 gives
    // 2048.
    return (size + 1023u) & ~1023u;
}
} // namespace

DynamicVBOGLES20::DynamicVBOGLES20(GfxDeviceGLES20& device)
    : m_Device(device), m_PrimaryVertices(GL_ARRAY_BUFFER, 8096, 32),
      m_SecondaryVertices(GL_ARRAY_BUFFER, 32768, 32), m_PrimaryIndices(GL_ELEMENT_ARRAY_BUFFER, 4096, 16),
      m_SecondaryIndices(GL_ELEMENT_ARRAY_BUFFER, 16384, 32)
{
}

DynamicVBOGLES20::~DynamicVBOGLES20()
{
    if (m_QuadElementBuffer != 0)
        gGLES.glDeleteBuffers(1, &m_QuadElementBuffer);
}

bool DynamicVBOGLES20::GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                                RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastRenderMode = renderMode;
    m_LastChunkStride = UInt32(GetDefaultVertexStride(shaderChannelMask));
    // A chunk of no vertices still gets room for 8.
    const UInt32 vertexBytes = RoundUpTo1K(m_LastChunkStride * (maxVertices != 0 ? maxVertices : 8));
    m_ChunkVertices = &ChooseStreamRing(m_PrimaryVertices, &m_SecondaryVertices, vertexBytes);
    *outVertices = m_ChunkVertices->BeginWrite(vertexBytes);
    if (outIndices != nullptr)
        *outIndices = nullptr;
    // Cleared for a chunk without indices, or ReleaseChunk and DrawChunk would use the index ring
    // of an earlier chunk.
    m_ChunkIndices = nullptr;
    if (IsIndexed(renderMode) && maxIndices > 0)
    {
        const UInt32 indexBytes = RoundUpTo1K(2 * maxIndices);
        m_ChunkIndices = &ChooseStreamRing(m_PrimaryIndices, &m_SecondaryIndices, indexBytes);
        UInt8* indices = m_ChunkIndices->BeginWrite(indexBytes);
        if (outIndices != nullptr)
            *outIndices = indices;
    }
    return *outVertices != nullptr;
}

void DynamicVBOGLES20::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    // The reservation was rounded up, but only the used part is reported: 10 vertices of 24 bytes
    // end the write with 240 bytes.
    if (m_ChunkVertices != nullptr)
        m_ChunkVertices->EndWrite(m_LastChunkStride * actualVertices);
    if (m_ChunkIndices != nullptr)
        m_ChunkIndices->EndWrite(2 * actualIndices);
    RecordReleasedChunk(actualVertices, actualIndices, m_ChannelOffsets);
}

unsigned DynamicVBOGLES20::QuadElementBuffer()
{
    if (m_QuadElementBuffer != 0)
        return m_QuadElementBuffer;
    const std::vector<UInt16> indices = MakeQuadTriangleIndices(kMaxGLESChunkQuads);
    gGLES.glGenBuffers(1, &m_QuadElementBuffer);
    // This leaves the new buffer bound, while later calls return early and bind nothing, so a
    // caller has to bind the result itself.
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadElementBuffer);
    gGLES.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(),
                       GL_STATIC_DRAW);
    return m_QuadElementBuffer;
}

void DynamicVBOGLES20::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0 || m_ChunkVertices == nullptr)
        return;
    // Chosen before the bindings below, because QuadElementBuffer changes the element binding when
    // it first builds its buffer.
    const unsigned elements = m_LastRenderMode == kDrawQuads ? QuadElementBuffer()
                              : m_ChunkIndices != nullptr    ? m_ChunkIndices->CurrentBuffer()
                                                             : 0u;
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_ChunkVertices->CurrentBuffer());
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    GLVertexChannel source[kShaderChannelCount];
    // A null base turns the channel pointers into offsets. They refer to the array buffer bound
    // when the attributes are set up, so the binding above has to come first.
    GetChunkVertexChannels(m_LastChunkShaderChannelMask, m_LastChunkStride, m_ChannelOffsets, nullptr,
                           source);
    SetupGLES20VertexAttributes(m_Device, channels, source);
    // Indices lie in the bound element buffer: quads in the static one, others at the ring buffer's start.
    DrawGLESChunk(m_Device, m_LastRenderMode, int(m_LastChunkVertices), int(m_LastChunkIndices), nullptr,
                  nullptr);
    // Left bound, these buffers would make later client pointers count as offsets.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

namespace
{
unsigned StreamInto(StreamBufferRingGLES20& primary, StreamBufferRingGLES20& secondary, const void* data,
                    UInt32 bytes)
{
    StreamBufferRingGLES20& ring = ChooseStreamRing(primary, &secondary, bytes);
    UInt8* staging = ring.BeginWrite(bytes);
    std::memcpy(staging, data, bytes);
    ring.EndWrite(bytes);
    return ring.CurrentBuffer();
}
} // namespace

unsigned DynamicVBOGLES20::StreamIndices(const UInt16* indices, UInt32 count)
{
    return StreamInto(m_PrimaryIndices, m_SecondaryIndices, indices, count * 2);
}

unsigned DynamicVBOGLES20::StreamVertices(const void* vertices, UInt32 bytes)
{
    return StreamInto(m_PrimaryVertices, m_SecondaryVertices, vertices, bytes);
}

void DynamicVBOGLES20::Recreate()
{
    // The old name is dropped without being deleted, which fits only when its GL object is already
    // gone; the next quad chunk builds a new buffer.
    m_QuadElementBuffer = 0;
    m_PrimaryVertices.Recreate();
    m_SecondaryVertices.Recreate();
    m_PrimaryIndices.Recreate();
    m_SecondaryIndices.Recreate();
}
