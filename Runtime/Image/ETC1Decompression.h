#pragma once
// The software ETC1 decoder, for drivers without ETC1 textures.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

// Decodes a width x height image of row-major 4x4 blocks (top-left block first) into width x height
// RGBA pixels of four bytes, alpha 255. False, writing nothing, when size holds fewer bytes than the
// image's blocks or a side is not positive.
bool DecodeETC1Image(const UInt8* blocks, size_t size, int width, int height, UInt8* outRGBA);
