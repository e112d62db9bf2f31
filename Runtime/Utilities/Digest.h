#pragma once
// CRC-32 (the standard one of zlib and PNG) and the SHA-1 digest as text.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstddef>

// CRCDone(CRCFeed(CRCBegin(), data, length)); feeding the data in pieces gives the same result.
inline UInt32 CRCBegin()
{
    return 0xFFFFFFFFu;
}
UInt32 CRCFeed(UInt32 crc, const void* data, size_t length);
inline UInt32 CRCDone(UInt32 crc)
{
    return ~crc;
}

// SHA-1 of the bytes as 40 lower-case hexadecimal digits; empty (after a printed message) when the
// digest cannot be computed.
EngineString GenerateHash(const void* data, size_t length);
