/*
 * Builds the terrain patch indices for each of the sixteen edge masks on demand and keeps them.
 * The first request for a mask goes through BuildPatchIndices, which takes the triangles from
 * BuildPatchTriangleList and tries to join them into one strip. Those triangles begin as the full
 * grid; each edge whose bit is clear is then stitched in eight segments, and each segment works on
 * the list the earlier ones left.
 */
#include "Runtime/Terrain/PatchIndexStrips.h"

#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr int kSide = 17;
constexpr int kEdgeCount = 4;
constexpr int kMaskCount = 1 << kEdgeCount;

struct GridVertex
{
    int x, z;
};

UInt32 VertexIndex(int x, int z)
{
    return UInt32(kSide * x + z);
}

GridVertex VertexAt(UInt32 index)
{
    return {int(index) / kSide, int(index) % kSide};
}

typedef std::array<UInt32, 3> Triangle;

// Twice the signed area in (x, z); every regular triangle's is negative.
int SignedArea(UInt32 a, UInt32 b, UInt32 c)
{
    // For (0, 0), (0, 1), (1, 1) this is 0 * 1 - 1 * 1 = -1. Swapping two corners flips the sign,
    // which is how Wound turns a triangle round.
    const GridVertex va = VertexAt(a), vb = VertexAt(b), vc = VertexAt(c);
    return (vb.x - va.x) * (vc.z - va.z) - (vb.z - va.z) * (vc.x - va.x);
}

Triangle Wound(UInt32 a, UInt32 b, UInt32 c)
{
    return SignedArea(a, b, c) < 0 ? Triangle{a, b, c} : Triangle{a, c, b};
}

void AppendRegularGrid(std::vector<Triangle>& triangles)
{
    for (int x = 0; x < kSide - 1; ++x)
        for (int z = 0; z < kSide - 1; ++z)
        {
            triangles.push_back({VertexIndex(x, z), VertexIndex(x, z + 1), VertexIndex(x + 1, z + 1)});
            triangles.push_back({VertexIndex(x, z), VertexIndex(x + 1, z + 1), VertexIndex(x + 1, z)});
        }
}

// Removes the triangles around `middle` and fills the hole with a fan around `centre` over the removed
// triangles' other vertices, in angular order, for each neighbouring pair less than half a turn apart.
void StitchSegment(std::vector<Triangle>& triangles, UInt32 middle, UInt32 centre)
{
    // On the x = 0 edge with k = 0, the middle is (0, 1) and the centre (1, 1): three triangles
    // go, the rim is (0, 0), (0, 2), (1, 2), and two triangles come back. At a corner where the
    // adjoining edge is already stitched, two may go and one come back, so the count still falls
    // by one.
    std::vector<UInt32> rim;
    auto usesMiddle = [&](const Triangle& t) { return std::find(t.begin(), t.end(), middle) != t.end(); };
    for (const Triangle& triangle : triangles)
        if (usesMiddle(triangle))
            for (UInt32 vertex : triangle)
                if (vertex != middle && vertex != centre && std::find(rim.begin(), rim.end(), vertex) == rim.end())
                    rim.push_back(vertex);
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(), usesMiddle), triangles.end());

    const GridVertex c = VertexAt(centre);
    auto angle = [&](UInt32 vertex) {
        const GridVertex v = VertexAt(vertex);
        return std::atan2(double(v.z - c.z), double(v.x - c.x));
    };
    std::sort(rim.begin(), rim.end(), [&](UInt32 a, UInt32 b) { return angle(a) < angle(b); });
    for (size_t i = 0; i < rim.size(); ++i)
    {
        const UInt32 a = rim[i];
        const UInt32 b = rim[(i + 1) % rim.size()];
        // The pair that wraps from the last rim vertex to the first has a negative difference, and
        // a full turn makes it the real gap. In the example above, 135 to -135 degrees becomes 90.
        double gap = angle(b) - angle(a);
        if (gap <= 0.0)
            gap += 2.0 * M_PI;
        // The wide gap is the side where the patch ends and must stay open. The small margin keeps
        // rounding from letting through a gap of exactly half a turn, whose triangle would have no
        // area.
        if (gap < M_PI - 1e-9)
            triangles.push_back(Wound(centre, a, b));
    }
}

// Segment k of an edge: its middle vertex on the edge and the vertex one step inside.
void MiddleAndCentre(int edge, int k, UInt32& middle, UInt32& centre)
{
    // Only the odd positions 1 to 15 are dropped, so the corners at 0 and 16 stay and adjoining
    // segments share an even vertex.
    const int along = 2 * k + 1;
    switch (edge)
    {
    case 0: middle = VertexIndex(0, along), centre = VertexIndex(1, along); break;
    case 1: middle = VertexIndex(16, along), centre = VertexIndex(15, along); break;
    case 2: middle = VertexIndex(along, 16), centre = VertexIndex(along, 15); break;
    default: middle = VertexIndex(along, 0), centre = VertexIndex(along, 1); break;
    }
}

PatchIndices BuildPatchIndices(int edgeMask)
{
    PatchIndices result;
    const std::vector<UInt32> list = BuildPatchTriangleList(edgeMask);
    std::vector<UInt32> strip;
    // The largest index is 17 * 16 + 16 = 288, so narrowing to 16 bits loses nothing in either
    // branch.
    if (StripifyTriangleList(list.data(), int(list.size()), strip))
        result.indices.assign(strip.begin(), strip.end());
    else
    {
        static bool s_Reported = false;
        if (!s_Reported)
            ErrorString("Terrain patch indices would not join into one strip; drawing them as triangles.");
        s_Reported = true;
        result.indices.assign(list.begin(), list.end());
        result.topology = kPrimitiveTriangles;
    }
    return result;
}
} // namespace

std::vector<UInt32> BuildPatchTriangleList(int edgeMask)
{
    std::vector<Triangle> triangles;
    AppendRegularGrid(triangles);
    for (int edge = 0; edge < kEdgeCount; ++edge)
    {
        if ((edgeMask & (1 << edge)) != 0)
            continue;
        for (int k = 0; k < 8; ++k)
        {
            UInt32 middle, centre;
            MiddleAndCentre(edge, k, middle, centre);
            StitchSegment(triangles, middle, centre);
        }
    }
    std::vector<UInt32> list;
    list.reserve(triangles.size() * 3);
    for (const Triangle& triangle : triangles)
        list.insert(list.end(), triangle.begin(), triangle.end());
    return list;
}

const PatchIndices& GetPatchIndexStrip(int edgeMask)
{
    static PatchIndices s_Cache[kMaskCount];
    static bool s_Built[kMaskCount] = {};
    // The mask keeps the index inside the arrays; -1, for example, selects entry 15. An entry is
    // written once and the array never moves, so returned references stay valid.
    const int mask = edgeMask & (kMaskCount - 1);
    if (!s_Built[mask])
    {
        s_Cache[mask] = BuildPatchIndices(mask);
        s_Built[mask] = true;
    }
    return s_Cache[mask];
}
