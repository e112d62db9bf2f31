#pragma once
// The height field both back ends make: the 16-bit heights of its samples, kept column after column
// (sample (row, column) at column * rows + row), the layout a Bullet height-field shape reads in
// place. The materials and the tessellation flag of the samples are not kept.

#include "Platform/PhysicsKit/PhysicsKit.h"

#include <vector>

class KitStoredHeightField : public KitHeightField
{
public:
    // The descriptor must be valid.
    explicit KitStoredHeightField(const KitHeightFieldDesc& desc) { Load(desc); }
    ~KitStoredHeightField() override = default;

    int GetRowCount() const override { return m_Rows; }
    int GetColumnCount() const override { return m_Columns; }
    short GetHeight(int row, int column) const override { return m_Heights[size_t(column) * size_t(m_Rows) + size_t(row)]; }
    bool LoadFromDesc(const KitHeightFieldDesc& desc) override;
    bool ModifySamples(int startRow, int startColumn, int rows, int columns, int rowStrideBytes,
                       const void* samples) override;

    const short* Heights() const { return m_Heights.data(); }

private:
    void Load(const KitHeightFieldDesc& desc);

    int m_Rows = 0;
    int m_Columns = 0;
    std::vector<short> m_Heights;
};
