// [Immediate geometry] of GfxDeviceGLES11: vertices listed one by one between ImmediateBegin and
// ImmediateEnd, drawn from client memory through ES 1.1's fixed vertex arrays.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"
#include "Runtime/GfxDevice/opengles/GLES11VertexArrays.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESQuadIndices.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// A list is drawn and restarted past this many vertices, on a primitive boundary: 252 vertices are 63
// quads, within the 256-quad index list.
const size_t kMaxImmediateVerticesGLES11 = 251;
// Sets the size of the index list that ImmediateEnd builds once. It must cover the longest list of
// quads that can be drawn in one go.
const UInt32 kImmediateQuadCount = 256;
} // namespace

void GfxDeviceGLES11::ImmediateBegin(GfxPrimitiveType type)
{
    m_Immediate.Begin(type);
}

// Hands the list a way to draw itself when it is full. ImmediateEnd empties the vertices but
// leaves the primitive as it was, so the caller can go on adding vertices without another
// ImmediateBegin.
void GfxDeviceGLES11::ImmediateVertex(float x, float y, float z)
{
    m_Immediate.AddVertex(x, y, z, kMaxImmediateVerticesGLES11, [this] { ImmediateEnd(); });
}

void GfxDeviceGLES11::ImmediateNormal(float x, float y, float z)
{
    m_Immediate.SetNormal(x, y, z);
}

void GfxDeviceGLES11::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate.SetColor(r, g, b, a);
}

// Sets all eight sets of coordinates whatever the device offers; ImmediateEnd passes on those of
// the units that exist.
void GfxDeviceGLES11::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 8; ++unit)
        m_Immediate.SetTexCoord(unit, x, y, z);
}

void GfxDeviceGLES11::ImmediateTexCoord(int unit, float x, float y, float z)
{
    m_Immediate.SetTexCoord(unit, x, y, z);
}

// Draws the collected vertices and empties the list. With no vertices it returns before touching
// GL, so a second call in a row does nothing.
void GfxDeviceGLES11::ImmediateEnd()
{
    if (m_Immediate.vertices.empty())
        return;
    // The indices are made at the first draw and then kept for the life of the list, because the
    // pattern is the same for each batch of quads.
    if (m_QuadIndices.empty())
        m_QuadIndices = MakeQuadTriangleIndices(kImmediateQuadCount);
    const int count = int(m_Immediate.vertices.size());
    // The array pointers lead straight into the vector's storage. Nothing may add to the list or
    // clear it until the draw call has read them.
    const ImmediateVertexGLES11& first = m_Immediate.vertices.front();
    const GLsizei stride = sizeof(ImmediateVertexGLES11);
    // Must come before the pointer calls: with a buffer bound, GL would read the client addresses
    // below as offsets into that buffer.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGLES.glEnableClientState(GL_VERTEX_ARRAY);
    gGLES.glVertexPointer(3, GL_FLOAT, stride, first.position);
    gGLES.glEnableClientState(GL_NORMAL_ARRAY);
    gGLES.glNormalPointer(GL_FLOAT, stride, first.normal);
    gGLES.glEnableClientState(GL_COLOR_ARRAY);
    gGLES.glColorPointer(4, GL_UNSIGNED_BYTE, stride, first.color);
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, 8);
    for (int unit = 0; unit < units; ++unit)
    {
        gGLES.glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gGLES.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Two of the three coordinates are used; the third stays in the vertex unread.
        gGLES.glTexCoordPointer(2, GL_FLOAT, stride, first.texCoords[unit]);
    }
    BeforeDrawCall(true);
    switch (m_Immediate.primitive)
    {
    case kPrimitiveQuads:
        // Each quad of four vertices becomes two triangles of six indices, so 8 vertices give 12
        // indices and 4 triangles.
        gGLES.glDrawElements(GL_TRIANGLES, count / 2 * 3, GL_UNSIGNED_SHORT, m_QuadIndices.data());
        AddGLDrawStats(*this, count / 2, count);
        break;
    case kPrimitiveTriangleStrip:
        gGLES.glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        // After the first triangle each further vertex of a strip adds one, so 6 vertices make 4
        // triangles.
        AddGLDrawStats(*this, count - 2, count);
        break;
    case kPrimitiveLines:
        gGLES.glDrawArrays(GL_LINES, 0, count);
        AddGLDrawStats(*this, count / 2, count);
        break;
    default:
        gGLES.glDrawArrays(GL_TRIANGLES, 0, count);
        AddGLDrawStats(*this, count / 3, count);
        break;
    }
    // Nothing else draws from these arrays: they go off with the draw.
    DisableGLES11VertexArrays();
    m_Immediate.vertices.clear();
}
