/*
 * Draws a mesh on OpenGL ES 2.0 from GL copies of vertices and indices whose originals stay in CPU
 * memory. Static vertices use one buffer; dynamic ones use three with the same layout, where a map
 * steps to the next, its unmap fills that one and later draws read it. A draw between map and
 * unmap would therefore see older vertices. Plain index draws use the mesh's own element buffer,
 * while converted quads and the caller's own indices go through the device's dynamic buffer or,
 * for DrawCustomIndexed on Mali, straight from client memory.
 */
#include "Runtime/GfxDevice/opengles/VBOGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles/GLES20VertexAttributes.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>

VBOGLES20::~VBOGLES20()
{
    ReleaseBuffers();
}

void VBOGLES20::ReleaseBuffers()
{
    for (unsigned& name : m_VertexBuffers)
    {
        if (name != 0)
            gGLES.glDeleteBuffers(1, &name);
        name = 0;
    }
    if (m_ElementBuffer != 0)
        gGLES.glDeleteBuffers(1, &m_ElementBuffer);
    m_ElementBuffer = 0;
    m_UploadedVertexBytes = 0;
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void VBOGLES20::UpdateVertexData(const VertexBufferData& buffer)
{
    UpdateAllVertexStreams(buffer);
    // m_UploadedVertexBytes is the size of the GL storage, not of the last upload. After 400
    // bytes, an update of 300 rewrites the storage in place, and so does a later one of 400; 500
    // makes it anew.
    UploadVertices(m_DataSize > m_UploadedVertexBytes);
}

void VBOGLES20::UploadVertices(bool respecify)
{
    const int count = BufferCount();
    // Going between static (one buffer) and dynamic (three) data makes the set anew.
    if (m_VertexBuffers[0] == 0 || (m_VertexBuffers[1] != 0) != (count == 3))
    {
        for (unsigned& name : m_VertexBuffers)
        {
            if (name != 0)
                gGLES.glDeleteBuffers(1, &name);
            name = 0;
        }
        gGLES.glGenBuffers(count, m_VertexBuffers);
        // Fresh names have no storage yet, and glBufferSubData can only write into storage that
        // exists.
        respecify = true;
    }
    const GLenum usage = count == 3 ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // All three dynamic buffers get the full data, so whichever one a map moves to already has
    // storage for the unmap to write into.
    for (int i = 0; i < count; ++i)
    {
        gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
        if (respecify)
            gGLES.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), m_Data, usage);
        else
            gGLES.glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_DataSize), m_Data);
    }
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_UploadedVertexBytes = respecify ? m_DataSize : m_UploadedVertexBytes;
    m_CurrentVertexBuffer = 0;
}

void VBOGLES20::UpdateIndexData(const IndexBufferData& buffer)
{
    if (buffer.indices != nullptr && buffer.count > 0)
        m_Indices.assign(buffer.indices, buffer.indices + buffer.count);
    else
        m_Indices.clear();
    UploadIndices();
}

void VBOGLES20::UploadIndices()
{
    if (m_ElementBuffer == 0)
        gGLES.glGenBuffers(1, &m_ElementBuffer);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ElementBuffer);
    // glBufferData replaces the storage, so the same name serves index lists of changing size.
    gGLES.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_Indices.size() * 2), m_Indices.data(),
                       m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void VBOGLES20::Recreate()
{
    // The old names died with the old context.
    for (unsigned& name : m_VertexBuffers)
        name = 0;
    m_ElementBuffer = 0;
    if (m_Data != nullptr)
        UploadVertices(true);
    if (!m_Indices.empty())
        UploadIndices();
}

bool VBOGLES20::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    // Going 0, 1, 2, 0 leaves the buffers of the last two rounds alone, so GL need not wait for
    // draws that may still read them. With one buffer, or before the set of three exists, the
    // index stays put.
    if (BufferCount() == 3 && m_VertexBuffers[1] != 0)
        m_CurrentVertexBuffer = (m_CurrentVertexBuffer + 1) % 3;
    return SystemMemoryVBO::MapVertexStream(outData, stream);
}

