/*
 * Keeps a mesh's vertices and 16-bit indices in two GL buffers and draws from them. The update
 * methods create a buffer on first use and record its size, and the vertex update also keeps the
 * stream and channel layout. Both draw calls turn that layout into array pointers through
 * SetupArrays, then issue the indices in pieces and add to the frame statistics. Mapping gives the
 * caller one stream's bytes to write, and has to be closed by the matching unmap. Binds go through
 * the live GL device, while the buffer calls themselves go straight to GL.
 */
#include "Runtime/GfxDevice/opengl/VBOGL.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"

#include <algorithm>
#include <cstring>

namespace
{
// The bytes a layout reads: the end of its farthest stream.
UInt64 GetVertexLayoutExtent(const VertexBufferData& buffer)
{
    // Worked out in 64 bits so that a large count times a stride can't wrap. With 100 vertices, a
    // stream at offset 0 with stride 24 ends at 2400 and one at offset 2400 with stride 8 ends at
    // 3200, so the result is 3200. A layout with no used stream gives 0.
    UInt64 extent = 0;
    for (const StreamInfo& stream : buffer.streams)
        if (stream.channelMask != 0)
            extent = std::max(extent, stream.offset + UInt64(buffer.vertexCount) * stream.stride);
    return extent;
}
} // namespace

// The GL names are deleted even when no live device is left; only the notice to the device depends
// on one.
VBOGL::~VBOGL()
{
    GfxDeviceGL* device = GetLiveGLDevice();
    const unsigned buffers[2] = {m_VertexBuffer, m_IndexBuffer};
    for (unsigned name : buffers)
    {
        if (name == 0)
            continue;
        // The device is told before the delete, because GL may hand the same name out again
        // afterwards and a remembered binding would then match the wrong buffer.
        if (device != nullptr)
            device->OnBufferDeleted(name);
        gGL.DeleteBuffers(1, &name);
    }
}

void VBOGL::UpdateVertexData(const VertexBufferData& buffer)
{
    // The layout is taken over before the early return below, so a call that uploads nothing still
    // changes how later draws read the buffer.
    std::memcpy(m_Streams, buffer.streams, sizeof(m_Streams));
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    // A re-description without bytes changes the layout only, and the uploaded vertices stay, when it is
    // of the same size or gives no size and its streams lie inside the buffer: a mesh that keeps no copy
    // of its vertices, bound to a shader that asks for a channel it lacks, describes itself so. A new
    // size is a new buffer, which mapping then fills.
    const bool sameSize = buffer.bufferSize == m_VertexDataSize ||
                          (buffer.bufferSize == 0 && GetVertexLayoutExtent(buffer) <= m_VertexDataSize);
    if (buffer.buffer == nullptr && m_VertexBuffer != 0 && sameSize)
    {
        m_VertexCount = buffer.vertexCount;
        return;
    }
    // Only stream 0's mode decides the usage of the whole buffer. A no-access mesh starts out
    // static and counts as dynamic from its second upload on, since it has then proved to change.
    const VertexStreamMode mode = GetVertexStreamMode(0);
    const GLenum usage = mode == kStreamModeDynamic || (mode == kStreamModeNoAccess && m_VertexBuffer != 0)
                             ? GL_DYNAMIC_DRAW
                             : GL_STATIC_DRAW;
    if (m_VertexBuffer == 0)
        gGL.GenBuffers(1, &m_VertexBuffer);
    GfxDeviceGL& device = *GetLiveGLDevice();
    device.BindArrayBuffer(m_VertexBuffer);
    // A null source is allowed here: GL then allocates the size with undefined contents, to be
    // filled by mapping.
    gGL.BufferData(GL_ARRAY_BUFFER, buffer.bufferSize, buffer.buffer, usage);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.active)
    {
        ++stats.vertexBufferUploads;
        stats.vertexBufferUploadBytes += SInt32(buffer.bufferSize);
    }
    m_VertexDataSize = buffer.bufferSize;
    m_VertexCount = buffer.vertexCount;
}

// Replaces the whole index buffer. An empty description returns at once and leaves the earlier
// indices and their size in place.
void VBOGL::UpdateIndexData(const IndexBufferData& buffer)
{
    const UInt32 size = buffer.count > 0 ? UInt32(buffer.count) * 2 : 0;
    if (size == 0)
        return;
    const GLenum usage = m_IndexBuffer != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if (m_IndexBuffer == 0)
        gGL.GenBuffers(1, &m_IndexBuffer);
    GfxDeviceGL& device = *GetLiveGLDevice();
    device.BindElementBuffer(m_IndexBuffer);
    // Allocating without data first gives the buffer new storage, so the write below need not wait
    // for draws still using the old one. Null indices leave this storage undefined, yet its size
    // is recorded.
    gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, size, nullptr, usage);
    if (buffer.indices != nullptr)
    {
        if (void* mapped = gGL.MapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY))
        {
            std::memcpy(mapped, buffer.indices, size);
            gGL.UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        }
    }
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.active)
    {
        ++stats.indexBufferUploads;
        stats.indexBufferUploadBytes += SInt32(size);
    }
    m_IndexDataSize = size;
}

