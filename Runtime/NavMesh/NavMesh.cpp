/*
 * Turns the stored tile set into a run-time mesh with a query on it and answers path, ray,
 * sampling and edge questions through that query. Waking ends in Create, which drops the previous
 * pair, builds the mesh and then the query on it, and leaves both null when either step fails. The
 * path, ray and edge queries first snap their starting point to a polygon within the query extents
 * and give up when there is none; sampling searches within the caller's distance instead. A
 * computed polygon path can then be handed to the corner query, which turns it into points.
 */
#include "Runtime/NavMesh/NavMesh.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/NavMesh/Library/NavMeshSwapEndian.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cmath>
#include <limits>

IMPLEMENT_CLASS(NavMesh)

namespace
{
enum
{
    kQuerySearchNodes = 2048,
    // Bound on the single StepPathSearch call of a path query; a search that has not succeeded by
    // then gives an invalid path.
    kMaxPathIterations = 65535
};
} // namespace

NavMesh::~NavMesh()
{
    Release();
}

void NavMesh::Release()
{
    // Agents on the mesh leave the crowd before it goes.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->InvalidateNavMesh(m_Mesh);
    // The query was initialised on the mesh, so it goes first. Both pointers are nulled because
    // Create calls this before each rebuild and again after a failed one.
    NavQuery::Destroy(m_Query);
    m_Query = nullptr;
    DestroyTiledNavMesh(m_Mesh);
    m_Mesh = nullptr;
}

void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Create();
}

// Replaces the stored bytes alone; the run-time mesh follows when Create runs next.
void NavMesh::SetMeshData(const UInt8* data, size_t size)
{
    m_MeshData.assign(data, data + size);
}

void NavMesh::Create()
{
    Release();
    // Reset before the early return, so that an asset whose data became empty does not keep the
    // extents of its former mesh.
    m_QueryExtents = Vector3f(1, 1, 1);
    if (m_MeshData.empty())
        return;
    m_Mesh = CreateTiledNavMesh();
    bool built = m_Mesh != nullptr &&
                 NavMeshStatusSucceeded(m_Mesh->InitFromTileSet(m_MeshData.data(), m_MeshData.size()));
    if (built)
    {
        m_Query = NavQuery::Create();
        built = m_Query != nullptr && NavMeshStatusSucceeded(m_Query->Init(m_Mesh, kQuerySearchNodes));
    }
    if (!built)
    {
        ErrorString("Creating NavMesh failed");
        // Also drops a mesh that was built when the query was what failed, so the two pointers are
        // either both set or both null.
        Release();
        return;
    }
    // A tile set of no tiles is a mesh without slots: its query keeps the default extents.
    const NavMeshTileHeader* header = m_Mesh->GetTileCapacity() > 0 ? m_Mesh->GetTile(0)->header : nullptr;
    // The snapping box takes the baked agent's size: a walkable radius of 0.5 and height of 2 give
    // extents of (0.5, 2, 0.5). An empty first slot has no header and leaves them at 1.
    if (header != nullptr)
        m_QueryExtents = Vector3f(header->walkableRadius, header->walkableHeight, header->walkableRadius);
}

// Uses m_Query without testing it, so callers must have done that. Failure and "nothing in reach"
// both come back as 0.
PolyRef NavMesh::NearestPolygon(const Vector3f& position, const LayerFilter& filter, float* nearest) const
{
    PolyRef ref = 0;
    if (NavMeshStatusFailed(
            m_Query->NearestPolygon(position.GetPtr(), m_QueryExtents.GetPtr(), filter, &ref, nearest)))
        return 0;
    return ref;
}

// --- Mesh-level queries ---

