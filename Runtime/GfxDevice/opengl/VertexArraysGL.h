#pragma once
// Pointing OpenGL's vertex arrays at geometry for one draw, the shared drawing helpers of every draw
// path (buffers, the dynamic buffer, client indices) and their statistics.

#include "Runtime/GfxDevice/VBO.h"

class ChannelAssigns;
class GfxDevice;
class GfxDeviceGL;

// Where one source channel lies: pointer (or offset inside the bound buffer), stride, format and
// components; dimension 0 means the geometry lacks the channel.
struct GLVertexChannel
{
    const UInt8* pointer;
    int stride;
    int format; // VertexChannelFormat
    int dimension;
};

// Where each channel of a dynamic chunk lies: interleaved in the default layout of channelMask from base
// (a pointer, or 0 for offsets into the bound buffer), the absent channels with dimension 0.
void GetChunkVertexChannels(UInt32 channelMask, UInt32 stride, const UInt32 offsets[kShaderChannelCount],
                            const UInt8* base, GLVertexChannel outSource[kShaderChannelCount]);

// Points every target the channel assignment reads at its source channel, enables exactly those
// arrays and runs the device's per-draw preparation.
void SetupGLVertexArrays(GfxDeviceGL& device, const ChannelAssigns& channels,
                         const GLVertexChannel source[kShaderChannelCount]);

// Draws indexCount 16-bit indices in pieces of at most kGLMaxIndicesPerDraw; strips step back so that
// the pieces join. indices is a client pointer or an offset into the bound element buffer.
enum
{
    kGLMaxIndicesPerDraw = 63000
};
void DrawGLIndexedInPieces(GfxPrimitiveType topology, const UInt8* indices, UInt32 indexCount);

unsigned GetGLPrimitiveMode(GfxPrimitiveType topology);
// Primitives of topology made of n indices or vertices.
int GetGLPrimitiveCount(GfxPrimitiveType topology, int n);
// One draw call with its primitives and vertices, when statistics are being collected.
void AddGLDrawStats(GfxDevice& device, int primitives, int vertices);
