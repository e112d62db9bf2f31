#pragma once
// Pointing OpenGL ES 1.1's fixed vertex arrays (position, colour, normal, texture coordinates) at geometry
// for one draw, shared by mesh buffers and dynamic chunks. Arrays are enabled or disabled only when that
// changes; units that generate coordinates are fed positions or normals as 3-component coordinates.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/VertexArraysGL.h"

class GfxDeviceGLES11;

// Points each array the channel assignment reads at its source channel (dimension 0: the geometry lacks
// it and the array stays off), feeds the coordinate-generating units and runs the device's per-draw
// preparation.
void SetupGLES11VertexArrays(GfxDeviceGLES11& device, const ChannelAssigns& channels,
                             const GLVertexChannel source[kShaderChannelCount]);
// Disables the position, colour and normal arrays and every unit's coordinate array.
void DisableGLES11VertexArrays();
