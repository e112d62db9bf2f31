/*
 * Encodes and decodes addresses, vectors, rotations, strings and byte arrays on a bit stream. Each
 * writer has a reader that takes the fields in the same order, so the two must change together.
 * Readers answer false on failure, but not all of them rewind the stream or leave the output
 * untouched.
 */
#include "Runtime/Network/NetworkWireValues.h"

#include "Platform/NetworkKit/StringCompressor.h"

void WriteSystemAddress(BitStream& stream, const SystemAddress& address)
{
    stream.WriteUInt32(~address.binaryAddress);
    stream.WriteUInt16(address.port);
}

bool ReadSystemAddress(BitStream& stream, SystemAddress& address)
{
    // Checked up front, so a short stream loses no bits and the address keeps its value.
    if (stream.GetNumberOfUnreadBits() < 48)
        return false;
    UInt32 complemented;
    stream.ReadUInt32(complemented);
    address.binaryAddress = ~complemented;
    return stream.ReadUInt16(address.port);
}

void WriteVector3(BitStream& stream, const Vector3f& value)
{
    for (int i = 0; i < 3; ++i)
        stream.WriteFloat(value[i]);
}

bool ReadVector3(BitStream& stream, Vector3f& value)
{
    // Stops at the first failed read, when earlier components may already have been overwritten.
    return stream.ReadFloat(value.x) && stream.ReadFloat(value.y) && stream.ReadFloat(value.z);
}

void WriteQuaternion(BitStream& stream, const Quaternionf& value)
{
    stream.WriteFloat(value.x);
    stream.WriteFloat(value.y);
    stream.WriteFloat(value.z);
    stream.WriteFloat(value.w);
}

bool ReadQuaternion(BitStream& stream, Quaternionf& value)
{
    return stream.ReadFloat(value.x) && stream.ReadFloat(value.y) && stream.ReadFloat(value.z) &&
           stream.ReadFloat(value.w);
}

void WriteWireString(BitStream& stream, const std::string& value)
{
    EncodeString(value, kWireStringLimit, stream);
}

bool ReadWireString(BitStream& stream, std::string& value)
{
    char buffer[kWireStringLimit];
    const bool ok = DecodeString(buffer, sizeof(buffer), stream);
    // Assigned even after a failed decode, so the buffer must hold a terminated string in either
    // case.
    value = buffer;
    return ok;
}

void WriteByteArray(BitStream& stream, const void* data, SInt32 length)
{
    const SInt32 sent = length > 0 ? length : 0;
    stream.WriteSInt32(sent);
    stream.WriteBytes(data, size_t(sent));
}

bool ReadByteArray(BitStream& stream, std::vector<UInt8>& bytes)
{
    const size_t start = stream.GetReadOffset();
    SInt32 length;
    // The division avoids overflow: a length of 12 with 80 bits left is refused, as 80 / 8 is 10,
    // before any memory is taken.
    if (!stream.ReadSInt32(length) || length < 0 || size_t(length) > stream.GetNumberOfUnreadBits() / 8)
    {
        stream.SetReadOffset(start);
        return false;
    }
    bytes.resize(size_t(length));
    return stream.ReadBytes(bytes.data(), bytes.size());
}
