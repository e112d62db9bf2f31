/*
 * Turns raw words of the occlusion data block into cells, portals and boxes for a walk, checking
 * table offsets against the block's size before reading. A walk asks for its start cell first,
 * then loads the tile of a cell it enters; that tile stays cached, with its bounds and the camera
 * in its units, until another leaf is loaded. A cell's portal records are then tested for passage,
 * resolved to a scene-wide cell number and decoded within the box they were quantized in.
 */
#include "Platform/OcclusionKit/OcclusionPortalCells.h"

#include "Platform/OcclusionKit/OcclusionCellLookup.h"
#include "Platform/OcclusionKit/OcclusionDataLayout.h"

#include <cstring>

using occlusion::ReadWord;

namespace
{
// Word 0 of a portal record holds the target leaf in bits 0 to 21, a tile tag in bits 22 to 25,
// these flags and the state bit, and the axis in bits 30 and 31.
const uint32_t kOtherTileBit = 1u << 26, kSideBit = 1u << 29;
} // namespace

PortalCellGraph::PortalCellGraph(const OcclusionQuery* query, const float cameraPosition[3]) : m_Query(query)
{
    std::memcpy(m_Camera, cameraPosition, sizeof(m_Camera));
    // Must be set before m_Bounds, whose check calls Holds on it.
    m_Block = {reinterpret_cast<const unsigned char*>(query->header), ReadWord(query->header, 4)};
    m_ObjectCount = ReadWord(query->scene, occlusion::kSceneObjectCount);
    m_PortalCount = ReadWord(query->scene, occlusion::kScenePortalCount);
    const uint32_t bounds = ReadWord(query->scene, occlusion::kSceneObjectBounds);
    m_Bounds = bounds != 0 && m_Block.Holds(query->scene + bounds, uint64_t(m_ObjectCount) * 32) ? query->scene + bounds
                                                                                                 : nullptr;
}

int PortalCellGraph::FindStartCell(PortalStartCell* start)
{
    const int sceneLeaf = FindSceneLeaf(m_Query, m_Camera);
    const unsigned char* tile = GetOcclusionTile(m_Query, sceneLeaf);
    if (tile == nullptr)
        return 5;
    const int leaf = FindCellTreeLeaf(tile, m_Camera);
    if (leaf < 0)
        return 5;
    if (ReadWord(tile, occlusion::kTilePortalCells) == 0)
        return 3;
    const int64_t base = CellBase(sceneLeaf, occlusion::kScenePortalCellBase);
    if (base < 0)
        return 1;
    // The leaf-to-portal-cell table follows the cell boundaries; both must lie inside the block.
    const uint32_t boundaryCount = ReadWord(tile, occlusion::kTileBoundaryInfo) >> 16;
    if (Table(tile, occlusion::kTileCellBoundaries, (uint64_t(boundaryCount) + occlusion::TreeLeafCount(tile)) * 4) == nullptr)
        return 1;
    const int cell = GetPortalCell(tile, leaf);
    if (cell < 0)
        return 5;
    const uint32_t total = CellTotal(occlusion::kScenePortalCellBase);
    // Added in 64 bits so that a large base cannot wrap below the total; the walk uses this number
    // to index its visited bits.
    if (uint64_t(base) + uint64_t(cell) >= total)
        return 1;
    *start = {sceneLeaf, uint32_t(cell), uint32_t(base + cell), total};
    return 0;
}

bool PortalCellGraph::LoadTile(int32_t leaf)
{
    // A reference taken from Tile() shows the new tile after a load, while a failed load leaves
    // the old one in place.
    if (leaf == m_Tile.leaf)
        return true;
    const unsigned char* tile = GetOcclusionTile(m_Query, leaf);
    if (tile == nullptr)
        return false;
    m_Tile.leaf = leaf;
    m_Tile.tile = tile;
    std::memcpy(m_Tile.minimum, tile, 12);
    std::memcpy(m_Tile.maximum, tile + 16, 12);
    CameraUnits(m_Tile.minimum, m_Tile.maximum, m_Tile.camera);
    return true;
}

// The result is 64 bits wide so that -1 stays distinct from any 32-bit table entry.
int64_t PortalCellGraph::CellBase(int32_t leaf, size_t field) const
{
    const uint32_t table = ReadWord(m_Query->scene, field);
    const uint32_t tiles = ReadWord(m_Query->scene, occlusion::kSceneTileCount);
    if (table == 0 || leaf < 0 || uint32_t(leaf) >= tiles ||
        !m_Block.Holds(m_Query->scene + table, (uint64_t(tiles) + 1) * 4))
        return -1;
    return ReadWord(m_Query->scene, table + size_t(leaf) * 4);
}

// A missing table gives 0, so a range test against the total then rejects any cell.
uint32_t PortalCellGraph::CellTotal(size_t field) const
{
    const uint32_t table = ReadWord(m_Query->scene, field);
    const uint32_t tiles = ReadWord(m_Query->scene, occlusion::kSceneTileCount);
    if (table == 0 || !m_Block.Holds(m_Query->scene + table, (uint64_t(tiles) + 1) * 4))
        return 0;
    return ReadWord(m_Query->scene, table + size_t(tiles) * 4);
}

