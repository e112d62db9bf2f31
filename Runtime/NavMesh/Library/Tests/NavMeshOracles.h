#pragma once
// Answers computed without the library, from the grid generator's own description: Dijkstra over
// its polygon graph, a visibility graph of wall corners, and brute-force nearest points and first
// wall crossings.

#include "Tools/navmeshwriter/NavMeshTileWriter.h"

#include <array>
#include <cmath>
#include <vector>

namespace navtest
{
struct GridOracle
{
    GridOracle(const GridDesc& desc, const GridMesh& mesh, const float* layerCosts);

    // Cheapest polygon sequence from cell to cell (centre to centre, each half step at its cell's
    // layer cost; an active off-mesh link costs its length); empty when unreachable.
    std::vector<PolyRef> Dijkstra(int startCell, int endCell, bool offMeshActive = true) const;
    bool Linked(PolyRef a, PolyRef b) const;
    // Shortest walkable polyline length from a to b through the open cells (corners of the open
    // region as the only turning points); negative when no path.
    float VisibilityPathLength(const float* a, const float* b) const;
    // Squared 3D distance from p to the nearest open cell whose box overlaps p ± extents; negative
    // when none.
    float NearestCellDistanceSq(const float* p, const float* extents) const;
    // Parameter of the first crossing of segment a→b out of the open region, or 2 when none.
    float FirstWallCrossing(const float* a, const float* b) const;

    bool Open(int gx, int gz) const;
    int Cell(float x, float z) const { return int(std::floor(z)) * width + int(std::floor(x)); }

    int width, depth;
    std::vector<bool> open;
    std::vector<float> cost; // per cell
    std::vector<PolyRef> refs;
    struct Link
    {
        int from, to;
        PolyRef ref;
        float length;
    };
    std::vector<Link> links;

private:
    bool SegmentWalkable(const float* a, const float* b) const;
};
} // namespace navtest
