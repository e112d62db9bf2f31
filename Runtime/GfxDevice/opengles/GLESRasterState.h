#pragma once
// Culling and depth bias of a raster state, shared by both OpenGL ES devices: each call is sent only when
// the device's mirror of it differs (-1 and -1000 are unknown), and the mirror is updated.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GLESRasterMirror
{
    int cullMode = -1;
    float polygonOffsetFactor = -1000.0f;
    float polygonOffsetUnits = -1000.0f;
};

void ApplyGLESRasterState(const GfxRasterState& state, GLESRasterMirror& mirror);
