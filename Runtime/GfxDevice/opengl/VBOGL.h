#pragma once
// VBOGL: a mesh's geometry in OpenGL buffer objects, one for the vertex streams and one for the 16-bit
// indices, drawn through the OpenGL device.

#include "Runtime/GfxDevice/VBO.h"

class VBOGL : public VBO
{
public:
    VBOGL() = default;
    ~VBOGL() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                 GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                           UInt32 drawVertexCount) override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return int(m_VertexDataSize + m_IndexDataSize); }

private:
    // Binds the vertex buffer and points the arrays at its channels.
    void SetupArrays(const ChannelAssigns& channels);

    unsigned m_VertexBuffer = 0; // 0 until the first upload
    unsigned m_IndexBuffer = 0;
    UInt32 m_VertexDataSize = 0;
    UInt32 m_IndexDataSize = 0;
    UInt32 m_VertexCount = 0;
    ChannelInfo m_Channels[kShaderChannelCount] = {};
};
