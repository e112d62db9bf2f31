#include "Runtime/Geometry/TriangleStripBuilder.h"

#include <algorithm>

namespace
{
struct Edge
{
    UInt32 lo, hi; // vertex indices, smaller first
    int triangle;
    int edge; // 0 (v0,v1), 1 (v1,v2), 2 (v2,v0)

    bool operator<(const Edge& o) const
    {
        if (hi != o.hi)
            return hi < o.hi;
        if (lo != o.lo)
            return lo < o.lo;
        return triangle < o.triangle;
    }
    bool SameEdge(const Edge& o) const { return lo == o.lo && hi == o.hi; }
};

bool IsDegenerate(const UInt32* v)
{
    return v[0] == v[1] || v[1] == v[2] || v[0] == v[2];
}

// Edge number k of v whose vertices are {a, b} in either order, or -1.
int FindEdge(const UInt32* v, UInt32 a, UInt32 b)
{
    for (int k = 0; k < 3; ++k)
    {
        UInt32 x = v[k], y = v[(k + 1) % 3];
        if ((x == a && y == b) || (x == b && y == a))
            return k;
    }
    return -1;
}

bool HasDirectedEdge(const UInt32* v, UInt32 from, UInt32 to)
{
    for (int k = 0; k < 3; ++k)
        if (v[k] == from && v[(k + 1) % 3] == to)
            return true;
    return false;
}

UInt32 ThirdVertex(const UInt32* v, UInt32 a, UInt32 b)
{
    for (int k = 0; k < 3; ++k)
        if (v[k] != a && v[k] != b)
            return v[k];
    return v[2];
}
} // namespace

bool TriangleStripBuilder::BuildLinks(const UInt32* indices, int triangleCount)
{
    m_Triangles.resize(triangleCount);
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(triangleCount) * 3);
    for (int t = 0; t < triangleCount; ++t)
    {
        Triangle& tri = m_Triangles[t];
        for (int k = 0; k < 3; ++k)
        {
            tri.v[k] = indices[t * 3 + k];
            tri.links[k] = -1;
        }
        // A degenerate triangle draws nothing and links to nothing; it stays a strip of its own.
        if (IsDegenerate(tri.v))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            UInt32 a = tri.v[k], b = tri.v[(k + 1) % 3];
            edges.push_back(Edge{std::min(a, b), std::max(a, b), t, k});
        }
    }

    // Sorting brings equal edges together: linear neighbour search instead of a pairwise one.
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size();)
    {
        size_t end = i + 1;
        while (end < edges.size() && edges[end].SameEdge(edges[i]))
            ++end;
        if (end - i > 2)
            return false; // an edge of three or more triangles cannot lie in one strip surface
        if (end - i == 2)
        {
            m_Triangles[edges[i].triangle].links[edges[i].edge] = edges[i + 1].triangle;
            m_Triangles[edges[i + 1].triangle].links[edges[i + 1].edge] = edges[i].triangle;
        }
        i = end;
    }
    return true;
}

void TriangleStripBuilder::AddStrip(int first, std::vector<bool>& taken)
{
    m_StripStarts.push_back(static_cast<int>(m_Vertices.size()));
    const Triangle* f = &m_Triangles[first];
    int current = first;
    UInt32 a = f->v[0], b = f->v[1];
    m_Vertices.push_back(a);
    m_Vertices.push_back(b);
    int length = 2;
    bool odd = false; // position parity of the triangle being written
    for (;;)
    {
        UInt32 c = ThirdVertex(f->v, a, b);
        m_Vertices.push_back(c);
        ++length;
        taken[current] = true;

        int edge = FindEdge(f->v, b, c);
        int next = edge < 0 ? -1 : f->links[edge];
        odd = !odd;
        if (next < 0 || taken[next])
            break;
        // The next triangle is drawn (b, c, d) at an even position and (c, b, d) at an odd one; it
        // must wind the same way as in the list.
        const UInt32* nv = m_Triangles[next].v;
        if (!(odd ? HasDirectedEdge(nv, c, b) : HasDirectedEdge(nv, b, c)))
            break;
        a = b;
        b = c;
        current = next;
        f = &m_Triangles[next];
    }
    m_StripLengths.push_back(length);
}

bool TriangleStripBuilder::Build(const UInt32* indices, int triangleCount)
{
    Release();
    if (indices == nullptr || triangleCount <= 0)
        return false;
    if (!BuildLinks(indices, triangleCount))
    {
        Release();
        return false;
    }

    // Least connected triangles first: strips started at the borders leave fewer single triangles.
    std::vector<int> order(triangleCount);
    for (int t = 0; t < triangleCount; ++t)
        order[t] = t;
    auto connectivity = [this](int t)
    {
        const int* l = m_Triangles[t].links;
        return (l[0] >= 0) + (l[1] >= 0) + (l[2] >= 0);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return connectivity(x) < connectivity(y); });

    std::vector<bool> taken(triangleCount, false);
    for (int t : order)
        if (!taken[t])
            AddStrip(t, taken);
    std::vector<Triangle>().swap(m_Triangles);
    return true;
}

void TriangleStripBuilder::Release()
{
    std::vector<Triangle>().swap(m_Triangles);
    std::vector<UInt32>().swap(m_Vertices);
    std::vector<int>().swap(m_StripStarts);
    std::vector<int>().swap(m_StripLengths);
}
