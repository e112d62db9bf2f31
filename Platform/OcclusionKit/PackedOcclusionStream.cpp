/*
 * Turns a bit-packed occlusion stream into a data block of one scene and one tile with
 * uncompressed rows. ReadStream takes the fields strictly in order through one BitReader, whose
 * failure flag stays set, so some loops run on and the flag is tested afterwards. The visibility
 * matrix is a quadtree of prefix-coded symbols, and several objects may share a column;
 * WriteExpandedTile puts the nodes in breadth-first order and gives each object its column's bits.
 * WriteExpandedData joins the blocks, and both public functions that expand a stream run that
 * whole path.
 */
#include "Platform/OcclusionKit/PackedOcclusionStream.h"

#include "Platform/OcclusionKit/OcclusionBlockWriter.h"

#include "Platform/OcclusionKit/OcclusionData.h"
#include "Platform/OcclusionKit/OcclusionTreeCodes.h"

#include <cstring>
#include <vector>

namespace
{
const uint32_t kPackedVersion = 5;
// A prefix-code tree never has more nodes than this.
const int kMaxCodeTreeNodes = 512;
// The tile stores cells and bits per row in 16 bits; the matrix is bounded with them.
const uint32_t kMaxCells = 0xFFFF;
const uint32_t kMaxMappedObjects = 0xFFFF;
const uint64_t kMaxMatrixBits = uint64_t(1) << 27;
const uint64_t kMaxRowWords = uint64_t(1) << 22;

// Bits least significant first from consecutive bytes; reading past the end fails the whole stream.
class BitReader
{
public:
    BitReader(const unsigned char* bytes, size_t size) : m_Bytes(bytes), m_Bits(uint64_t(size) * 8) {}
    // The width may be 0, which takes no bits and gives 0, up to 32. From the byte 0x16, Read(3)
    // gives 6 and Read(2) then gives 2. A read that runs out drops its partial value and returns
    // 0.
    uint32_t Read(int width)
    {
        uint32_t value = 0;
        for (int bit = 0; bit < width; ++bit)
        {
            if (m_Position >= m_Bits)
            {
                m_Failed = true;
                return 0;
            }
            value |= uint32_t((m_Bytes[m_Position >> 3] >> (m_Position & 7)) & 1) << bit;
            ++m_Position;
        }
        return value;
    }
    uint64_t BitsLeft() const { return m_Bits - m_Position; }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }

private:
    const unsigned char* m_Bytes;
    uint64_t m_Bits, m_Position = 0;
    bool m_Failed = false;
};

struct StreamNode
{
    bool leaf;
    uint32_t leafValue, first, second, axis;
    float split;
};

// A prefix-code tree as nodes: inner nodes hold their two subtrees, leaves their symbol.
struct CodeTree
{
    struct Node
    {
        bool leaf;
        uint8_t symbol;
        int first, second;
    };
    std::vector<Node> nodes;
};

struct PackedStream
{
    uint32_t columns = 0, cells = 0, mapped = 0, objectCount = 0, nodeCount = 0;
    std::vector<int32_t> leafToCell, objectToColumn;
    std::vector<uint32_t> objectIndexMap;
    std::vector<uint8_t> matrix; // bit column + row x columns
    float bounds[6] = {};
    std::vector<StreamNode> nodes;
};

// Each value is a presence bit and, when that is 1, width more bits. The width comes from 5 bits
// and is at most 31, so a value read is never negative and cannot be taken for the -1 of an absent
// one.
std::vector<int32_t> ReadOptionalValues(BitReader& reader, uint32_t count)
{
    const int width = int(reader.Read(5));
    std::vector<int32_t> values;
    // An entry takes at least its presence bit, so a larger count is refused before memory is set
    // aside for it.
    if (count > reader.BitsLeft())
    {
        reader.Fail();
        return values;
    }
    values.resize(count, -1);
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i)
        if (reader.Read(1) != 0)
            values[i] = int32_t(reader.Read(width));
    return values;
}

