#pragma once
// The crowd's broad phase: items are ground-plane boxes inserted into every cell they touch; cells
// are integer coordinates hashed into a fixed bucket table, so the grid has no extent. The crowd
// clears it every update with a cell size equal to its largest box, so a box touches at most 2 × 2
// cells. Nothing allocates after Init.

#include "Runtime/NavMesh/Library/NavMeshStatus.h"

class NeighbourGrid
{
public:
    static NeighbourGrid* Create();
    static void Destroy(NeighbourGrid* grid);

    // false when an allocation fails.
    bool Init(int maxItems);
    void Clear(float cellSizeX, float cellSizeZ);
    // Cells past the pool's end are dropped silently, together with every later item.
    void AddItem(UInt16 id, float minX, float minZ, float maxX, float maxZ);
    // Ids of items sharing a cell with the box, each once; at most max.
    int QueryItems(float minX, float minZ, float maxX, float maxZ, UInt16* ids, int max) const;

private:
    struct Item
    {
        UInt16 id;
        UInt16 next; // in the bucket's chain, 0xffff = end
        SInt16 x, y; // cell; y is the z coordinate
    };

    NeighbourGrid() = default;
    void Release();
    void ResetBounds();
    int CellX(float x) const;
    int CellZ(float z) const;
    int BucketOf(int x, int y) const;

    float m_InvCellSizeX = 1.0f;
    float m_InvCellSizeZ = 1.0f;
    Item* m_Pool = nullptr;
    int m_ItemCount = 0;
    int m_PoolSize = 0;
    UInt16* m_Buckets = nullptr;    // heads, 0xffff = empty
    int m_BucketCount = 0;          // a power of two
    int m_Bounds[4] = {0, 0, 0, 0}; // min x, min y, max x, max y of every inserted cell
};
