/*
 * Prepares one texture level for upload, either by decompressing it or by converting between two
 * pixel formats, and leaves the bytes in the caller's vector.
 */
#include "Runtime/GfxDevice/opengl/GLTextureConversion.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

bool ConvertGLUploadLevel(const UInt8* source, int width, int height, int format, int uploadFormat,
                          bool decompress, int usageMode, std::vector<UInt8>& out)
{
    if (decompress)
    {
        int rowBytes = 0;
        if (!DecompressUploadLevel(width, height, format, source, out, rowBytes, usageMode))
            return false;
        // Makes the vector exactly height rows of the reported row size, whatever length the
        // decompressor left.
        out.resize(size_t(rowBytes) * size_t(height));
        return true;
    }
    if (!IsPixelAccessTextureFormat(format) || !IsPixelAccessTextureFormat(uploadFormat))
        return false;
    // Must come before the reference below takes out.data(), since resizing can move the storage.
    out.resize(size_t(GetRowBytesFromWidthAndFormat(width, uploadFormat)) * size_t(height));
    const ImageReference from(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                              const_cast<UInt8*>(source));
    const ImageReference to(width, height, GetRowBytesFromWidthAndFormat(width, uploadFormat), uploadFormat,
                            out.data());
    std::vector<UInt8> temporary;
    // The plain blit runs only when ConvertUploadLevel returns false.
    if (!ConvertUploadLevel(to, from, kBlitModeCopy, usageMode, 0, temporary))
        BlitImage(from, to, kBlitModeCopy);
    return true;
}
