#pragma once
// The conversion of decoded video pictures (planar YUV, BT.601 studio range) into a video texture's
// ARGB frame buffer, by integer tables built once.

#include "Runtime/Utilities/BaseTypes.h"

// One decoded picture: three planes and where the visible picture lies in them.
struct YUVPicture
{
    const UInt8* y = nullptr;
    const UInt8* u = nullptr; // Cb
    const UInt8* v = nullptr; // Cr
    int width = 0, height = 0; // of the visible picture
    int yStride = 0, chromaStride = 0;
    int xOffset = 0, yOffset = 0; // of the visible picture inside the luma plane
    // log2 of the luma samples per chroma sample across and down: 1 and 1 for 4:2:0, 1 and 0 for 4:2:2,
    // 0 and 0 for 4:4:4.
    int chromaShiftX = 1, chromaShiftY = 1;
};

// Writes the picture bottom row first (image row 0 into buffer row height - 1) into the colour bytes
// (1, 2 and 3) of a frame buffer of bufferWidth x bufferHeight ARGB pixels, leaving alpha as it is. Each
// luma sample reads the chroma sample its plane's own subsampling puts over it. Nothing lands outside the
// picture or the buffer, so odd sizes and a buffer smaller than the picture are safe; a null buffer or
// plane converts nothing.
void ConvertYUV420ToARGB(const YUVPicture& picture, UInt8* frameBuffer, int bufferWidth, int bufferHeight);
