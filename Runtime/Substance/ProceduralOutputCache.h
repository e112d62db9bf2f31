#pragma once
// The files of the procedural output cache (ProceduralOutputCache.cpp): a 16-byte little-endian head (a
// pointer slot always written 0, width and height in 16 bits, kit pixel format, channel order, mip count
// with 0 for the full chain, one byte not read, the data size in 32 bits), then the data of every level.
#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Runtime/Utilities/BaseTypes.h"

const size_t kOutputCacheHeadSize = 16;

// Reads the head into record (no data yet) and size: false when it describes no output (zero sizes, more
// levels than the chain has), or a data size other than its levels' in the texture's upload format, or
// other than what the file holds after the head.
bool ParseOutputCacheHead(const UInt8* head, int uploadFormat, UInt64 fileLength, SubstanceTexture& record,
                          UInt32& size);