// Reads a subtree in preorder: a 0 bit is a leaf and its 8-bit symbol follows, a 1 bit is an inner
// node followed by its first and second subtrees. A 1 bit and then two leaves give node 0 with
// children 1 and 2. The limits on nodes and depth end the recursion on bad input.
bool ReadCodeSubtree(BitReader& reader, CodeTree& tree, int depthLeft)
{
    if (int(tree.nodes.size()) >= kMaxCodeTreeNodes || depthLeft == 0 || reader.Failed())
        return false;
    // Nodes are addressed by index because push_back in the recursive calls can move the vector's
    // storage.
    const int index = int(tree.nodes.size());
    tree.nodes.push_back({true, 0, -1, -1});
    if (reader.Read(1) == 0)
    {
        tree.nodes[index].symbol = uint8_t(reader.Read(8));
        return !reader.Failed();
    }
    tree.nodes[index].leaf = false;
    tree.nodes[index].first = int(tree.nodes.size());
    if (!ReadCodeSubtree(reader, tree, depthLeft - 1))
        return false;
    tree.nodes[index].second = int(tree.nodes.size());
    return ReadCodeSubtree(reader, tree, depthLeft - 1);
}

bool ReadCodeTree(BitReader& reader, CodeTree& tree)
{
    if (reader.Read(1) == 0)
    {
        // A 0 bit stands for a tree of one leaf with symbol 0, which DecodeSymbol returns without
        // reading a bit.
        tree.nodes.push_back({true, 0, -1, -1});
        return !reader.Failed();
    }
    return ReadCodeSubtree(reader, tree, kMaxCodeTreeNodes);
}

// A 1 bit leads to the first subtree and a 0 bit to the second. After a failed read the symbol
// means nothing, so callers must check the reader.
int DecodeSymbol(BitReader& reader, const CodeTree& tree)
{
    int node = 0;
    while (!tree.nodes[node].leaf && !reader.Failed())
        node = reader.Read(1) != 0 ? tree.nodes[node].first : tree.nodes[node].second;
    return tree.nodes[node].symbol;
}

class MatrixDecoder
{
public:
    MatrixDecoder(PackedStream& stream, BitReader& reader, const CodeTree* trees)
        : m_Stream(stream), m_Reader(reader), m_Trees(trees)
    {
    }
    void Square(uint32_t x, uint32_t y, uint32_t side)
    {
        // A square that starts outside the matrix has no symbol in the stream; reading one for it
        // would shift all that follows.
        if (x >= m_Stream.columns || y >= m_Stream.cells || m_Reader.Failed())
            return;
        const CodeTree& tree = m_Trees[side == 2 ? 0 : side == 4 ? 1 : 2];
        int symbol = DecodeSymbol(m_Reader, tree);
        if (side == 2)
        {
            // At side 2 the symbol is a mask of four matrix bits: 9 sets (x, y) and (x + 1, y +
            // 1).
            for (int bit = 0; bit < 4; ++bit)
                if (symbol & (1 << bit))
                    Set(x + (bit & 1), y + (bit >> 1));
            return;
        }
        const uint32_t half = side / 2;
        const uint32_t quadrantX[4] = {x + half, x, x + half, x}, quadrantY[4] = {y + half, y + half, y, y};
        // Larger squares hold a base-3 digit per quadrant, lowest digit first: 0 is empty, 1 full,
        // 2 divided further. Symbol 5 is 2 + 1 x 3, so the quadrant at (x + half, y + half) is
        // divided, the one at (x, y + half) is filled and the other two stay clear.
        for (int quadrant = 0; quadrant < 4; ++quadrant, symbol /= 3)
        {
            if (symbol % 3 == 1)
                Fill(quadrantX[quadrant], quadrantY[quadrant], half);
            else if (symbol % 3 == 2)
                Square(quadrantX[quadrant], quadrantY[quadrant], half);
        }
    }

private:
    // Bits outside the matrix (an odd count under a side-2 symbol) are ignored.
    void Set(uint32_t column, uint32_t row)
    {
        if (column >= m_Stream.columns || row >= m_Stream.cells)
            return;
        const uint64_t bit = uint64_t(column) + uint64_t(row) * m_Stream.columns;
        m_Stream.matrix[bit >> 3] |= uint8_t(1 << (bit & 7));
    }
    void Fill(uint32_t x, uint32_t y, uint32_t side)
    {
        for (uint32_t row = y; row < y + side && row < m_Stream.cells; ++row)
            for (uint32_t column = x; column < x + side && column < m_Stream.columns; ++column)
                Set(column, row);
    }

