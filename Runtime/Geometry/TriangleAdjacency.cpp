/*
 * Links the triangles of an indexed list across their shared edges by sorting. Each triangle
 * contributes three edges with the smaller vertex first, so the two sides of a shared edge compare
 * equal whatever their direction. After the sort such edges are adjacent, and each pair is linked
 * both ways. Failure clears the triangles, so the result is either complete or empty.
 */
#include "Runtime/Geometry/TriangleAdjacency.h"

#include <algorithm>

int TriangleAdjacency::Triangle::Connectivity() const
{
    return (links[0] != kNoLink) + (links[1] != kNoLink) + (links[2] != kNoLink);
}

int TriangleAdjacency::Triangle::EdgeNumber(UInt32 a, UInt32 b) const
{
    // The edge numbers returned below must match the order of the pairs in BuildFrom and of the
    // links.
    auto is = [&](UInt32 x, UInt32 y) { return (x == a && y == b) || (x == b && y == a); };
    if (is(v[0], v[1]))
        return 0;
    if (is(v[0], v[2]))
        return 1;
    if (is(v[1], v[2]))
        return 2;
    return -1;
}

bool TriangleAdjacency::Triangle::HasDirectedEdge(UInt32 from, UInt32 to) const
{
    // Edge 1 is numbered (v0, v2) but wound v2 -> v0, so the direction does not follow from the
    // edge number.
    return (v[0] == from && v[1] == to) || (v[2] == from && v[0] == to) || (v[1] == from && v[2] == to);
}

namespace
{
struct AdjacencyEdge
{
    UInt32 smaller, larger;
    UInt32 triangle;
};
} // namespace

template <class Index> bool TriangleAdjacency::BuildFrom(UInt32 triangleCount, const Index* indices)
{
    // Entries left from an earlier build may survive the resize; the loop below overwrites their
    // vertices and links.
    m_Triangles.resize(triangleCount);
    std::vector<AdjacencyEdge> edges;
    edges.reserve(size_t(triangleCount) * 3);
    for (UInt32 t = 0; t < triangleCount; ++t)
    {
        Triangle& triangle = m_Triangles[t];
        for (int k = 0; k < 3; ++k)
        {
            triangle.v[k] = indices[3 * t + k];
            triangle.links[k] = kNoLink;
        }
        const UInt32 pairs[3][2] = {{triangle.v[0], triangle.v[1]},
                                    {triangle.v[0], triangle.v[2]},
                                    {triangle.v[1], triangle.v[2]}};
        for (const auto& pair : pairs)
            edges.push_back({std::min(pair[0], pair[1]), std::max(pair[0], pair[1]), t});
    }
    // Equal edges become neighbours: ordered by larger vertex, then smaller vertex, then triangle.
    std::stable_sort(edges.begin(), edges.end(), [](const AdjacencyEdge& a, const AdjacencyEdge& b) {
        // The triangle needs no comparison: edges were added in ascending triangle order, and the
        // stable sort keeps that order among equals.
        if (a.larger != b.larger)
            return a.larger < b.larger;
        return a.smaller < b.smaller;
    });
    for (size_t i = 0; i < edges.size();)
    {
        size_t end = i + 1;
        while (end < edges.size() && edges[end].larger == edges[i].larger && edges[end].smaller == edges[i].smaller)
            ++end;
        if (end - i > 2)
        {
            m_Triangles.clear(); // a non-manifold edge
            return false;
        }
        if (end - i == 2)
        {
            Triangle& first = m_Triangles[edges[i].triangle];
            Triangle& second = m_Triangles[edges[i + 1].triangle];
            const int firstEdge = first.EdgeNumber(edges[i].smaller, edges[i].larger);
            const int secondEdge = second.EdgeNumber(edges[i].smaller, edges[i].larger);
            if (firstEdge < 0 || secondEdge < 0)
            {
                m_Triangles.clear();
                return false;
            }
            // Neighbour 5 across its edge 2 is stored as 0x80000005. Edge numbers end at 2, so a
            // link cannot equal kNoLink as long as triangle indices fit in 30 bits.
            first.links[firstEdge] = edges[i + 1].triangle | (UInt32(secondEdge) << 30);
            second.links[secondEdge] = edges[i].triangle | (UInt32(firstEdge) << 30);
        }
        // A run of one is a border edge and keeps its kNoLink.
        i = end;
    }
    return true;
}

bool TriangleAdjacency::Build(UInt32 triangleCount, const UInt32* indices)
{
    return BuildFrom(triangleCount, indices);
}

bool TriangleAdjacency::Build(UInt32 triangleCount, const UInt16* indices)
{
    return BuildFrom(triangleCount, indices);
}
