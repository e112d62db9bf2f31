#pragma once

// Reading the cell-and-portal graph that both portal stages walk: the tile of a cell (its bounds and the
// camera in its 16-bit units), the base tables that number cells across the scene, a cell record's
// object and portal entries, and the rules that let a portal be passed. Every table is checked against
// the data block before it is read, since a walk cannot trust the block to be whole.

#include "Platform/OcclusionKit/OcclusionQuery.h"

#include <cstddef>
#include <cstdint>

struct OcclusionBlockBounds
{
    const unsigned char* start;
    uint32_t size;
    bool Holds(const unsigned char* at, uint64_t bytes) const
    {
        return at >= start && uint64_t(at - start) <= size && bytes <= uint64_t(size) - uint64_t(at - start);
    }
};

struct PortalCellTile
{
    int32_t leaf = -1;
    const unsigned char* tile = nullptr;
    float minimum[3], maximum[3];
    int32_t camera[3]; // the camera position in the tile's 16-bit units
};

// Where a walk starts: the camera's scene leaf, its portal cell in the tile and that cell's number
// across the scene (the portal-cell base of the tile plus the cell), and how many portal cells the scene has.
struct PortalStartCell
{
    int32_t sceneLeaf;
    uint32_t cell, portalCell, portalCellTotal;
};

const uint32_t kPortalRecordStateBit = 1u << 27;

class PortalCellGraph
{
public:
    PortalCellGraph(const OcclusionQuery* query, const float cameraPosition[3]);

    // 0, 1 (the tables the start needs pass the block), 3 (the camera's tile has no portal data) or 5 (the
    // camera is outside the data or in no portal cell).
    int FindStartCell(PortalStartCell* start);
    // False when the leaf has no tile.
    bool LoadTile(int32_t leaf);
    const PortalCellTile& Tile() const { return m_Tile; }

    // The entry of a scene leaf in the portal-cell or cell base table, or -1 past the table.
    int64_t CellBase(int32_t leaf, size_t field) const;
    // The number of cells the base table counts (its entry past the last tile).
    uint32_t CellTotal(size_t field) const;
    // The table a field of the source block refers to when it holds the bytes, else null.
    const unsigned char* Table(const unsigned char* source, size_t field, uint64_t bytes) const;
    // The entries a cell record's word names (the first shifted left by 12, the count in the low 12 bits)
    // in the source's table; false when they pass the block.
    bool CellEntries(const unsigned char* source, uint32_t word, size_t field, uint32_t stride,
                     const unsigned char*& entries, uint32_t& count) const;

    // The camera position in 16-bit units of the box.
    void CameraUnits(const float minimum[3], const float maximum[3], int32_t units[3]) const;
    // The side, tile-tag and door rules: whether the camera (in the frame's 16-bit units) may pass.
    bool PortalPasses(const uint32_t record[4], const int32_t camera[3]) const;
    // The scene number of a portal's target cell through the given base table, or -1 past the data.
    int64_t PortalTarget(const uint32_t record[4], size_t baseField, uint32_t cellTotal) const;

    uint32_t ObjectCount() const { return m_ObjectCount; }
    // False when the data stores no object bounds.
    bool ObjectBox(uint32_t object, float minimum[3], float maximum[3]) const;
    bool HasObjectBounds() const { return m_Bounds != nullptr; }
    const OcclusionBlockBounds& Block() const { return m_Block; }

private:
    bool DoorOpen(uint32_t bit) const;

    const OcclusionQuery* m_Query;
    float m_Camera[3];
    OcclusionBlockBounds m_Block;
    const unsigned char* m_Bounds;
    uint32_t m_ObjectCount, m_PortalCount;
    PortalCellTile m_Tile;
};

// A portal record's axis-aligned rectangle in world space: both corners on the plane position of its axis,
// the next axes from the high to the low halves of words 2 and 3, each v / 65535 of the frame's box.
void DecodePortalQuad(const uint32_t record[4], const float frameMinimum[3], const float frameMaximum[3],
                      float minimum[3], float maximum[3]);
