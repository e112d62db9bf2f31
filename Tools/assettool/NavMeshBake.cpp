/*
 * Turns a triangle mesh and a list of off-mesh links into the bytes of a tiled navigation mesh,
 * using Recast for the surface. The bounds of the geometry are cut into square tiles; each goes
 * through Recast's stages on its own and is converted to a tile description, and tiles without a
 * surface are left out. Links are placed once all tiles are known, because a link is stored in the
 * tile of its start and needs a tile at its end too. Only then are the tile count and the largest
 * polygon count final, and both are needed to form any reference. A tile's position in the tile
 * list is its number in those references.
 */
#include "Tools/assettool/NavMeshBake.h"

#include "Tools/navmeshwriter/NavMeshTileWriter.h"

#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{
// Recast's build objects, freed by its own functions.
struct RecastTileBuild
{
    // Made anew for each tile and freed when the tile's turn in the loop ends, also when a stage
    // fails and the loop goes on to the next tile.
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polygons = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();

    ~RecastTileBuild()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polygons);
        rcFreePolyMeshDetail(detail);
    }
};

const int kMaxVerticesPerPolygon = 6;

// Recast's portal directions (0 −x, 1 +z, 2 +x, 3 −z) as the engine's neighbour-tile directions.
UInt16 NeighbourCode(unsigned short recastNeighbour)
{
    // Without the high bit the value is the index of a polygon in the same tile. It is stored one
    // higher, 4 as 5, because 0 stands for an edge with no neighbour.
    if ((recastNeighbour & 0x8000) == 0)
        return UInt16(recastNeighbour + 1);
    // The engine counts eight directions, numbered as in DirectionOf, so the four sides take the
    // even numbers: 0x8000, the −x side, becomes direction 4. An edge with nothing behind it is
    // 0xffff in Recast; its low four bits give 15, which is no side, and the result is 0.
    static const UInt16 kDirection[4] = {4, 2, 0, 6};
    const int side = recastNeighbour & 0xf;
    return side < 4 ? UInt16(kNavMeshExternalLink | kDirection[side]) : 0;
}

