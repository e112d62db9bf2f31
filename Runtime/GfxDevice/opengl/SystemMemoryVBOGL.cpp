/*
 * Draws indexed geometry straight from CPU memory. Vertex data goes to the base class, while
 * 16-bit indices are copied into m_Indices. DrawVBO draws a range of those stored indices and
 * DrawCustomIndexed draws the caller's own; both end in DrawClientIndexed, which needs a live GL
 * device and turns the base's channel pointers into vertex arrays.
 */
#include "Runtime/GfxDevice/opengl/SystemMemoryVBOGL.h"

#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"

void SystemMemoryVBOGL::UpdateVertexData(const VertexBufferData& buffer)
{
    UpdateAllVertexStreams(buffer);
}

void SystemMemoryVBOGL::UpdateIndexData(const IndexBufferData& buffer)
{
    if (buffer.indices == nullptr || buffer.count <= 0)
        m_Indices.clear();
    else
        m_Indices.assign(buffer.indices, buffer.indices + buffer.count);
}

void SystemMemoryVBOGL::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                                GfxPrimitiveType topology, UInt32, UInt32 vertexCount)
{
    // The offset is in bytes and an index takes two, so byte 12 is index 6.
    const UInt32 firstIndex = firstIndexByte / 2;
    // Written as a subtraction so that a huge indexCount cannot wrap a sum around. The first test
    // keeps the subtraction from going below zero. With 10 indices and firstIndex 6, a count of 4
    // passes and 5 draws nothing.
    if (firstIndex > m_Indices.size() || indexCount > m_Indices.size() - firstIndex)
        return;
    DrawClientIndexed(channels, m_Indices.data() + firstIndex, indexCount, topology, vertexCount);
}

void SystemMemoryVBOGL::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                          GfxPrimitiveType topology, UInt32, UInt32, UInt32 drawVertexCount)
{
    DrawClientIndexed(channels, static_cast<const UInt16*>(indices), indexCount, topology, drawVertexCount);
}

void SystemMemoryVBOGL::DrawClientIndexed(const ChannelAssigns& channels, const UInt16* indices,
                                          UInt32 indexCount, GfxPrimitiveType topology, UInt32 vertexCount)
{
    if (GetData() == nullptr || indices == nullptr || indexCount == 0)
        return;
    GfxDeviceGL& device = *GetLiveGLDevice();
    // While a buffer is bound, GL reads array and index pointers as offsets into it, so both
    // bindings must be 0 for client memory.
    device.BindArrayBuffer(0);
    device.BindElementBuffer(0);
    void* pointers[kShaderChannelCount];
    UInt32 strides[kShaderChannelCount];
    GetChannelPointers(pointers, strides);
    GLVertexChannel source[kShaderChannelCount];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = GetChannel(channel);
        // A channel without data gets dimension 0 in place of its declared one.
        source[channel] = GLVertexChannel{static_cast<const UInt8*>(pointers[channel]), int(strides[channel]),
                                          info.format, pointers[channel] != nullptr ? info.dimension : 0};
    }
    SetupGLVertexArrays(device, channels, source);
    gGL.DrawElements(GetGLPrimitiveMode(topology), GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    AddGLDrawStats(device, GetGLPrimitiveCount(topology, int(indexCount)), int(vertexCount));
}
