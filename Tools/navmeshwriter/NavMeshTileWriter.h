#pragma once
// Writer of navigation tiles and tile sets, in either byte order, written field by field from the
// stored layout (not through the library's records). The asset tool's bake writes its tiles with it;
// the tests also use its generator of tiled grid meshes, which keeps its own polygon graph for the
// oracles.

#include "Runtime/NavMesh/Library/NavMeshTileData.h"

#include <functional>
#include <vector>

namespace navtest
{
typedef std::vector<unsigned char> Bytes;

struct PolyDesc
{
    std::vector<UInt16> verts;
    std::vector<UInt16> neis; // one code per edge
    UInt32 flags = 1;
    UInt8 area = 0;
};

struct OffMeshDesc
{
    float start[3];
    float end[3];
    float radius = 0.5f;
    bool bidirectional = true;
    UInt8 side = 0xff;
    UInt8 area = 0;
    UInt32 flags = 1;
    UInt16 state = 1; // written into the polygon's state word
    UInt16 kind = 0;
};

// A ground polygon's own detail mesh: extra vertices and triangles indexed as stored (below the
// polygon's vertex count its own vertices, then the extra ones).
struct DetailDesc
{
    std::vector<float> verts; // x, y, z
    std::vector<UInt16> tris; // three a triangle
};

struct TileDesc
{
    int x = 0, y = 0, layer = 0;
    std::vector<float> verts; // x, y, z
    std::vector<PolyDesc> polys;
    std::vector<OffMeshDesc> offMesh;
    bool tree = true;
    bool detail = true;    // a fan of the polygon's own vertices
    int linkCapacity = -1; // -1: room for every link
    float walkableHeight = 2.0f;
    float walkableRadius = 0.5f;
    float walkableClimb = 0.5f;
    UInt32 flags = 0;
    // When not empty: one per ground polygon, in place of the fan of its own vertices.
    std::vector<DetailDesc> details;
    // When not empty: one extra detail vertex per ground polygon at its centre, raised by this much;
    // the polygon's detail triangles then fan around it.
    std::vector<float> centreRaise;
};

Bytes WriteTile(const TileDesc& tile, bool bigEndian = false);

struct SetEntry
{
    PolyRef ref;
    Bytes data;
};
Bytes WriteTileSet(const NavMeshParams& params, const std::vector<SetEntry>& entries, bool bigEndian = false);

// A grid of square cells over tilesX × tilesZ tiles; every open cell is one quad polygon.
struct GridDesc
{
    int tilesX = 1, tilesZ = 1;
    int cellsPerTile = 4;
    float cellSize = 1.0f;
    std::function<bool(int gx, int gz)> open = [](int, int) { return true; };
    std::function<int(int gx, int gz)> area = [](int, int) { return 0; };
    std::function<float(int gx, int gz)> height = [](int, int) { return 0.0f; };
    std::function<UInt32(int gx, int gz)> flags = [](int, int) { return 1u; };
    bool tree = true;
    bool detail = true;
    std::vector<OffMeshDesc> offMesh; // placed in the tile holding their start
};

struct GridMesh
{
    Bytes set;
    NavMeshParams params;
    int width = 0, depth = 0;        // cells
    std::vector<PolyRef> cellRef;    // gz * width + gx → reference, 0 for a closed cell
    std::vector<PolyRef> offMeshRef; // in the order of GridDesc::offMesh
    float cellSize = 1.0f;

    PolyRef RefAt(int gx, int gz) const
    {
        return gx >= 0 && gz >= 0 && gx < width && gz < depth ? cellRef[gz * width + gx] : 0;
    }
};

GridMesh BuildGridMesh(const GridDesc& desc, bool bigEndian = false);

// The reference a set entry names for tile slot index with salt 1, as the generator stores it.
PolyRef TileBaseRef(const NavMeshParams& params, int tileIndex, unsigned salt = 1);
} // namespace navtest
