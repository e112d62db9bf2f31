#pragma once

// Compressed visibility rows: cells in groups of 2^g, each group's rows coded as XOR deltas (row k of a
// group is the XOR of its first k + 1 coded rows) in a byte code of runs and seven-bit literals,
// optionally only at the positions a mask stream sets. Also the packed bit fields the compressed tiles'
// tables use.

#include <cstddef>
#include <cstdint>

// The words of the grid description after a tile's coded rows: bounds and the grid's voxel counts.
const uint32_t kOcclusionGridDescriptionWords = 7;

// A table of packed fields: words, count words.
struct PackedFieldTable
{
    const uint32_t* words;
    uint32_t count;
};

// Field index of the width (1 to 32), least significant bit first across the words; the second word is
// read only when it lies inside the table. -1 for the all-ones value or a field past the table.
int64_t ReadPackedField(const PackedFieldTable& table, uint64_t index, int width);

// floor(log2(value)) + 1, 0 for 0: the width of fields that hold values up to value.
int PackedFieldWidth(uint32_t value);

// Decodes code bytes into 32-bit words through a ring of 512 bits.
class BitRunDecoder
{
public:
    BitRunDecoder(const uint32_t* words, uint32_t wordCount, uint32_t runUnit);
    // The next 32 bits, least significant first; 0 with the error flag set once the stream is exhausted.
    uint32_t Read();
    // Between the coded rows of a group: the ring empties, the input goes on.
    void ResetRing();
    bool Failed() const { return m_Failed; }

private:
    void Decode(uint8_t byte);
    void WriteBit(bool one);

    uint32_t m_Ring[16] = {};
    uint32_t m_ReadPosition = 0, m_WritePosition = 0, m_Buffered = 0;
    const uint32_t* m_Words;
    uint32_t m_WordsLeft, m_Current = 0, m_BytesLeft = 0, m_RunUnit;
    bool m_Failed = false;
};

// The compressed rows block of a tile (at the tile's row offset, blockBytes of it inside the data):
// decodes the row of the cell into rowWords zeroed words. False when the block does not hold the cell's
// group or the stream ends early; mask is scratch of rowWords words for a mask stream.
bool DecodeCompressedRow(const unsigned char* rows, size_t blockBytes, uint32_t cell, uint32_t cellCount,
                         uint32_t rowWords, uint32_t* row, uint32_t* mask);

// The grid description after the coded data of a compressed rows block that passed CompressedRowsBytes:
// bounds minimum x, y, z and maximum x, y, z (floats), then the voxel counts in bits 0-7, 8-15, 16-23.
const uint32_t* CompressedRowsGridDescription(const unsigned char* rows, uint32_t cellCount);

// The bytes the compressed rows block takes: its two head words, the group table, the coded data and the
// grid description; 0 when the head does not fit blockBytes.
size_t CompressedRowsBytes(const unsigned char* rows, size_t blockBytes, uint32_t cellCount);