int NavMesh::CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const LayerFilter& filter,
                                  NavMeshPath& path) const
{
    // This return and the two after the snapping leave path as the caller passed it, old status
    // included; it is written once a search has been tried.
    if (m_Query == nullptr)
        return 0;
    Vector3f endPoint, startPoint;
    const PolyRef endRef = NearestPolygon(target, filter, endPoint.GetPtr());
    if (endRef == 0)
        return 0;
    const PolyRef startRef = NearestPolygon(source, filter, startPoint.GetPtr());
    if (startRef == 0)
        return 0;
    // The caller's filter is const, so the manager's layer costs go into a copy. They replace the
    // costs the caller had set; without a manager those stay.
    LayerFilter costed = filter;
    const NavMeshLayers* layers =
        static_cast<const NavMeshLayers*>(GetManagerPtrFromContext(ManagerContext::kNavMeshLayers));
    if (layers != nullptr)
    {
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
            costed.SetLayerCost(i, layers->GetLayer(i).cost);
    }
    int count = 0;
    NavMeshStatus status =
        m_Query->BeginPathSearch(startRef, endRef, startPoint.GetPtr(), endPoint.GetPtr(), costed);
    // Starting may finish the search at once or leave it in progress; both go on to the step
    // below, while a failed start falls through to the invalid result.
    if (NavMeshStatusSucceeded(status) || NavMeshStatusInProgress(status))
    {
        int iterations = 0;
        status = m_Query->StepPathSearch(kMaxPathIterations, &iterations);
        if (NavMeshStatusSucceeded(status))
            status = m_Query->EndPathSearch(path.polygons, &count, NavMeshPath::kMaxPolygons);
    }
    // Lets the holder of the path find out later, by comparing with the mesh's counter, whether
    // the mesh has changed since.
    path.changeStamp = m_Mesh->GetChangeCounter();
    path.start = startPoint;
    path.end = endPoint;
    if (!NavMeshStatusSucceeded(status))
    {
        path.polygonCount = 0;
        path.status = NavMeshPath::kInvalid;
        return 0;
    }
    path.polygonCount = count;
    // With polygons A, B, C and the target on C the path is complete; with the target on D it is
    // partial. Testing count first keeps the index from becoming -1.
    path.status =
        count >= 1 && path.polygons[count - 1] != endRef ? NavMeshPath::kPartial : NavMeshPath::kComplete;
    return count;
}

int NavMesh::CalculateCorners(const NavMeshPath& path, Vector3f* corners, int maxCorners) const
{
    // At least one element is needed, since corners[0] is taken below as the start of a flat array
    // of floats, three per corner.
    if (m_Query == nullptr || maxCorners <= 0)
        return 0;
    int count = 0;
    const NavMeshStatus status =
        m_Query->BuildStraightPath(path.start.GetPtr(), path.end.GetPtr(), path.polygons, path.polygonCount,
                                   corners[0].GetPtr(), nullptr, nullptr, &count, maxCorners);
    return NavMeshStatusSucceeded(status) ? count : 0;
}

bool NavMesh::Raycast(const Vector3f& source, const Vector3f& target, NavMeshQueryHit& hit,
                      const LayerFilter& filter) const
{
    if (m_Query == nullptr)
        return false;
    Vector3f start;
    const PolyRef startRef = NearestPolygon(source, filter, start.GetPtr());
    if (startRef == 0)
        return false;
    // Starting at 0 means that a cast which leaves t alone reads as blocked right at the start.
    float t = 0.0f, cost = 0.0f;
    Vector3f normal(0, 0, 0);
    UInt32 mask = 0;
    m_Query->CastRayCost(startRef, start.GetPtr(), target.GetPtr(), filter, &t, normal.GetPtr(), &mask,
                         &cost);
    if (t < 1.0f)
    {
        // t is the fraction of the way from the snapped start: 0.25 on a ray of length 10 puts the
        // hit 2.5 along it.
        hit.position = start + (target - start) * t;
        hit.mask = mask;
        hit.hit = 1;
    }
    else
    {
        hit.position = target;
        hit.mask = 0;
        hit.hit = 0;
    }
    // Measured from the point the caller gave, not from the snapped start, so the snapping offset
    // is part of it.
    hit.distance = Magnitude(hit.position - source);
    hit.normal = normal;
    return hit.hit != 0;
}

