#pragma once
// DynamicVBOGLES20: the OpenGL ES 2.0 device's buffer for geometry made anew every frame. Chunks are
// written into rings of streaming buffers (a primary ring of small buffers and a secondary one of large
// buffers, for vertices and for indices); quads draw through one static element buffer of precomputed
// triangle indices.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/StreamBufferRingGLES20.h"

class GfxDeviceGLES20;

class DynamicVBOGLES20 : public DynamicVBO
{
public:
    explicit DynamicVBOGLES20(GfxDeviceGLES20& device);
    ~DynamicVBOGLES20() override;

    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    // Copies count 16-bit indices into an index ring and returns the buffer they are in (offset 0): for
    // indices drawn from the caller's memory or made from quads.
    unsigned StreamIndices(const UInt16* indices, UInt32 count);
    // Copies bytes of vertices into a vertex ring and returns the buffer they are in (offset 0).
    unsigned StreamVertices(const void* vertices, UInt32 bytes);
    // The static element buffer of quads as triangle pairs (for quad q from vertex 4q: 4q+1, 4q+2, 4q,
    // 4q+2, 4q+3, 4q), made on first use.
    unsigned QuadElementBuffer();

private:
    GfxDeviceGLES20& m_Device;
    StreamBufferRingGLES20 m_PrimaryVertices;
    StreamBufferRingGLES20 m_SecondaryVertices;
    StreamBufferRingGLES20 m_PrimaryIndices;
    StreamBufferRingGLES20 m_SecondaryIndices;
    StreamBufferRingGLES20* m_ChunkVertices = nullptr;
    StreamBufferRingGLES20* m_ChunkIndices = nullptr; // null for a chunk without indices
    UInt32 m_ChannelOffsets[kShaderChannelCount] = {};
    unsigned m_QuadElementBuffer = 0; // made on the first quad chunk
};