    PackedStream& m_Stream;
    BitReader& m_Reader;
    const CodeTree* m_Trees;
};

bool ReadMatrix(BitReader& reader, PackedStream& stream)
{
    const uint64_t bits = uint64_t(stream.cells) * stream.columns;
    if (bits > kMaxMatrixBits)
        return false;
    stream.matrix.assign((bits + 7) / 8, 0);
    // An empty matrix has no code trees in the stream either, so nothing is read for it.
    if (bits == 0)
        return true;
    CodeTree trees[3];
    for (CodeTree& tree : trees)
        if (!ReadCodeTree(reader, tree))
            return false;
    // The root's side is the smallest power of two, from 2 up, that covers both sizes: 5 columns
    // and 3 cells give 8. The limit on bits above keeps the doubling from overflowing.
    uint32_t side = 2;
    while (side < stream.columns || side < stream.cells)
        side *= 2;
    MatrixDecoder(stream, reader, trees).Square(0, 0, side);
    return !reader.Failed();
}

// With null nodes the records are still read, which moves the reader past them and proves that
// they are there.
bool ReadNodes(BitReader& reader, uint32_t count, std::vector<StreamNode>* nodes)
{
    // A node record takes 33 bits at least.
    if (uint64_t(count) * 33 > reader.BitsLeft())
        return false;
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i)
    {
        StreamNode node{};
        node.leaf = reader.Read(1) != 0;
        if (node.leaf)
            node.leafValue = reader.Read(32);
        else
        {
            node.first = reader.Read(32) & 0x3FFFFFFF;
            node.second = reader.Read(32);
            node.axis = reader.Read(2);
            const uint32_t bits = reader.Read(32);
            std::memcpy(&node.split, &bits, sizeof(bits));
        }
        if (nodes != nullptr)
            nodes->push_back(node);
    }
    return !reader.Failed();
}

bool ReadStream(const void* bytes, size_t size, PackedStream& stream)
{
    BitReader reader(static_cast<const unsigned char*>(bytes), size);
    if (reader.Read(32) != kPackedOcclusionMagic || reader.Read(16) != kPackedVersion)
        return false;
    const int width = int(reader.Read(5));
    stream.columns = reader.Read(width);
    stream.cells = reader.Read(width);
    stream.mapped = reader.Read(width);
    const uint32_t leafValues = reader.Read(width);
    stream.objectCount = reader.Read(32);
    stream.nodeCount = reader.Read(32);
    reader.Read(32);
    const uint32_t extraNodes = reader.Read(32);
    // The mapped count must equal the object count, so its 16-bit limit holds for both and bounds
    // the index map allocated below.
    const bool countsValid = !reader.Failed() && int32_t(stream.nodeCount) >= 0 && int32_t(extraNodes) >= 0 &&
                             int32_t(stream.objectCount) >= 0 && stream.cells <= kMaxCells &&
                             stream.mapped <= kMaxMappedObjects && stream.mapped == stream.objectCount;
    if (!countsValid)
        return false;
    stream.leafToCell = ReadOptionalValues(reader, leafValues);
    stream.objectToColumn = ReadOptionalValues(reader, stream.mapped);
    const int indexWidth = int(reader.Read(6));
    if (indexWidth > 32 || reader.Failed())
        return false;
    stream.objectIndexMap.resize(stream.objectCount);
    for (uint32_t& index : stream.objectIndexMap)
        index = reader.Read(indexWidth);
    if (reader.Failed() || !ReadMatrix(reader, stream))
        return false;
    for (float& bound : stream.bounds)
    {
        const uint32_t bits = reader.Read(32);
        std::memcpy(&bound, &bits, sizeof(bits));
    }
    // A read that failed in the bounds is caught here, since ReadNodes tests the reader even for a
    // count of 0.
    return ReadNodes(reader, stream.nodeCount, &stream.nodes) && ReadNodes(reader, extraNodes, nullptr);
}

