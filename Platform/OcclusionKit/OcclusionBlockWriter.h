#pragma once

// Writing the native data block (used by the packed stream's expansion and by the baking tools): a
// sub-block is a head followed by tables at 16-byte boundaries, each referred to from a head field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class OcclusionBlockWriter
{
public:
    explicit OcclusionBlockWriter(size_t headSize) : m_Bytes((headSize + 15) / 16 * 16, 0) {}
    void SetWord(size_t offset, uint32_t word) { std::memcpy(&m_Bytes[offset], &word, sizeof(word)); }
    void SetHalf(size_t offset, uint16_t half) { std::memcpy(&m_Bytes[offset], &half, sizeof(half)); }
    // Minimum x, y, z at 0, maximum at 16, as the scene block and the tiles hold their bounds.
    void SetBounds(const float* bounds)
    {
        std::memcpy(&m_Bytes[0], bounds, 12);
        std::memcpy(&m_Bytes[16], bounds + 3, 12);
    }
    // Appends the data and refers to it from the field; empty data leaves the field 0. Answers where it went.
    size_t Add(size_t field, const void* data, size_t size);
    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }
    std::vector<unsigned char>& Bytes() { return m_Bytes; }

private:
    std::vector<unsigned char> m_Bytes;
};

// A tree's node codes (0 to 2 split along x, y, z; 3 a leaf; level order), packed two bits a node and
// followed by their rank directory.
std::vector<uint32_t> OcclusionTreeWords(const std::vector<uint8_t>& codes);
