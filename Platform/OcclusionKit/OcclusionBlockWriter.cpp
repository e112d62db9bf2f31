/*
 * Builds native sub-blocks as a zero-padded byte array whose head words hold table offsets, and
 * packs tree codes ahead of the rank directory counted from them.
 */
#include "Platform/OcclusionKit/OcclusionBlockWriter.h"

#include "Platform/OcclusionKit/OcclusionTreeCodes.h"

size_t OcclusionBlockWriter::Add(size_t field, const void* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t position = m_Bytes.size();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    // Pads with zeros to the next boundary, 20 bytes becoming 32, so the next table starts
    // aligned.
    m_Bytes.resize((m_Bytes.size() + 15) / 16 * 16, 0);
    SetWord(field, uint32_t(position));
    return position;
}

std::vector<uint32_t> OcclusionTreeWords(const std::vector<uint8_t>& codes)
{
    const uint32_t count = uint32_t(codes.size());
    const size_t words = OcclusionCodeWordCount(count);
    std::vector<uint32_t> tree(words + OcclusionRankDirectoryBytes(count) / 4, 0);
    for (uint32_t i = 0; i < count; ++i)
        tree[i / 16] |= uint32_t(codes[i]) << (2 * (i % 16));
    // Has to follow the loop, since it reads the packed codes.
    BuildRankDirectory(reinterpret_cast<unsigned char*>(tree.data() + words), tree.data(), count);
    return tree;
}
