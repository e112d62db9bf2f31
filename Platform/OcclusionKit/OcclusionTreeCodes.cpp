/*
 * Counts inner nodes in a tree's two-bit codes without scanning them from the start.
 * BuildRankDirectory stores running counts at block starts, and CountInnerNodes adds at most one
 * entry per level and a partial code word. Both derive the layout from the node count alone, so
 * they must be given the same one.
 */
#include "Platform/OcclusionKit/OcclusionTreeCodes.h"

#include <cstring>

namespace
{
struct RankLevels
{
    size_t level1Words, level2Words, level3Words;
};

RankLevels LevelsOf(uint32_t n)
{
    // Level 1 has one word per 65536 nodes, level 2 packs two 16-bit counts to a word, level 3
    // four 8-bit ones. For 600 nodes that is 0, 1 and 9 words.
    return {n / 65536, (n / 256 - n / 65536 + 1) / 2, (n / 16 - n / 256 + 3) / 4};
}

// Inner nodes among the first count codes of a word.
uint32_t InnerCodesIn(uint32_t word, uint32_t count)
{
    // A full word skips the mask, since shifting by 32 is undefined.
    if (count < 16)
        word &= (uint32_t(1) << (2 * count)) - 1;
    // Only a leaf has both bits set, so this keeps one bit per leaf.
    const uint32_t leaves = uint32_t(__builtin_popcount(word & (word >> 1) & 0x55555555u));
    return count - leaves;
}
} // namespace

size_t OcclusionCodeWordCount(uint32_t nodeCount)
{
    return (size_t(nodeCount) * 2 + 31) / 32;
}

size_t OcclusionRankDirectoryBytes(uint32_t nodeCount)
{
    const RankLevels levels = LevelsOf(nodeCount);
    return (levels.level1Words + levels.level2Words + levels.level3Words) * 4;
}

void BuildRankDirectory(unsigned char* directory, const uint32_t* codeWords, uint32_t nodeCount)
{
    // An empty tree has no directory (and its caller may have no storage for one).
    if (nodeCount == 0)
        return;
    const RankLevels levels = LevelsOf(nodeCount);
    std::memset(directory, 0, OcclusionRankDirectoryBytes(nodeCount));
    uint32_t* level1 = reinterpret_cast<uint32_t*>(directory);
    uint16_t* level2 = reinterpret_cast<uint16_t*>(level1 + levels.level1Words);
    uint8_t* level3 = reinterpret_cast<uint8_t*>(level1 + levels.level1Words + levels.level2Words);
    const size_t words = OcclusionCodeWordCount(nodeCount);
    // Counts relative to the coarser block stay within 65280 and 240, which fit 16 and 8 bits.
    uint32_t running = 0, at65536 = 0, at256 = 0;
    // Every block start up to the node count gets its entry, the last one included.
    for (size_t word = 0; word * 16 <= nodeCount; ++word)
    {
        const size_t start = word * 16;
        if (start % 65536 == 0)
        {
            if (start > 0)
                level1[start / 65536 - 1] = running;
            at65536 = at256 = running;
        }
        else if (start % 256 == 0)
        {
            level2[start / 256 - start / 65536 - 1] = uint16_t(running - at65536);
            at256 = running;
        }
        else
            level3[start / 16 - start / 256 - 1] = uint8_t(running - at256);
        // With 32 nodes the last block start is 32, which has an entry but no code word.
        if (word < words)
            running += InnerCodesIn(codeWords[word], 16);
    }
}

uint32_t CountInnerNodes(uint32_t nodeCount, const uint32_t* codeWords, uint32_t node)
{
    const RankLevels levels = LevelsOf(nodeCount);
    const uint32_t* level1 = codeWords + OcclusionCodeWordCount(nodeCount);
    const uint16_t* level2 = reinterpret_cast<const uint16_t*>(level1 + levels.level1Words);
    const uint8_t* level3 = reinterpret_cast<const uint8_t*>(level1 + levels.level1Words + levels.level2Words);
    // For node 599, a is 600: level 2 covers nodes 0 to 511, level 3 nodes 512 to 591, and the
    // code word the last 8.
    const uint32_t a = node + 1;
    uint32_t count = a >= 65536 ? level1[a / 65536 - 1] : 0;
    if ((a & 0xFF00) != 0)
        count += level2[a / 256 - a / 65536 - 1];
    if ((a & 0xF0) != 0)
        count += level3[a / 16 - a / 256 - 1];
    if (a % 16 != 0)
        count += InnerCodesIn(codeWords[a / 16], a % 16);
    return count;
}
