#pragma once
// VBOGLES20: a mesh's geometry on the OpenGL ES 2.0 device. The vertex data stays in CPU memory too (the
// base keeps it) and is mirrored into one GL vertex buffer, or three used in turn for dynamic data; the
// 16-bit indices go into one GL element buffer, and a copy of them is kept so that quads can be turned
// into triangles and the element buffer restored after the context is made anew.

#include "Runtime/GfxDevice/VBO.h"

#include <vector>

class GfxDeviceGLES20;

class VBOGLES20 : public SystemMemoryVBO
{
public:
    explicit VBOGLES20(GfxDeviceGLES20& device) : m_Device(device) {}
    ~VBOGLES20() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                 GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                           UInt32 drawVertexCount) override;
    // Uploads everything again into new GL buffers.
    void Recreate() override;
    // Dynamic data moves on to the next of its three buffers; the stream is written in the CPU copy and
    // uploaded when unmapped.
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return m_Data != nullptr && GetCurrentVertexBuffer() == 0; }

    unsigned GetCurrentVertexBuffer() const { return m_VertexBuffers[m_CurrentVertexBuffer]; }

private:
    void UploadVertices(bool respecify);
    void UploadIndices();
    void ReleaseBuffers();
    // Binds the buffers and draws count indices at the offset of the bound element buffer (or client
    // pointer when it is 0).
    void DrawIndexed(const ChannelAssigns& channels, unsigned elementBuffer, const void* indices,
                     UInt32 count, GfxPrimitiveType topology, UInt32 vertexCount, int primitives);
    int BufferCount() const { return HasStreamWithMode(kStreamModeDynamic) ? 3 : 1; }

    GfxDeviceGLES20& m_Device;
    unsigned m_VertexBuffers[3] = {};
    int m_CurrentVertexBuffer = 0;
    UInt32 m_UploadedVertexBytes = 0;
    unsigned m_ElementBuffer = 0;
    std::vector<UInt16> m_Indices; // owned: restores the element buffer and feeds quad conversion
};
