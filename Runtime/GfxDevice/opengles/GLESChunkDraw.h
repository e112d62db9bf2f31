#pragma once
// The draw call of a released dynamic chunk, shared by both OpenGL ES devices.

#include "Runtime/GfxDevice/VBO.h"

class GfxDevice;

// Quads of one precomputed index list: every quad 16-bit indices can reach.
const UInt32 kMaxGLESChunkQuads = 16380;

// Draws the chunk by its render mode, with its statistics: strips from the vertices, quads as triangles
// through the quad index list (vertices past kMaxGLESChunkQuads quads are not drawn), the indexed modes
// through the chunk's indices. indexData and quadIndexData are client pointers, or offsets into the bound
// element buffer.
void DrawGLESChunk(GfxDevice& device, DynamicVBO::RenderMode mode, int vertices, int indices,
                   const void* indexData, const void* quadIndexData);
