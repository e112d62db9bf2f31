/*
 * Unpacks one cell's visibility row from a block of run-coded rows. The block holds two head
 * words, a packed table of where each group of cells starts, the coded words and a grid
 * description. Within a group each row is stored as its XOR difference from the one before, so
 * DecodeCompressedRow applies every row from the group's start up to the wanted cell.
 * BitRunDecoder feeds it 32 bits at a time through a ring of bits; a failed decoder answers 0 from
 * then on, so callers must ask Failed() before they trust the words.
 */
#include "Platform/OcclusionKit/OcclusionRowDecoding.h"

#include <cstring>

namespace
{
const uint32_t kRingBits = 512;

// Copied bytewise, so the block needs no alignment here.
uint32_t WordAt(const unsigned char* block, size_t index)
{
    uint32_t word;
    std::memcpy(&word, block + index * 4, 4);
    return word;
}

// One field per group, each wide enough for codedWords. With 1000 cells, shift 4 and 500 coded
// words: 63 groups of 9 bits are 567 bits, so 18 words. The sums are 64-bit so that large counts
// do not wrap.
uint32_t GroupTableWords(uint32_t cellCount, uint32_t groupShift, uint32_t codedWords)
{
    const uint64_t groups = (uint64_t(cellCount) + (uint64_t(1) << groupShift) - 1) >> groupShift;
    return uint32_t((groups * uint64_t(PackedFieldWidth(codedWords)) + 31) / 32);
}
} // namespace

// The number of bits up to the highest set one: 500 gives 9. Zero is handled apart because
// __builtin_clz(0) is undefined.
int PackedFieldWidth(uint32_t value)
{
    return value == 0 ? 0 : 32 - __builtin_clz(value);
}

// Answers -1 for a field outside the table and for one with all bits set, which marks no value.
// Field 3 of width 9 starts at bit 27, so it takes 5 bits from word 0 and 4 from word 1.
int64_t ReadPackedField(const PackedFieldTable& table, uint64_t index, int width)
{
    if (width <= 0 || width > 32)
        return -1;
    const uint64_t bit = index * uint64_t(width);
    const uint64_t word = bit / 32;
    const uint32_t shift = uint32_t(bit % 32);
    if (word >= table.count)
        return -1;
    uint64_t value = table.words[word] >> shift;
    if (shift + uint32_t(width) > 32)
    {
        if (word + 1 >= table.count)
            return -1;
        value |= uint64_t(table.words[word + 1]) << (32 - shift);
    }
    const uint64_t allOnes = (uint64_t(1) << width) - 1;
    value &= allOnes;
    return value == allOnes ? -1 : int64_t(value);
}

BitRunDecoder::BitRunDecoder(const uint32_t* words, uint32_t wordCount, uint32_t runUnit)
    : m_Words(words), m_WordsLeft(wordCount), m_RunUnit(runUnit)
{
}

// Writes only ones; a zero relies on the ring being clear there, which Read and ResetRing see to.
// The caller counts the bits in m_Buffered.
void BitRunDecoder::WriteBit(bool one)
{
    if (one)
        m_Ring[m_WritePosition / 32] |= uint32_t(1) << (m_WritePosition % 32);
    m_WritePosition = (m_WritePosition + 1) % kRingBits;
}

// A byte with its top bit set is a run: bit 6 is the value and the low 6 bits count run units, so
// 0xC3 with unit 8 gives 24 ones. Any other byte is 7 literal bits, lowest first. Those need no
// room check, since Read decodes only while fewer than 32 bits are buffered.
void BitRunDecoder::Decode(uint8_t byte)
{
    if (byte & 0x80)
    {
        const uint32_t length = uint32_t(byte & 0x3F) * m_RunUnit;
        // A run longer than the ring's free part would wrap onto bits not read yet.
        if (length > kRingBits - m_Buffered)
        {
            m_Failed = true;
            return;
        }
        if (byte & 0x40)
            for (uint32_t i = 0; i < length; ++i)
                WriteBit(true);
        else
            m_WritePosition = (m_WritePosition + length) % kRingBits;
        m_Buffered += length;
        return;
    }
    for (int bit = 0; bit < 7; ++bit)
        WriteBit((byte >> bit) & 1);
    m_Buffered += 7;
}

// Fails when the words run out before 32 bits are ready, even if some bits remain. Bytes are taken
// from the low end of each word.
uint32_t BitRunDecoder::Read()
{
    while (m_Buffered < 32 && !m_Failed)
    {
        if (m_BytesLeft == 0)
        {
            if (m_WordsLeft == 0)
            {
                m_Failed = true;
                break;
            }
            std::memcpy(&m_Current, m_Words++, 4);
            --m_WordsLeft;
            m_BytesLeft = 4;
        }
        Decode(uint8_t(m_Current));
        m_Current >>= 8;
        --m_BytesLeft;
    }
    if (m_Failed)
        return 0;
    uint32_t value = 0;
    for (uint32_t bit = 0; bit < 32; ++bit)
    {
        const uint32_t position = (m_ReadPosition + bit) % kRingBits;
        uint32_t& word = m_Ring[position / 32];
        const uint32_t mask = uint32_t(1) << (position % 32);
        if (word & mask)
            value |= uint32_t(1) << bit;
        // Clears the bit just read, so that a later zero run can simply step over this place.
        word &= ~mask;
    }
    m_ReadPosition = (m_ReadPosition + 32) % kRingBits;
    m_Buffered -= 32;
    return value;
}

