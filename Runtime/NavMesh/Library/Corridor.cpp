/*
 * Keeps an agent's remaining path as a polygon list in an owned buffer, with the agent's position
 * at the front and its target at the back. Init must come before Reset, which reads the mesh.
 * Moving either end slides it over the mesh and merges the crossed polygons into that end of the
 * list, while the two optimisers merge in a shorter way ahead. StartLinkTraversal cuts the front
 * off up to and including a link. WallCache stands apart and rebuilds a small list of nearby walls
 * sorted by distance.
 */
#include "Runtime/NavMesh/Library/Corridor.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/PathMerge.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
// Apart from kTopologyIterations, which bounds the search work, these size stack arrays and are
// also passed to the query as their limits, so both uses must stay equal.
enum
{
    kMaxSlideVisited = 16,
    kMaxRayVisited = 32,
    kTopologyIterations = 8,
    kTopologyResult = 8,
    kWallPolygons = 16,
    kWallSegmentsPerPolygon = 18
};
} // namespace

bool Corridor::Init(const TiledNavMesh* mesh, int capacity)
{
    // Frees the buffer of an earlier Init. If this one then fails, capacity stays 0 and Reset
    // stores no polygon.
    Release();
    m_Mesh = mesh;
    if (capacity <= 0)
        return false;
    m_Path = static_cast<PolyRef*>(NavMeshAllocate(sizeof(PolyRef) * size_t(capacity)));
    if (m_Path == nullptr)
        return false;
    m_Capacity = capacity;
    m_Count = 0;
    m_Flags = kCorridorValid;
    m_MeshStamp = mesh->GetChangeCounter();
    return true;
}

Corridor& Corridor::operator=(Corridor&& other) noexcept
{
    // Without this test, Release would free the very buffer about to be taken over.
    if (this == &other)
        return *this;
    Release();
    NavVCopy(m_Position, other.m_Position);
    NavVCopy(m_Target, other.m_Target);
    m_Mesh = other.m_Mesh;
    m_Path = other.m_Path;
    m_Count = other.m_Count;
    m_Capacity = other.m_Capacity;
    m_Flags = other.m_Flags;
    m_MeshStamp = other.m_MeshStamp;
    // Ownership has moved, so other's destructor must not free the same buffer.
    other.m_Path = nullptr;
    other.m_Count = other.m_Capacity = 0;
    return *this;
}

void Corridor::Release()
{
    NavMeshFree(m_Path);
    m_Path = nullptr;
    m_Count = m_Capacity = 0;
}

void Corridor::Reset(PolyRef ref, const float* point)
{
    NavVCopy(m_Position, point);
    NavVCopy(m_Target, point);
    if (m_Capacity > 0)
    {
        m_Path[0] = ref;
        m_Count = 1;
    }
    m_Flags = kCorridorValid;
    m_MeshStamp = m_Mesh->GetChangeCounter();
}

// The path must not point into this corridor's own buffer, because memcpy forbids overlap. A path
// longer than the capacity loses its far end. The mesh stamp is left alone, so a caller with a new
// search result sets it separately.
void Corridor::SetCorridor(const float* target, const PolyRef* path, int count, bool partial)
{
    NavVCopy(m_Target, target);
    m_Count = std::min(count, m_Capacity);
    std::memcpy(m_Path, path, sizeof(PolyRef) * size_t(m_Count));
    m_Flags = UInt8(kCorridorValid | (partial ? kCorridorPartial : 0));
}

void Corridor::SnapToEnd()
{
    NavVCopy(m_Position, m_Target);
    if (m_Count > 0)
    {
        // The last polygon becomes the only one, so the position, now equal to the target, still
        // lies on the first polygon.
        m_Path[0] = m_Path[m_Count - 1];
        m_Count = 1;
    }
}

void Corridor::SetValid(bool valid)
{
    m_Flags = valid ? UInt8(m_Flags | kCorridorValid) : UInt8(m_Flags & ~kCorridorValid);
}

void Corridor::MarkStale(bool stale)
{
    // Clearing the mark takes the mesh's current counter, which declares the path up to date
    // without checking it.
    m_MeshStamp = stale ? 0 : m_Mesh->GetChangeCounter();
}

