#pragma once
// How both OpenGL ES devices hand a vertex channel to GL: its component count and GL type.

#include "Runtime/GfxDevice/VBO.h"

// 4 for a packed colour (one four-byte value), else the channel's dimension.
int GetVertexComponentCount(int format, int dimension);
// GL_FLOAT, GL_HALF_FLOAT_OES, GL_UNSIGNED_BYTE or GL_BYTE; a format outside those with a nonzero
// dimension logs "Vertex channel has invalid type for GLES" and is taken as floats.
unsigned GetVertexChannelGLType(int format, int dimension);
