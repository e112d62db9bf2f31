/*
 * Draws a mesh on OpenGL ES 1.1 from vertices the base class holds in CPU memory or, when
 * WantsArrayBuffer agrees, from a GL copy of them. Updates and unmaps change the CPU copy first
 * and then go through UploadVertices, which creates, refills or frees the GL buffer. The rest
 * hangs on whether m_ArrayBuffer is 0: DrawIndexed picks CPU pointers or buffer offsets by it.
 * Both public draws end there, with quads turned into triangles on the way.
 */
#include "Runtime/GfxDevice/opengles/VBOGLES11.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLES11VertexArrays.h"
#include "Runtime/GfxDevice/opengles/GLES20VertexAttributes.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>

VBOGLES11::~VBOGLES11()
{
    ReleaseBuffers();
}

bool VBOGLES11::WantsArrayBuffer() const
{
    return m_Data != nullptr &&
           (!HasStreamWithMode(kStreamModeDynamic) || GetGraphicsCaps().gles.es11RendererIsAdreno);
}

void VBOGLES11::ReleaseBuffers()
{
    if (m_ArrayBuffer != 0)
        gGLES.glDeleteBuffers(1, &m_ArrayBuffer);
    m_ArrayBuffer = 0;
}

void VBOGLES11::UpdateVertexData(const VertexBufferData& buffer)
{
    UpdateAllVertexStreams(buffer);
    UploadVertices();
}

void VBOGLES11::UploadVertices()
{
    // Data that has turned dynamic, or is gone, must also lose its old buffer: while m_ArrayBuffer
    // is not 0, DrawIndexed would go on drawing the stale GL copy.
    if (!WantsArrayBuffer())
    {
        ReleaseBuffers();
        return;
    }
    if (m_ArrayBuffer == 0)
        gGLES.glGenBuffers(1, &m_ArrayBuffer);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_ArrayBuffer);
    gGLES.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), m_Data, GL_STATIC_DRAW);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    if (stats.active)
    {
        ++stats.vertexBufferUploads;
        stats.vertexBufferUploadBytes += SInt32(m_DataSize);
    }
}

void VBOGLES11::UpdateIndexData(const IndexBufferData& buffer)
{
    if (buffer.indices != nullptr && buffer.count > 0)
        m_Indices.assign(buffer.indices, buffer.indices + buffer.count);
    else
        m_Indices.clear();
}

void VBOGLES11::Recreate()
{
    // The name is forgotten, not deleted: in the new context the same number could belong to
    // another object.
    m_ArrayBuffer = 0;
    UploadVertices();
}

void VBOGLES11::UnmapVertexStream(unsigned stream)
{
    SystemMemoryVBO::UnmapVertexStream(stream);
    // Without a GL buffer the draw reads m_Data itself, so there is nothing to refresh.
    if (m_ArrayBuffer != 0)
        UploadVertices();
}

void VBOGLES11::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                        GfxPrimitiveType topology, UInt32 /*firstVertex*/, UInt32 vertexCount)
{
    if (m_Indices.empty())
        return;
    // Worked in 64 bits so that a huge count cannot wrap past the check. With 6 indices (12
    // bytes), offset 6 and count 3 reach 12 and pass; count 4 reaches 14 and is refused.
    if (UInt64(firstIndexByte) + UInt64(indexCount) * 2 > UInt64(m_Indices.size()) * 2)
    {
        ErrorString("Drawing indices past the end of the index buffer");
        return;
    }
    DrawCustomIndexed(channels, &m_Indices[firstIndexByte / 2], indexCount, topology, 0, 0, vertexCount);
}

void VBOGLES11::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                  GfxPrimitiveType topology, UInt32 /*vertexRangeBegin*/,
                                  UInt32 /*vertexRangeEnd*/, UInt32 drawVertexCount)
{
    const UInt16* list = static_cast<const UInt16*>(indices);
    if (topology != kPrimitiveQuads)
    {
        DrawIndexed(channels, list, indexCount, topology, drawVertexCount,
                    GetGLPrimitiveCount(topology, int(indexCount)));
        return;
    }
    // ES has no quads: each becomes two triangles.
    const int quads = int(indexCount / 4);
    // Six indices for each quad: 10 incoming indices give 2 quads and 12 triangle indices, and the
    // 2 left over are dropped. The vector may die on return, since glDrawElements reads client
    // indices before it returns.
    std::vector<UInt16> triangles(size_t(quads) * 6);
    ConvertQuadIndicesToTriangles(triangles.data(), int(triangles.size() * 2), list, quads);
    DrawIndexed(channels, triangles.data(), UInt32(triangles.size()), kPrimitiveTriangles, drawVertexCount,
                quads * 2);
}

void VBOGLES11::DrawIndexed(const ChannelAssigns& channels, const UInt16* indices, UInt32 count,
                            GfxPrimitiveType topology, UInt32 vertexCount, int primitives)
{
    if (m_Data == nullptr || count == 0)
        return;
    // Channel addresses are offsets into the GL buffer, or pointers into the CPU copy without one.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_ArrayBuffer);
    // A channel at offset 12 becomes address 12 with a GL buffer bound, and m_Data plus 12 bytes
    // without one.
    const uintptr_t base = m_ArrayBuffer != 0 ? 0 : reinterpret_cast<uintptr_t>(m_Data);
    UInt32 offsets[kShaderChannelCount], strides[kShaderChannelCount];
    GetChannelOffsets(offsets, strides);
    GLVertexChannel source[kShaderChannelCount];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        source[channel] =
            GLVertexChannel{reinterpret_cast<const UInt8*>(base + offsets[channel]), int(strides[channel]),
                            m_Channels[channel].format, m_Channels[channel].dimension};
    SetupGLES11VertexArrays(m_Device, channels, source);
    gGLES.glDrawElements(GetGLES20PrimitiveMode(topology), GLsizei(count), GL_UNSIGNED_SHORT, indices);
    AddGLDrawStats(m_Device, primitives, int(vertexCount));
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
}
