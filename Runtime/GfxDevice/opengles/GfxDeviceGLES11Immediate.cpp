// [Immediate geometry] of GfxDeviceGLES11: vertices listed one by one between ImmediateBegin and
// ImmediateEnd, drawn from client memory through ES 1.1's fixed vertex arrays.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESImmediateColor.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// A list is drawn and restarted past this many vertices, on a primitive boundary: 252 vertices are 63
// quads, within the 256-quad index list.
const size_t kMaxImmediateVerticesGLES11 = 251;
const int kImmediateQuadCount = 256;
} // namespace

void GfxDeviceGLES11::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediatePrimitive = type;
    m_ImmediateVertices.clear();
}

void GfxDeviceGLES11::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    const size_t primitiveSize = m_ImmediatePrimitive == kPrimitiveTriangles ? 3 : 4;
    if (count > kMaxImmediateVerticesGLES11 && count % primitiveSize == 0)
    {
        const GfxPrimitiveType primitive = m_ImmediatePrimitive;
        ImmediateEnd();
        ImmediateBegin(primitive);
    }
    m_ImmediateCurrent.position[0] = x;
    m_ImmediateCurrent.position[1] = y;
    m_ImmediateCurrent.position[2] = z;
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

void GfxDeviceGLES11::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x;
    m_ImmediateCurrent.normal[1] = y;
    m_ImmediateCurrent.normal[2] = z;
}

void GfxDeviceGLES11::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateCurrent.color[0] = ImmediateColorByte(r);
    m_ImmediateCurrent.color[1] = ImmediateColorByte(g);
    m_ImmediateCurrent.color[2] = ImmediateColorByte(b);
    m_ImmediateCurrent.color[3] = ImmediateColorByte(a);
}

void GfxDeviceGLES11::ImmediateTexCoordAll(float x, float y, float)
{
    for (float(&coords)[2] : m_ImmediateCurrent.texCoords)
    {
        coords[0] = x;
        coords[1] = y;
    }
}

void GfxDeviceGLES11::ImmediateTexCoord(int unit, float x, float y, float)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateCurrent.texCoords[unit][0] = x;
    m_ImmediateCurrent.texCoords[unit][1] = y;
}

void GfxDeviceGLES11::ImmediateEnd()
{
    if (m_ImmediateVertices.empty())
        return;
    if (m_QuadIndices.empty())
    {
        m_QuadIndices.reserve(kImmediateQuadCount * 6);
        for (int quad = 0; quad < kImmediateQuadCount; ++quad)
        {
            const UInt16 first = UInt16(quad * 4);
            for (const int corner : {1, 2, 0, 2, 3, 0})
                m_QuadIndices.push_back(UInt16(first + corner));
        }
    }
    const int count = int(m_ImmediateVertices.size());
    const ImmediateVertexGLES11& first = m_ImmediateVertices.front();
    const GLsizei stride = sizeof(ImmediateVertexGLES11);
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
        gGLES.glTexCoordPointer(2, GL_FLOAT, stride, first.texCoords[unit]);
    }
    BeforeDrawCall(true);
    switch (m_ImmediatePrimitive)
    {
    case kPrimitiveQuads:
        gGLES.glDrawElements(GL_TRIANGLES, count / 2 * 3, GL_UNSIGNED_SHORT, m_QuadIndices.data());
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
    default:
        gGLES.glDrawArrays(GL_TRIANGLES, 0, count);
        AddGLDrawStats(*this, count / 3, count);
        break;
    }
    // Nothing else draws from these arrays: they go off with the draw.
    gGLES.glDisableClientState(GL_VERTEX_ARRAY);
    gGLES.glDisableClientState(GL_NORMAL_ARRAY);
    gGLES.glDisableClientState(GL_COLOR_ARRAY);
    for (int unit = 0; unit < units; ++unit)
    {
        gGLES.glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gGLES.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    m_ImmediateVertices.clear();
}