bool NavMesh::SamplePosition(const Vector3f& position, NavMeshQueryHit& hit, const LayerFilter& filter,
                             float maxDistance) const
{
    if (m_Query == nullptr)
        return false;
    // The search box reaches further at its corners than maxDistance, hence the distance test
    // below. With maxDistance 1, a point offset by (0.9, 0.9, 0) is in the box but about 1.27
    // away, and is rejected.
    const Vector3f extents(maxDistance, maxDistance, maxDistance);
    PolyRef ref = 0;
    Vector3f nearest;
    m_Query->NearestPolygon(position.GetPtr(), extents.GetPtr(), filter, &ref, nearest.GetPtr());
    hit.normal = Vector3f(0, 0, 0);
    const float distance = ref != 0 ? Magnitude(nearest - position) : 0.0f;
    if (ref != 0 && !(distance > maxDistance))
    {
        hit.position = nearest;
        hit.distance = distance;
        hit.mask = m_Query->PolygonFlags(ref);
        hit.hit = 1;
        return true;
    }
    // A miss still fills the whole hit, with infinities in place of a position and distance.
    const float infinity = std::numeric_limits<float>::infinity();
    hit.position = Vector3f(infinity, infinity, infinity);
    hit.distance = infinity;
    hit.mask = 0;
    hit.hit = 0;
    return false;
}

bool NavMesh::FindClosestEdge(const Vector3f& position, NavMeshQueryHit& hit, const LayerFilter& filter) const
{
    if (m_Query == nullptr)
        return false;
    Vector3f start;
    const PolyRef startRef = NearestPolygon(position, filter, start.GetPtr());
    if (startRef == 0)
        return false;
    hit.distance = std::numeric_limits<float>::infinity();
    // Seeded with the caller's mask, which therefore survives if the query does not write one.
    UInt32 mask = hit.mask;
    const NavMeshStatus status = m_Query->NearestEdge(startRef, start.GetPtr(), filter, &mask,
                                                      hit.normal.GetPtr(), hit.position.GetPtr());
    hit.mask = mask;
    hit.distance = Magnitude(hit.position - position);
    hit.hit = NavMeshStatusSucceeded(status) ? 1 : 0;
    return hit.hit != 0;
}

void NavMesh::Triangulate(std::vector<Vector3f>& vertices, std::vector<int>& indices) const
{
    vertices.clear();
    indices.clear();
    if (m_Mesh == nullptr || m_Query == nullptr)
        return;
    for (int t = 0; t < m_Mesh->GetTileCapacity(); ++t)
    {
        const NavMeshTile* tile = m_Mesh->GetTile(t);
        if (tile->header == nullptr)
            continue;
        const PolyRef base = m_Mesh->GetPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const NavMeshPoly& poly = tile->polys[p];
            // Off-mesh connections have no surface, and fewer than three vertices make no
            // triangle.
            if (poly.GetType() == kNavMeshPolyTypeOffMesh || poly.vertCount <= 2)
                continue;
            const int first = int(vertices.size());
            for (int v = 0; v < poly.vertCount; ++v)
            {
                Vector3f point(NavMeshPolyVertex(tile, &poly, v));
                // A vertex whose height cannot be looked up keeps its stored height.
                float height;
                // The tile's base reference combined with the polygon's index is the reference of
                // that polygon.
                if (NavMeshStatusSucceeded(
                        m_Query->PolygonHeight(base | PolyRef(p), point.GetPtr(), &height)))
                    point.y = height;
                vertices.push_back(point);
            }
            // Each triangle joins the first vertex with two neighbours: five vertices starting at
            // index 10 give (10, 11, 12), (10, 12, 13) and (10, 13, 14).
            for (int v = 2; v < poly.vertCount; ++v)
            {
                indices.push_back(first);
                indices.push_back(first + v - 1);
                indices.push_back(first + v);
            }
        }
    }
}

// --- Serialization ---

// A tile set cannot be written in the other byte order (its sections are converted only on reading),
// so such a write writes nothing.
template <class TransferFunction> void NavMesh::Transfer(TransferFunction& transfer)
{
    if (transfer.IsWriting() && transfer.ConvertEndianess())
        return;
    Super::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    // The bytes are converted in place while reading, before AwakeFromLoad builds the mesh from
    // them.
    if (transfer.IsReading() && transfer.ConvertEndianess() && !m_MeshData.empty() &&
        !dtNavMeshSetSwapEndian(m_MeshData.data(), m_MeshData.size()))
        ErrorString("!dtNavMeshSetSwapEndian (&data[0], data.size ())");
    // The byte array may have any length, so the stream is realigned before the next field.
    transfer.Align();
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NavMesh)
