#pragma once
// What a texture upload does to data that OpenGL cannot take as it is: DXT data decompressed where the
// driver lacks S3TC (or the data must be decoded), RGBM-encoded colour decoded, and pixels converted to
// the format the driver takes (without BGRA and packed-pixel uploads).

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

enum
{
    kTexUsageRGBMEncoded = 2 // colour stored as RGBM: the colour times alpha times 8
};

// Whether the format is DXT and whether its data must be decompressed on the processor; usageMode
// becomes 0 unless it is RGBM and the device keeps that mode (with two texture units or fewer, or
// without RGBM lightmap sampling).
void CheckCompressedTextureUpload(int format, int& usageMode, int colorSpace, bool& outIsDXT,
                                  bool& outDecompress);

// Each colour channel times alpha × 8 / 255, clamped at 255; alpha becomes 255. Pixels of 32-bit RGBA.
void DecodeRGBMPixels(UInt8* pixels, size_t pixelCount);

// One level of width x height pixels of the format as pixels of uploadFormat: decompressed (DXT only,
// into 32-bit RGBA, which uploadFormat must then be) or converted, and RGBM-decoded for that usage
// mode. False, with nothing written, for data nothing here decodes.
bool ConvertUploadLevel(const UInt8* source, int width, int height, int format, int uploadFormat,
                        bool decompress, int usageMode, std::vector<UInt8>& out);
