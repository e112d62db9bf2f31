/*
 * Sets up and tears down the query object and answers the basic polygon questions the searches
 * build on: flags, vertices, neighbours and step costs. A query comes from Create, needs a
 * successful Init before it can search, and goes back through Destroy. Init points it at a mesh
 * and sizes the two node pools and the open heap that serve as its working memory. The methods
 * that take a reference look it up in the mesh first and have a fixed answer for a failed lookup.
 */
#include "Runtime/NavMesh/Library/NavQuery.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"

#include <new>

namespace
{
enum
{
    kSmallPoolNodes = 64,
    kSmallPoolHashSize = 32
};

int NextPow2AtLeast(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

// Every include bit is set, yet a polygon with no flags at all still fails, because PassFlags
// needs at least one shared bit.
LayerFilter::LayerFilter() : LayerFilter(0xffffffffu) {}

LayerFilter::LayerFilter(UInt32 includeFlags) : m_IncludeFlags(includeFlags), m_ExcludeFlags(0)
{
    for (float& cost : m_LayerCost)
        cost = 1.0f;
}

bool LayerFilter::PassFilter(const NavMeshPoly* poly) const
{
    if (!PassFlags(poly))
        return false;
    // The vertex slot holds state bits for off-mesh polygons alone, so the type test has to come
    // first.
    return poly->GetType() != kNavMeshPolyTypeOffMesh ||
           (poly->verts[kOffMeshStateSlot] & kOffMeshLinkActivated) != 0;
}

float LayerFilter::Cost(const float* a, const float* b, const NavMeshPoly* poly) const
{
    return NavVDist(a, b) * m_LayerCost[poly->GetArea()];
}

NavMeshStatus HeightProvider::GetHeight(PolyRef ref, const float* point, float* height) const
{
    if (m_Query == nullptr)
        return kNavMeshFailure;
    return m_Query->DetailHeight(ref, point, height);
}

NavQuery* NavQuery::Create()
{
    void* block = NavMeshAllocate(sizeof(NavQuery));
    // The object is built in a block from the NavMesh allocator, so Destroy runs the destructor by
    // hand and frees the block itself; a plain delete would not match.
    return block != nullptr ? new (block) NavQuery() : nullptr;
}

void NavQuery::Destroy(NavQuery* query)
{
    if (query == nullptr)
        return;
    query->~NavQuery();
    NavMeshFree(query);
}

NavQuery::~NavQuery()
{
    m_SmallPool.Release();
    m_MainPool.Release();
    m_OpenHeap.Release();
}

NavMeshStatus NavQuery::Init(const TiledNavMesh* mesh, int maxNodes)
{
    if (maxNodes <= 0 || maxNodes > 65535)
        return kNavMeshFailure | kNavMeshInvalidParam;
    m_Mesh = mesh;
    // A pool that is already large enough is cleared and kept, so a second Init allocates only
    // when it asks for more nodes.
    if (m_MainPool.GetMaxNodes() < maxNodes)
    {
        // Aims at about four nodes per bucket: 1000 nodes give 250, rounded up to 256.
        if (!m_MainPool.Init(maxNodes, NextPow2AtLeast(maxNodes / 4)))
            return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    else
        m_MainPool.Clear();
    if (m_SmallPool.GetMaxNodes() == 0)
    {
        if (!m_SmallPool.Init(kSmallPoolNodes, kSmallPoolHashSize))
            return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    else
        m_SmallPool.Clear();
    if (m_OpenHeap.GetCapacity() < maxNodes)
    {
        if (!m_OpenHeap.Init(maxNodes))
            return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    else
        m_OpenHeap.Clear();
    return kNavMeshSuccess;
}

UInt32 NavQuery::PolygonFlags(PolyRef ref) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return 0xffff;
    return poly->flags;
}

bool NavQuery::PolygonPasses(PolyRef ref, const LayerFilter& filter) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    return NavMeshStatusSucceeded(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)) && filter.PassFilter(poly);
}

int NavQuery::PolygonVertices(const NavMeshTile* tile, const NavMeshPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; i++)
        NavVCopy(&verts[i * 3], NavMeshPolyVertex(tile, poly, i));
    return poly->vertCount;
}

void NavQuery::EdgeNeighbours(PolyRef* neighbours, const NavMeshTile* tile, const NavMeshPoly* poly)
{
    for (int i = 0; i < poly->vertCount; i++)
        neighbours[i] = 0;
    for (UInt32 i = poly->firstLink; i != UInt32(kNavMeshNullLink); i = tile->links[i].next)
    {
        const NavMeshLink& link = tile->links[i];
        // If several links share an edge, the last in the chain wins; edges without a link keep 0.
        if (link.edge < poly->vertCount)
            neighbours[link.edge] = link.ref;
    }
}

bool NavQuery::EdgeVertices(PolyRef ref, int edge, float* a, float* b) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)) || edge < 0 ||
        edge >= poly->vertCount)
        return false;
    NavVCopy(a, NavMeshPolyVertex(tile, poly, edge));
    // The last edge wraps round: edge 4 of a five-sided polygon joins vertices 4 and 0.
    NavVCopy(b, NavMeshPolyVertex(tile, poly, (edge + 1) % poly->vertCount));
    return true;
}

float NavQuery::TraversalCost(const float* a, const float* b, const NavMeshTile* tile,
                              const NavMeshPoly* poly, const LayerFilter& filter) const
{
    if (poly->GetType() == kNavMeshPolyTypeOffMesh &&
        (poly->verts[kOffMeshStateSlot] & kOffMeshLinkCostOverride))
    {
        // Off-mesh polygons are numbered from offMeshBase: polygon 42 with base 40 uses connection
        // 2, whose override replaces the filter's layer cost.
        const int index = int(poly - tile->polys) - tile->header->offMeshBase;
        return NavVDist(a, b) * tile->offMeshCons[index].costOverride;
    }
    return filter.Cost(a, b, poly);
}