// Drops leftover bits but keeps the byte position, so decoding goes on with the next unread byte.
void BitRunDecoder::ResetRing()
{
    std::memset(m_Ring, 0, sizeof(m_Ring));
    m_ReadPosition = m_WritePosition = m_Buffered = 0;
}

// The size of the whole block, or 0 when it does not fit in blockBytes. This is also the check
// that must pass before the table is read or the group shift is used.
size_t CompressedRowsBytes(const unsigned char* rows, size_t blockBytes, uint32_t cellCount)
{
    if (blockBytes < 8)
        return 0;
    const uint32_t head = WordAt(rows, 0), codedWords = WordAt(rows, 1);
    // Groups of more than 65,536 cells would pass any tile's cell count.
    if ((head >> 24) > 16)
        return 0;
    const uint64_t words =
        2 + uint64_t(GroupTableWords(cellCount, head >> 24, codedWords)) + codedWords + kOcclusionGridDescriptionWords;
    return words * 4 <= blockBytes ? size_t(words * 4) : 0;
}

// Checks nothing itself: use it on a block for which CompressedRowsBytes gave a size.
const uint32_t* CompressedRowsGridDescription(const unsigned char* rows, uint32_t cellCount)
{
    const uint32_t head = WordAt(rows, 0), codedWords = WordAt(rows, 1);
    return reinterpret_cast<const uint32_t*>(rows) + 2 + GroupTableWords(cellCount, head >> 24, codedWords) + codedWords;
}

// The differences are XORed onto what row already holds, so its starting content is part of the
// result. A failure midway leaves row partly changed. The mask is written only when bit 0 of the
// head is set.
bool DecodeCompressedRow(const unsigned char* rows, size_t blockBytes, uint32_t cell, uint32_t cellCount,
                         uint32_t rowWords, uint32_t* row, uint32_t* mask)
{
    const uint32_t head = WordAt(rows, 0), codedWords = WordAt(rows, 1);
    const uint32_t groupShift = head >> 24, runUnit = (head >> 16) & 0xFF;
    if (CompressedRowsBytes(rows, blockBytes, cellCount) == 0 || cell >= cellCount)
        return false;
    const uint32_t tableWords = GroupTableWords(cellCount, groupShift, codedWords);
    const PackedFieldTable table = {reinterpret_cast<const uint32_t*>(rows + 8), tableWords};
    const uint32_t* data = reinterpret_cast<const uint32_t*>(rows + 8 + size_t(tableWords) * 4);
    const uint32_t group = cell >> groupShift, groupCount = (cellCount + (1u << groupShift) - 1) >> groupShift;
    const int width = PackedFieldWidth(codedWords);
    const int64_t start = ReadPackedField(table, group, width);
    // The last group has no successor in the table and ends with the coded words.
    const int64_t end = group + 1 < groupCount ? ReadPackedField(table, group + 1, width) : int64_t(codedWords);
    if (start < 0 || end < start || end > int64_t(codedWords))
        return false;

    const bool masked = (head & 1) != 0;
    if (masked)
    {
        // The mask is coded in the words before the first group, so that group's start is also the
        // mask's length.
        const int64_t firstGroup = ReadPackedField(table, 0, width);
        if (firstGroup < 0 || firstGroup > int64_t(codedWords))
            return false;
        BitRunDecoder maskDecoder(data, uint32_t(firstGroup), runUnit);
        for (uint32_t word = 0; word < rowWords; ++word)
            mask[word] = maskDecoder.Read();
        if (maskDecoder.Failed())
            return false;
    }
    BitRunDecoder decoder(data + start, uint32_t(end - start), runUnit);
    // Cell 37 with shift 4 is row 5 of group 2, so 6 rows are applied.
    const uint32_t rowsToApply = (cell & ((1u << groupShift) - 1)) + 1;
    for (uint32_t coded = 0; coded < rowsToApply; ++coded)
    {
        if (!masked)
            for (uint32_t word = 0; word < rowWords; ++word)
                row[word] ^= decoder.Read();
        else
        {
            // Only positions set in the mask have coded bits; the others keep their value.
            // Starting at 32 forces a fresh word for each row: with 40 mask bits a row reads two
            // words and ignores 24 bits of the second.
            uint32_t bits = 0, taken = 32;
            for (uint32_t word = 0; word < rowWords; ++word)
                for (uint32_t bit = 0; bit < 32; ++bit)
                {
                    if (!((mask[word] >> bit) & 1))
                        continue;
                    if (taken == 32)
                    {
                        bits = decoder.Read();
                        taken = 0;
                    }
                    if ((bits >> taken++) & 1)
                        row[word] ^= uint32_t(1) << bit;
                }
        }
        if (decoder.Failed())
            return false;
        // Each row starts on a new byte. A one-word row in literals takes 5 bytes, 35 bits, and
        // the 3 surplus bits must not leak into the next row.
        decoder.ResetRing();
    }
    return true;
}