// The stream's nodes breadth-first from the root, children first then second; false when a child
// index leaves the nodes or a node is reached twice.
bool LevelOrder(const PackedStream& stream, std::vector<uint32_t>& order)
{
    if (stream.nodes.empty())
        return true;
    std::vector<bool> reached(stream.nodes.size(), false);
    order.push_back(0);
    reached[0] = true;
    // The order doubles as the queue. A node enters it at most once, so the loop ends, and shared
    // children and cycles are refused; nodes that are never reached are left out.
    for (size_t next = 0; next < order.size(); ++next)
    {
        const StreamNode& node = stream.nodes[order[next]];
        if (node.leaf)
            continue;
        for (uint32_t child : {node.first, node.second})
        {
            if (child >= stream.nodes.size() || reached[child])
                return false;
            reached[child] = true;
            order.push_back(child);
        }
    }
    return true;
}

bool WriteExpandedTile(const PackedStream& stream, std::vector<unsigned char>& tile)
{
    std::vector<uint32_t> order;
    if (!LevelOrder(stream, order))
        return false;
    std::vector<uint8_t> codes;
    std::vector<float> splits;
    std::vector<uint32_t> leafToCell;
    for (uint32_t index : order)
    {
        const StreamNode& node = stream.nodes[index];
        codes.push_back(uint8_t(node.leaf ? kOcclusionLeafCode : node.axis));
        splits.push_back(node.leaf ? 0.0f : node.split);
        if (!node.leaf)
            continue;
        if (node.leafValue >= stream.leafToCell.size())
            return false;
        // A leaf without a cell, -1 in the map, is written as 0xFFFFFFFF.
        leafToCell.push_back(uint32_t(stream.leafToCell[node.leafValue]));
    }
    // An inner node of axis 3 would read as a leaf and break the tree's shape.
    for (uint32_t index : order)
        if (!stream.nodes[index].leaf && stream.nodes[index].axis == kOcclusionLeafCode)
            return false;
    const uint32_t rowWords = (stream.mapped + 31) / 32;
    if (uint64_t(stream.cells) * rowWords > kMaxRowWords)
        return false;
    std::vector<uint32_t> rows(size_t(stream.cells) * rowWords, 0);
    for (uint32_t cell = 0; cell < stream.cells; ++cell)
        for (uint32_t object = 0; object < stream.mapped; ++object)
        {
            // An object without a column stays clear in every row. With 4 columns and 40 objects,
            // object 33 on column 2 takes its bit for cell 1 from matrix bit 6 and puts it in word
            // 3, bit 1.
            const int32_t column = stream.objectToColumn[object];
            if (column < 0 || uint32_t(column) >= stream.columns)
                continue;
            const uint64_t bit = uint64_t(column) + uint64_t(cell) * stream.columns;
            if (stream.matrix[bit >> 3] & (1 << (bit & 7)))
                rows[cell * rowWords + object / 32] |= uint32_t(1) << (object % 32);
        }
    const std::vector<uint32_t> tree = OcclusionTreeWords(codes);
    OcclusionBlockWriter writer(96);
    writer.SetBounds(stream.bounds);
    writer.SetWord(12, uint32_t(order.size()));
    writer.Add(28, tree.data(), tree.size() * 4);
    writer.Add(60, splits.data(), splits.size() * 4);
    writer.Add(72, leafToCell.data(), leafToCell.size() * 4);
    writer.SetHalf(68, uint16_t(stream.cells));
    writer.SetHalf(70, uint16_t(stream.mapped));
    writer.Add(76, rows.data(), rows.size() * 4);
    // Taken after the last Add so that it covers all the tile's blocks. It must fit the 24 bits
    // above the low byte of word 36: a size of 0x1234 is stored as 0x123409.
    const size_t size = writer.Bytes().size();
    if (size > 0xFFFFFF)
        return false;
    writer.SetWord(36, 0x09 | uint32_t(size) << 8);
    tile = writer.Bytes();
    return true;
}

