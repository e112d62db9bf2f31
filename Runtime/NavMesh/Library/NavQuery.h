#pragma once
// Geometric and graph questions asked of a TiledNavMesh: nearest polygon, heights, closest points,
// portals, the sliced A* path search with per-layer costs, string pulling, and the local surface
// operations (ray casts, slides, neighbourhoods, walls, nearest edges). Single-threaded; nothing
// allocates after Init.
//
// Sections (by file): NavQuery.cpp lifecycle and polygon facts · NavQuerySpatial.cpp boxes, closest
// points and heights · NavQueryPathSearch.cpp sliced A* and portals · NavQueryStraightPath.cpp
// string pulling · NavQueryRayCast.cpp the two ray casts · NavQuerySurface.cpp slides,
// neighbourhoods, walls and the nearest edge.

#include "Runtime/NavMesh/Library/SearchNodePool.h"
#include "Runtime/NavMesh/Library/TiledNavMesh.h"

class NavQuery;

// Per-layer traversal cost multipliers and the flag masks a polygon must match.
class LayerFilter
{
public:
    LayerFilter();
    explicit LayerFilter(UInt32 includeFlags);

    float GetLayerCost(int layer) const { return m_LayerCost[layer]; }
    void SetLayerCost(int layer, float cost) { m_LayerCost[layer] = cost; }
    UInt32 GetIncludeFlags() const { return m_IncludeFlags; }
    void SetIncludeFlags(UInt32 flags) { m_IncludeFlags = flags; }
    UInt32 GetExcludeFlags() const { return m_ExcludeFlags; }
    void SetExcludeFlags(UInt32 flags) { m_ExcludeFlags = flags; }

    // Flags match, and an off-mesh link polygon is activated.
    bool PassFilter(const NavMeshPoly* poly) const;
    bool PassFlags(const NavMeshPoly* poly) const
    {
        return (poly->flags & m_IncludeFlags) != 0 && (poly->flags & m_ExcludeFlags) == 0;
    }
    float Cost(const float* a, const float* b, const NavMeshPoly* poly) const;

private:
    float m_LayerCost[kNavMeshLayerCount];
    UInt32 m_IncludeFlags;
    UInt32 m_ExcludeFlags;
};

// Ground heights for polygons; the base answers from the detail meshes of the query it holds.
class HeightProvider
{
public:
    explicit HeightProvider(const NavQuery* query = nullptr) : m_Query(query) {}
    virtual ~HeightProvider() = default;
    virtual NavMeshStatus GetHeight(PolyRef ref, const float* point, float* height) const;

private:
    const NavQuery* m_Query;
};

enum StraightPathFlags
{
    kStraightPathStart = 1,
    kStraightPathEnd = 2,
    kStraightPathOffMeshConnection = 4
};

struct PathSearchState
{
    NavMeshStatus status;
    SearchNode* bestNode;
    float bestHeuristic;
    PolyRef startRef, endRef;
    float startPos[3], endPos[3];
    const LayerFilter* filter;
    // A step cost or total was negative or not a number: costs may then fall along a parent chain,
    // and every re-parenting must check that it does not close the chain into a cycle.
    bool irregularCosts;
};

// A piece of one polygon edge, 0..255 along it, kept sorted by its minimum.
struct WallInterval
{
    PolyRef ref;
    SInt16 tmin, tmax;
};

// Where the path search enters a polygon through the portal left–right from a node at from.
void PlaceSearchNodeOnPortal(float* pos, const float* from, const float* left, const float* right);

int InsertWallInterval(WallInterval* list, int count, int capacity, SInt16 tmin, SInt16 tmax, PolyRef ref);

class NavQuery
{
public:
    static NavQuery* Create();
    static void Destroy(NavQuery* query);
    NavMeshStatus Init(const TiledNavMesh* mesh, int maxNodes);
    const TiledNavMesh* GetMesh() const { return m_Mesh; }
    void SetHeightProvider(const HeightProvider* provider) { m_HeightProvider = provider; }

    // --- Polygon facts ---
    UInt32 PolygonFlags(PolyRef ref) const;
    bool PolygonPasses(PolyRef ref, const LayerFilter& filter) const;
    static int PolygonVertices(const NavMeshTile* tile, const NavMeshPoly* poly, float* verts);
    static void EdgeNeighbours(PolyRef* neighbours, const NavMeshTile* tile, const NavMeshPoly* poly);
    bool EdgeVertices(PolyRef ref, int edge, float* a, float* b) const;
    float TraversalCost(const float* a, const float* b, const NavMeshTile* tile, const NavMeshPoly* poly,
                        const LayerFilter& filter) const;

