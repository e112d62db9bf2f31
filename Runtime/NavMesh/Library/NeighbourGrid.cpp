/*
 * Sorts ground-plane boxes into hashed cells so that neighbours are found without testing every
 * pair. AddItem writes one pool entry per touched cell and puts it at the front of its bucket's
 * chain; QueryItems walks the chains of the cells its own box covers. Both derive cells from the
 * same stored cell size, so Clear changes the size and empties the table together. Init must
 * succeed before the grid is cleared, filled or queried.
 */
#include "Runtime/NavMesh/Library/NeighbourGrid.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
const UInt16 kNoItem = 0xffff;

// Cells are stored in 16 bits; a coordinate beyond that (or not a number) lands on the edge cell
// instead of overflowing the conversion.
int CellOf(float scaled)
{
    // floor, not a plain cast: -0.5 belongs to cell -1, while truncation would put it in cell 0
    // with 0.5.
    const float cell = std::floor(scaled);
    // The test is negated so that NaN, which fails every comparison, takes this branch too.
    if (!(cell > -32768.0f))
        return -32768;
    return cell < 32767.0f ? int(cell) : 32767;
}
} // namespace

NeighbourGrid* NeighbourGrid::Create()
{
    void* block = NavMeshAllocate(sizeof(NeighbourGrid));
    return block != nullptr ? new (block) NeighbourGrid() : nullptr;
}

void NeighbourGrid::Destroy(NeighbourGrid* grid)
{
    if (grid == nullptr)
        return;
    // The class has no destructor that frees its arrays, so they must go before the block itself.
    grid->Release();
    grid->~NeighbourGrid();
    NavMeshFree(grid);
}

void NeighbourGrid::Release()
{
    NavMeshFree(m_Pool);
    NavMeshFree(m_Buckets);
    m_Pool = nullptr;
    m_Buckets = nullptr;
    m_PoolSize = m_BucketCount = m_ItemCount = 0;
}

bool NeighbourGrid::Init(int maxItems)
{
    Release();
    // Rounds up to a power of two because BucketOf masks instead of dividing: 100 items give 128
    // buckets, 0 or 1 give one.
    int buckets = 1;
    while (buckets < maxItems)
        buckets <<= 1;
    m_Buckets = static_cast<UInt16*>(NavMeshAllocate(sizeof(UInt16) * size_t(buckets)));
    m_Pool = static_cast<Item*>(NavMeshAllocate(sizeof(Item) * size_t(std::max(maxItems, 1))));
    if (m_Buckets == nullptr || m_Pool == nullptr)
    {
        Release();
        return false;
    }
    m_BucketCount = buckets;
    m_PoolSize = maxItems;
    Clear(1.0f, 1.0f);
    return true;
}

void NeighbourGrid::ResetBounds()
{
    // Inverted on purpose: the first insert replaces all four values, and a query on an empty grid
    // gets 65535 as its start and -65535 as its end, so its loops never run.
    m_Bounds[0] = m_Bounds[1] = 65535;
    m_Bounds[2] = m_Bounds[3] = -65535;
}

void NeighbourGrid::Clear(float cellSizeX, float cellSizeZ)
{
    // Emptying the heads is enough; stale pool entries can no longer be reached.
    std::memset(m_Buckets, 0xff, sizeof(UInt16) * size_t(m_BucketCount));
    ResetBounds();
    m_ItemCount = 0;
    m_InvCellSizeX = 1.0f / cellSizeX;
    m_InvCellSizeZ = 1.0f / cellSizeZ;
}

int NeighbourGrid::CellX(float x) const
{
    return CellOf(x * m_InvCellSizeX);
}

int NeighbourGrid::CellZ(float z) const
{
    return CellOf(z * m_InvCellSizeZ);
}

int NeighbourGrid::BucketOf(int x, int y) const
{
    const UInt32 h = (UInt32(x) * 73856093u) ^ (UInt32(y) * 19349663u);
    return int(h & UInt32(m_BucketCount - 1));
}

void NeighbourGrid::AddItem(UInt16 id, float minX, float minZ, float maxX, float maxZ)
{
    const int x0 = CellX(minX), y0 = CellZ(minZ);
    const int x1 = CellX(maxX), y1 = CellZ(maxZ);
    m_Bounds[0] = std::min(m_Bounds[0], x0);
    m_Bounds[1] = std::min(m_Bounds[1], y0);
    m_Bounds[2] = std::max(m_Bounds[2], x1);
    m_Bounds[3] = std::max(m_Bounds[3], y1);
    for (int y = y0; y <= y1; y++)
    {
        for (int x = x0; x <= x1; x++)
        {
            if (m_ItemCount >= m_PoolSize)
                return;
            const int index = m_ItemCount++;
            Item& item = m_Pool[index];
            item.id = id;
            item.x = SInt16(x);
            item.y = SInt16(y);
            const int bucket = BucketOf(x, y);
            item.next = m_Buckets[bucket];
            m_Buckets[bucket] = UInt16(index);
        }
    }
}

int NeighbourGrid::QueryItems(float minX, float minZ, float maxX, float maxZ, UInt16* ids, int max) const
{
    // Clipping to the occupied rectangle keeps a huge query box from walking cells that hold
    // nothing.
    const int x0 = std::max(CellX(minX), m_Bounds[0]), y0 = std::max(CellZ(minZ), m_Bounds[1]);
    const int x1 = std::min(CellX(maxX), m_Bounds[2]), y1 = std::min(CellZ(maxZ), m_Bounds[3]);
    int n = 0;
    for (int y = y0; y <= y1; y++)
    {
        for (int x = x0; x <= x1; x++)
        {
            for (UInt16 i = m_Buckets[BucketOf(x, y)]; i != kNoItem; i = m_Pool[i].next)
            {
                const Item& item = m_Pool[i];
                // Different cells can hash to one bucket, so the chain may hold items of other
                // cells.
                if (item.x != x || item.y != y)
                    continue;
                // A box spanning several cells has an entry in each and would otherwise be
                // reported repeatedly.
                if (std::find(ids, ids + n, item.id) != ids + n)
                    continue;
                ids[n++] = item.id;
                if (n >= max)
                    return n;
            }
        }
    }
    return n;
}
