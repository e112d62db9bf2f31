#pragma once
// DynamicVBOGL: the OpenGL device's one buffer for geometry made anew every frame, kept in CPU memory
// that only grows (steady frames allocate nothing) and drawn from client arrays.

#include "Runtime/GfxDevice/VBO.h"

#include <vector>

class DynamicVBOGL : public DynamicVBO
{
public:
    bool GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices, RenderMode renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

private:
    std::vector<UInt8> m_Vertices;
    std::vector<UInt16> m_Indices;
    UInt32 m_ChannelOffsets[kShaderChannelCount] = {};
};
