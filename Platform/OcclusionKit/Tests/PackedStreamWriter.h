#pragma once

// Packed occlusion streams for tests, written bit by bit: one tile of a few cells and objects.

#include "Platform/OcclusionKit/PackedOcclusionStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace occlusiontest
{
// Bits least significant first into consecutive bytes.
class BitWriter
{
public:
    BitWriter& Put(uint32_t value, int width)
    {
        for (int bit = 0; bit < width; ++bit, ++m_Bits)
        {
            if (m_Bits % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> bit) & 1) << (m_Bits % 8));
        }
        return *this;
    }
    BitWriter& PutFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Put(bits, 32);
    }
    std::vector<unsigned char> bytes;

private:
    size_t m_Bits = 0;
};

// A stream's contents; the matrix, of at most 4 x 4, is the one symbol of its square, decoded by a tree
// whose first branch (one bit 1) is that symbol.
struct StreamDescription
{
    uint32_t columns = 2, cells = 2;
    std::vector<int> leafToCell{0, 1};
    std::vector<int> objectToColumn{1, 0};
    std::vector<uint32_t> objectIndexMap{7, 3};
    int side2Symbol = 0x9, side4Symbol = 0;
    uint32_t version = 5;
    uint32_t rootAxis = 0, firstChild = 1;
    float bounds[6] = {0, 0, 0, 1, 1, 1}; // minimum, maximum
    float split = 0.5f;                   // of the root, along rootAxis
};

inline void PutOptional(BitWriter& writer, const std::vector<int>& values)
{
    writer.Put(8, 5);
    for (int value : values)
    {
        writer.Put(value >= 0, 1);
        if (value >= 0)
            writer.Put(uint32_t(value), 8);
    }
}

// A tree of two leaves: bit 1 decodes the symbol, bit 0 decodes 0.
inline void PutTwoLeafTree(BitWriter& writer, int symbol)
{
    writer.Put(1, 1).Put(1, 1).Put(0, 1).Put(uint32_t(symbol), 8).Put(0, 1).Put(0, 8);
}

// The tree: an inner root split along rootAxis, its two children leaves 0 and 1.
inline std::vector<unsigned char> Stream(const StreamDescription& d)
{
    BitWriter writer;
    writer.Put(kPackedOcclusionMagic, 32).Put(d.version, 16).Put(8, 5);
    writer.Put(d.columns, 8).Put(d.cells, 8).Put(uint32_t(d.objectToColumn.size()), 8);
    writer.Put(uint32_t(d.leafToCell.size()), 8);
    writer.Put(uint32_t(d.objectIndexMap.size()), 32).Put(3, 32).Put(0, 32).Put(0, 32);
    PutOptional(writer, d.leafToCell);
    PutOptional(writer, d.objectToColumn);
    writer.Put(8, 6);
    for (uint32_t index : d.objectIndexMap)
        writer.Put(index, 8);
    if (d.columns * d.cells > 0)
    {
        PutTwoLeafTree(writer, d.side2Symbol);
        PutTwoLeafTree(writer, d.side4Symbol);
        writer.Put(0, 1); // no tree for larger squares
        // The one square of side 2 or 4 (matrices up to 4 x 4): its symbol.
        writer.Put(1, 1);
    }
    for (float bound : d.bounds)
        writer.PutFloat(bound);
    writer.Put(0, 1).Put(d.firstChild, 32).Put(2, 32).Put(d.rootAxis, 2).PutFloat(-d.split);
    writer.Put(1, 1).Put(0, 32);
    writer.Put(1, 1).Put(1, 32);
    return writer.bytes;
}

} // namespace occlusiontest
