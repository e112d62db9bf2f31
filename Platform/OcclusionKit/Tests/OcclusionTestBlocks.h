#pragma once

// A small native occlusion data block for tests, word by word.

#include <cstdint>
#include <cstring>
#include <vector>

namespace occlusiontest
{
// Byte offsets of a small block: header, scene block, one tile, the tile table and the index maps (the
// portal map with room for 36 portals).
constexpr uint32_t kScene = 64, kTile = 288, kTileTable = 384, kObjectMap = 400, kPortalMap = 416, kSize = 560;

// A block of version 5 with one tile, three objects and two portals, as 32-bit words.
class BlockBuilder
{
public:
    BlockBuilder() : m_Words(kSize / 4, 0)
    {
        Set(0, 0xD6000005);
        Set(4, kSize);
        Set(8, kScene);
        Set(12, kTileTable);
        Set(16, kObjectMap);
        Set(20, kPortalMap);
        Set(kScene + 36, 1); // leaves
        Set(kScene + 40, 1); // tiles
        Set(kScene + 44, 3); // objects
        Set(kScene + 48, 2); // portals
        Set(kTileTable, kTile);
        const uint32_t objects[] = {7, 5, 9}, portals[] = {10, 11};
        for (int i = 0; i < 3; ++i)
            Set(kObjectMap + 4 * i, objects[i]);
        for (int i = 0; i < 2; ++i)
            Set(kPortalMap + 4 * i, portals[i]);
    }
    BlockBuilder& Set(uint32_t offset, uint32_t word)
    {
        m_Words[offset / 4] = word;
        return *this;
    }
    // The bytes, in the other byte order when asked.
    std::vector<unsigned char> Bytes(bool swapped = false) const
    {
        std::vector<unsigned char> bytes(m_Words.size() * 4);
        for (size_t i = 0; i < m_Words.size(); ++i)
        {
            const uint32_t word = swapped ? __builtin_bswap32(m_Words[i]) : m_Words[i];
            std::memcpy(&bytes[i * 4], &word, 4);
        }
        return bytes;
    }

private:
    std::vector<uint32_t> m_Words;
};

} // namespace occlusiontest
