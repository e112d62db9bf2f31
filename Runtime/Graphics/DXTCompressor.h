#pragma once
// CPU block encoder for DXT1 and DXT5: a principal-axis endpoint search, index matching with
// optional error diffusion and one least-squares refinement per block.

#include "Runtime/Utilities/BaseTypes.h"

// Compresses width x height RGBA32 pixels (rows of `width` pixels) into ((width+3)/4)·((height+3)/4)
// blocks of 8 bytes (DXT1) or 16 bytes (DXT5: the alpha block, then the colour block). highQuality
// dithers the colours before the endpoint search and the index matching.
void CompressImageDXT(int width, int height, const UInt8* source, UInt8* destination, bool dxt5,
                      bool highQuality);

// Compresses the first levelCount levels of an RGBA32 mip chain (level i is max(1, width>>i) by
// max(1, height>>i), levels back to back) into the matching DXT1 or DXT5 chain.
void CompressMipChainDXT(int width, int height, int levelCount, const UInt8* source, UInt8* destination,
                         bool dxt5, bool highQuality);
