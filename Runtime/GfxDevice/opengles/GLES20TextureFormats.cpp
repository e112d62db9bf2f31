/*
 * Decides in which format a texture's data is sent to OpenGL ES 2.0. A static table gives each
 * engine format its GL names and a fallback, and the driver's capabilities say whether the GL form
 * can be used. ChooseGLES20UploadFormat combines the two into either the format itself or a
 * replacement the data must be converted to. Nothing here calls GL or touches pixels; the
 * capability record must be filled before a choice is made.
 */
#include "Runtime/GfxDevice/opengles/GLES20TextureFormats.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2ext.h>
#include <algorithm>

namespace
{
struct GLES20TextureFormatRow
{
    int engineFormat;
    GLES20TextureFormat gl;
};
// Rows with GL format 0 exist only for their fallback. Compressed rows have type 0 and no
// fallback, which ChooseGLES20UploadFormat turns into RGBA 32. An sRGB form of 0 means the format
// has none.
const GLES20TextureFormatRow kGLES20TextureFormats[] = {
    {kTexFormatAlpha8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0}},
    // GL_UNSIGNED_SHORT_4_4_4_4 holds red in the top bits, where ARGB 4444 holds alpha: converted first.
    {kTexFormatARGB4444, {0, 0, 0, kTexFormatRGBA4444}},
    {kTexFormatRGB24, {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0}},
    {kTexFormatRGBA32, {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0}},
    {kTexFormatARGB32, {0, 0, 0, kTexFormatRGBA32}},
    {kTexFormatARGBFloat, {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, kTexFormatRGBA32}},
    {kTexFormatRGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0}},
    {kTexFormatRGB24Alt, {0, 0, 0, kTexFormatRGB24}},
    {kTexFormatLum16, {0, 0, 0, kTexFormatAlpha8}},
    {kTexFormatDXT1, {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0}},
    {kTexFormatDXT3, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0}},
    {kTexFormatDXT5, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0}},
    {kTexFormatRGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0}},
    {30, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0}},
    {31, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0}},
    {32, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0}},
    {33, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0}},
    {34, {GL_ETC1_RGB8_OES, 0, 0, 0}},
    {35, {GL_ATC_RGB_AMD, 0, 0, 0}},
    {36, {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0}},
    {kTexFormatBGRA32, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0}},
};

// The DXT test relies on the engine numbering DXT1 to DXT5 as one unbroken range.
// DecompressWarning has no message for 38 to 40.
bool IsCompressedUpload(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 40);
}

const char* DecompressWarning(int format)
{
    if (format >= 30 && format <= 33)
        return "WARNING: PVRTC texture format is not supported, decompressing texture\n";
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return "WARNING: DXT texture format is not supported, decompressing texture\n";
    if (format == 34)
        return "WARNING: ETC texture format is not supported, decompressing texture\n";
    if (format == 35 || format == 36)
        return "WARNING: ATC texture format is not supported, decompressing texture\n";
    return nullptr;
}

bool DriverTakesFormat(int format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A number inside the capability array is answered by that array alone; the family flags below
    // decide only for numbers outside it.
    if (format >= 0 && format < GraphicsCaps::kTextureFormatCount)
        return caps.supportsTextureFormat[format];
    if (format >= 30 && format <= 33)
        return caps.gles.hasPVRTC;
    if (format == 34)
        return caps.gles.hasETC1;
    if (format == 35 || format == 36)
        return caps.gles.hasATC;
    return format == kTexFormatBGRA32 && caps.gles.hasBGRATextures;
}
} // namespace

// The result points into the static table, so it stays valid and must not be freed. A non-null row
// may still have GL format 0, which callers have to check.
const GLES20TextureFormat* GetGLES20TextureFormat(int format)
{
    for (const GLES20TextureFormatRow& row : kGLES20TextureFormats)
        if (row.engineFormat == format)
            return &row.gl;
    return nullptr;
}

GLES20UploadChoice ChooseGLES20UploadFormat(int format)
{
    const bool compressed = IsCompressedUpload(format);
    const GLES20TextureFormat* gl = GetGLES20TextureFormat(format);
    // All three conditions are needed: a row, a GL format in it and driver support. ARGB 4444 has
    // a row without a GL format, so it goes on to its fallback RGBA 4444 whatever the driver
    // reports.
    if (gl != nullptr && gl->format != 0 && DriverTakesFormat(format))
        return {format, compressed, false};
    if (compressed)
    {
        if (const char* warning = DecompressWarning(format))
            ConsolePrintf("%s", warning);
    }
    // DXT5 on a driver without it yields RGBA 32 with compressed false and decompress true; a
    // number without a row also yields RGBA 32. The fallback itself is not tested against the
    // driver here.
    const int fallback =
        gl != nullptr && gl->fallbackFormat != 0 ? gl->fallbackFormat : int(kTexFormatRGBA32);
    return {fallback, false, compressed};
}
