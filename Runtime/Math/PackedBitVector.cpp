/*
 * Packs integers, floats and quaternions into byte vectors at a fixed number of bits per item and
 * reads them back. The integer and float packers settle the bit size, size and zero the bytes,
 * then stream the items through a BitCursor. Their unpackers test the stored sizes with
 * BitStreamFits before reading in the same order. Quaternions need no cursor, since each fills one
 * 32-bit word. Floats and quaternion components are truncated to their grid, so a round trip loses
 * precision.
 */
#include "Runtime/Math/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// A width of 32 is a case of its own because shifting a 32-bit value by 32 is undefined. Width 0
// gives 0 and width 10 gives 1023.
UInt32 BitMask(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// Rounds up to whole bytes: 5 items of 3 bits are 15 bits and take 2 bytes. The 64-bit operands
// keep the product of a large item count from wrapping.
UInt64 BytesForBits(UInt64 items, UInt64 bitSize)
{
    return (items * bitSize + 7) / 8;
}

// Streams items of a fixed bit size into or out of a byte vector, least significant bit first.
class BitCursor
{
public:
    explicit BitCursor(int bitSize) : m_BitSize(bitSize) {}

    // Bits are ORed in, so the vector must already have its full size and be zeroed. An item is
    // split at byte borders: 10 bits starting at bit 6 go as 2 bits into this byte and 8 into the
    // next.
    void Write(std::vector<UInt8>& data, UInt32 value)
    {
        for (int done = 0; done < m_BitSize;)
        {
            const int take = std::min(8 - m_Bit, m_BitSize - done);
            data[m_Byte] |= UInt8(((value >> done) & BitMask(take)) << m_Bit);
            Advance(take);
            done += take;
        }
    }
    UInt32 Read(const std::vector<UInt8>& data)
    {
        // One unaligned 8-byte load holds any item (at most 32 bits after a 7-bit offset); the last
        // bytes of the vector are gathered one by one.
        UInt64 window = 0;
        if (m_Byte + sizeof(window) <= data.size())
            std::memcpy(&window, data.data() + m_Byte, sizeof(window));
        else
            for (size_t i = m_Byte; i < data.size(); ++i)
                window |= UInt64(data[i]) << (8 * (i - m_Byte));
        // The mask drops the bits of the following items that came along in the window. A bit size
        // of 0 yields 0 and moves nothing.
        const UInt32 value = UInt32((window >> m_Bit) & BitMask(m_BitSize));
        Advance(m_BitSize);
        return value;
    }

private:
    // Keeps m_Bit in 0 to 7, which Write and Read rely on: from bit 6, advancing by 10 makes 16,
    // so two bytes on at bit 0.
    void Advance(int bits)
    {
        m_Bit += bits;
        m_Byte += size_t(m_Bit / 8);
        m_Bit %= 8;
    }

    int m_BitSize;
    size_t m_Byte = 0;
    int m_Bit = 0;
};

template <class T> void PackIntegers(PackedBitVector& vector, const T* values, UInt32 count)
{
    UInt32 maxValue = 0;
    for (UInt32 i = 0; i < count; ++i)
        maxValue = std::max<UInt32>(maxValue, values[i]);
    // Finds the smallest width whose power of two exceeds the maximum: 5 needs 3 bits, 8 needs 4.
    // If the values are all zero, or there are none, the width is 0 and no bytes are stored. The
    // shift is done in 64 bits.
    int bits = 0;
    while (bits < 32 && (UInt64(1) << bits) <= maxValue)
        ++bits;
    vector.m_NumItems = count;
    vector.m_BitSize = UInt8(bits);
    vector.m_Data.assign(size_t(BytesForBits(count, UInt64(bits))), 0);
    BitCursor cursor(bits);
    for (UInt32 i = 0; i < count; ++i)
        cursor.Write(vector.m_Data, values[i]);
}

template <class T> bool UnpackIntegers(const PackedBitVector& vector, T* out)
{
    if (!vector.IsConsistent())
        return false;
    BitCursor cursor(vector.m_BitSize);
    for (UInt32 i = 0; i < vector.m_NumItems; ++i)
        out[i] = T(cursor.Read(vector.m_Data));
    return true;
}

// The byte count must match exactly, so surplus bytes are refused as well as missing ones. This
// lets the unpackers read every item without a check of their own.
bool BitStreamFits(UInt32 items, int bitSize, size_t bytes)
{
    return bitSize <= 32 && BytesForBits(items, UInt64(bitSize)) == bytes;
}
} // namespace

