#pragma once
// BitStream: the networking kit's bit stream. Every multiplayer packet is one of these.
//
// Conventions peers rely on:
// - nothing is aligned: each value starts at the bit where the previous one ended;
// - within a byte the first bit written is the most significant one;
// - whole 8/16/32/64-bit values go out most significant byte first (floats as their IEEE-754 bits);
// - odd-width fields (WriteBitField) go out byte by byte from the least significant byte, then the
//   remaining high-order bits, so a 10-bit value is its bits 7..0 followed by bits 9..8.
//
// Reads never run past the written bits: a read that lacks bits answers false and leaves the read
// position where it was.

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

class BitStream
{
public:
    BitStream() = default;
    // A stream to read: a copy of the bytes, every bit of them readable.
    BitStream(const void* data, size_t byteCount);

    // ---- Writing ----
    // The low bitCount bits of value (0..64), most significant first.
    void WriteBits(UInt64 value, int bitCount);
    void WriteBool(bool value) { WriteBits(value ? 1 : 0, 1); }
    void WriteUInt8(UInt8 value) { WriteBits(value, 8); }
    void WriteUInt16(UInt16 value) { WriteBits(value, 16); }
    void WriteSInt16(SInt16 value) { WriteBits(UInt16(value), 16); }
    void WriteUInt32(UInt32 value) { WriteBits(value, 32); }
    void WriteSInt32(SInt32 value) { WriteBits(UInt32(value), 32); }
    void WriteUInt64(UInt64 value) { WriteBits(value, 64); }
    void WriteFloat(float value);
    // An odd-width field of bitCount (1..32) bits, least significant byte first.
    void WriteBitField(UInt32 value, int bitCount);
    void WriteBytes(const void* data, size_t byteCount);

    // ---- Reading ----
    bool ReadBits(UInt64& value, int bitCount);
    bool ReadBool(bool& value);
    bool ReadUInt8(UInt8& value);
    bool ReadUInt16(UInt16& value);
    bool ReadSInt16(SInt16& value);
    bool ReadUInt32(UInt32& value);
    bool ReadSInt32(SInt32& value);
    bool ReadUInt64(UInt64& value);
    bool ReadFloat(float& value);
    bool ReadBitField(UInt32& value, int bitCount);
    bool ReadBytes(void* data, size_t byteCount);
    // Moves the read position forward without looking at the bits.
    bool SkipBits(size_t bitCount);

    // ---- State ----
    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    void SetReadOffset(size_t bitOffset) { m_ReadOffset = bitOffset < m_BitsUsed ? bitOffset : m_BitsUsed; }
    const UInt8* GetData() const { return m_Data.data(); }
    void Reset();

private:
    void GrowTo(size_t bitCount);

    std::vector<UInt8> m_Data; // at least the bytes used; unwritten bits of the last used byte are 0
    size_t m_BitsUsed = 0;     // bits written
    size_t m_ReadOffset = 0;   // next bit to read; never beyond m_BitsUsed
};
