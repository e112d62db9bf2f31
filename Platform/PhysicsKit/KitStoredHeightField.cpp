/*
 * Keeps the heights of a height field, taken from caller samples, and lets a rectangle of them be
 * replaced later. Callers give samples row by row, while the store runs column by column, so
 * loading and modifying must use the same transposed index.
 */
#include "Platform/PhysicsKit/KitStoredHeightField.h"

#include <cstdint>
#include <cstring>

namespace
{
short SampleHeight(const void* sample)
{
    std::uint32_t word;
    std::memcpy(&word, sample, sizeof(word));
    // The low 16 bits are the signed height, so 0xFFFF reads as -1; the upper half of the sample
    // is dropped.
    return short(std::uint16_t(word & 0xFFFFu));
}
} // namespace

void KitStoredHeightField::Load(const KitHeightFieldDesc& desc)
{
    m_Rows = desc.nbRows;
    m_Columns = desc.nbColumns;
    m_Heights.resize(size_t(m_Rows) * size_t(m_Columns));
    const unsigned char* bytes = static_cast<const unsigned char*>(desc.samples);
    for (int row = 0; row < m_Rows; ++row)
        for (int column = 0; column < m_Columns; ++column)
            m_Heights[size_t(column) * size_t(m_Rows) + size_t(row)] =
                SampleHeight(bytes + (size_t(row) * size_t(m_Columns) + size_t(column)) * size_t(desc.sampleStride));
}

bool KitStoredHeightField::LoadFromDesc(const KitHeightFieldDesc& desc)
{
    // A refused descriptor leaves the current heights as they were.
    if (!desc.IsValid())
        return false;
    Load(desc);
    return true;
}

bool KitStoredHeightField::ModifySamples(int startRow, int startColumn, int rows, int columns, int rowStrideBytes,
                                         const void* samples)
{
    // Subtracting the start from the size avoids the overflow that start plus count could cause.
    // An empty rectangle passes.
    const bool inside = startRow >= 0 && startColumn >= 0 && rows >= 0 && columns >= 0 &&
                        rows <= m_Rows - startRow && columns <= m_Columns - startColumn;
    if (!inside || samples == nullptr || rowStrideBytes < columns * 4)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(samples);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m_Heights[size_t(startColumn + c) * size_t(m_Rows) + size_t(startRow + r)] =
                SampleHeight(bytes + size_t(r) * size_t(rowStrideBytes) + size_t(c) * 4);
    return true;
}
