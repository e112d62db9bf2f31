#pragma once
// Binary round trips for the transfer tests: a value written with StreamedBinaryWrite through a
// CachedWriter into a byte vector, and read back through a CachedReader with StreamedBinaryRead.

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <vector>

template <bool kSwap, class T> dynamic_array<UInt8> WriteValue(T& value, int flags = 0)
{
    dynamic_array<UInt8> bytes;
    MemoryCacherVectorWrite cacher(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(flags).InitWrite(cacher);
    value.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Answers the final position of the reader.
template <bool kSwap, class T> UInt32 ReadValue(const dynamic_array<UInt8>& bytes, T& value, int flags = 0)
{
    MemoryCacherVectorRead cacher(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(flags).InitRead(cacher, 0, UInt32(bytes.size()));
    value.Transfer(reader);
    return reader.GetCachedReader().End();
}

inline dynamic_array<UInt8> Bytes(std::initializer_list<int> values)
{
    dynamic_array<UInt8> bytes;
    for (int v : values)
        bytes.push_back(UInt8(v));
    return bytes;
}

inline std::vector<int> ToVector(const dynamic_array<UInt8>& bytes)
{
    return std::vector<int>(bytes.begin(), bytes.end());
}
