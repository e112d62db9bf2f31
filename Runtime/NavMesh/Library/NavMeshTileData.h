#pragma once
// Byte layout of a navigation tile blob and of a tile set. A tile is used where it lies: the mesh
// keeps pointers into the blob, so every record here is the stored layout, and every section starts
// on a 4-byte boundary.

#include "Runtime/NavMesh/Library/NavMeshStatus.h"

enum : UInt32
{
    kNavMeshTileMagic = 0x444E4156u, // 'DNAV'
    kNavMeshTileVersion = 13,
    kNavMeshSetMagic = 0x4D534554u, // 'MSET'
    kNavMeshSetVersion = 1
};

enum
{
    kNavMeshMaxPolyVertices = 6,
    kNavMeshExternalLink = 0x8000, // neighbour code bit: portal to the tile in direction (code & 0xff)
    kNavMeshNullLink = -1,         // 0xFFFFFFFF as a link index
    kNavMeshLayerCount = 32,
    kNavMeshPolyTypeGround = 0,
    kNavMeshPolyTypeOffMesh = 1,
    kNavMeshOffMeshBidirectional = 1,
    kNavMeshInsideTile = 0xff // link side / connection side: within the same tile
};

// Vertex slots of an off-mesh polygon (2 vertices) that hold run-time words instead.
enum
{
    kOffMeshStateSlot = 4,
    kOffMeshKindSlot = 5
};

// Bits of the off-mesh polygon's state word.
enum OffMeshLinkStateBits
{
    kOffMeshLinkActivated = 1,
    kOffMeshLinkOccupied = 2,
    kOffMeshLinkUserDataSet = 4,
    kOffMeshLinkCostOverride = 8
};

struct NavMeshParams
{
    float origin[3];
    float tileWidth;
    float tileHeight;
    SInt32 maxTiles; // only sets the width of the tile index in references
    SInt32 maxPolys; // only sets the width of the polygon index
};

struct NavMeshTileHeader
{
    UInt32 magic;
    SInt32 version;
    SInt32 x, y, layer;
    UInt32 userId;    // not read at run time
    SInt32 polyCount; // ground polygons, then off-mesh polygons
    SInt32 vertCount;
    SInt32 maxLinkCount; // link records reserved in the link section
    SInt32 detailMeshCount;
    SInt32 detailVertCount;
    SInt32 detailTriCount;
    SInt32 bvNodeCount; // 0 = no tree
    SInt32 offMeshConCount;
    SInt32 offMeshBase; // connection i owns polygon offMeshBase + i
    UInt32 flags;       // bit 0: heights come from the engine's height provider
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct NavMeshPoly
{
    UInt32 firstLink; // run time only; kNavMeshNullLink when none
    // Slots 4 and 5 of an off-mesh polygon (2 vertices) hold its link state word and link kind.
    UInt16 verts[kNavMeshMaxPolyVertices];
    UInt16 neis[kNavMeshMaxPolyVertices]; // 0 border, 1..n internal (index + 1), 0x8000 | direction
    UInt32 flags;
    UInt8 vertCount;
    UInt8 areaAndType; // low 6 bits area (layer), top 2 bits type
    UInt8 pad[2];

    int GetArea() const { return areaAndType & 0x3f; }
    int GetType() const { return areaAndType >> 6; }
};

struct NavMeshLink
{
    PolyRef ref;
    UInt32 next;      // kNavMeshNullLink ends the list
    UInt8 edge;       // 0xff: landing side of an off-mesh connection
    UInt8 side;       // kNavMeshInsideTile or direction 0..7
    UInt8 bmin, bmax; // portal range along the edge, 0..255
};

struct NavMeshDetailMesh
{
    UInt32 vertBase;
    UInt32 triBase;
    UInt16 vertCount;
    UInt16 triCount;
};

struct NavMeshBVNode
{
    UInt16 bmin[3];
    UInt16 bmax[3];
    SInt32 i; // leaf: polygon index; inner node: negated count of nodes to skip
};

struct OffMeshConnection
{
    float pos[6]; // start, end
    float rad;
    float costOverride; // −1: none
    UInt16 poly;
    UInt8 flags; // bit 0 bidirectional
    UInt8 side;  // kNavMeshInsideTile or direction of the tile holding the end
    UInt32 userId;
};

static_assert(sizeof(NavMeshParams) == 28);
static_assert(sizeof(NavMeshTileHeader) == 104);
static_assert(sizeof(NavMeshPoly) == 36);
static_assert(sizeof(NavMeshLink) == 12);
static_assert(sizeof(NavMeshDetailMesh) == 12);
static_assert(sizeof(NavMeshBVNode) == 16);
static_assert(sizeof(OffMeshConnection) == 40);

struct NavMeshSetHeader
{
    UInt32 magic;
    SInt32 version;
    SInt32 tileCount;
    NavMeshParams params;
};
static_assert(sizeof(NavMeshSetHeader) == 40);

// An entry of a tile set: this, then dataSize bytes of tile blob.
struct NavMeshSetTileEntry
{
    UInt32 tileRef; // 0 = empty entry
    SInt32 dataSize;
};

// Byte offsets of a tile's sections, from the header's counts.
struct NavMeshTileLayout
{
    UInt64 verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;
    UInt64 bvTreeSize;
};

// False when a count is negative; otherwise the offsets (end = the blob's exact length).
bool ComputeNavMeshTileLayout(const NavMeshTileHeader& header, NavMeshTileLayout& layout);

// Whether a tile blob in this machine's order can be linked: its sections fit in size, every index
// names a record of its section, polygons have at most 6 vertices (exactly 2 for off-mesh ones),
// areas are below 32, tree escapes stay inside the tree and the polygon count fits in polyBits.
bool IsNavMeshTileDataValid(const unsigned char* data, size_t size, unsigned polyBits);

inline int OppositeNavMeshDirection(int side)
{
    return (side + 4) & 7;
}