const unsigned char* PortalCellGraph::Table(const unsigned char* source, size_t field, uint64_t bytes) const
{
    const uint32_t offset = ReadWord(source, field);
    return offset != 0 && m_Block.Holds(source + offset, bytes) ? source + offset : nullptr;
}

bool PortalCellGraph::CellEntries(const unsigned char* source, uint32_t word, size_t field, uint32_t stride,
                                  const unsigned char*& entries, uint32_t& count) const
{
    // For example, 0x5003 names 3 entries from entry 5: with a stride of 16 the table must hold 8
    // * 16 = 128 bytes, and entries points 80 bytes in. A cell with no entries succeeds even
    // without a table, leaving entries null.
    const uint32_t first = word >> 12;
    count = word & 0xFFF;
    entries = Table(source, field, (uint64_t(first) + count) * stride);
    entries = entries != nullptr ? entries + size_t(first) * stride : nullptr;
    return entries != nullptr || count == 0;
}

void PortalCellGraph::CameraUnits(const float minimum[3], const float maximum[3], int32_t units[3]) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // With a box from 0 to 100, a camera at 50 gives 32767. A camera outside the box lands
        // below 0 or above 65535, which still compares correctly with a portal plane.
        const float value = 65535.0f / (maximum[axis] - minimum[axis]) * (m_Camera[axis] - minimum[axis]);
        // Converting a float that does not fit an int is undefined, and a box without extent can
        // give infinity or NaN; these become -1.
        units[axis] = value > -2147483648.0f && value < 2147483648.0f ? int32_t(value) : -1;
    }
}

bool PortalCellGraph::PortalPasses(const uint32_t record[4], const int32_t camera[3]) const
{
    const bool state = (record[0] & kPortalRecordStateBit) != 0;
    const uint32_t axis = record[0] >> 30 > 2 ? 2 : record[0] >> 30;
    const int32_t plane = int32_t(record[1] & 0xFFFF);
    // With the side bit clear the camera must be above the plane, with it set below: for plane
    // 1000 and camera 1200, only a clear bit passes. A camera exactly on the plane passes either
    // way, and state portals skip the test.
    if (!state && camera[axis] != plane && (plane < camera[axis]) != ((record[0] & kSideBit) == 0))
        return false;
    if (record[0] & kOtherTileBit)
    {
        const unsigned char* target = GetOcclusionTile(m_Query, int32_t(record[0] & 0x3FFFFF));
        // The tile's byte 35 must equal the record's tag, so a portal leading to a missing or
        // differently tagged tile stays closed.
        if (target == nullptr || target[35] != ((record[0] >> 22) & 0xF))
            return false;
    }
    return !state || DoorOpen(record[2]);
}

int64_t PortalCellGraph::PortalTarget(const uint32_t record[4], size_t baseField, uint32_t cellTotal) const
{
    const int64_t base = CellBase(int32_t(record[0] & 0x3FFFFF), baseField);
    // The high half of word 1 is the cell within the target tile: base 400 and cell 7 give 407.
    const uint64_t target = uint64_t(base) + (record[1] >> 16);
    return base < 0 || target >= cellTotal ? -1 : int64_t(target);
}

// The object number is not checked here; callers compare it with ObjectCount first.
bool PortalCellGraph::ObjectBox(uint32_t object, float minimum[3], float maximum[3]) const
{
    if (m_Bounds == nullptr)
        return false;
    std::memcpy(minimum, m_Bounds + size_t(object) * 32, 12);
    std::memcpy(maximum, m_Bounds + size_t(object) * 32 + 16, 12);
    return true;
}

bool PortalCellGraph::DoorOpen(uint32_t bit) const
{
    const PortalStateBits* states = m_Query->portalStates;
    // Without state bits, or for a number past the portal count, the door counts as open.
    if (states == nullptr || states->words == nullptr || bit >= m_PortalCount)
        return true;
    return (states->words[bit / 32] >> (bit % 32)) & 1;
}

void DecodePortalQuad(const uint32_t record[4], const float frameMinimum[3], const float frameMaximum[3],
                      float minimum[3], float maximum[3])
{
    const uint32_t code = record[0] >> 30;
    const int axis = code > 2 ? 2 : int(code);
    const uint32_t values[3][2] = {{record[1] & 0xFFFF, record[1] & 0xFFFF},
                                   {record[2] >> 16, record[2] & 0xFFFF},
                                   {record[3] >> 16, record[3] & 0xFFFF}};
    for (int k = 0; k < 3; ++k)
    {
        // The axes wrap round from the plane's axis: for axis 1 the order is y, z, x. The first
        // pair repeats the plane position, so the rectangle has no thickness there.
        const int at = (axis + k) % 3;
        const float low = float(values[k][0]) / 65535.0f, high = float(values[k][1]) / 65535.0f;
        minimum[at] = frameMinimum[at] * (1.0f - low) + frameMaximum[at] * low;
        maximum[at] = frameMinimum[at] * (1.0f - high) + frameMaximum[at] * high;
    }
}