void VBOGLES20::UnmapVertexStream(unsigned stream)
{
    SystemMemoryVBO::UnmapVertexStream(stream);
    if (GetCurrentVertexBuffer() == 0)
        return;
    // The whole CPU copy is sent, not just the mapped stream: in dynamic use this buffer was last
    // filled in an earlier round, and its other streams may be out of date.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, GetCurrentVertexBuffer());
    gGLES.glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_DataSize), m_Data);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VBOGLES20::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                        GfxPrimitiveType topology, UInt32 /*firstVertex*/, UInt32 vertexCount)
{
    if (UInt64(firstIndexByte) + UInt64(indexCount) * 2 > UInt64(m_Indices.size()) * 2)
    {
        ErrorString("Drawing indices past the end of the index buffer");
        return;
    }
    if (topology != kPrimitiveQuads)
    {
        // With an element buffer bound, the pointer argument of glDrawElements is a byte offset:
        // firstIndexByte 12 starts at the seventh 16-bit index.
        DrawIndexed(channels, m_ElementBuffer, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)),
                    indexCount, topology, vertexCount, GetGLPrimitiveCount(topology, int(indexCount)));
        return;
    }
    // ES has no quads: their triangles go through the dynamic buffer's index rings.
    const int quads = int(indexCount / 4);
    std::vector<UInt16> triangles(size_t(quads) * 6);
    // The quads are read from the kept CPU copy, because core ES 2.0 cannot read a buffer object
    // back.
    ConvertQuadIndicesToTriangles(triangles.data(), int(triangles.size() * 2), &m_Indices[firstIndexByte / 2],
                                  quads);
    DynamicVBOGLES20& dynamic = static_cast<DynamicVBOGLES20&>(m_Device.GetDynamicVBO());
    const unsigned elements = dynamic.StreamIndices(triangles.data(), UInt32(triangles.size()));
    DrawIndexed(channels, elements, nullptr, UInt32(triangles.size()), kPrimitiveTriangles, vertexCount,
                quads * 2);
}

void VBOGLES20::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                  GfxPrimitiveType topology, UInt32 /*vertexRangeBegin*/,
                                  UInt32 /*vertexRangeEnd*/, UInt32 drawVertexCount)
{
    int primitives = GetGLPrimitiveCount(topology, int(indexCount));
    // Declared outside the branch because indices may point into it until the draw below has run.
    std::vector<UInt16> triangles;
    if (topology == kPrimitiveQuads)
    {
        const int quads = int(indexCount / 4);
        triangles.resize(size_t(quads) * 6);
        ConvertQuadIndicesToTriangles(triangles.data(), int(triangles.size() * 2),
                                      static_cast<const UInt16*>(indices), quads);
        indices = triangles.data();
        indexCount = UInt32(triangles.size());
        topology = kPrimitiveTriangles;
        primitives = quads * 2;
    }
    // Mali reads indices from the caller's memory fastest; elsewhere they are streamed into a buffer.
    if (GetGraphicsCaps().gles.rendererIsMali)
    {
        // Element buffer 0 makes glDrawElements take indices as a client pointer, which it reads
        // before returning, so triangles lives long enough.
        DrawIndexed(channels, 0, indices, indexCount, topology, drawVertexCount, primitives);
        return;
    }
    DynamicVBOGLES20& dynamic = static_cast<DynamicVBOGLES20&>(m_Device.GetDynamicVBO());
    const unsigned elements = dynamic.StreamIndices(static_cast<const UInt16*>(indices), indexCount);
    DrawIndexed(channels, elements, nullptr, indexCount, topology, drawVertexCount, primitives);
}

void VBOGLES20::DrawIndexed(const ChannelAssigns& channels, unsigned elementBuffer, const void* indices,
                            UInt32 count, GfxPrimitiveType topology, UInt32 vertexCount, int primitives)
{
    // With no vertex buffer bound, the channel offsets would be taken for client addresses: offset
    // 12 would mean memory at address 12.
    if (m_Data == nullptr || GetCurrentVertexBuffer() == 0)
        return;
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, GetCurrentVertexBuffer());
    UInt32 offsets[kShaderChannelCount], strides[kShaderChannelCount];
    GetChannelOffsets(offsets, strides);
    GLVertexChannel source[kShaderChannelCount];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        source[channel] =
            GLVertexChannel{reinterpret_cast<const UInt8*>(uintptr_t(offsets[channel])),
                            int(strides[channel]), m_Channels[channel].format, m_Channels[channel].dimension};
    SetupGLES20VertexAttributes(m_Device, channels, source);
    gGLES.glDrawElements(GetGLES20PrimitiveMode(topology), GLsizei(count), GL_UNSIGNED_SHORT, indices);
    AddGLDrawStats(m_Device, primitives, int(vertexCount));
    // Left bound, either buffer would make GL treat client pointers passed by later code as
    // offsets into it.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
