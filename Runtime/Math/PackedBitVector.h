#pragma once
// Bit-packed containers of compressed meshes and animation curves. Items are written least significant
// bit first with no gap between them: item k occupies the bits from k * bitSize on, bit p being bit
// (p mod 8) of byte p / 8. The layout, quantisation and rounding are part of the stored data.
//
// Unpacking checks what a file could get wrong (a bit size above 32, fewer bytes than the items need)
// and answers false, writing nothing, instead of reading past the bytes.
//
// The Transfer templates follow the transfer protocol (Runtime/Serialize/TransferFunctions/TransferBase.h)
// without naming it: maths stays below serialization, and the code that transfers a vector includes
// its transfer class.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

// Unsigned integers of up to 32 bits.
class PackedBitVector
{
public:
    UInt32 m_NumItems = 0;
    std::vector<UInt8> m_Data;
    UInt8 m_BitSize = 0; // bits per item, 0 to 32

    // The bit size is the fewest bits that hold the largest value.
    void PackInts(const UInt32* values, UInt32 count);
    void PackInts(const UInt16* values, UInt32 count);
    // out holds m_NumItems values.
    bool UnpackInts(UInt32* out) const;
    bool UnpackInts(UInt16* out) const;
    // A bit size of at most 32 and exactly the bytes the items need.
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Floats quantised to m_BitSize bits over [m_Start, m_Start + m_Range].
class PackedBitVectorFloat
{
public:
    UInt32 m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    std::vector<UInt8> m_Data;
    UInt8 m_BitSize = 0;

    // Reads chunkCount chunks of itemCountInChunk consecutive floats, chunkStride bytes apart (a channel
    // of interleaved vertices is packed in place). With adjustBitSize the size grows by ceil(log2(range)).
    void PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustBitSize);
    // Writes chunks the same way from item `start` on; chunkCount -1: m_NumItems / itemCountInChunk.
    // False, writing nothing, when the data is inconsistent or the chunks reach past m_NumItems.
    bool UnpackFloats(float* out, int itemCountInChunk, int chunkStride, int start = 0, int chunkCount = -1) const;
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Unit quaternions in 32 bits each: the largest component is dropped and rebuilt from the others.
class PackedQuatVector
{
public:
    UInt32 m_NumItems = 0;
    std::vector<UInt8> m_Data; // 4 bytes a quaternion

    void PackQuats(const Quaternionf* quats, UInt32 count);
    bool UnpackQuats(Quaternionf* out) const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
};