    // --- Spatial queries, closest points and heights ---
    NavMeshStatus CollectPolygons(const float* center, const float* halfExtents, const LayerFilter& filter,
                                  PolyRef* polys, int* count, int max) const;
    int CollectPolygonsInTile(const NavMeshTile* tile, const float* qmin, const float* qmax,
                              const LayerFilter& filter, PolyRef* polys, int max) const;
    NavMeshStatus NearestPolygon(const float* center, const float* halfExtents, const LayerFilter& filter,
                                 PolyRef* nearestRef, float* nearestPoint) const;
    NavMeshStatus ClosestPointOnOutline(PolyRef ref, const float* point, float* closest) const;
    void ClosestPointInPolygon(PolyRef ref, const float* point, float* closest) const;
    NavMeshStatus NearestPointOfPolygon(PolyRef ref, const float* point, float* closest) const;
    NavMeshStatus PolygonHeight(PolyRef ref, const float* point, float* height) const;
    NavMeshStatus DetailHeight(PolyRef ref, const float* point, float* height) const;
    // The same with the polygon already looked up: a search asks them of every polygon it reaches.
    static void ClosestPointOnOutline(const NavMeshTile* tile, const NavMeshPoly* poly, const float* point,
                                      float* closest);
    void ClosestPointInPolygon(PolyRef ref, const NavMeshTile* tile, const NavMeshPoly* poly,
                               const float* point, float* closest) const;
    NavMeshStatus PolygonHeight(PolyRef ref, const NavMeshTile* tile, const NavMeshPoly* poly,
                                const float* point, float* height) const;
    NavMeshStatus DetailHeight(PolyRef ref, const NavMeshTile* tile, const NavMeshPoly* poly,
                               const float* point, float* height) const;
    static NavMeshStatus FanHeight(const NavMeshTile* tile, const NavMeshPoly* poly, const float* point,
                                   float* height);
    // The corners of detail triangle j of a polygon: its own vertices or the detail mesh's extra ones.
    static void DetailTriangle(const NavMeshTile* tile, const NavMeshPoly* poly,
                               const NavMeshDetailMesh& mesh, int j, const float** v);

    // --- Portals and the sliced path search ---
    NavMeshStatus PortalBetween(PolyRef from, PolyRef to, float* left, float* right, UInt8* fromType,
                                UInt8* toType) const;
    NavMeshStatus BeginPathSearch(PolyRef startRef, PolyRef endRef, const float* startPos,
                                  const float* endPos, const LayerFilter& filter);
    NavMeshStatus StepPathSearch(int maxIterations, int* iterationsDone);
    NavMeshStatus EndPathSearch(PolyRef* path, int* count, int max);
    NavMeshStatus EndPathSearchNearest(const PolyRef* existing, int existingCount, PolyRef* path, int* count,
                                       int max);
    NavMeshStatus BuildStraightPath(const float* startPos, const float* endPos, const PolyRef* path,
                                    int pathCount, float* points, UInt8* flags, PolyRef* refs, int* count,
                                    int max) const;

    // --- Surface operations ---
    NavMeshStatus CastRay(PolyRef startRef, const float* startPos, const float* endPos,
                          const LayerFilter& filter, float* t, float* hitPos, float* hitNormal,
                          PolyRef* visited, int* visitedCount, int maxVisited) const;
    NavMeshStatus CastRayCost(PolyRef startRef, const float* startPos, const float* endPos,
                              const LayerFilter& filter, float* t, float* hitNormal, UInt32* blockingFlags,
                              float* cost) const;
    NavMeshStatus SlideAlongSurface(PolyRef startRef, const float* startPos, const float* endPos,
                                    const LayerFilter& filter, float* result, PolyRef* visited,
                                    int* visitedCount, int maxVisited);
    NavMeshStatus LocalPolygonsAround(PolyRef startRef, const float* center, float radius,
                                      const LayerFilter& filter, PolyRef* refs, PolyRef* parents, int* count,
                                      int max);
    NavMeshStatus PolygonWallPieces(PolyRef ref, const LayerFilter& filter, float* segments,
                                    PolyRef* segmentRefs, int* count, int max) const;
    NavMeshStatus NearestEdge(PolyRef startRef, const float* point, const LayerFilter& filter, UInt32* flags,
                              float* normal, float* hitPoint);

private:
    NavQuery() = default;
    ~NavQuery();
    NavMeshStatus PortalPointsOf(PolyRef from, const NavMeshPoly* fromPoly, const NavMeshTile* fromTile,
                                 PolyRef to, const NavMeshPoly* toPoly, const NavMeshTile* toTile,
                                 float* left, float* right) const;
    void ExpandSearchNode(SearchNode* node);
    bool HasSearchResult() const;
    // Writes the path of a search ending at node (or the start alone) and clears the search state.
    NavMeshStatus FinishPathSearch(SearchNode* node, PolyRef* path, int* count, int max);
    // Clears the small pool and closes the start node of a breadth-first surface search.
    SearchNode* StartSurfaceSearch(PolyRef startRef);
    void PushEdgeNode(PolyRef ref, float distance, SearchNode* parent, int edge);

    const TiledNavMesh* m_Mesh = nullptr;
    const HeightProvider* m_HeightProvider = nullptr;
    PathSearchState m_Search = {};
    SearchNodePool m_SmallPool;
    SearchNodePool m_MainPool;
    OpenHeap m_OpenHeap;
};
