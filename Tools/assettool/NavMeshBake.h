#pragma once
// assettool: bakes a navigation tile set from triangles with Recast (voxelised walkable surface,
// regions, polygon and detail meshes per tile), written as the engine's tiles by Tools/navmeshwriter.
// Only Recast's build half is used; the tiles follow the engine's own stored layout.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

struct NavMeshBakeSettings
{
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f; // degrees
    float cellSize = 0.1f;    // voxel edge on the ground plane; voxels are half as high
    int tileSize = 64;        // cells along a tile's side
};

// World triangles: vertices x, y, z; three vertex indices a triangle.
struct BakeGeometry
{
    std::vector<float> vertices;
    std::vector<int> triangles;
};

// The tile set of the walkable surface, or false with the reason in error (nothing walkable, or more
// tiles and polygons than a polygon reference can name).
bool BakeNavMeshTileSet(const BakeGeometry& geometry, const NavMeshBakeSettings& settings,
                        std::vector<UInt8>& tileSet, std::string& error);
