#pragma once
// CPU block encoder for DXT1 and DXT5: a principal-axis endpoint search, index matching with
// optional error diffusion and one least-squares refinement per block.

#include "Runtime/Utilities/BaseTypes.h"

// Compresses width x height RGBA32 pixels (rows of `width` pixels) into ((width+3)/4)·((height+3)/4)
// blocks of 8 bytes (DXT1) or 16 bytes (DXT5: the alpha block, then the colour block). highQuality
// dithers the colours before the endpoint search and the index matching.
void CompressImageDXT(int width, int height, const UInt8* source, UInt8* destination, bool dxt5,
                      bool highQuality);
