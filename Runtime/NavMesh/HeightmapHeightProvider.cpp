/*
 * Finds the ground height under a point by asking both the NavMesh polygon and the terrains, then
 * choosing between the answers. GetHeight raises the point by a lift fixed at construction, and
 * MeshHeight and TerrainHeight both measure against that raised point. Each helper writes its
 * output only when it returns true.
 */
#include "Runtime/NavMesh/HeightmapHeightProvider.h"

#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/NavMesh.h"

#include <cfloat>
#include <cmath>
#include <limits>

HeightmapHeightProvider::HeightmapHeightProvider(const NavQuery* query,
                                                 const std::vector<HeightmapData>* heightmaps,
                                                 const ITerrainManager* terrains)
    : HeightProvider(query), m_Query(query), m_Heightmaps(heightmaps), m_Terrains(terrains),
      m_VerticalLift(0.0f)
{
    // Only tile 0 is consulted; without a mesh or a loaded first tile the lift stays 0. A walkable
    // climb of 0.4 gives a lift of 0.42.
    const TiledNavMesh* mesh = query != nullptr ? query->GetMesh() : nullptr;
    if (mesh != nullptr && mesh->GetTileCapacity() > 0 && mesh->GetTile(0)->header != nullptr)
        m_VerticalLift = mesh->GetTile(0)->header->walkableClimb * 1.05f;
}

bool HeightmapHeightProvider::MeshHeight(PolyRef ref, const Vector3f& lifted, float* height) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (m_Query == nullptr || NavMeshStatusFailed(m_Query->GetMesh()->GetTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    if (poly->GetType() == kNavMeshPolyTypeOffMesh)
    {
        // A link has no surface, so the height is blended by the distances to its two ends. With
        // ends at heights 2 and 6 and distances 1 and 3, the result is 2 + 4 * 1 / 4 = 3. If both
        // distances are 0, the first end's height avoids a division by zero.
        const float* a = NavMeshPolyVertex(tile, poly, 0);
        const float* b = NavMeshPolyVertex(tile, poly, 1);
        const float d0 = NavVDist(lifted.GetPtr(), a), d1 = NavVDist(lifted.GetPtr(), b);
        *height = d0 + d1 > 0.0f ? a[1] + (b[1] - a[1]) * d0 / (d0 + d1) : a[1];
        return true;
    }
    const NavMeshDetailMesh& detail = tile->detailMeshes[m_Query->GetMesh()->GetPolyIndex(ref)];
    bool found = false;
    float bestGap = FLT_MAX;
    for (int j = 0; j < detail.triCount; j++)
    {
        const float* v[3];
        NavQuery::DetailTriangle(tile, poly, detail, j, v);
        float h;
        if (!NavClosestHeightOnTriangle(lifted.GetPtr(), v[0], v[1], v[2], h))
            continue;
        // Several triangles may yield a height, so the one closest to the lifted point is kept,
        // above or below it.
        const float gap = std::fabs(h - lifted.y);
        if (gap < bestGap)
        {
            bestGap = gap;
            *height = h;
            found = true;
        }
    }
    return found;
}

bool HeightmapHeightProvider::TerrainHeight(const Vector3f& lifted, float* height) const
{
    if (m_Terrains == nullptr || m_Heightmaps == nullptr)
        return false;
    float best = -std::numeric_limits<float>::infinity();
    bool found = false;
    for (const HeightmapData& heightmap : *m_Heightmaps)
    {
        Object* terrainData = heightmap.terrainData.Get(); // loads it if needed; null: skipped
        float h;
        if (terrainData == nullptr || !m_Terrains->SampleHeight(terrainData, heightmap.position, lifted, h))
            continue;
        // Takes the highest terrain strictly below the lifted point: with the point at 10 and
        // samples of 4, 9 and 12, the result is 9.
        if (h < lifted.y && h > best)
        {
            best = h;
            found = true;
        }
    }
    if (found)
        *height = best;
    return found;
}

NavMeshStatus HeightmapHeightProvider::GetHeight(PolyRef ref, const float* point, float* height) const
{
    const Vector3f lifted(point[0], point[1] + m_VerticalLift, point[2]);
    float meshHeight = 0.0f, terrainHeight = 0.0f;
    const bool onMesh = MeshHeight(ref, lifted, &meshHeight);
    const bool onTerrain = TerrainHeight(lifted, &terrainHeight);
    // A tie goes to the terrain. With neither source, the caller gets the point's own unlifted
    // height along with a failure status.
    if (onMesh && onTerrain)
        *height = std::fabs(terrainHeight - lifted.y) <= std::fabs(meshHeight - lifted.y) ? terrainHeight
                                                                                          : meshHeight;
    else if (onMesh)
        *height = meshHeight;
    else if (onTerrain)
        *height = terrainHeight;
    else
    {
        *height = point[1];
        return kNavMeshFailure;
    }
    return kNavMeshSuccess;
}
