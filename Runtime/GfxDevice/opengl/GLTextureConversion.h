#pragma once
// What a texture upload does to data that OpenGL cannot take as it is: DXT data decompressed where the
// driver lacks S3TC (or the data must be decoded), RGBM-encoded colour decoded, and pixels converted to
// the format the driver takes (without BGRA and packed-pixel uploads). The decisions and conversions
// themselves are the devices' shared upload helpers.

#include "Runtime/GfxDevice/TextureUploadHelpers.h"

#include <vector>

// One level of width x height pixels of the format as packed rows of uploadFormat: decompressed (DXT
// only, into 32-bit RGBA, which uploadFormat must then be) or converted, and RGBM-decoded for that usage
// mode. False, with nothing written, for data nothing here decodes.
bool ConvertGLUploadLevel(const UInt8* source, int width, int height, int format, int uploadFormat,
                          bool decompress, int usageMode, std::vector<UInt8>& out);
