/*
 * Packs values into a growing byte buffer bit by bit and takes them out again in the same order.
 * Values go through WriteBits and ReadBits, except that byte blocks starting on a byte boundary
 * are copied whole. Writing advances m_BitsUsed and reading advances m_ReadOffset, two separate
 * positions in one buffer. Nothing records types or widths, so a reader must ask for the same
 * sequence the writer wrote.
 */
#include "Platform/NetworkKit/BitStream.h"

#include <cstring>

BitStream::BitStream(const void* data, size_t byteCount)
    : m_Data(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + byteCount),
      m_BitsUsed(byteCount * 8)
{
}

void BitStream::Reset()
{
    // The bytes stay allocated for the next packet; writing a byte's first bit overwrites it.
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

void BitStream::GrowTo(size_t bitCount)
{
    // Rounds up to whole bytes and at least doubles when it must grow: with 4 bytes held, 33 bits
    // need 5 and the buffer becomes 8. The vector can thus be longer than the bytes in use.
    const size_t bytes = (bitCount + 7) / 8;
    if (bytes > m_Data.size())
        m_Data.resize(bytes < 2 * m_Data.size() ? 2 * m_Data.size() : bytes);
}

void BitStream::WriteBits(UInt64 value, int bitCount)
{
    GrowTo(m_BitsUsed + size_t(bitCount));
    while (bitCount > 0)
    {
        const int freeInByte = 8 - int(m_BitsUsed & 7);
        const int take = bitCount < freeInByte ? bitCount : freeInByte;
        // Takes the highest bits still unwritten. Ten bits of 0x2A5 starting at bit 3: 10101 fills
        // the first byte, then 00101 lands at the top of the next one as 0x28.
        const UInt8 chunk = UInt8((value >> (bitCount - take)) & ((1u << take) - 1));
        UInt8& byte = m_Data[m_BitsUsed >> 3];
        // A byte's first bit starts it afresh, so its unwritten low bits are always 0.
        byte = UInt8((freeInByte == 8 ? 0 : byte) | (chunk << (freeInByte - take)));
        m_BitsUsed += size_t(take);
        bitCount -= take;
    }
}

bool BitStream::ReadBits(UInt64& value, int bitCount)
{
    if (GetNumberOfUnreadBits() < size_t(bitCount))
        return false;
    UInt64 result = 0;
    while (bitCount > 0)
    {
        const int leftInByte = 8 - int(m_ReadOffset & 7);
        const int take = bitCount < leftInByte ? bitCount : leftInByte;
        const UInt8 chunk = UInt8((m_Data[m_ReadOffset >> 3] >> (leftInByte - take)) & ((1u << take) - 1));
        result = (result << take) | chunk;
        m_ReadOffset += size_t(take);
        bitCount -= take;
    }
    value = result;
    return true;
}

void BitStream::WriteFloat(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteUInt32(bits);
}

void BitStream::WriteBitField(UInt32 value, int bitCount)
{
    for (; bitCount >= 8; bitCount -= 8, value >>= 8)
        WriteBits(value & 0xFF, 8);
    // The high-order rest: for 0x2A5 in 10 bits, 0xA5 has gone out and 2 follows in two bits. A
    // width that is a multiple of 8 ends in a zero-bit write, which does nothing.
    WriteBits(value, bitCount);
}

void BitStream::WriteBytes(const void* data, size_t byteCount)
{
    if (byteCount == 0)
        return;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    if ((m_BitsUsed & 7) == 0)
    {
        GrowTo(m_BitsUsed + byteCount * 8);
        std::memcpy(m_Data.data() + m_BitsUsed / 8, bytes, byteCount);
        m_BitsUsed += byteCount * 8;
        return;
    }
    for (size_t i = 0; i < byteCount; ++i)
        WriteBits(bytes[i], 8);
}

namespace
{
template <class T> bool ReadWholeValue(BitStream& stream, T& value)
{
    UInt64 bits;
    if (!stream.ReadBits(bits, int(sizeof(T) * 8)))
        return false;
    value = T(bits);
    return true;
}
} // namespace

bool BitStream::ReadBool(bool& value)
{
    UInt64 bit;
    if (!ReadBits(bit, 1))
        return false;
    value = bit != 0;
    return true;
}

bool BitStream::ReadUInt8(UInt8& value)
{
    return ReadWholeValue(*this, value);
}
bool BitStream::ReadUInt16(UInt16& value)
{
    return ReadWholeValue(*this, value);
}
bool BitStream::ReadSInt16(SInt16& value)
{
    return ReadWholeValue(*this, value);
}
bool BitStream::ReadUInt32(UInt32& value)
{
    return ReadWholeValue(*this, value);
}
bool BitStream::ReadSInt32(SInt32& value)
{
    return ReadWholeValue(*this, value);
}
bool BitStream::ReadUInt64(UInt64& value)
{
    return ReadBits(value, 64);
}

bool BitStream::ReadFloat(float& value)
{
    UInt32 bits;
    if (!ReadUInt32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool BitStream::ReadBitField(UInt32& value, int bitCount)
{
    // Checking the full width up front lets the reads below ignore their results and keeps a short
    // field from being half consumed.
    if (GetNumberOfUnreadBits() < size_t(bitCount))
        return false;
    UInt32 result = 0;
    int shift = 0;
    UInt64 part = 0;
    for (; bitCount >= 8; bitCount -= 8, shift += 8)
    {
        ReadBits(part, 8);
        result |= UInt32(part) << shift;
    }
    ReadBits(part, bitCount);
    // After a 32-bit field shift is 32, and shifting a UInt32 that far is undefined, hence the
    // test for leftover bits.
    value = result | (bitCount > 0 ? UInt32(part) << shift : 0);
    return true;
}

bool BitStream::ReadBytes(void* data, size_t byteCount)
{
    // Dividing avoids the overflow byteCount * 8 could have for a huge count; 15 unread bits hold
    // one whole byte.
    if (GetNumberOfUnreadBits() / 8 < byteCount)
        return false;
    if (byteCount == 0)
        return true;
    UInt8* bytes = static_cast<UInt8*>(data);
    if ((m_ReadOffset & 7) == 0)
    {
        std::memcpy(bytes, m_Data.data() + m_ReadOffset / 8, byteCount);
        m_ReadOffset += byteCount * 8;
        return true;
    }
    UInt64 part = 0;
    for (size_t i = 0; i < byteCount; ++i)
    {
        ReadBits(part, 8);
        bytes[i] = UInt8(part);
    }
    return true;
}

bool BitStream::SkipBits(size_t bitCount)
{
    if (GetNumberOfUnreadBits() < bitCount)
        return false;
    m_ReadOffset += bitCount;
    return true;
}
