#pragma once
// Reading the Direct3D 9 back buffer: screenshots into RGBA bytes, readback into engine images, and
// grabs into render textures. Rectangles come from the engine with rows counted from the bottom.

#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <functional>

class ImageReference;

// width x height pixels as R, G, B, A bytes, the bottom row first; false when the back buffer cannot be
// read, the rectangle is outside it, or its format is not one of the 32-bit and 16-bit colour formats.
bool CaptureScreenshotD3D9(IDirect3DDevice9* device, int left, int bottom, int width, int height, UInt8* rgba32);

// Into an ARGB32 or RGB24 image at (destX, destY); false (with an error) when the rectangle is outside
// the back buffer or the image, or the image has another format.
bool ReadbackImageD3D9(IDirect3DDevice9* device, ImageReference& image, int left, int bottom, int width, int height,
                       int destX, int destY);

// Stretches the back-buffer rectangle over level 0 of the texture (no filtering); nothing without one.
void GrabIntoRenderTextureD3D9(IDirect3DDevice9* device, IDirect3DTexture9* texture, int left, int bottom,
                               int width, int height);

// One back-buffer pixel in the surface format as R, G, B, A; false for a format the readers do not know.
bool DecodeD3D9ColorPixel(D3DFORMAT format, const UInt8* pixel, UInt8 outRGBA[4]);

// Resolves the current multisampled depth buffer into the texture bindDepthTexture binds to fragment
// sampler 0 (as a 2D texture, bias 0), on drivers that take a point drawn with the resolve point size.
void ResolveDepthD3D9(IDirect3DDevice9* device, const std::function<void()>& bindDepthTexture);
