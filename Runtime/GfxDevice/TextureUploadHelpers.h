#pragma once
// What every device's texture upload shares: whether data must be decompressed on the processor, the
// levels to skip and the size to shrink to for the maximum texture size and the video memory, RGBM
// decoding, level conversion and the walk from one level to the next. Devices keep only what their
// graphics interface needs (creating, locking and sending levels).

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>
#include <vector>

class ImageReference;

enum
{
    kTexUsageRGBMEncoded = 2 // colour stored as RGBM: the colour times alpha times 8
};

// Whether the format is DXT and whether its data must be decompressed on the processor; usageMode
// becomes 0 unless it is RGBM and the device keeps that mode (with two texture units or fewer, or
// without RGBM lightmap sampling).
void CheckCompressedTextureUpload(int format, int& usageMode, int colorSpace, bool& outIsDXT,
                                  bool& outDecompress);

// Levels past the 1x1 one are never a texture's: a mip count is bounded by the size's bit count, so a
// huge count from the data does not make the uploads loop for billions of levels.
int BoundUploadMipCount(int mipCount, int width, int height, int depth);

// Whether `levels` levels of the format from width x height on, after `offset` bytes, lie inside
// dataSize bytes. Logs the error "<what>: texture data too short (…)" when they do not (also for a negative
// size).
bool HasUploadLevelData(int dataSize, size_t offset, int width, int height, int format, int levels,
                        const char* what);

// The levels of a 2D upload: skips the requested levels (at most to the last one; DXT data never to a
// level below 4 pixels), then, while the texture is larger than the maximum texture size or its memory
// estimate exceeds 40 percent of the video memory left over (usedMemoryKB already taken; the memory test
// is skipped for Alpha8), logs the reduction, skips one more level when there is one and halves the
// texture size, down to 4x4. data, width and height move to the first level used; the texture size may
// end smaller than that level when no level was left to skip. Returns whether it had to shrink at all.
// The data must hold every level (HasUploadLevelData from level 0).
bool ComputeUploadMipRange(int requestedSkip, int sourceFormat, int uploadFormat, int mipCount, bool isDXT,
                           int usedMemoryKB, const UInt8*& data, int& width, int& height, int& outFirstLevel,
                           int& outLastLevel, int& outTextureWidth, int& outTextureHeight, int& outMemoryKB);

// Moves data past one level of the format and halves the data's and the texture's sizes, each at least 1.
void AdvanceUploadMipLevel(int format, const UInt8*& data, int& width, int& height, int& textureWidth,
                           int& textureHeight);

// Each colour channel times alpha × 8 / 255, clamped at 255; alpha becomes 255. Pixels of 32-bit RGBA,
// rows rowBytes apart.
void DecodeRGBMPixels(UInt8* pixels, int width, int height, int rowBytes);

// Decompresses one DXT level into buffer as 32-bit RGBA rows of width pixels (outRowBytes apart; the
// buffer holds at least one 4x4 block) and decodes RGBM for that usage mode. False for data that is not
// DXT.
bool DecompressUploadLevel(int width, int height, int format, const UInt8* data, std::vector<UInt8>& buffer,
                           int& outRowBytes, int usageMode);

// Writes the source level into the destination (which may be another format and, for blitMode, size)
// when the level needs more than a plain conversion: RGBM decoding (usage mode 2) or colour space 2.
// The RGBM decoding runs in 32-bit RGBA, through `temporary` unless the destination is RGBA32. False,
// with nothing written, when a plain blit will do (usage mode 0, colour space not 2).
bool ConvertUploadLevel(const ImageReference& destination, const ImageReference& source, int blitMode,
                        int usageMode, int colorSpace, std::vector<UInt8>& temporary);
