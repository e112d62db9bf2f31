/*
 * Reads pixels back from the bound frame buffer, either straight into a caller's RGBA buffer or
 * row by row into an image. The image path checks the target first, reads each row into a scratch
 * buffer and reorders its bytes for the image's format.
 */
#include "Runtime/GfxDevice/opengles/GLESReadback.h"

#include "Runtime/GfxDevice/ReadbackTarget.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <vector>

bool CaptureGLESScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    if (width <= 0 || height <= 0 || rgba32 == nullptr)
        return false;
    // Rows must be packed without padding: under an alignment of 8, rows of 3 pixels (12 bytes)
    // would start 16 bytes apart and overrun the buffer.
    gGLES.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGLES.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return gGLES.glGetError() == GL_NO_ERROR;
}

namespace
{
// OpenGL ES reads only RGBA bytes for sure: each row is read so and rearranged into the image's format.
void StoreRGBAPixel(const UInt8* rgba, int format, UInt8* out)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        out[0] = rgba[3];
        break;
    case kTexFormatRGB24:
        out[0] = rgba[0];
        out[1] = rgba[1];
        out[2] = rgba[2];
        break;
    // Alpha moves to the front: RGBA 10, 20, 30, 40 is stored as 40, 10, 20, 30. The caller has
    // already refused every format but these three.
    default: // kTexFormatARGB32
        out[0] = rgba[3];
        out[1] = rgba[0];
        out[2] = rgba[1];
        out[3] = rgba[2];
        break;
    }
}
} // namespace

bool ReadGLESImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const int format = image.GetFormat();
    const bool formatSupported =
        format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatARGB32;
    if (!IsValidReadbackTarget(image, formatSupported, width, height, destX, destY))
        return false;
    gGLES.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const int pixelBytes = GetBytesFromTextureFormat(format);
    std::vector<UInt8> row(size_t(width) * 4);
    // Both run bottom row first; one row at a time keeps any row pitch of the image.
    for (int y = 0; y < height; ++y)
    {
        gGLES.glReadPixels(left, bottom + y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        // The offset is in bytes of the image's format: destX 2 in RGB24 starts 6 bytes into the
        // row.
        UInt8* out = image.GetRowPtr(destY + y) + destX * pixelBytes;
        for (int x = 0; x < width; ++x)
            StoreRGBAPixel(&row[size_t(x) * 4], format, out + x * pixelBytes);
    }
    // GL keeps an error until it is read, so one check after the loop covers every row.
    return gGLES.glGetError() == GL_NO_ERROR;
}
