#pragma once
// The run-time navigation mesh: a fixed table of tile slots, a hash from grid cell to tiles, and the
// links joining polygons inside a tile, across tile borders and through off-mesh connections.
// Tile blobs are used in place; the mesh writes only their links and a few run-time fields.
//
// Sections: creation and tiles · references · per-tile polygon queries · off-mesh link state.

#include "Runtime/NavMesh/Library/NavMeshTileData.h"

struct NavMeshTile
{
    UInt32 salt;               // starts at 1; part of every reference into this slot
    UInt32 linksFreeList;      // head of the free link records, kNavMeshNullLink when none
    NavMeshTileHeader* header; // null while the slot is unused
    NavMeshPoly* polys;
    float* verts;
    NavMeshLink* links;
    NavMeshDetailMesh* detailMeshes;
    float* detailVerts;
    UInt16* detailTris;    // four values a triangle, the fourth unused
    NavMeshBVNode* bvTree; // null when the tile has no tree
    OffMeshConnection* offMeshCons;
    unsigned char* data;
    size_t dataSize;
    int flags;         // kTileFreeData: the mesh frees data
    NavMeshTile* next; // same lookup bucket, or the free list while unused
};

enum
{
    kTileFreeData = 1,
    kMaxTilesPerCell = 32
};

class TiledNavMesh
{
public:
    // --- Creation and tiles ---
    NavMeshStatus Init(const NavMeshParams& params, int tileCapacity);
    NavMeshStatus InitFromTileSet(const unsigned char* data, size_t size);
    NavMeshStatus AddTile(unsigned char* data, size_t size, int flags, PolyRef lastRef, PolyRef* result);
    void Release();

    NavMeshTile* GetTile(int index) { return &m_Tiles[index]; }
    const NavMeshTile* GetTile(int index) const { return &m_Tiles[index]; }
    int GetTileCount() const { return m_TileCount; }
    // Polygons of all tiles added so far.
    SInt64 GetPolyCount() const { return m_PolyCount; }
    int GetTileCapacity() const { return m_TileCapacity; }
    const NavMeshTile* GetTileAt(int x, int y, int layer) const;
    int GetTilesAt(int x, int y, const NavMeshTile** tiles, int max) const;
    void CalcTileLoc(const float* position, int* x, int* y) const;
    const NavMeshParams& GetParams() const { return m_Params; }
    UInt32 GetChangeCounter() const { return m_ChangeCounter; }

