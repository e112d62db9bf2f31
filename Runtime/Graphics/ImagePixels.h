#pragma once
// Reading and writing single pixels, bilinear samples and rectangles of pixels in raw image data of
// any texture format. Reads understand the DXT formats (decoding only the blocks they touch); writes
// only the uncompressed 8-bit layouts. Unsupported formats log and leave a neutral result.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

class ImageReference;

// Brings a coordinate into [0, size) by the wrap mode.
int WrapImageCoordinate(int value, int size, TextureWrapMode wrapMode);

ColorRGBA32 GetImagePixel(const UInt8* data, int width, int height, int format, TextureWrapMode wrapMode,
                          int x, int y);
void SetImagePixel(const ImageReference& image, int x, int y, TextureWrapMode wrapMode,
                   const ColorRGBAf& color);
// Samples at normalised u, v between the four nearest pixels; white, with a logged error, for a
// coordinate that is not finite.
ColorRGBAf GetImagePixelBilinear(const UInt8* data, int width, int height, int format,
                                 TextureWrapMode wrapMode, float u, float v);

// Reads blockWidth x blockHeight pixels at (x, y), row-major, into out; logs, writes nothing and
// returns false when the rectangle is empty or leaves the image or the format cannot be read.
bool GetImagePixelsRect(const UInt8* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* out);
// Writes arraySize colours (at least blockWidth x blockHeight, row-major) into the rectangle; false
// with a logged reason when the format, sizes or bounds do not allow it.
bool SetImagePixelsRect(UInt8* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int arraySize, const ColorRGBAf* colors);
