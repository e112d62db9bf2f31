// [Immediate geometry] of GfxDeviceGLES20: vertices listed one by one between ImmediateBegin and
// ImmediateEnd, copied into a streaming buffer and drawn at once.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles/GLES20VertexAttributes.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
// Lists are drawn and restarted past this many vertices, on a primitive boundary, which keeps quads within
// the quad element buffer.
const size_t kMaxImmediateVertices = 2043;
} // namespace

// The type given here selects the draw call in ImmediateEnd.
void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    m_Immediate.Begin(type);
}

// A list that outgrows the limit is drawn through ImmediateEnd, which empties the vertices but
// leaves the primitive type, so the list continues as the same kind. One Begin and End pair can
// therefore issue several draws.
void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    m_Immediate.AddVertex(x, y, z, kMaxImmediateVertices, [this] { ImmediateEnd(); });
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    m_Immediate.SetNormal(x, y, z);
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate.SetColor(r, g, b, a);
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    const int units = std::min(GetGraphicsCaps().maxTextureCoords, 8);
    for (int unit = 0; unit < units; ++unit)
        ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    m_Immediate.SetTexCoord(unit, x, y, z);
}

// Also serves as the flush for long lists. An empty list returns before any GL state is touched.
void GfxDeviceGLES20::ImmediateEnd()
{
    if (m_Immediate.vertices.empty())
        return;
    // Arrays left enabled by an earlier draw would still be fetched from their old buffers.
    DisableGLES20VertexAttributes();
    DynamicVBOGLES20& dynamic = static_cast<DynamicVBOGLES20&>(GetDynamicVBO());
    const int count = int(m_Immediate.vertices.size());
    const bool quads = m_Immediate.primitive == kPrimitiveQuads;
    const unsigned elements = quads ? dynamic.QuadElementBuffer() : 0u;
    const unsigned vertices = dynamic.StreamVertices(
        m_Immediate.vertices.data(), UInt32(m_Immediate.vertices.size() * sizeof(ImmediateVertexGLES20)));
    // The bind must come before the pointer calls, since glVertexAttribPointer records the buffer
    // bound at that moment and reads its last argument as a byte offset into it.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, vertices);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    const GLsizei stride = sizeof(ImmediateVertexGLES20);
    const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(uintptr_t(bytes)); };
    gGLES.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                offset(offsetof(ImmediateVertexGLES20, position)));
    gGLES.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                                offset(offsetof(ImmediateVertexGLES20, normal)));
    // Colour is four bytes, normalized so that 255 reads as 1.0. Slots are fixed: 0 position, 1
    // colour, 2 normal, and texture coordinates from 3 on.
    gGLES.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                offset(offsetof(ImmediateVertexGLES20, color)));
    gGLES.glEnableVertexAttribArray(0);
    gGLES.glEnableVertexAttribArray(1);
    gGLES.glEnableVertexAttribArray(2);
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttribs;
    const int units = std::min(GetGraphicsCaps().maxTextureUnits, 8);
    // Stops when the hardware's attributes run out: with 8 of them, slots 3 to 7 leave five units.
    // Each coordinate is three floats, so unit 2 starts 24 bytes into texCoords.
    for (int unit = 0; unit < units && 3 + unit < maxAttributes; ++unit)
    {
        gGLES.glVertexAttribPointer(GLuint(3 + unit), 3, GL_FLOAT, GL_FALSE, stride,
                                    offset(offsetof(ImmediateVertexGLES20, texCoords) + size_t(unit) * 12));
        gGLES.glEnableVertexAttribArray(GLuint(3 + unit));
    }
    // Has to precede BeforeDrawCall, because the fixed-function key depends on whether vertices
    // carry colour.
    SetVertexHasColor(true);
    BeforeDrawCall(true);
    switch (m_Immediate.primitive)
    {
    case kPrimitiveQuads:
        // Four vertices become two triangles through six indices. Ten vertices give 10 / 4 * 6 =
        // 12 indices, and the two left over are not drawn.
        gGLES.glDrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, nullptr);
        AddGLDrawStats(*this, count / 2, count);
        break;
    case kPrimitiveTriangleStrip:
        gGLES.glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        AddGLDrawStats(*this, count - 2, count);
        break;
    case kPrimitiveLines:
        gGLES.glDrawArrays(GL_LINES, 0, count);
        AddGLDrawStats(*this, count / 2, count);
        break;
    // Types without a case of their own are drawn as a triangle list.
    default:
        gGLES.glDrawArrays(GL_TRIANGLES, 0, count);
        AddGLDrawStats(*this, count / 3, count);
        break;
    }
    // Unbinding keeps later pointer calls from being taken as offsets into these buffers.
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGLES.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    DisableGLES20VertexAttributes();
    m_Immediate.vertices.clear();
}