    // --- References ---
    PolyRef GetPolyRefBase(const NavMeshTile* tile) const;
    NavMeshStatus GetTileAndPolyByRef(PolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const;
    void GetTileAndPolyByRefUnsafe(PolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const;
    bool IsValidPolyRef(PolyRef ref) const;
    unsigned GetPolyIndex(PolyRef ref) const { return ref & ((1u << m_PolyBits) - 1); }
    unsigned GetTileIndex(PolyRef ref) const { return (ref >> m_PolyBits) & ((1u << m_TileBits) - 1); }
    unsigned GetSalt(PolyRef ref) const
    {
        return (ref >> (m_PolyBits + m_TileBits)) & ((1u << m_SaltBits) - 1);
    }
    unsigned GetPolyBits() const { return m_PolyBits; }

    // --- Per-tile polygon queries ---
    int QueryTilePolys(const NavMeshTile* tile, const float* qmin, const float* qmax, PolyRef* polys,
                       int max) const;
    PolyRef FindNearestTilePoly(const NavMeshTile* tile, const float* center, const float* extents,
                                float* nearest) const;
    void ClosestPointOnTilePoly(const NavMeshTile* tile, unsigned polyIndex, const float* pos,
                                float* closest) const;

    // --- Off-mesh connections and their link state ---
    NavMeshStatus GetOffMeshConnectionEndPoints(PolyRef prevRef, PolyRef ref, float* start, float* end) const;
    bool GetOffMeshConnection(PolyRef ref, OffMeshConnection** connection, NavMeshPoly** poly) const;
    NavMeshStatus SetOffMeshLinkUserData(PolyRef ref, UInt32 value);
    NavMeshStatus GetOffMeshLinkUserData(PolyRef ref, UInt32* value) const;
    NavMeshStatus SetOffMeshLinkCostOverride(PolyRef ref, float cost);
    NavMeshStatus GetOffMeshLinkState(PolyRef ref, UInt16* state) const;
    NavMeshStatus GetOffMeshLinkKind(PolyRef ref, UInt16* kind) const;
    NavMeshStatus SetOffMeshLinkActivated(PolyRef ref, bool activated);
    NavMeshStatus SetOffMeshLinkOccupied(PolyRef ref, bool occupied);

private:
    NavMeshTile* FindTileAt(int x, int y, int layer) const;
    int GetNeighbourTilesAt(int x, int y, int side, NavMeshTile** tiles, int max) const;
    NavMeshStatus TakeTileSlot(PolyRef lastRef, NavMeshTile** slot);
    void SetTileSections(NavMeshTile* tile, unsigned char* data, size_t size, int flags);
    void AddLink(NavMeshTile* tile, NavMeshPoly* poly, PolyRef target, UInt8 edge, UInt8 side, UInt8 bmin,
                 UInt8 bmax);
    void ConnectInternalLinks(NavMeshTile* tile);
    void LinkOffMeshEndpoints(NavMeshTile* tile);
    void ConnectExternalLinks(NavMeshTile* tile, NavMeshTile* target, int side);
    void ConnectExternalOffMeshLinks(NavMeshTile* tile, NavMeshTile* target, int side);
    int FindPortalPolys(const float* va, const float* vb, const NavMeshTile* tile, int side, PolyRef* polys,
                        float* intervals, int max) const;
    NavMeshStatus GetOffMeshPoly(PolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const;
    UInt16* OffMeshStateWord(PolyRef ref) const;
    void BumpChangeCounter();

    NavMeshParams m_Params;
    int m_TileCapacity;
    NavMeshTile* m_Tiles;
    int m_LookupSize;
    int m_LookupMask;
    NavMeshTile** m_Lookup; // one bucket head per hashed cell
    NavMeshTile* m_FreeTiles;
    unsigned m_SaltBits, m_TileBits, m_PolyBits;
    int m_TileCount;
    SInt64 m_PolyCount;
    UInt32 m_ChangeCounter; // bumped by every activation or cost-override change; never 0

    friend TiledNavMesh* CreateTiledNavMesh();
};

TiledNavMesh* CreateTiledNavMesh();
void DestroyTiledNavMesh(TiledNavMesh* mesh);

// The reference decoders are inline: every query step of every agent resolves references.
inline NavMeshStatus TiledNavMesh::GetTileAndPolyByRef(PolyRef ref, const NavMeshTile** tile,
                                                       const NavMeshPoly** poly) const
{
    if (ref == 0)
        return kNavMeshFailure;
    const unsigned index = GetTileIndex(ref);
    if (index >= unsigned(m_TileCapacity))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile* found = &m_Tiles[index];
    if (found->salt != GetSalt(ref) || found->header == nullptr ||
        GetPolyIndex(ref) >= unsigned(found->header->polyCount))
        return kNavMeshFailure | kNavMeshInvalidParam;
    *tile = found;
    *poly = &found->polys[GetPolyIndex(ref)];
    return kNavMeshSuccess;
}

inline void TiledNavMesh::GetTileAndPolyByRefUnsafe(PolyRef ref, const NavMeshTile** tile,
                                                    const NavMeshPoly** poly) const
{
    *tile = &m_Tiles[GetTileIndex(ref)];
    *poly = &(*tile)->polys[GetPolyIndex(ref)];
}

inline bool TiledNavMesh::IsValidPolyRef(PolyRef ref) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    return NavMeshStatusSucceeded(GetTileAndPolyByRef(ref, &tile, &poly));
}

// Polygon vertex i of a tile, as a pointer to 3 floats.
inline const float* NavMeshPolyVertex(const NavMeshTile* tile, const NavMeshPoly* poly, int i)
{
    return &tile->verts[poly->verts[i] * 3];
}
