#pragma once
// VBOGLES11: a mesh's geometry on the OpenGL ES 1.1 device. The vertex data stays in CPU memory (the base
// keeps it) and, for static data, is mirrored into one GL array buffer; dynamic data is drawn from CPU
// memory except on Adreno. The 16-bit indices never leave CPU memory: the buffer keeps its own copy of
// them, from which quads are turned into triangles.

#include "Runtime/GfxDevice/VBO.h"

#include <vector>

class GfxDeviceGLES11;

class VBOGLES11 : public SystemMemoryVBO
{
public:
    explicit VBOGLES11(GfxDeviceGLES11& device) : m_Device(device) {}
    ~VBOGLES11() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                 GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                           UInt32 drawVertexCount) override;
    // Makes and fills the GL buffer again (the old one died with the old context).
    void Recreate() override;
    // The stream is written in the CPU copy and uploaded again when unmapped.
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return WantsArrayBuffer() && m_ArrayBuffer == 0; }

    unsigned GetArrayBuffer() const { return m_ArrayBuffer; }

private:
    // Static data goes to a GL buffer; dynamic data stays in CPU memory, except on Adreno.
    bool WantsArrayBuffer() const;
    void UploadVertices();
    void ReleaseBuffers();
    // The draw every path ends in: indices are a client pointer.
    void DrawIndexed(const ChannelAssigns& channels, const UInt16* indices, UInt32 count,
                     GfxPrimitiveType topology, UInt32 vertexCount, int primitives);

    GfxDeviceGLES11& m_Device;
    unsigned m_ArrayBuffer = 0;
    std::vector<UInt16> m_Indices; // owned: the caller's memory may go away after the update
};