// The scene's tree is a single leaf, so it splits nothing; the size goes in last, once the tree
// has been added.
std::vector<unsigned char> WriteExpandedScene(const PackedStream& stream)
{
    const std::vector<uint32_t> tree = OcclusionTreeWords({uint8_t(kOcclusionLeafCode)});
    OcclusionBlockWriter writer(224);
    writer.SetBounds(stream.bounds);
    writer.SetWord(12, 1);
    writer.Add(28, tree.data(), tree.size() * 4);
    writer.SetWord(36, 1);
    writer.SetWord(40, 1);
    writer.SetWord(44, stream.objectCount);
    writer.SetWord(32, uint32_t(writer.Bytes().size()));
    return writer.Bytes();
}

bool WriteExpandedData(const void* bytes, size_t size, std::vector<unsigned char>& data)
{
    PackedStream stream;
    std::vector<unsigned char> tile;
    if (!ReadStream(bytes, size, stream) || !WriteExpandedTile(stream, tile))
        return false;
    const std::vector<unsigned char> scene = WriteExpandedScene(stream);
    OcclusionBlockWriter writer(kOcclusionDataHeaderSize);
    writer.SetWord(0, (kOcclusionDataMagic << 16) | 5);
    writer.Add(8, scene.data(), scene.size());
    const uint32_t tileEntry = 0;
    const size_t tileTable = writer.Add(12, &tileEntry, sizeof(tileEntry));
    writer.Add(tileTable, tile.data(), tile.size());
    writer.Add(16, stream.objectIndexMap.data(), stream.objectIndexMap.size() * 4);
    // The size field is a 32-bit word. The output is assigned only after this test, so a failure
    // leaves the caller's vector alone.
    if (writer.Bytes().size() > UINT32_MAX)
        return false;
    writer.SetWord(4, uint32_t(writer.Bytes().size()));
    data = writer.Bytes();
    return true;
}
} // namespace

bool IsPackedOcclusionStream(const void* bytes, size_t byteCount)
{
    // Six bytes hold the 32-bit magic and the 16-bit version; copying them out works at any
    // alignment.
    if (bytes == nullptr || byteCount < 6)
        return false;
    uint32_t magic;
    uint16_t version;
    std::memcpy(&magic, bytes, sizeof(magic));
    std::memcpy(&version, static_cast<const unsigned char*>(bytes) + 4, sizeof(version));
    return magic == kPackedOcclusionMagic && version == kPackedVersion;
}

// Expands the whole stream just to measure it; 0 means that it could not be expanded.
size_t GetExpandedOcclusionDataSize(const void* stream, size_t streamBytes)
{
    std::vector<unsigned char> data;
    return WriteExpandedData(stream, streamBytes, data) ? data.size() : 0;
}

// Decodes the stream anew, whether or not its size was asked for before. The block is written only
// when the whole result fits, and a larger block keeps its tail as it was.
bool ExpandPackedOcclusionData(void* block, size_t size, const void* stream, size_t streamBytes)
{
    std::vector<unsigned char> data;
    if (!WriteExpandedData(stream, streamBytes, data) || data.size() > size)
        return false;
    std::memcpy(block, data.data(), data.size());
    return true;
}
