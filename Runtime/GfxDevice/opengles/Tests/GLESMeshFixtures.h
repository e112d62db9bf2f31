#pragma once
// Geometry the OpenGL ES device tests draw: the left half of the frame as one quad of positions and
// packed colours, in a colour nothing else draws.

#include "Runtime/GfxDevice/VBO.h"

#include <vector>

struct GLESMeshVertex
{
    float x, y, z;
    UInt8 rgba[4];
};

inline const GLESMeshVertex kGLESLeftHalf[4] = {{-1, -1, 0, {51, 102, 204, 255}},
                                                {0, -1, 0, {51, 102, 204, 255}},
                                                {0, 1, 0, {51, 102, 204, 255}},
                                                {-1, 1, 0, {51, 102, 204, 255}}};
inline const std::vector<UInt8> kGLESMeshColor = {51, 102, 204};
inline const std::vector<UInt8> kGLESBlack = {0, 0, 0};

inline VertexBufferData GLESLeftHalfVertexData()
{
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 1};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(GLESMeshVertex);
    data.buffer = reinterpret_cast<const UInt8*>(kGLESLeftHalf);
    data.bufferSize = sizeof(kGLESLeftHalf);
    data.vertexCount = 4;
    return data;
}
