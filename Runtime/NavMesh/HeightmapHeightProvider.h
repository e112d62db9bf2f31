#pragma once
// Ground heights for agents on a NavMesh whose scene has terrains: the mesh's own detail height and
// the terrains' sampled heights are both looked up just above the point, and the one nearer wins.

#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/Library/NavQuery.h"

#include <vector>

class Object;
struct HeightmapData;

// The terrain service's sampling of one terrain placed at terrainPosition; false when it has no
// height there.
class TerrainHeightSampler
{
public:
    virtual ~TerrainHeightSampler() = default;
    virtual bool SampleHeight(Object& terrainData, const Vector3f& terrainPosition, const Vector3f& point,
                              float* height) const = 0;
};

class HeightmapHeightProvider : public HeightProvider
{
public:
    // terrains may be null (no terrain service): then only the mesh answers.
    HeightmapHeightProvider(const NavQuery* query, const std::vector<HeightmapData>* heightmaps,
                            const TerrainHeightSampler* terrains);
    NavMeshStatus GetHeight(PolyRef ref, const float* point, float* height) const override;

private:
    bool MeshHeight(PolyRef ref, const Vector3f& lifted, float* height) const;
    bool TerrainHeight(const Vector3f& lifted, float* height) const;

    const NavQuery* m_Query;
    const std::vector<HeightmapData>* m_Heightmaps;
    const TerrainHeightSampler* m_Terrains;
    float m_VerticalLift; // the first tile's walkable climb × 1.05
};
