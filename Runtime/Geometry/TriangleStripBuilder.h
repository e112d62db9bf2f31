#pragma once
// TriangleStripBuilder: turns a list of 32-bit indexed triangles into triangle strips that keep the
// triangles' winding. Triangles are linked across shared edges; strips grow greedily from the least
// connected free triangle. Each strip is returned separately (no joining with repeated vertices), so
// a mesh of several unconnected pieces gives several strips.

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

class TriangleStripBuilder
{
public:
    // False, with no strips, for no whole triangle or an edge shared by three or more triangles.
    bool Build(const UInt32* indices, int triangleCount);

    int GetStripCount() const { return static_cast<int>(m_StripLengths.size()); }
    int GetStripLength(int strip) const { return m_StripLengths[strip]; }
    // The strip's vertex indices; valid until the next Build or Release.
    const UInt32* GetStrip(int strip) const { return m_Vertices.data() + m_StripStarts[strip]; }

    // Frees the working memory and the strips.
    void Release();

private:
    struct Triangle
    {
        UInt32 v[3];
        int links[3]; // neighbour across edge 0 (v0,v1), 1 (v1,v2), 2 (v2,v0); -1 at a border
    };

    bool BuildLinks(const UInt32* indices, int triangleCount);
    void AddStrip(int first, std::vector<bool>& taken);

    std::vector<Triangle> m_Triangles;
    std::vector<UInt32> m_Vertices;  // all strips, one after the other
    std::vector<int> m_StripStarts;  // offset of each strip in m_Vertices
    std::vector<int> m_StripLengths; // vertices of each strip
};
