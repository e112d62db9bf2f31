/*
 * Turns a description of vertex channels into GL array state and issues indexed draws.
 * SetupGLVertexArrays walks the targets a shader binds, points each one that has data at its
 * channel and hands the device the mask of arrays to enable. GetChunkVertexChannels builds such a
 * description for interleaved vertices in the default formats. A draw sets up its arrays first,
 * then calls DrawGLIndexedInPieces, and reports its counts through AddGLDrawStats.
 */
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>

namespace
{
// Indexed by GfxPrimitiveType, so the entries must stay in the order of that enum.
const GLenum kGLPrimitiveModes[kPrimitiveTypeCount] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS,
                                                       GL_LINES,     GL_LINE_STRIP,     GL_POINTS};

GLenum GLChannelType(int format)
{
    switch (format)
    {
    case kChannelFormatFloat:
        return GL_FLOAT;
    case kChannelFormatFloat16:
        return GL_HALF_FLOAT;
    case kChannelFormatColor:
        return GL_UNSIGNED_BYTE;
    case kChannelFormatByte:
        return GL_BYTE;
    // An unknown format is logged and then read as float, so the caller still gets a valid GL
    // type.
    default:
        ErrorString("Unknown channel format!");
        return GL_FLOAT;
    }
}

void PointGLTarget(GfxDeviceGL& device, int target, const GLVertexChannel& channel)
{
    const GLenum type = GLChannelType(channel.format);
    // A packed colour is always four bytes, whatever the dimension says.
    const int components = channel.format == kChannelFormatColor ? 4 : channel.dimension;
    // When the device reports no change, the GL call is skipped. This holds only as long as array
    // pointers are not set behind the device's back.
    if (!device.ChangeArrayPointer(target, channel.pointer, channel.stride, type, components))
        return;
    if (target == kVertexCompVertex)
        gGL.VertexPointer(components, type, channel.stride, channel.pointer);
    else if (target == kVertexCompColor)
        gGL.ColorPointer(components, type, channel.stride, channel.pointer);
    else if (target == kVertexCompNormal)
        gGL.NormalPointer(type, channel.stride, channel.pointer);
    else if (target >= kVertexCompTexCoord0 && target <= kVertexCompTexCoord7)
    {
        // TexCoordPointer acts on the active client texture unit, so the unit is selected first.
        // With a single coordinate set there is nothing to select.
        if (GetGraphicsCaps().maxTextureCoords > 1)
            gGL.ClientActiveTexture(GL_TEXTURE0 + (target - kVertexCompTexCoord0));
        gGL.TexCoordPointer(components, type, channel.stride, channel.pointer);
    }
    else
        gGL.VertexAttribPointer(GLuint(target - kVertexCompAttrib0), components, type, GL_TRUE,
                                channel.stride, channel.pointer);
}
} // namespace

void SetupGLVertexArrays(GfxDeviceGL& device, const ChannelAssigns& channels,
                         const GLVertexChannel source[kShaderChannelCount])
{
    const UInt32 targets = channels.GetTargetMap();
    // Collects one bit per target that really received a pointer. A target skipped below stays out
    // of it, so its array isn't requested from a mesh that has no data for it.
    UInt32 wanted = 0;
    for (int target = kVertexCompVertex; target < kVertexCompCount; ++target)
    {
        if ((targets & (1u << target)) == 0)
            continue;
        if (target == kVertexCompTexCoord)
        {
            ConsolePrintf("Warning: unspecified texcoord bound\n");
            continue;
        }
        if (target >= kVertexCompAttrib0 && !GetGraphicsCaps().hasVertexPrograms)
            continue;
        const ShaderChannel channel = channels.GetSourceForTarget(VertexComponent(target));
        // A dimension of 0 marks a channel the mesh lacks.
        if (channel < 0 || channel >= kShaderChannelCount || source[channel].dimension == 0)
            continue;
        PointGLTarget(device, target, source[channel]);
        wanted |= 1u << target;
    }
    // The mask is complete only after the loop, and the device's own draw preparation comes last,
    // once the arrays are in place.
    device.ApplyVertexArrays(wanted);
    device.BeforeDrawCall(false);
}

// The channels share one stride, and each has its own byte offset from the base. An absent channel
// still gets an address, but its dimension of 0 makes SetupGLVertexArrays pass over it.
void GetChunkVertexChannels(UInt32 channelMask, UInt32 stride, const UInt32 offsets[kShaderChannelCount],
                            const UInt8* base, GLVertexChannel outSource[kShaderChannelCount])
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const bool present = (channelMask & (1u << channel)) != 0;
        // Added as integers: without a base these are offsets into the bound buffer, not pointers.
        const uintptr_t address = reinterpret_cast<uintptr_t>(base) + offsets[channel];
        outSource[channel] = GLVertexChannel{reinterpret_cast<const UInt8*>(address), int(stride),
                                             GetDefaultVertexChannelFormat(channel),
                                             present ? GetDefaultVertexChannelDimension(channel) : 0};
    }
}

unsigned GetGLPrimitiveMode(GfxPrimitiveType topology)
{
    // An out-of-range topology is drawn as triangles instead of reading past the table.
    return kGLPrimitiveModes[topology < kPrimitiveTypeCount ? topology : kPrimitiveTriangles];
}

// Incomplete primitives are dropped by the integer division: 11 indices make 3 triangles. Strips
// share vertices, so 10 indices make 8 triangles in a triangle strip and 9 segments in a line
// strip, and too few make 0.
int GetGLPrimitiveCount(GfxPrimitiveType topology, int n)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n > 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return n / 4;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n > 1 ? n - 1 : 0;
    default:
        return n;
    }
}

void DrawGLIndexedInPieces(GfxPrimitiveType topology, const UInt8* indices, UInt32 indexCount)
{
    const GLenum mode = GetGLPrimitiveMode(topology);
    // A strip continues by repeating its last vertices. If the limit were 6, a triangle strip of
    // 10 indices would go out as 0 to 5 and 4 to 9, which is 4 + 4 = 8 triangles, as in one draw.
    // Lists don't step back, so the limit must hold whole primitives, and it must be even to keep
    // a strip's winding.
    const UInt32 stepBack = topology == kPrimitiveTriangleStrip ? 2 : topology == kPrimitiveLineStrip ? 1 : 0;
    UInt32 start = 0;
    while (start < indexCount)
    {
        const UInt32 count = indexCount - start < UInt32(kGLMaxIndicesPerDraw) ? indexCount - start
                                                                               : UInt32(kGLMaxIndicesPerDraw);
        // Added as integers: with an index buffer bound, indices is a byte offset, not a pointer.
        const uintptr_t piece = reinterpret_cast<uintptr_t>(indices) + uintptr_t(start) * 2;
        gGL.DrawElements(mode, GLsizei(count), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(piece));
        start += count;
        // Stepping back only while indices remain is what lets the loop end.
        if (start < indexCount)
            start -= stepBack;
    }
}

void AddGLDrawStats(GfxDevice& device, int primitives, int vertices)
{
    GfxDeviceStats& stats = device.GetFrameStats();
    // Nothing is counted while statistics are inactive. A draw sent in several pieces still counts
    // as one call, since callers report it once.
    if (!stats.active)
        return;
    ++stats.drawCalls;
    stats.triangleCount += primitives;
    stats.submittedTriangleCount += primitives;
    stats.vertexCount += vertices;
}
