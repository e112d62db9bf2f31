/*
 * Turns text into Huffman code bits and back with one code table, built on first use and then
 * shared by both directions. The weight list gives every byte a weight, merging by weight gives a
 * tree, and walking the tree gives each byte its code. Encoding looks codes up by byte, while
 * decoding follows the tree bit by bit from the root. Both peers must build the same tree, so
 * changing a weight or the order of equal weights breaks the exchange with peers that have the old
 * one.
 */
#include "Platform/NetworkKit/StringCompressor.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <vector>

namespace
{
// ---- Language table 0: byte weights (README) -------------------------------------------------
struct HuffmanWeightGroup
{
    const char* bytes;
    UInt32 weight;
};

// Every character of a group gets the whole weight: "hr" gives 490 to h and 490 to r.
const HuffmanWeightGroup kLanguage0Weights[] = {
    {" ", 1800},       {"e", 1000},         {"t", 740},    {"a", 650},         {"o", 610},  {"i", 570},
    {"n", 560},        {"s", 520},          {"hr", 490},   {"d", 340},         {"l", 330},  {"c", 230},
    {"u", 220},        {"m", 200},          {"w", 190},    {"f", 180},         {"gy", 160}, {"p", 150},
    {"b", 120},        {"v", 80},           {"k", 60},     {"jx", 10},         {"q", 8},    {"z", 6},
    {"ETAOINSHR", 60}, {"DLCUMWFGYPB", 25}, {"VKJXQZ", 5}, {"0123456789", 60}, {".", 70},   {",", 60},
    {"_", 40},         {"-/:", 30},         {"\n", 20}};
const UInt32 kPrintableWeight = 5; // other bytes 0x20..0x7E
const UInt32 kOtherWeight = 1;     // every remaining byte

struct HuffmanNode
{
    // Inner nodes have both children set, so testing children[0] is enough to tell a leaf.
    SInt32 children[2]; // node indices; -1 for a leaf
    SInt32 symbol;      // the byte of a leaf
};

struct HuffmanCode
{
    UInt64 bits;
    int length;
};

struct HuffmanTable
{
    std::vector<HuffmanNode> nodes; // the root is the last node
    std::array<HuffmanCode, 256> codes;
};

std::array<UInt32, 256> Language0Weights()
{
    std::array<UInt32, 256> weights;
    for (int b = 0; b < 256; ++b)
        weights[b] = (b >= 0x20 && b <= 0x7E) ? kPrintableWeight : kOtherWeight;
    // Listed bytes replace their default, so the line feed gets 20 instead of 1. The zero byte
    // ends each string and keeps its default.
    for (const HuffmanWeightGroup& group : kLanguage0Weights)
        for (const char* c = group.bytes; *c != 0; ++c)
            weights[UInt8(*c)] = group.weight;
    return weights;
}

// Walks down from the node, adding a 0 bit for the first child and a 1 bit for the second: second,
// first, second gives bits 101 with length 3. The weights sum to about twelve thousand, which
// keeps the longest code far below the 64 bits available.
void AssignCodes(HuffmanTable& table, SInt32 node, UInt64 bits, int length)
{
    const HuffmanNode& n = table.nodes[size_t(node)];
    if (n.children[0] < 0)
    {
        table.codes[size_t(n.symbol)] = {bits, length};
        return;
    }
    AssignCodes(table, n.children[0], bits << 1, length + 1);
    AssignCodes(table, n.children[1], (bits << 1) | 1, length + 1);
}

// Merges the two lightest nodes until one is left; equal weights go by creation order (leaves in
// byte order first), the first taken becomes the 0 branch.
HuffmanTable BuildLanguage0Table()
{
    const std::array<UInt32, 256> weights = Language0Weights();
    HuffmanTable table;
    typedef std::pair<UInt64, SInt32> WeightedNode; // weight, node index
    // std::greater puts the smallest pair on top. Pairs compare by weight, then by node index, so
    // no two entries tie and the order is the same on every machine.
    std::priority_queue<WeightedNode, std::vector<WeightedNode>, std::greater<WeightedNode>> queue;
    for (int b = 0; b < 256; ++b)
    {
        // A leaf's index equals its byte value.
        table.nodes.push_back({{-1, -1}, b});
        queue.push({weights[size_t(b)], b});
    }
    while (queue.size() > 1)
    {
        const WeightedNode first = queue.top();
        queue.pop();
        const WeightedNode second = queue.top();
        queue.pop();
        // Parents are appended after their children, so 256 leaves and 255 merges put the root
        // last, at index 510.
        table.nodes.push_back({{first.second, second.second}, -1});
        queue.push({first.first + second.first, SInt32(table.nodes.size() - 1)});
    }
    AssignCodes(table, SInt32(table.nodes.size() - 1), 0, 0);
    return table;
}

const HuffmanTable& GetLanguage0Table()
{
    static const HuffmanTable table = BuildLanguage0Table();
    return table;
}
} // namespace

void EncodeString(std::string_view text, size_t maxCharsToWrite, BitStream& output)
{
    const HuffmanTable& table = GetLanguage0Table();
    // The zero test keeps the subtraction from wrapping around. A limit of 4 sends "net" of
    // "network".
    const size_t length = maxCharsToWrite == 0 ? 0 : std::min(text.size(), maxCharsToWrite - 1);
    // The count goes out ahead of the codes, so the lengths are summed in a pass of their own.
    UInt32 bitCount = 0;
    for (size_t i = 0; i < length; ++i)
        bitCount += UInt32(table.codes[UInt8(text[i])].length);
    output.WriteUInt32(bitCount);
    for (size_t i = 0; i < length; ++i)
    {
        const HuffmanCode& code = table.codes[UInt8(text[i])];
        output.WriteBits(code.bits, code.length);
    }
}

bool DecodeString(char* output, size_t maxCharsToWrite, BitStream& input)
{
    if (maxCharsToWrite == 0)
        return false;
    output[0] = 0;
    const size_t start = input.GetReadOffset();
    UInt32 bitCount;
    // A count beyond the unread bits is refused before any code is read, which is why the ReadBits
    // results below need no check.
    if (!input.ReadUInt32(bitCount) || bitCount > input.GetNumberOfUnreadBits())
    {
        input.SetReadOffset(start);
        return false;
    }
    const HuffmanTable& table = GetLanguage0Table();
    const SInt32 root = SInt32(table.nodes.size() - 1);
    SInt32 node = root;
    size_t written = 0;
    UInt64 bit;
    for (UInt32 i = 0; i < bitCount; ++i)
    {
        input.ReadBits(bit, 1);
        node = table.nodes[size_t(node)].children[bit];
        if (table.nodes[size_t(node)].children[0] >= 0)
            continue;
        // With a buffer of 4, "network" stores n, e and t; the w then finds only the terminator's
        // place left. Leaving here keeps node on a leaf, which the test after the loop takes as
        // failure.
        if (written + 1 >= maxCharsToWrite)
            break;
        output[written++] = char(table.nodes[size_t(node)].symbol);
        node = root;
    }
    // Away from the root means the bits ended inside a code or the text did not fit. The 32 is the
    // width of the count.
    if (node != root || input.GetReadOffset() != start + 32 + bitCount)
    {
        output[0] = 0;
        input.SetReadOffset(start);
        return false;
    }
    output[written] = 0;
    return true;
}