// ---- PackedBitVector -------------------------------------------------------------------------------

void PackedBitVector::PackInts(const UInt32* values, UInt32 count)
{
    PackIntegers(*this, values, count);
}
void PackedBitVector::PackInts(const UInt16* values, UInt32 count)
{
    PackIntegers(*this, values, count);
}
bool PackedBitVector::UnpackInts(UInt32* out) const
{
    return UnpackIntegers(*this, out);
}
bool PackedBitVector::UnpackInts(UInt16* out) const
{
    return UnpackIntegers(*this, out);
}
bool PackedBitVector::IsConsistent() const
{
    return BitStreamFits(m_NumItems, m_BitSize, m_Data.size());
}

// ---- PackedBitVectorFloat --------------------------------------------------------------------------

void PackedBitVectorFloat::PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount,
                                      int bitSize, bool adjustBitSize)
{
    auto chunk = [&](int c) {
        return reinterpret_cast<const float*>(reinterpret_cast<const UInt8*>(data) + size_t(c) * chunkStride);
    };
    // Starting from opposite infinities lets the first number replace both. A NaN fails both
    // comparisons and leaves the limits alone.
    float minValue = std::numeric_limits<float>::infinity();
    float maxValue = -std::numeric_limits<float>::infinity();
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            minValue = std::min(minValue, chunk(c)[i]);
            maxValue = std::max(maxValue, chunk(c)[i]);
        }
    // With no items the limits are still infinite, so range and start are set to 0 instead.
    m_NumItems = UInt32(itemCountInChunk * chunkCount);
    m_Range = m_NumItems != 0 ? maxValue - minValue : 0.0f;
    m_Start = m_NumItems != 0 ? minValue : 0.0f;
    // A zero range keeps the requested size; a tiny one never drives it below 0.
    if (adjustBitSize && m_Range > 0.0f)
        bitSize += int(std::ceil(std::log(m_Range) / std::log(2.0f)));
    // A range of 5 turns 10 requested bits into 13, and 0.3 turns them into 9, which keeps the
    // step size roughly constant. The upper limit matters too: 30 bits with a range of 100 would
    // ask for 37.
    bitSize = std::clamp(bitSize, 0, 32);
    m_BitSize = UInt8(bitSize);
    m_Data.assign(size_t(BytesForBits(m_NumItems, UInt64(bitSize))), 0);

    const float scale = 1.0f / m_Range;
    // Held in double because a float would round the 32-bit mask up to 2^32, and an input of 1
    // would then overflow the conversion to UInt32. That conversion truncates: with 8 bits over 0
    // to 2, the value 1 gives 127.5, is stored as 127 and unpacks to about 0.996.
    const double mask = double(BitMask(bitSize));
    BitCursor cursor(bitSize);
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            float v = (chunk(c)[i] - m_Start) * scale;
            v = v > 0.0f ? std::min(v, 1.0f) : 0.0f; // NaN of a zero range becomes 0 too
            cursor.Write(m_Data, bitSize == 0 ? 0u : UInt32(mask * double(v)));
        }
}

