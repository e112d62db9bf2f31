#pragma once
// Whole-image operations over raw image data: mip-map chains, compressed block copies, padding the
// unused edge of an image and premultiplying colours by alpha.

#include "Runtime/Utilities/BaseTypes.h"

class ImageReference;
struct BlitPixelFormat;

// Fills mip levels 1 onward of a contiguous chain whose level 0 is in place, each level box-filtered
// from the one before; volume levels average two filtered slices. Only pixel-access formats.
void BuildMipMapChain(UInt8* data, int width, int height, int depth, int format);

// Copies the source's 4x4 block rows into a larger compressed image; with clearRest the rest of every
// destination block row and the block rows below are zeroed.
void CopyCompressedImageBlocks(int format, const UInt8* source, int sourceWidth, int sourceHeight,
                               UInt8* destination, int destinationWidth, int destinationHeight,
                               bool clearRest);

// Turns every DXT1 block into a fully opaque DXT5 block; returns the destination's bytes per block row.
int ConvertDXT1ToDXT5(const UInt8* source, int width, int height, UInt8* destination, int destinationWidth);

// Moves a negative x or y of a rectangle to 0, shrinking the rectangle by the part cut off.
void ClipRectangleOrigin(int& x, int& y, int& width, int& height);

// Repeats the last used column to the right edge and the last used row (with its corner) to the bottom,
// so filtering across the edge of the used area sees no foreign pixels.
void PadImageEdges(const ImageReference& image, int usedWidth, int usedHeight);

// For 32-bit pixels: every colour channel c becomes min(255, c * alpha * 4 / 255), alpha becomes 255.
void ScaleColorsByAlpha(int width, int height, UInt8* pixels, int rowBytes,
                        const BlitPixelFormat& descriptor);
