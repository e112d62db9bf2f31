#pragma once
// TriangleStripper: strips over built triangle links. Each strip grows from the least connected free
// triangle along its three edges in both directions, and the longest is kept; all strips are then
// joined into one with repeated vertices, whose degenerate triangles draw nothing and keep the winding.

#include "Runtime/Geometry/TriangleAdjacency.h"

#include <vector>

class TriangleStripper
{
public:
    explicit TriangleStripper(const TriangleAdjacency& adjacency) : m_Triangles(adjacency.GetTriangles()) {}

    // The single joined strip; its triangles, read with alternating winding, face as the list's did.
    void Compute(std::vector<UInt32>& outStrip);

private:
    struct Candidate
    {
        int length = 0;
        int startOffset = 0;
    };

    // Writes a, b, then the third vertex of each triangle tracked across edge (b, c); returns the
    // vertices written.
    int Track(UInt32 triangle, UInt32 a, UInt32 b, bool parity, int vertexSlot, int triangleSlot);
    Candidate GrowCandidate(UInt32 triangle, int startEdge);
    // Keeps the longest candidate from the triangle; returns its triangle count.
    int AddBestStrip(UInt32 triangle);
    void Join(std::vector<UInt32>& outStrip) const;

    const std::vector<TriangleAdjacency::Triangle>& m_Triangles;
    std::vector<bool> m_Taken;        // triangles in a kept strip
    std::vector<bool> m_TrialTaken;   // m_Taken plus the marks of the candidate growing
    std::vector<UInt32> m_Vertices;   // the candidate's vertices
    std::vector<UInt32> m_TrackedTriangles;
    std::vector<UInt32> m_StripVertices; // all kept strips, one after the other
    std::vector<int> m_StripLengths;
};
