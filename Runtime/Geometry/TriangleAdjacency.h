#pragma once
// TriangleAdjacency: each triangle of an indexed list with its neighbours across its three edges.
// Edge 0 is (v0, v1), edge 1 (v0, v2), edge 2 (v1, v2).

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

class TriangleAdjacency
{
public:
    // A link: the neighbour's triangle index in bits 0 to 29 and the neighbour's own number for the
    // shared edge in bits 30 and 31; kNoLink at a border.
    static const UInt32 kNoLink = 0xFFFFFFFFu;
    static UInt32 LinkedTriangle(UInt32 link) { return link & 0x3FFFFFFFu; }
    static int LinkedEdge(UInt32 link) { return int(link >> 30); }

    struct Triangle
    {
        UInt32 v[3];
        UInt32 links[3];
        int Connectivity() const;
        // The number of the edge {a, b} in either order; -1 when the triangle has no such edge.
        int EdgeNumber(UInt32 a, UInt32 b) const;
        // Whether from -> to is one of v0 -> v1, v1 -> v2, v2 -> v0 (the triangle's own winding).
        bool HasDirectedEdge(UInt32 from, UInt32 to) const;
    };

    // False, with no triangles, when an edge is shared by three or more triangles.
    bool Build(UInt32 triangleCount, const UInt32* indices);
    bool Build(UInt32 triangleCount, const UInt16* indices);

    const std::vector<Triangle>& GetTriangles() const { return m_Triangles; }

private:
    template <class Index> bool BuildFrom(UInt32 triangleCount, const Index* indices);

    std::vector<Triangle> m_Triangles;
};
