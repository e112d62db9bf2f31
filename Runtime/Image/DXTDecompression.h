#pragma once
// The software DXT1/DXT3/DXT5 decoder, for wherever compressed pixels must be seen on the CPU.

#include "Runtime/Math/Color.h"

// Decodes a width x height image of row-major 4x4 blocks, top-left block first, into 32-bit pixels
// whose rows are destinationWidth apart; every block fills a whole 4x4 square, so the destination must
// hold whole blocks. False for any format other than the three DXT formats.
bool DecompressDXTImage(int format, int width, int height, const UInt8* blocks, int destinationWidth,
                        int destinationHeight, ColorRGBA32* destination);