bool PackedBitVectorFloat::UnpackFloats(float* out, int itemCountInChunk, int chunkStride, int start,
                                        int chunkCount) const
{
    if (!IsConsistent() || itemCountInChunk <= 0 || start < 0)
        return false;
    // The default count ignores start. With 10 items in chunks of 3 it is 3 chunks, so a start of
    // 1 still fits but a start of 2 makes the next test fail.
    if (chunkCount < 0)
        chunkCount = int(m_NumItems / UInt32(itemCountInChunk));
    if (UInt64(start) + UInt64(chunkCount) * UInt64(itemCountInChunk) > m_NumItems)
        return false;
    const float inverseRange = 1.0f / m_Range;
    // This is the mask divided by the range. A zero range makes it infinite, so the quotient below
    // is 0 and each item unpacks to m_Start.
    const long double divisor = (long double)BitMask(m_BitSize) * (long double)inverseRange;
    BitCursor cursor(m_BitSize);
    for (int skipped = 0; skipped < start; ++skipped)
        cursor.Read(m_Data);
    for (int c = 0; c < chunkCount; ++c)
    {
        float* dest = reinterpret_cast<float*>(reinterpret_cast<UInt8*>(out) + size_t(c) * chunkStride);
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            const UInt32 bits = cursor.Read(m_Data);
            // Without bits there is nothing beyond the start.
            dest[i] = m_BitSize == 0 ? m_Start : float((long double)m_Start + (long double)bits / divisor);
        }
    }
    return true;
}

bool PackedBitVectorFloat::IsConsistent() const
{
    return BitStreamFits(m_NumItems, m_BitSize, m_Data.size());
}

// ---- PackedQuatVector ------------------------------------------------------------------------------

namespace
{
// The three kept components share 29 bits, after 2 for the index and 1 for the sign. The one
// cyclically after the largest gets 9: if w was dropped, that is x.
int QuatComponentBits(int component, int largest)
{
    return component == (largest + 1) % 4 ? 9 : 10;
}
} // namespace

void PackedQuatVector::PackQuats(const Quaternionf* quats, UInt32 count)
{
    m_NumItems = count;
    m_Data.assign(size_t(count) * 4, 0);
    for (UInt32 q = 0; q < count; ++q)
    {
        const float c[4] = {quats[q].x, quats[q].y, quats[q].z, quats[q].w};
        // The strict comparison keeps the lowest index on a tie. Dropping the largest component
        // keeps the rebuilt one well away from zero, where the square root would magnify errors.
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::abs(c[i]) > std::abs(c[largest]))
                largest = i;
        // Bits 0 and 1 hold the index and bit 2 the sign, which the square root in UnpackQuats
        // cannot recover. The kept components follow from bit 3 in x, y, z, w order.
        UInt32 word = UInt32(largest) | (c[largest] < 0.0f ? 4u : 0u);
        int shift = 3;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = QuatComponentBits(i, largest);
            // Maps -1..1 to 0..1; the clamp stops a component slightly outside from spilling into
            // its neighbour's bits. With 10 bits, 0 is stored as 511 and comes back as about
            // -0.001.
            const float v = std::clamp((c[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
            word |= UInt32(v * float(BitMask(bits))) << shift;
            shift += bits;
        }
        for (int b = 0; b < 4; ++b)
            m_Data[size_t(q) * 4 + size_t(b)] = UInt8(word >> (8 * b));
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* out) const
{
    if (UInt64(m_NumItems) * 4 != m_Data.size())
        return false;
    for (UInt32 q = 0; q < m_NumItems; ++q)
    {
        UInt32 word = 0;
        for (int b = 0; b < 4; ++b)
            word |= UInt32(m_Data[size_t(q) * 4 + size_t(b)]) << (8 * b);
        const int largest = int(word & 3u);
        float c[4];
        float sum = 0.0f;
        int shift = 3;
        // Must visit the components in the order and with the widths of PackQuats, as only the
        // running shift locates each field.
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = QuatComponentBits(i, largest);
            c[i] = float((word >> shift) & BitMask(bits)) / (0.5f * float(BitMask(bits))) - 1.0f;
            sum += c[i] * c[i];
            shift += bits;
        }
        // Quantisation can push the sum past 1.
        c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (word & 4u)
            c[largest] = -c[largest];
        out[q] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
    return true;
}
