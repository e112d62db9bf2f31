#pragma once
// How each engine texture format goes up to OpenGL ES 2.0: the GL format (also the internal format), its
// sRGB form, the pixel type (0 for compressed data), and the format the data is converted to when the GL
// format is missing or the driver lacks it.

#include "Runtime/Utilities/BaseTypes.h"

struct GLES20TextureFormat
{
    unsigned format; // 0: none
    unsigned srgbFormat;
    unsigned type;      // 0: compressed
    int fallbackFormat; // engine format; 0: none
};

// Null for a format with no GL form.
const GLES20TextureFormat* GetGLES20TextureFormat(int format);

// What an upload of the format sends: the format itself, or, when it has no GL form or the driver lacks
// it, its fallback (RGBA 32 when it has none), with compressed data then decompressed on the processor
// (the warning of its family is printed).
struct GLES20UploadChoice
{
    int uploadFormat;
    bool compressed;
    bool decompress;
};
GLES20UploadChoice ChooseGLES20UploadFormat(int format);

// The upload's format, with "Format not supported: N!" when even its fallback has no GL form (false).
bool ChooseGLESUpload(int format, GLES20UploadChoice& outChoice);
// Sends the 2D levels of the source to the bound GL_TEXTURE_2D from level skipMipLevels on (levels above
// the driver's largest size left out and the next taking their place), converted or decompressed as the
// choice says; data too short for its levels logs an error. Shared by both ES devices.
void UploadGLESTexture2DLevels(const UInt8* srcData, int srcSize, int width, int height, int format,
                               int mipCount, int skipMipLevels, const GLES20UploadChoice& choice, bool srgb);
// Wrap, filters and anisotropy of the texture bound to target.
void ApplyGLESSamplerParams(unsigned target, int filterMode, int wrapMode, int anisoLevel, bool hasMipMaps);
// Sends a rectangle of one level to the bound GL_TEXTURE_2D, converted into the choice's format.
void UploadGLESSubRectangle(const UInt8* srcData, int mipLevel, int x, int y, int width, int height,
                            int format, const GLES20UploadChoice& choice, bool srgb);
