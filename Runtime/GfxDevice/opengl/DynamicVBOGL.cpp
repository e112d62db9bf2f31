/*
 * Lends CPU arrays for one chunk of geometry at a time and draws the chunk from them. GetChunk
 * must come first, since it stores the channel mask, stride and render mode. ReleaseChunk then
 * records how much was really filled, along with the channel offsets, and DrawChunk reads all of
 * these. The data stays in the two vectors until the next GetChunk hands them out again.
 */
#include "Runtime/GfxDevice/opengl/DynamicVBOGL.h"

#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"

bool DynamicVBOGL::GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                            RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastRenderMode = renderMode;
    m_LastChunkStride = UInt32(GetDefaultVertexStride(shaderChannelMask));
    // A chunk of no vertices still gets room for 8.
    const size_t vertexBytes = size_t(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride;
    // Growing may move the array, so pointers from an earlier chunk must not be used after this
    // call.
    if (vertexBytes > m_Vertices.size())
        m_Vertices.resize(vertexBytes);
    *outVertices = m_Vertices.data();
    if (outIndices != nullptr)
        *outIndices = nullptr;
    if (IsIndexed(renderMode) && maxIndices != 0)
    {
        if (maxIndices > m_Indices.size())
            m_Indices.resize(maxIndices);
        if (outIndices != nullptr)
            *outIndices = m_Indices.data();
    }
    return true;
}

void DynamicVBOGL::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    RecordReleasedChunk(actualVertices, actualIndices, m_ChannelOffsets);
}

void DynamicVBOGL::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0 || m_LastChunkVertices == 0)
        return;
    GfxDeviceGL& device = *GetLiveGLDevice();
    // With no buffer bound, GL takes the array and index pointers as client memory addresses; with
    // one bound they would be read as offsets into it.
    device.BindArrayBuffer(0);
    device.BindElementBuffer(0);
    GLVertexChannel source[kShaderChannelCount];
    GetChunkVertexChannels(m_LastChunkShaderChannelMask, m_LastChunkStride, m_ChannelOffsets,
                           m_Vertices.data(), source);
    SetupGLVertexArrays(device, channels, source);
    const int vertices = int(m_LastChunkVertices);
    const int indices = int(m_LastChunkIndices);
    const UInt8* indexData = reinterpret_cast<const UInt8*>(m_Indices.data());
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
        AddGLDrawStats(device, vertices - 2, vertices);
        break;
    case kDrawQuads:
        gGL.DrawArrays(GL_QUADS, 0, vertices);
        // Four vertices make one quad of two triangles, so 4 vertices count as 4 / 2 = 2.
        AddGLDrawStats(device, vertices / 2, vertices);
        break;
    case kDrawIndexedTriangleStrip:
        gGL.DrawElements(GL_TRIANGLE_STRIP, indices, GL_UNSIGNED_SHORT, indexData);
        AddGLDrawStats(device, indices - 2, vertices);
        break;
    default:
        gGL.DrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, indexData);
        AddGLDrawStats(device, indices / 3, vertices);
        break;
    }
}