rcConfig TileConfig(const NavMeshBakeSettings& settings, const float* meshMin, const float* meshMax, int tx, int tz)
{
    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellSize * 0.5f;
    config.walkableSlopeAngle = settings.agentSlope;
    config.walkableHeight = int(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = int(std::floor(settings.agentClimb / config.ch));
    config.walkableRadius = int(std::ceil(settings.agentRadius / config.cs));
    // This length is 12 world units turned into cells, while the region areas below are in cells
    // already and so cover less ground when the cells get smaller.
    config.maxEdgeLen = int(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = kMaxVerticesPerPolygon;
    config.tileSize = settings.tileSize;
    // Tiles see past their edges by the agent's radius and a margin, so their borders match.
    config.borderSize = config.walkableRadius + 3;
    // The border is added on both sides: a tile of 64 cells with a radius of 3 has a border of 6
    // and a field of 76 cells.
    config.width = config.height = config.tileSize + config.borderSize * 2;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;
    // Sideways the box is the tile's own square widened by the border. Its height is that of the
    // whole mesh for every tile, so heights are counted from one base and the edges of
    // neighbouring tiles can meet.
    const float tileWorld = config.tileSize * config.cs, border = config.borderSize * config.cs;
    config.bmin[0] = meshMin[0] + tx * tileWorld - border;
    config.bmin[1] = meshMin[1];
    config.bmin[2] = meshMin[2] + tz * tileWorld - border;
    config.bmax[0] = meshMin[0] + (tx + 1) * tileWorld + border;
    config.bmax[1] = meshMax[1];
    config.bmax[2] = meshMin[2] + (tz + 1) * tileWorld + border;
    return config;
}

// Recast's polygon and detail meshes of one tile; false when the tile has nothing walkable.
bool BuildTile(rcContext& context, const BakeGeometry& geometry, const rcConfig& config, RecastTileBuild& build)
{
    // Each tile is given the whole geometry, and rasterizing clips the triangles to the tile's
    // box. The time for a bake therefore grows with tiles times triangles.
    const int vertexCount = int(geometry.vertices.size() / 3), triangleCount = int(geometry.triangles.size() / 3);
    if (!rcCreateHeightfield(&context, *build.solid, config.width, config.height, config.bmin, config.bmax, config.cs,
                             config.ch))
        return false;
    // rcMarkWalkableTriangles writes only the triangles that are flat enough, so the rest must
    // start out as not walkable.
    std::vector<unsigned char> areas(size_t(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, geometry.vertices.data(), vertexCount,
                            geometry.triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount, geometry.triangles.data(), areas.data(),
                              triangleCount, *build.solid, config.walkableClimb))
        return false;
    // The first filter makes low obstacles walkable and the next two take spans away. Run last, it
    // could bring back spans that the others had ruled out.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *build.solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *build.solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *build.solid);
    // Every stage reads what the ones before it produced, and the chain stops at the first that
    // fails. Erosion comes before the regions so that polygons keep the agent's radius from walls,
    // and the distance field is what the regions grow from. A tile with no polygons stops before
    // the detail mesh.
    return rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *build.solid,
                                     *build.compact) &&
           rcErodeWalkableArea(&context, config.walkableRadius, *build.compact) &&
           rcBuildDistanceField(&context, *build.compact) &&
           rcBuildRegions(&context, *build.compact, config.borderSize, config.minRegionArea,
                          config.mergeRegionArea) &&
           rcBuildContours(&context, *build.compact, config.maxSimplificationError, config.maxEdgeLen,
                           *build.contours) &&
           rcBuildPolyMesh(&context, *build.contours, config.maxVertsPerPoly, *build.polygons) &&
           build.polygons->npolys > 0 &&
           rcBuildPolyMeshDetail(&context, *build.polygons, *build.compact, config.detailSampleDist,
                                 config.detailSampleMaxError, *build.detail);
}

// Recast's meshes as the engine's tile: every polygon walkable on layer 0.
navtest::TileDesc TileOf(const rcPolyMesh& mesh, const rcPolyMeshDetail& detail, const NavMeshBakeSettings& settings,
                         int tx, int tz)
{
    navtest::TileDesc tile;
    tile.x = tx;
    tile.y = tz;
    tile.walkableHeight = settings.agentHeight;
    tile.walkableRadius = settings.agentRadius;
    tile.walkableClimb = settings.agentClimb;
    for (int i = 0; i < mesh.nverts; i++)
    {
        // Vertices are whole cells from the mesh's corner: with bmin at 10 and cells of 0.25, a
        // value of 8 lies at 12. The origin has to be the mesh's own bmin, which Recast has
        // already moved in by the border, not the one in the config.
        const unsigned short* v = &mesh.verts[i * 3];
        tile.verts.push_back(mesh.bmin[0] + v[0] * mesh.cs);
        tile.verts.push_back(mesh.bmin[1] + v[1] * mesh.ch);
        tile.verts.push_back(mesh.bmin[2] + v[2] * mesh.cs);
    }
    for (int i = 0; i < mesh.npolys; i++)
    {
        // A polygon takes 2 * nvp entries, first its vertices and then the neighbour of each edge.
        // One with fewer than nvp vertices ends at the first null index.
        const unsigned short* p = &mesh.polys[i * mesh.nvp * 2];
        navtest::PolyDesc poly;
        for (int j = 0; j < mesh.nvp && p[j] != RC_MESH_NULL_IDX; j++)
        {
            poly.verts.push_back(p[j]);
            poly.neis.push_back(NeighbourCode(p[mesh.nvp + j]));
        }
        poly.flags = 1;
        poly.area = 0;
        tile.polys.push_back(poly);

        // Four numbers per polygon: first vertex, vertex count, first triangle, triangle count.
        const unsigned int* m = &detail.meshes[i * 4];
        const int ownVertices = int(poly.verts.size());
        navtest::DetailDesc polyDetail;
        // The detail vertices begin with the polygon's own, which the tile already holds, so only
        // those after them are copied: a quad with 6 detail vertices adds 2. The triangle indices
        // still count the polygon's vertices first and need no change.
        for (unsigned int v = m[0] + UInt32(ownVertices); v < m[0] + m[1]; v++)
            polyDetail.verts.insert(polyDetail.verts.end(), &detail.verts[v * 3], &detail.verts[v * 3 + 3]);
        // Recast stores four bytes per triangle, three indices and the edge flags; just the
        // indices are taken.
        for (unsigned int t = m[2]; t < m[2] + m[3]; t++)
            for (int k = 0; k < 3; k++)
                polyDetail.tris.push_back(detail.tris[t * 4 + k]);
        tile.details.push_back(polyDetail);
    }
    return tile;
}

// The neighbour-tile direction of a step of (dx, dz) tiles; -1 for no step or one past the neighbours.
int DirectionOf(int dx, int dz)
{
    // The directions go round in eighths of a turn from +x towards +z, so (1, 0) is 0, (0, 1) is 2
    // and (-1, -1) is 5. The table in NeighbourCode uses the same numbers, and the two must be
    // changed together.
    static const int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kStepZ[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (int d = 0; d < 8; d++)
        if (kStepX[d] == dx && kStepZ[d] == dz)
            return d;
    return -1;
}

// Each link as an off-mesh connection of the tile holding its start. Its radius, how far its ends may
// lie from the surface, is the agent's (at least a cell), the same as the surface keeps from walls.
bool PlaceLinks(const std::vector<BakeOffMeshLink>& links, const NavMeshBakeSettings& settings,
                const float* meshMin, std::vector<navtest::TileDesc>& tiles, std::vector<int>& tileOfLink,
                std::string& error, int& failedLink)
{
    const float tileWorld = settings.tileSize * settings.cellSize;
    // Rounds down and not towards zero, so that a point just outside the lower edge falls in tile
    // -1 and not in tile 0. The result is also -1 for a tile inside the grid that was left out for
    // having no surface.
    auto tileAt = [&](const float* point, int& tx, int& tz)
    {
        tx = int(std::floor((point[0] - meshMin[0]) / tileWorld));
        tz = int(std::floor((point[2] - meshMin[2]) / tileWorld));
        for (size_t i = 0; i < tiles.size(); i++)
            if (tiles[i].x == tx && tiles[i].y == tz)
                return int(i);
        return -1;
    };
    for (size_t i = 0; i < links.size(); i++)
    {
        const BakeOffMeshLink& link = links[i];
        // Set before the checks, so that every error return below names the link it is about.
        failedLink = int(i);
        // Must come before tileAt, since a NaN or an infinity has no defined conversion to a tile
        // number.
        for (int k = 0; k < 3; k++)
            if (!std::isfinite(link.start[k]) || !std::isfinite(link.end[k]))
                return error = "an off-mesh link's end points are not finite", false;
        int startX = 0, startZ = 0, endX = 0, endZ = 0;
        const int startTile = tileAt(link.start, startX, startZ);
        if (startTile < 0)
            return error = "an off-mesh link starts where the mesh has no surface", false;
        if (tileAt(link.end, endX, endZ) < 0)
            return error = "an off-mesh link ends where the mesh has no surface", false;
        const bool sameTile = startX == endX && startZ == endZ;
        // A connection can name only its own tile or one of the eight around it as the place where
        // it lands.
        const int direction = DirectionOf(endX - startX, endZ - startZ);
        if (!sameTile && direction < 0)
            return error = "an off-mesh link ends more than one tile away from its start; raise the tile size", false;
        navtest::OffMeshDesc connection;
        std::copy(link.start, link.start + 3, connection.start);
        std::copy(link.end, link.end + 3, connection.end);
        connection.radius = std::max(settings.agentRadius, settings.cellSize);
        connection.bidirectional = link.bidirectional;
        // 0xff marks a link that ends in the tile it starts in; otherwise the side is the
        // direction of the tile it ends in.
        connection.side = sameTile ? 0xff : UInt8(direction);
        connection.area = UInt8(link.area);
        tiles[size_t(startTile)].offMesh.push_back(connection);
        // One entry per link, in the order of the links; the caller's linkRefs take their order
        // from it.
        tileOfLink.push_back(startTile);
    }
    failedLink = -1;
    return true;
}

// The bits needed to number count things from 0: 1 needs none, 5 needs 3, and 8 still needs 3.
int BitsFor(int count)
{
    int bits = 0;
    while ((1 << bits) < count)
        bits++;
    return bits;
}
} // namespace

bool BakeNavMeshTileSet(const BakeGeometry& geometry, const std::vector<BakeOffMeshLink>& links,
                        const NavMeshBakeSettings& settings, std::vector<UInt8>& tileSet,
                        std::vector<PolyRef>& linkRefs, std::string& error, int& failedLink)
{
    // An error with -1 here concerns the geometry or the settings and not a link.
    failedLink = -1;
    if (geometry.triangles.empty())
    {
        error = "there is no geometry to bake";
        return false;
    }
    // Done before the bounds are taken, because the cell counts and tile boxes all follow from
    // them.
    for (float coordinate : geometry.vertices)
        if (!std::isfinite(coordinate))
        {
            error = "the geometry has a vertex that is not finite";
            return false;
        }
    float meshMin[3], meshMax[3];
    rcCalcBounds(geometry.vertices.data(), int(geometry.vertices.size() / 3), meshMin, meshMax);
    // Cell counts are ints in Recast; a level wider than this is beyond any sensible bake.
    const float kMaxCellsAcross = 1 << 20;
    // The heights are measured in half cells, as in TileConfig. The test is made on floats, before
    // Recast turns the sizes into ints.
    if ((meshMax[0] - meshMin[0]) / settings.cellSize > kMaxCellsAcross ||
        (meshMax[2] - meshMin[2]) / settings.cellSize > kMaxCellsAcross ||
        (meshMax[1] - meshMin[1]) / (settings.cellSize * 0.5f) > kMaxCellsAcross)
    {
        error = "the geometry spans more than " + std::to_string(int(kMaxCellsAcross)) + " cells; raise the cell size";
        return false;
    }
    int cellsX = 0, cellsZ = 0;
    rcCalcGridSize(meshMin, meshMax, settings.cellSize, &cellsX, &cellsZ);
    // Rounded up, so 130 cells in tiles of 64 make 3 tiles. A width below half a cell counts as 0
    // cells and gives no tiles, which ends in the error for a mesh without a surface.
    const int tilesX = (cellsX + settings.tileSize - 1) / settings.tileSize;
    const int tilesZ = (cellsZ + settings.tileSize - 1) / settings.tileSize;

    // False turns off Recast's logging and timers.
    rcContext context(false);
    std::vector<navtest::TileDesc> tiles;
    int maxPolygons = 1;
    for (int tz = 0; tz < tilesZ; tz++)
        for (int tx = 0; tx < tilesX; tx++)
        {
            RecastTileBuild build;
            // A tile that is skipped leaves no gap in the list, so a tile's number is its place
            // among those built, and its grid position is kept only in x and y.
            if (!BuildTile(context, geometry, TileConfig(settings, meshMin, meshMax, tx, tz), build))
                continue;
            tiles.push_back(TileOf(*build.polygons, *build.detail, settings, tx, tz));
        }
    if (tiles.empty())
    {
        error = "the geometry has no surface an agent can walk on";
        return false;
    }
    std::vector<int> tileOfLink;
    if (!PlaceLinks(links, settings, meshMin, tiles, tileOfLink, error, failedLink))
        return false;
    // Off-mesh connections count as polygons of their tile, so this has to follow PlaceLinks.
    for (const navtest::TileDesc& tile : tiles)
        maxPolygons = std::max(maxPolygons, int(tile.polys.size() + tile.offMesh.size()));
    // A polygon reference keeps at least 10 bits for the salt.
    if (BitsFor(int(tiles.size())) + BitsFor(maxPolygons) > 22)
    {
        // Tile and polygon numbers share 22 bits: 1000 tiles take 10 of them and leave 12, enough
        // for 4096 polygons in a tile. Larger tiles lower the tile count.
        error = "the mesh has more tiles and polygons than a polygon reference can name; raise the tile size";
        return false;
    }
    // The origin is the corner of the mesh without any border, the same one PlaceLinks measures
    // from.
    NavMeshParams params = {{meshMin[0], meshMin[1], meshMin[2]},
                            settings.tileSize * settings.cellSize,
                            settings.tileSize * settings.cellSize,
                            int(tiles.size()),
                            maxPolygons};
    std::vector<navtest::SetEntry> entries;
    for (size_t i = 0; i < tiles.size(); i++)
        entries.push_back({navtest::TileBaseRef(params, int(i)), navtest::WriteTile(tiles[i])});
    // A tile's connection polygons follow its ground polygons, in the order of its links.
    std::vector<int> placed(tiles.size(), 0);
    // For a tile with 40 ground polygons, its first link gets polygon 40 and its second 41. This
    // matches the order in which PlaceLinks pushed the connections, so neither may be reordered
    // alone.
    linkRefs.clear();
    for (int tile : tileOfLink)
        linkRefs.push_back(navtest::TileBaseRef(params, tile) |
                           PolyRef(tiles[size_t(tile)].polys.size() + size_t(placed[size_t(tile)]++)));
    const navtest::Bytes bytes = navtest::WriteTileSet(params, entries);
    // The output is written only here, so a failed bake leaves the caller's tile set as it was.
    tileSet.assign(bytes.begin(), bytes.end());
    return true;
}
