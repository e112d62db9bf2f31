#pragma once
// Helpers of the wire-format tests: a written stream's bytes, and a reader over some of them.

#include "Platform/NetworkKit/BitStream.h"

#include <vector>

inline std::vector<int> WrittenBytes(const BitStream& stream)
{
    return std::vector<int>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A stream to read holding the first byteCount bytes of the written one.
inline BitStream ReaderOf(const BitStream& written, size_t byteCount)
{
    return BitStream(written.GetData(), byteCount);
}

inline BitStream ReaderOf(const BitStream& written)
{
    return ReaderOf(written, written.GetNumberOfBytesUsed());
}
