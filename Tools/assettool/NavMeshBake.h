#pragma once
// assettool: bakes a navigation tile set from triangles with Recast (voxelised walkable surface,
// regions, polygon and detail meshes per tile), written as the engine's tiles by Tools/navmeshwriter.
// Only Recast's build half is used; the tiles follow the engine's own stored layout.

#include "Runtime/NavMesh/Library/NavMeshStatus.h"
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

// A link between two world points that no surface joins (a jump, a ladder), baked as an off-mesh
// connection of the tile holding its start; its end must lie in that tile or in one next to it.
struct BakeOffMeshLink
{
    float start[3];
    float end[3];
    bool bidirectional = true;
    int area = 0; // the navigation layer
};

// The tile set of the walkable surface with the links' connections, and each link's polygon
// reference; or false with the reason in error (nothing walkable, a link off the tiles, or more tiles
// and polygons than a polygon reference can name) and, when a link is at fault, its index in failedLink.
bool BakeNavMeshTileSet(const BakeGeometry& geometry, const std::vector<BakeOffMeshLink>& links,
                        const NavMeshBakeSettings& settings, std::vector<UInt8>& tileSet,
                        std::vector<PolyRef>& linkRefs, std::string& error, int& failedLink);
