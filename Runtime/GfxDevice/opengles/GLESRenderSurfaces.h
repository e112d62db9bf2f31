#pragma once
// What both OpenGL ES devices share of their render surfaces: the storage of colour render-texture
// formats and copying the frame into a render texture.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/BaseTypes.h"

// The record behind a render surface handle of either ES device.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    TextureID texture = 0; // 0: a render buffer alone, or nothing
    int width = 0, height = 0;
    UInt32 flags = 0; // creation flags; 2: the texture has mip maps
    bool color = false;
    unsigned renderBuffer = 0;
    int format = 0; // colour: RenderTextureFormat; depth: 0 none, 1 16-bit, 2 24-bit
};

enum
{
    kGLESSurfaceMipMaps = 2
};

// The surface's size; nothing for a null handle.
void GetGLESRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight);
// Filtering (GL_NEAREST or GL_LINEAR) and clamped edges for the 2D texture bound on the active unit.
void SetGLESSurfaceSampling(unsigned filter);

// The GL format and type a colour render-texture format is made with on ES.
struct GLESColorSurfaceFormat
{
    int format; // RenderTextureFormat
    unsigned glFormat;
    unsigned type;
};
// The depth render-texture formats (depth and shadow map), which have no colour storage.
bool IsGLESDepthSurfaceFormat(int format);
// Null for formats ES renders into in no form.
const GLESColorSurfaceFormat* FindGLESColorSurfaceFormat(int format);

// Copies the frame's rectangle into level 0 of the texture bound on the active unit: in place when the
// surface is a power of two in both directions; otherwise read back and specified anew with the
// rectangle's size, which only ARGB32 (format 0) can be ("Unsupported render texture format :%d").
void GrabFrameIntoBoundGLESTexture(int surfaceWidth, int surfaceHeight, int format, int x, int y, int width,
                                   int height);
