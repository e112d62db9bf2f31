/*
 * Turns a dynamic chunk into one OpenGL ES draw call and adds its triangle and vertex counts to
 * the device's statistics.
 */
#include "Runtime/GfxDevice/opengles/GLESChunkDraw.h"

#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

#include <algorithm>

void DrawGLESChunk(GfxDevice& device, DynamicVBO::RenderMode mode, int vertices, int indices,
                   const void* indexData, const void* quadIndexData)
{
    switch (mode)
    {
    case DynamicVBO::kDrawTriangleStrip:
        gGLES.glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
        // Each strip vertex after the first two completes a triangle, so 6 vertices count as 4.
        AddGLDrawStats(device, vertices - 2, vertices);
        break;
    case DynamicVBO::kDrawQuads:
        // Four vertices of a quad become six indices: 8 vertices give 8 / 2 * 3 = 12, two
        // triangles for each of the two quads.
        gGLES.glDrawElements(GL_TRIANGLES, std::min(vertices, int(kMaxGLESChunkQuads) * 4) / 2 * 3,
                             GL_UNSIGNED_SHORT, quadIndexData);
        AddGLDrawStats(device, vertices / 2, vertices);
        break;
    case DynamicVBO::kDrawIndexedTriangleStrip:
        gGLES.glDrawElements(GL_TRIANGLE_STRIP, indices, GL_UNSIGNED_SHORT, indexData);
        AddGLDrawStats(device, indices - 2, vertices);
        break;
    default:
        gGLES.glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, indexData);
        AddGLDrawStats(device, indices / 3, vertices);
        break;
    }
}