void VBOGL::SetupArrays(const ChannelAssigns& channels)
{
    GfxDeviceGL& device = *GetLiveGLDevice();
    // The bind has to come before the pointers are set, because GL ties each array pointer to the
    // buffer bound at that moment.
    device.BindArrayBuffer(m_VertexBuffer);
    GLVertexChannel source[kShaderChannelCount];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels[channel];
        // An out-of-range stream number falls back to stream 0 to keep the array access in bounds.
        const StreamInfo& stream = m_Streams[info.stream < kMaxVertexStreams ? info.stream : 0];
        // Offsets inside the bound buffer travel as pointers.
        source[channel] = GLVertexChannel{reinterpret_cast<const UInt8*>(uintptr_t(stream.offset + info.offset)),
                                          stream.stride, info.format, info.dimension};
    }
    SetupGLVertexArrays(device, channels, source);
}

// The start is in bytes, not indices: with two bytes each, index 6 is at 12. The vertex count only
// feeds the statistics.
void VBOGL::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                    GfxPrimitiveType topology, UInt32, UInt32 vertexCount)
{
    if (m_IndexBuffer == 0 || m_VertexBuffer == 0)
        return;
    GfxDeviceGL& device = *GetLiveGLDevice();
    device.BindElementBuffer(m_IndexBuffer);
    SetupArrays(channels);
    DrawGLIndexedInPieces(topology, reinterpret_cast<const UInt8*>(uintptr_t(firstIndexByte)), indexCount);
    AddGLDrawStats(device, GetGLPrimitiveCount(topology, int(indexCount)), int(vertexCount));
}

void VBOGL::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                              GfxPrimitiveType topology, UInt32, UInt32, UInt32 drawVertexCount)
{
    if (m_VertexBuffer == 0 || indices == nullptr)
        return;
    GfxDeviceGL& device = *GetLiveGLDevice();
    // Unbinding the index buffer makes GL read the indices from the caller's memory; with one
    // bound, the pointer would be taken as an offset into it.
    device.BindElementBuffer(0);
    SetupArrays(channels);
    DrawGLIndexedInPieces(topology, static_cast<const UInt8*>(indices), indexCount);
    AddGLDrawStats(device, GetGLPrimitiveCount(topology, int(indexCount)), int(drawVertexCount));
}

bool VBOGL::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_VertexBuffer == 0)
        return false;
    const StreamInfo& info = m_Streams[stream];
    const UInt32 size = GetVertexStreamSize(info, m_VertexCount);
    // Whether another stream shares the buffer decides how much of the old contents may be thrown
    // away below.
    bool otherStreams = false;
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        otherStreams = otherStreams || (s != stream && m_Streams[s].channelMask != 0);
    GfxDeviceGL& device = *GetLiveGLDevice();
    device.BindArrayBuffer(m_VertexBuffer);
    void* mapped;
    if (GetGraphicsCaps().gl.hasMapBufferRange)
    {
        // A dynamic stream keeps its old bytes, so a partial write is possible. Otherwise the old
        // contents are dropped, just this stream's range if others share the buffer, and the
        // caller must write whatever it wants drawn.
        GLbitfield access = GL_MAP_WRITE_BIT;
        if (GetVertexStreamMode(stream) != kStreamModeDynamic)
            access |= otherStreams ? GL_MAP_INVALIDATE_RANGE_BIT : GL_MAP_INVALIDATE_BUFFER_BIT;
        mapped = gGL.MapBufferRange(GL_ARRAY_BUFFER, info.offset, size, access);
    }
    else
    {
        // Without range mapping, the same discard is done by reallocating the buffer, which is
        // possible only when no other stream would lose its data.
        if (GetVertexStreamMode(stream) != kStreamModeDynamic && !otherStreams)
            gGL.BufferData(GL_ARRAY_BUFFER, m_VertexDataSize, nullptr, GL_DYNAMIC_DRAW);
        // This maps from the start of the buffer, so the stream's offset is added by hand; the
        // range call above already begins there.
        mapped = gGL.MapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
        if (mapped != nullptr)
            mapped = static_cast<UInt8*>(mapped) + info.offset;
    }
    if (mapped == nullptr)
        return false;
    m_IsStreamMapped[stream] = true;
    outData.buffer = static_cast<UInt8*>(mapped);
    outData.channelMask = info.channelMask;
    outData.stride = info.stride;
    outData.vertexCount = int(m_VertexCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.active)
    {
        // The full stream size is counted at mapping time, however much the caller goes on to
        // write.
        ++stats.vertexBufferUploads;
        stats.vertexBufferUploadBytes += SInt32(size);
    }
    return true;
}

void VBOGL::UnmapVertexStream(unsigned stream)
{
    // The flag makes an unmap without a successful map, or a second one, do nothing.
    if (stream >= kMaxVertexStreams || !m_IsStreamMapped[stream])
        return;
    m_IsStreamMapped[stream] = false;
    GetLiveGLDevice()->BindArrayBuffer(m_VertexBuffer);
    gGL.UnmapBuffer(GL_ARRAY_BUFFER);
}