// Returns the number of corners ahead, cut after the first off-mesh link: if the third of five
// corners is a link entry, the result is 3. Corners within 0.01 of the agent on the ground plane
// are removed from the front first, so the result can be 0.
int Corridor::FindCorners(float* points, UInt8* flags, PolyRef* polys, int max, const NavQuery& query) const
{
    int n = 0;
    query.BuildStraightPath(m_Position, m_Target, m_Path, m_Count, points, flags, polys, &n, max);
    // Corners the agent already stands on are dropped, but never an off-mesh link's entry: the
    // agent must still reach it to start the traversal.
    while (n > 0 && !(flags[0] & kStraightPathOffMeshConnection) &&
           NavVDist2DSqr(&points[0], m_Position) <= 0.0001f)
    {
        if (n == 1)
        {
            n = 0;
            break;
        }
        n--;
        std::memmove(points, points + 3, sizeof(float) * 3 * size_t(n));
        std::memmove(flags, flags + 1, size_t(n));
        if (polys != nullptr)
            std::memmove(polys, polys + 1, sizeof(PolyRef) * size_t(n));
    }
    for (int i = 0; i < n; i++)
    {
        if (flags[i] & kStraightPathOffMeshConnection)
            return i + 1;
    }
    return n;
}

void Corridor::MovePosition(const float* point, NavQuery& query, const LayerFilter& filter)
{
    // Only a ground-plane change counts as a move; a different height alone is ignored.
    if (m_Count == 0 || (point[0] == m_Position[0] && point[2] == m_Position[2]))
        return;
    float result[3];
    PolyRef visited[kMaxSlideVisited];
    int n = 0;
    query.SlideAlongSurface(m_Path[0], m_Position, point, filter, result, visited, &n, kMaxSlideVisited);
    // The merge must precede the height lookup, which needs the polygon the agent ended on at the
    // front of the path. If the lookup fails, the old height stays.
    m_Count = MergeStartMoved(m_Path, m_Count, m_Capacity, visited, n);
    float height = m_Position[1];
    float h;
    if (NavMeshStatusSucceeded(query.PolygonHeight(m_Path[0], result, &h)))
        height = h;
    m_Position[0] = result[0];
    m_Position[1] = height;
    m_Position[2] = result[2];
}

void Corridor::MoveTargetPosition(const float* point, NavQuery& query, const LayerFilter& filter)
{
    if (m_Count == 0)
        return;
    float result[3];
    PolyRef visited[kMaxSlideVisited];
    int n = 0;
    // The slide starts from the last polygon, where the target lies, and the crossed polygons are
    // merged at that end.
    query.SlideAlongSurface(m_Path[m_Count - 1], m_Target, point, filter, result, visited, &n,
                            kMaxSlideVisited);
    m_Count = MergeEndMoved(m_Path, m_Count, m_Capacity, visited, n);
    NavVCopy(m_Target, result);
}

void Corridor::OptimiseVisibility(const float* next, float range, const NavQuery& query,
                                  const LayerFilter& filter)
{
    if (m_Count == 0)
        return;
    float d = NavVDist2D(m_Position, next);
    // A corner this close gives no useful direction for a ray.
    if (d < 0.01f)
        return;
    d = std::min(d + 0.01f, range);
    float goal[3];
    // Stretches the ray past the corner to about the full range: with the corner 3 away and a
    // range of 30, the factor is 30 / 3.01, so the goal lies about 29.9 away.
    NavVLerp(goal, m_Position, next, range / d);
    float t, normal[3];
    PolyRef visited[kMaxRayVisited];
    int n = 0;
    query.CastRay(m_Path[0], m_Position, goal, filter, &t, nullptr, normal, visited, &n, kMaxRayVisited);
    // The shortcut is used only if the ray got practically all the way and crossed into another
    // polygon.
    if (n > 1 && t > 0.99f)
        m_Count = MergeShortcut(m_Path, m_Count, m_Capacity, visited, n);
}

