#pragma once
// The asset carrying a scene's baked navigation mesh: the tile set as raw bytes plus the terrains
// whose surfaces refine heights on it. Woken, it builds the run-time mesh and a query and keeps both
// for its life; the mesh-level queries of agents and scripts go through it.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/Library/NavQuery.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

// A terrain whose heightmap refines heights on the mesh.
struct HeightmapData
{
    Vector3f position = Vector3f(0, 0, 0); // world position of the terrain's corner
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }
};

// A polygon corridor computed by NavMesh::CalculatePolygonPath.
struct NavMeshPath
{
    enum Status
    {
        kComplete = 0,
        kPartial = 1, // ends on another polygon than the target's
        kInvalid = 2
    };
    enum
    {
        kMaxPolygons = 256
    };

    UInt32 changeStamp = 0; // the mesh's change counter when the path was computed
    SInt32 status = kInvalid;
    PolyRef polygons[kMaxPolygons] = {};
    SInt32 polygonCount = 0;
    Vector3f start = Vector3f(0, 0, 0);
    Vector3f end = Vector3f(0, 0, 0);
};

// The result of the mesh-level point queries.
struct NavMeshQueryHit
{
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    float distance = 0.0f;
    UInt32 mask = 0; // the flags of the polygon concerned
    UInt32 hit = 0;
};

class NavMesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(NavMesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // (Re)builds the run-time mesh and query from the stored tile set; neither when it is empty or
    // does not build ("Creating NavMesh failed").
    void Create();

    int CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const LayerFilter& filter,
                             NavMeshPath& path) const;
    int CalculateCorners(const NavMeshPath& path, Vector3f* corners, int maxCorners) const;
    bool Raycast(const Vector3f& source, const Vector3f& target, NavMeshQueryHit& hit,
                 const LayerFilter& filter) const;
    bool SamplePosition(const Vector3f& position, NavMeshQueryHit& hit, const LayerFilter& filter,
                        float maxDistance) const;
    bool FindClosestEdge(const Vector3f& position, NavMeshQueryHit& hit, const LayerFilter& filter) const;
    // Every ground polygon fanned into triangles; vertices are not shared between polygons.
    void Triangulate(std::vector<Vector3f>& vertices, std::vector<int>& indices) const;

    TiledNavMesh* GetTiledMesh() const { return m_Mesh; }
    NavQuery* GetQuery() const { return m_Query; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    const std::vector<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }

    void SetMeshData(const UInt8* data, size_t size);
    void SetHeightmaps(const std::vector<HeightmapData>& heightmaps) { m_Heightmaps = heightmaps; }

protected:
    ~NavMesh() override;

private:
    void Release();
    // The nearest polygon within the query extents, or 0.
    PolyRef NearestPolygon(const Vector3f& position, const LayerFilter& filter, float* nearest) const;

    dynamic_array<UInt8> m_MeshData; // one tile set; empty: no mesh
    std::vector<HeightmapData> m_Heightmaps;
    Vector3f m_QueryExtents = Vector3f(1, 1, 1);
    TiledNavMesh* m_Mesh = nullptr;
    NavQuery* m_Query = nullptr;
};
