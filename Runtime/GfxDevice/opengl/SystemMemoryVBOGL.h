#pragma once
// SystemMemoryVBOGL: a mesh's geometry kept in CPU memory and drawn from client arrays, for OpenGL
// drivers without buffer objects.

#include "Runtime/GfxDevice/VBO.h"

#include <vector>

class SystemMemoryVBOGL : public SystemMemoryVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                 GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                           UInt32 drawVertexCount) override;
    bool IsVertexBufferLost() const override { return false; }

private:
    // One glDrawElements of client indices over client arrays; nothing before any vertex data exists.
    void DrawClientIndexed(const ChannelAssigns& channels, const UInt16* indices, UInt32 indexCount,
                           GfxPrimitiveType topology, UInt32 vertexCount);

    std::vector<UInt16> m_Indices;
};