bool Corridor::OptimiseTopology(NavQuery& query, const LayerFilter& filter)
{
    // With one or two polygons there is nothing between the ends to shorten.
    if (m_Count < 3)
        return false;
    NavMeshStatus status =
        query.BeginPathSearch(m_Path[0], m_Path[m_Count - 1], m_Position, m_Target, filter);
    if (NavMeshStatusFailed(status))
        return false;
    status = query.StepPathSearch(kTopologyIterations, nullptr);
    if (!NavMeshStatusSucceeded(status))
        return false;
    PolyRef result[kTopologyResult];
    int n = 0;
    status = query.EndPathSearchNearest(m_Path, m_Count, result, &n, kTopologyResult);
    // The path is still untouched here; it changes only once all three search calls have
    // succeeded.
    if (!NavMeshStatusSucceeded(status) || n <= 0)
        return false;
    m_Count = MergeShortcut(m_Path, m_Count, m_Capacity, result, n);
    return true;
}

bool Corridor::StartLinkTraversal(PolyRef linkRef, float* entry, float* exit, const NavQuery& query)
{
    int index = -1;
    // The last entry is not searched, so at least one polygon remains beyond the link to land on.
    for (int i = 0; i < m_Count - 1; i++)
    {
        if (m_Path[i] == linkRef)
        {
            index = i;
            break;
        }
    }
    if (index < 0)
        return false;
    // Read before the move overwrites it; the polygon before the link is passed on to look up the
    // end points. For A, B, link, C, D the index is 2, the count drops from 5 to 2, and C, D
    // remain.
    const PolyRef previous = index > 0 ? m_Path[index - 1] : 0;
    m_Count -= index + 1;
    std::memmove(m_Path, m_Path + index + 1, sizeof(PolyRef) * size_t(m_Count));
    if (NavMeshStatusFailed(query.GetMesh()->GetOffMeshConnectionEndPoints(previous, linkRef, entry, exit)))
        return false;
    NavVCopy(m_Position, exit);
    return true;
}

void WallCache::Reset()
{
    // A centre at FLT_MAX lies far from any real position.
    m_Center[0] = m_Center[1] = m_Center[2] = FLT_MAX;
    m_Count = 0;
}

// Insertion sort by distance. Once the cache is full, a segment no nearer than the last is
// dropped, and a nearer one pushes the last out.
void WallCache::AddSegment(float distanceSq, const float* segment, UInt8 wall)
{
    int index;
    if (m_Count == 0)
        index = 0;
    else if (distanceSq >= m_Segments[m_Count - 1].distanceSq)
    {
        if (m_Count >= kMaxSegments)
            return;
        index = m_Count;
    }
    else
    {
        for (index = 0; index < m_Count; index++)
        {
            if (distanceSq <= m_Segments[index].distanceSq)
                break;
        }
        // Limits the shift to the array: with 8 entries and an insert at 3, min(8, 7) - 3 = 4
        // entries move and the old eighth is overwritten.
        const int moved = std::min(m_Count, kMaxSegments - 1) - index;
        if (moved > 0)
            std::memmove(&m_Segments[index + 1], &m_Segments[index], sizeof(WallSegment) * size_t(moved));
    }
    WallSegment& s = m_Segments[index];
    NavVCopy(s.start, segment);
    NavVCopy(s.end, segment + 3);
    s.distanceSq = distanceSq;
    s.wall = wall;
    m_Count = std::min(m_Count + 1, int(kMaxSegments));
}

void WallCache::Update(PolyRef ref, const float* point, float range, NavQuery& query,
                       const LayerFilter& filter)
{
    if (ref == 0)
    {
        Reset();
        return;
    }
    NavVCopy(m_Center, point);
    PolyRef polys[kWallPolygons];
    int npolys = 0;
    query.LocalPolygonsAround(ref, point, range, filter, polys, nullptr, &npolys, kWallPolygons);
    m_Count = 0;
    for (int i = 0; i < npolys; i++)
    {
        float segments[kWallSegmentsPerPolygon * 6];
        PolyRef refs[kWallSegmentsPerPolygon];
        int nsegments = 0;
        query.PolygonWallPieces(polys[i], filter, segments, refs, &nsegments, kWallSegmentsPerPolygon);
        for (int k = 0; k < nsegments; k++)
        {
            // An edge the agent may cross is no wall; what remains has no neighbour or one that
            // the filter rejects.
            if (refs[k] != 0 && query.PolygonPasses(refs[k], filter))
                continue;
            float t;
            const float distSqr = NavDistancePtSegSqr2D(point, &segments[k * 6], &segments[k * 6 + 3], t);
            if (distSqr <= range * range)
                AddSegment(distSqr, &segments[k * 6], refs[k] == 0 ? 1 : 0);
        }
    }
}
