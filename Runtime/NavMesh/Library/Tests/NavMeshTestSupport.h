#pragma once
// Shared pieces of the navigation-mesh tests: allocation counting through the library's hooks and
// owners for meshes and queries built from writer output.

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"
#include "Runtime/NavMesh/Library/NavQuery.h"
#include "Tools/navmeshwriter/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace navtest
{
// Counts the library's allocations while alive; frees through malloc's own free.
class CountingAllocator
{
public:
    CountingAllocator()
    {
        SetNavMeshAllocator(Allocate, Free);
        s_Count = 0;
    }
    ~CountingAllocator() { SetNavMeshAllocator(nullptr, nullptr); }
    static int Count() { return s_Count; }

private:
    static void* Allocate(size_t size, int, int)
    {
        s_Count++;
        return std::malloc(size == 0 ? 1 : size);
    }
    static void Free(void* block) { std::free(block); }
    static inline int s_Count = 0;
};

struct MeshDeleter
{
    void operator()(TiledNavMesh* mesh) const { DestroyTiledNavMesh(mesh); }
};
struct QueryDeleter
{
    void operator()(NavQuery* query) const { NavQuery::Destroy(query); }
};
typedef std::unique_ptr<TiledNavMesh, MeshDeleter> MeshPtr;
typedef std::unique_ptr<NavQuery, QueryDeleter> QueryPtr;

inline MeshPtr LoadMesh(const Bytes& set, NavMeshStatus* status = nullptr)
{
    MeshPtr mesh(CreateTiledNavMesh());
    const NavMeshStatus result = mesh->InitFromTileSet(set.data(), set.size());
    if (status != nullptr)
        *status = result;
    return mesh;
}

inline QueryPtr MakeQuery(const TiledNavMesh* mesh, int maxNodes = 2048)
{
    QueryPtr query(NavQuery::Create());
    EXPECT_EQ(kNavMeshSuccess, query->Init(mesh, maxNodes));
    return query;
}

// One square polygon of side size at (x0, z0), optionally with an outside neighbour code per edge.
inline TileDesc SquareTile(float x0, float z0, float size, int tx = 0, int ty = 0)
{
    TileDesc tile;
    tile.x = tx;
    tile.y = ty;
    tile.verts = {x0, 0, z0, x0, 0, z0 + size, x0 + size, 0, z0 + size, x0 + size, 0, z0};
    PolyDesc poly;
    poly.verts = {0, 1, 2, 3};
    poly.neis = {0, 0, 0, 0};
    tile.polys.push_back(poly);
    return tile;
}

inline NavMeshParams Params(float tileSize, int maxTiles = 16, int maxPolys = 64)
{
    return {{0, 0, 0}, tileSize, tileSize, maxTiles, maxPolys};
}

// Walks a polygon's links as (target, edge, side, bmin, bmax) records.
inline std::vector<NavMeshLink> LinksOf(const TiledNavMesh& mesh, PolyRef ref)
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    std::vector<NavMeshLink> links;
    if (NavMeshStatusFailed(mesh.GetTileAndPolyByRef(ref, &tile, &poly)))
        return links;
    for (UInt32 i = poly->firstLink; i != UInt32(kNavMeshNullLink); i = tile->links[i].next)
        links.push_back(tile->links[i]);
    return links;
}
} // namespace navtest
