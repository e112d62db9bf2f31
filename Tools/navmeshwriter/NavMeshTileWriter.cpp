/*
 * Builds navigation mesh tiles as bytes, in either byte order, from plain descriptions. WriteTile
 * lays out one tile: a header with the counts, then vertices, polygons, link space, detail meshes,
 * bounding tree and off-mesh connections. The counts are worked out first and must agree with what
 * the sections write. WriteTileSet joins finished tiles with their references. BuildGridMesh sits
 * on top: it turns a grid of cells into tiles, numbering the polygons of the whole grid before it
 * describes the first tile, and keeps the references for cells and off-mesh connections.
 */
#include "Tools/navmeshwriter/NavMeshTileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace navtest
{
namespace
{
// Appends numbers in the chosen byte order, whatever the order of the machine it runs on. It holds
// a reference to the vector, which must outlive it and may be appended to directly between calls,
// as WriteTileSet does.
class ByteWriter
{
public:
    ByteWriter(Bytes& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    void U8(UInt8 v) { m_Out.push_back(v); }
    void U16(UInt16 v) { Put(v, 2); }
    void U32(UInt32 v) { Put(v, 4); }
    void S32(SInt32 v) { Put(UInt32(v), 4); }
    void F32(float v)
    {
        UInt32 bits;
        std::memcpy(&bits, &v, 4);
        Put(bits, 4);
    }
    void Pad4()
    {
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
    }

private:
    void Put(UInt32 v, int bytes)
    {
        for (int i = 0; i < bytes; i++)
        {
            // For U16(0x1234) the first shift is 8 in big-endian order, giving 12 34, and 0 in
            // little-endian order, giving 34 12.
            const int shift = m_BigEndian ? (bytes - 1 - i) * 8 : i * 8;
            m_Out.push_back(UInt8(v >> shift));
        }
    }

    Bytes& m_Out;
    bool m_BigEndian;
};

// The box of one ground polygon in quantised units from the tile's lower corner, with the
// polygon's index.
struct BVItem
{
    UInt16 bmin[3], bmax[3];
    int poly;
};

struct BVNodeOut
{
    UInt16 bmin[3], bmax[3];
    // A leaf holds its polygon index, zero or more. An inner node holds a negative number: the
    // count of nodes in its subtree, itself included, which is how far to step to pass over it.
    SInt32 i;
};

// A median-split tree in depth-first order; inner nodes store their negated subtree size.
void BuildTree(std::vector<BVItem>& items, int begin, int end, std::vector<BVNodeOut>& nodes)
{
    // The range must hold at least one item, since an empty one would never reach the leaf case
    // and the recursion would not end; WriteTile builds a tree only when there are ground
    // polygons.
    BVNodeOut node;
    for (int k = 0; k < 3; k++)
    {
        // The box starts inside out, so the first item sets both ends.
        node.bmin[k] = 0xffff;
        node.bmax[k] = 0;
    }
    for (int i = begin; i < end; i++)
    {
        for (int k = 0; k < 3; k++)
        {
            node.bmin[k] = std::min(node.bmin[k], items[i].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[i].bmax[k]);
        }
    }
    if (end - begin == 1)
    {
        node.i = items[begin].poly;
        nodes.push_back(node);
        return;
    }
    // The node is remembered by index because the recursive calls append to the vector and may
    // move its elements.
    const size_t self = nodes.size();
    nodes.push_back(node);
    // Splits along the longer of x and z, with x on a tie; height plays no part.
    const int axis = (node.bmax[0] - node.bmin[0]) >= (node.bmax[2] - node.bmin[2]) ? 0 : 2;
    // The sum of both ends orders the items by the centre of their boxes, without the rounding of
    // a division. The 16-bit values are added as int, so the sum doesn't wrap.
    std::sort(items.begin() + begin, items.begin() + end,
              [axis](const BVItem& a, const BVItem& b)
              { return a.bmin[axis] + a.bmax[axis] < b.bmin[axis] + b.bmax[axis]; });
    const int mid = (begin + end) / 2;
    BuildTree(items, begin, mid, nodes);
    BuildTree(items, mid, end, nodes);
    // Known only once both halves are written. Three items split into one and two, giving five
    // nodes: the root stores -5 and the inner node for the pair -3.
    nodes[self].i = -SInt32(nodes.size() - self);
}

struct TileBounds
{
    float bmin[3], bmax[3];
};

// The box takes in the vertices and the caller's own detail vertices, but not the ends of off-mesh
// connections.
TileBounds BoundsOf(const TileDesc& tile)
{
    TileBounds b = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (size_t i = 0; i + 2 < tile.verts.size(); i += 3)
    {
        for (int k = 0; k < 3; k++)
        {
            b.bmin[k] = std::min(b.bmin[k], tile.verts[i + k]);
            b.bmax[k] = std::max(b.bmax[k], tile.verts[i + k]);
        }
    }
    for (const DetailDesc& detail : tile.details)
        for (size_t i = 0; i + 2 < detail.verts.size(); i += 3)
            for (int k = 0; k < 3; k++)
            {
                b.bmin[k] = std::min(b.bmin[k], detail.verts[i + k]);
                b.bmax[k] = std::max(b.bmax[k], detail.verts[i + k]);
            }
    // Without vertices the inverted starting box would remain, so a zero box replaces it; the
    // widening below still gives it a height of 2.
    if (tile.verts.empty())
        b = {{0, 0, 0}, {0, 0, 0}};
    b.bmin[1] -= 1;
    b.bmax[1] += 1;
    return b;
}

// Quantised steps per world unit, also written to the header for the reader. A box end must fit 16
// bits, which limits a tile with a tree to just under 4096 units a side.
const float kQuantFactor = 16.0f;
} // namespace

// Details, when given, need one entry for each ground polygon, and so does centreRaise when it is
// used. Vertex indices in the polygons must lie within tile.verts.
Bytes WriteTile(const TileDesc& tile, bool bigEndian)
{
    const int groundCount = int(tile.polys.size());
    const int offMeshCount = int(tile.offMesh.size());
    const int polyCount = groundCount + offMeshCount;
    const int vertCount = int(tile.verts.size() / 3) + offMeshCount * 2;
    int links = 0;
    // Two quads and one off-mesh connection get 2 * (4 * 4 + 4) + 6 = 46 links. A linkCapacity of
    // zero or more replaces this figure.
    for (const PolyDesc& p : tile.polys)
        links += int(p.verts.size()) * 4 + 4;
    links += offMeshCount * 6;
    const int linkCapacity = tile.linkCapacity >= 0 ? tile.linkCapacity : links;
    const bool centres = !tile.centreRaise.empty();
    const bool ownDetails = !tile.details.empty();
    // Per ground polygon: its extra detail vertices and its detail triangles.
    std::vector<int> extraVerts(size_t(groundCount), 0), trisOf(size_t(groundCount), 0);
    for (int i = 0; i < groundCount; i++)
    {
        const int n = int(tile.polys[i].verts.size());
        // The caller's details win over raised centres, and a plain fan is the fallback. A quad
        // with a raised centre has 1 extra vertex and 4 triangles; as a fan it has none and 2.
        extraVerts[i] = ownDetails ? int(tile.details[i].verts.size() / 3) : centres ? 1 : 0;
        trisOf[i] = ownDetails ? int(tile.details[i].tris.size() / 3) : centres ? n : std::max(0, n - 2);
    }
    int detailTris = 0, detailVertCount = 0;
    for (int i = 0; i < groundCount; i++)
    {
        detailTris += trisOf[i];
        detailVertCount += extraVerts[i];
    }
    // The header must report zero for the detail counts when the detail section is left out, or a
    // reader would look for the later sections too far on.
    const int detailMeshCount = tile.detail ? groundCount : 0;
    if (!tile.detail)
        detailVertCount = 0;
    const TileBounds bounds = BoundsOf(tile);

    std::vector<BVNodeOut> nodes;
    if (tile.tree && groundCount > 0)
    {
        std::vector<BVItem> items;
        for (int i = 0; i < groundCount; i++)
        {
            BVItem item;
            for (int k = 0; k < 3; k++)
            {
                float lo = 1e30f, hi = -1e30f;
                for (UInt16 v : tile.polys[i].verts)
                {
                    lo = std::min(lo, tile.verts[v * 3 + k]);
                    hi = std::max(hi, tile.verts[v * 3 + k]);
                }
                // Rounding outward keeps the quantised box from being smaller than the polygon:
                // distances of 0.1 and 1.1 become 1.6 and 17.6, stored as 1 and 18.
                item.bmin[k] = UInt16(std::floor((lo - bounds.bmin[k]) * kQuantFactor));
                item.bmax[k] = UInt16(std::ceil((hi - bounds.bmin[k]) * kQuantFactor));
            }
            item.poly = i;
            items.push_back(item);
        }
        BuildTree(items, 0, int(items.size()), nodes);
    }

    Bytes out;
    ByteWriter w(out, bigEndian);
    w.U32(kNavMeshTileMagic);
    w.S32(kNavMeshTileVersion);
    w.S32(tile.x);
    w.S32(tile.y);
    w.S32(tile.layer);
    w.U32(0);
    w.S32(polyCount);
    w.S32(vertCount);
    w.S32(linkCapacity);
    w.S32(detailMeshCount);
    w.S32(detailVertCount);
    w.S32(tile.detail ? detailTris : 0);
    w.S32(int(nodes.size()));
    w.S32(offMeshCount);
    w.S32(groundCount);
    w.U32(tile.flags);
    w.F32(tile.walkableHeight);
    w.F32(tile.walkableRadius);
    w.F32(tile.walkableClimb);
    for (float v : bounds.bmin)
        w.F32(v);
    for (float v : bounds.bmax)
        w.F32(v);
    w.F32(kQuantFactor);

    for (float v : tile.verts)
        w.F32(v);
    for (const OffMeshDesc& o : tile.offMesh)
    {
        for (float v : o.start)
            w.F32(v);
        for (float v : o.end)
            w.F32(v);
    }
    for (const PolyDesc& p : tile.polys)
    {
        w.U32(0xffffffffu);
        // Unused slots are written as zeros to keep the record's size fixed; the vertex count
        // further on tells how many are in use.
        for (int i = 0; i < kNavMeshMaxPolyVertices; i++)
            w.U16(i < int(p.verts.size()) ? p.verts[i] : 0);
        for (int i = 0; i < kNavMeshMaxPolyVertices; i++)
            w.U16(i < int(p.neis.size()) ? p.neis[i] : 0);
        w.U32(p.flags);
        w.U8(UInt8(p.verts.size()));
        // The area has the low six bits; the top two hold the polygon type, left at zero here and
        // set for off-mesh polygons below.
        w.U8(UInt8(p.area & 0x3f));
        w.U8(0);
        w.U8(0);
    }
    const int offMeshVertBase = int(tile.verts.size() / 3);
    for (int i = 0; i < offMeshCount; i++)
    {
        const OffMeshDesc& o = tile.offMesh[i];
        w.U32(0xffffffffu);
        // The end points were written in pairs after the ground vertices: with 9 of those,
        // connection 1 uses vertices 11 and 12.
        w.U16(UInt16(offMeshVertBase + i * 2));
        w.U16(UInt16(offMeshVertBase + i * 2 + 1));
        w.U16(0);
        w.U16(0);
        // Two vertices, two zeros, state and kind fill the place of a ground polygon's vertex
        // slots, so both records have the same size only while kNavMeshMaxPolyVertices is 6.
        w.U16(o.state);
        w.U16(o.kind);
        for (int k = 0; k < kNavMeshMaxPolyVertices; k++)
            w.U16(0);
        w.U32(o.flags);
        w.U8(2);
        w.U8(UInt8((o.area & 0x3f) | (kNavMeshPolyTypeOffMesh << 6)));
        w.U8(0);
        w.U8(0);
    }
    // Reserves 12 bytes a link. The filler is not zero, so a reader can't count on this space
    // being cleared.
    for (int i = 0; i < linkCapacity * 12; i++)
        w.U8(0xcd);
    if (tile.detail)
    {
        // The bases are running totals over the earlier polygons. With two raised quads the first
        // record has bases 0 and 0, the second vertex base 1 and triangle base 4.
        int triBase = 0, vertBase = 0;
        for (int i = 0; i < groundCount; i++)
        {
            w.U32(UInt32(vertBase));
            w.U32(UInt32(triBase));
            w.U16(UInt16(extraVerts[i]));
            w.U16(UInt16(trisOf[i]));
            vertBase += extraVerts[i];
            triBase += trisOf[i];
        }
        if (ownDetails)
        {
            for (const DetailDesc& detail : tile.details)
                for (float v : detail.verts)
                    w.F32(v);
        }
        else if (centres)
        {
            for (int i = 0; i < groundCount; i++)
            {
                // The centre is the mean of the polygon's vertices, raised in y only. The order of
                // these vertices must match the vertex bases written above.
                float c[3] = {0, 0, 0};
                for (UInt16 v : tile.polys[i].verts)
                    for (int k = 0; k < 3; k++)
                        c[k] += tile.verts[v * 3 + k] / float(tile.polys[i].verts.size());
                c[1] += tile.centreRaise[i];
                for (float v : c)
                    w.F32(v);
            }
        }
        for (int i = 0; i < groundCount; i++)
        {
            const int n = int(tile.polys[i].verts.size());
            for (int t = 0; t < trisOf[i]; t++)
            {
                // Indices below n mean the polygon's own vertices, and those from n on its extra
                // detail vertices.
                if (ownDetails)
                {
                    for (int k = 0; k < 3; k++)
                        w.U16(tile.details[i].tris[t * 3 + k]);
                }
                else if (centres)
                {
                    w.U16(UInt16(n)); // the polygon's first extra detail vertex
                    w.U16(UInt16(t));
                    // The remainder closes the ring: the last triangle of a quad is 4, 3, 0.
                    w.U16(UInt16((t + 1) % n));
                }
                else
                {
                    // A fan around vertex 0, which suits convex polygons: a quad gives 0, 1, 2 and
                    // 0, 2, 3.
                    w.U16(0);
                    w.U16(UInt16(t + 1));
                    w.U16(UInt16(t + 2));
                }
                w.U16(0);
            }
        }
    }
    for (const BVNodeOut& node : nodes)
    {
        for (UInt16 v : node.bmin)
            w.U16(v);
        for (UInt16 v : node.bmax)
            w.U16(v);
        w.S32(node.i);
    }
    for (int i = 0; i < offMeshCount; i++)
    {
        const OffMeshDesc& o = tile.offMesh[i];
        for (float v : o.start)
            w.F32(v);
        for (float v : o.end)
            w.F32(v);
        w.F32(o.radius);
        w.F32(-1.0f);
        // Off-mesh polygons follow the ground polygons, so with 3 of those the first connection is
        // polygon 3. BuildGridMesh numbers its off-mesh references the same way.
        w.U16(UInt16(groundCount + i));
        w.U8(o.bidirectional ? 1 : 0);
        w.U8(o.side);
        w.U32(0);
    }
    w.Pad4();
    return out;
}

Bytes WriteTileSet(const NavMeshParams& params, const std::vector<SetEntry>& entries, bool bigEndian)
{
    Bytes out;
    ByteWriter w(out, bigEndian);
    w.U32(kNavMeshSetMagic);
    w.S32(kNavMeshSetVersion);
    w.S32(int(entries.size()));
    for (float v : params.origin)
        w.F32(v);
    w.F32(params.tileWidth);
    w.F32(params.tileHeight);
    w.S32(params.maxTiles);
    w.S32(params.maxPolys);
    for (const SetEntry& entry : entries)
    {
        w.U32(entry.ref);
        w.S32(int(entry.data.size()));
        // The tile's bytes are copied as they are, so they must have been written with the same
        // bigEndian value as the set.
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

// Packs salt, tile and polygon from high bits to low, with the polygon part left zero for the
// caller to fill. Each width is the smallest that can number the maximum: 4 tiles take 2 bits and
// 24 polygons 5, so tile 3 with salt 1 gives 128 + 96 = 224.
PolyRef TileBaseRef(const NavMeshParams& params, int tileIndex, unsigned salt)
{
    unsigned tileBits = 0, polyBits = 0;
    while ((1 << tileBits) < params.maxTiles)
        tileBits++;
    while ((1 << polyBits) < params.maxPolys)
        polyBits++;
    return (PolyRef(salt) << (tileBits + polyBits)) | (PolyRef(tileIndex) << polyBits);
}

GridMesh BuildGridMesh(const GridDesc& desc, bool bigEndian)
{
    GridMesh mesh;
    const int n = desc.cellsPerTile;
    mesh.width = desc.tilesX * n;
    mesh.depth = desc.tilesZ * n;
    mesh.cellSize = desc.cellSize;
    mesh.cellRef.assign(size_t(mesh.width * mesh.depth), 0);
    const float tileSize = n * desc.cellSize;
    // Beyond a polygon for each cell, the maximum leaves room for 8 off-mesh polygons in a tile
    // whose cells are all open.
    mesh.params = {{0, 0, 0}, tileSize, tileSize, desc.tilesX * desc.tilesZ, n * n + 8};
    // The range is checked first, so desc.open is not called for cells outside the grid.
    auto open = [&](int gx, int gz)
    { return gx >= 0 && gz >= 0 && gx < mesh.width && gz < mesh.depth && desc.open(gx, gz); };

    // Polygon indices first, so neighbour codes can name them.
    std::vector<int> polyIndex(mesh.cellRef.size(), -1);
    for (int tz = 0; tz < desc.tilesZ; tz++)
        for (int tx = 0; tx < desc.tilesX; tx++)
        {
            // Numbering starts again in each tile and skips closed cells, which keep index -1 and
            // reference 0.
            int next = 0;
            const PolyRef base = TileBaseRef(mesh.params, tz * desc.tilesX + tx);
            for (int cz = 0; cz < n; cz++)
                for (int cx = 0; cx < n; cx++)
                {
                    const int gx = tx * n + cx, gz = tz * n + cz;
                    if (!open(gx, gz))
                        continue;
                    polyIndex[gz * mesh.width + gx] = next;
                    mesh.cellRef[gz * mesh.width + gx] = base | PolyRef(next++);
                }
        }

    std::vector<SetEntry> entries;
    std::vector<int> offMeshCountOfTile(size_t(desc.tilesX * desc.tilesZ), 0);
    mesh.offMeshRef.assign(desc.offMesh.size(), 0);
    for (int tz = 0; tz < desc.tilesZ; tz++)
        for (int tx = 0; tx < desc.tilesX; tx++)
        {
            TileDesc tile;
            tile.x = tx;
            tile.y = tz;
            tile.tree = desc.tree;
            tile.detail = desc.detail;
            // A tile has n + 1 vertices each way, so neighbouring tiles repeat the vertices on
            // their shared border at the same positions and heights.
            for (int vz = 0; vz <= n; vz++)
                for (int vx = 0; vx <= n; vx++)
                {
                    // Heights are asked for by cell, and the last vertices lie one past the last
                    // cell: in a grid 8 wide, the vertex at 8 takes the height of cell 7 but keeps
                    // its own position.
                    const int gx = std::min(tx * n + vx, mesh.width - 1),
                              gz = std::min(tz * n + vz, mesh.depth - 1);
                    tile.verts.push_back((tx * n + vx) * desc.cellSize);
                    tile.verts.push_back(desc.height(gx, gz));
                    tile.verts.push_back((tz * n + vz) * desc.cellSize);
                }
            for (int cz = 0; cz < n; cz++)
                for (int cx = 0; cx < n; cx++)
                {
                    const int gx = tx * n + cx, gz = tz * n + cz;
                    if (!open(gx, gz))
                        continue;
                    PolyDesc poly;
                    // Rows are n + 1 long: with n of 4, cell (1, 2) gets vertices 11, 16, 17 and
                    // 12. The index fits 16 bits for n up to 255.
                    auto vi = [&](int vx, int vz) { return UInt16(vz * (n + 1) + vx); };
                    poly.verts = {vi(cx, cz), vi(cx, cz + 1), vi(cx + 1, cz + 1), vi(cx + 1, cz)};
                    // Edges: −x, +z, +x, −z; across a tile border a portal code toward that tile.
                    const int dx[4] = {-1, 0, 1, 0}, dz[4] = {0, 1, 0, -1}, dir[4] = {4, 2, 0, 6};
                    // Edge e runs from vertex e to the next one, so this order of directions must
                    // follow the order of poly.verts.
                    for (int e = 0; e < 4; e++)
                    {
                        const int ncx = cx + dx[e], ncz = cz + dz[e];
                        const int ngx = gx + dx[e], ngz = gz + dz[e];
                        const bool inside = ncx >= 0 && ncz >= 0 && ncx < n && ncz < n;
                        // Inside the tile the code is the neighbour's index plus one, since 0
                        // means no neighbour. Across a tile border the portal code is written even
                        // if the cell beyond is closed; the outer edge of the grid gets 0.
                        if (inside)
                            poly.neis.push_back(open(ngx, ngz) ? UInt16(polyIndex[ngz * mesh.width + ngx] + 1)
                                                               : 0);
                        else
                            poly.neis.push_back(ngx >= 0 && ngz >= 0 && ngx < mesh.width && ngz < mesh.depth
                                                    ? UInt16(kNavMeshExternalLink | dir[e])
                                                    : 0);
                    }
                    poly.area = UInt8(desc.area(gx, gz));
                    poly.flags = desc.flags(gx, gz);
                    tile.polys.push_back(poly);
                }
            // Runs after the cells because the references count on from the final number of ground
            // polygons. A connection belongs to the tile where it starts; one that starts outside
            // the grid is left out and keeps reference 0.
            for (size_t i = 0; i < desc.offMesh.size(); i++)
            {
                const OffMeshDesc& o = desc.offMesh[i];
                // Rounding down matters left of the origin: a start at -0.5 falls in tile -1,
                // whereas a plain cast would put it in tile 0.
                if (int(std::floor(o.start[0] / tileSize)) == tx &&
                    int(std::floor(o.start[2] / tileSize)) == tz)
                {
                    tile.offMesh.push_back(o);
                    mesh.offMeshRef[i] = TileBaseRef(mesh.params, tz * desc.tilesX + tx) |
                                         PolyRef(tile.polys.size() + tile.offMesh.size() - 1);
                }
            }
            entries.push_back({TileBaseRef(mesh.params, tz * desc.tilesX + tx), WriteTile(tile, bigEndian)});
        }
    mesh.set = WriteTileSet(mesh.params, entries, bigEndian);
    return mesh;
}
} // namespace navtest
