#pragma once
// The frame of every checked message reader: the identifier must match and the fields must all read,
// else the stream is rewound, so a failed read consumes nothing.

#include "Platform/NetworkKit/BitStream.h"

template <class ReadFields> bool ReadMessage(BitStream& stream, UInt8 id, ReadFields readFields)
{
    const size_t start = stream.GetReadOffset();
    UInt8 read = 0;
    if (stream.ReadUInt8(read) && read == id && readFields())
        return true;
    stream.SetReadOffset(start);
    return false;
}
