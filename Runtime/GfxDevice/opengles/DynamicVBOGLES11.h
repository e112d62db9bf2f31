#pragma once
// DynamicVBOGLES11: the OpenGL ES 1.1 device's buffer for geometry made anew every frame. Chunks are
// written into CPU blocks (vertices interleaved in the default layout, 16-bit indices) and drawn from
// client memory; quads draw through one table of precomputed triangle indices.

#include "Runtime/GfxDevice/VBO.h"

#include <vector>

class GfxDeviceGLES11;

class DynamicVBOGLES11 : public DynamicVBO
{
public:
    explicit DynamicVBOGLES11(GfxDeviceGLES11& device);
    ~DynamicVBOGLES11() override;

    // False when the vertex block cannot grow to the chunk's size.
    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    UInt32 GetVertexCapacity() const { return m_VertexCapacity; }

private:
    // Grows a block to at least size bytes (its contents are not kept); false when that fails.
    static bool Reserve(UInt8*& block, UInt32& capacity, UInt32 size);

    GfxDeviceGLES11& m_Device;
    UInt8* m_Vertices = nullptr;
    UInt32 m_VertexCapacity = 0;
    UInt8* m_Indices = nullptr;
    UInt32 m_IndexCapacity = 0;
    UInt32 m_ChannelOffsets[kShaderChannelCount] = {};
    std::vector<UInt16> m_QuadIndices; // made on the first quad chunk
};
