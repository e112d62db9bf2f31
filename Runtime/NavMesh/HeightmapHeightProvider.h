#pragma once
// Ground heights for agents on a NavMesh whose scene has terrains: the mesh's own detail height and
// the terrains' sampled heights are both looked up just above the point, and the one nearer wins.

#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/Library/NavQuery.h"

#include <vector>

class ITerrainManager;
struct HeightmapData;

class HeightmapHeightProvider : public HeightProvider
{
public:
    // terrains may be null (no terrain manager): then only the mesh answers.
    HeightmapHeightProvider(const NavQuery* query, const std::vector<HeightmapData>* heightmaps,
                            const ITerrainManager* terrains);
    NavMeshStatus GetHeight(PolyRef ref, const float* point, float* height) const override;

private:
    bool MeshHeight(PolyRef ref, const Vector3f& lifted, float* height) const;
    bool TerrainHeight(const Vector3f& lifted, float* height) const;

    const NavQuery* m_Query;
    const std::vector<HeightmapData>* m_Heightmaps;
    const ITerrainManager* m_Terrains;
    float m_VerticalLift; // the first tile's walkable climb × 1.05
};
