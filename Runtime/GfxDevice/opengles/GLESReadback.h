#pragma once
// Reading the frame back on both OpenGL ES devices, which read RGBA bytes only.

#include "Runtime/Utilities/BaseTypes.h"

class ImageReference;

// The rectangle as 32-bit RGBA rows, bottom row first; false on a GL error or bad arguments.
bool CaptureGLESScreenshot(int left, int bottom, int width, int height, UInt8* rgba32);
// The rectangle into the image at (destX, destY), as Alpha8, RGB24 or ARGB32; false for other formats, a
// rectangle outside the image or a GL error.
bool ReadGLESImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);
