#pragma once
// Pointing the OpenGL ES 2.0 vertex attributes at geometry for one draw, shared by every draw path (mesh
// buffers, dynamic chunks): the components a program reads sit at the fixed locations of its attributes
// (position 0, colour 1, normal 2, texture coordinates 0-7 at 3-10), and arrays are enabled or disabled
// only when that changes.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"

class GfxDeviceGLES20;

// Points each component the channel assignment reads at its source channel (dimension 0: the geometry
// lacks it, and the component is left out), enables exactly those arrays and runs the device's per-draw
// preparation.
void SetupGLES20VertexAttributes(GfxDeviceGLES20& device, const ChannelAssigns& channels,
                                 const GLVertexChannel source[kShaderChannelCount]);
// Disables every attribute array the draws use (position, colour, normal and the texture coordinates
// the driver has locations for).
void DisableGLES20VertexAttributes();

// The GL primitive of a topology (quads are drawn as their triangles).
unsigned GetGLES20PrimitiveMode(GfxPrimitiveType topology);
