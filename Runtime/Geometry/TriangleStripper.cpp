/*
 * Turns linked triangles into one strip. Compute visits triangles from least to most connected;
 * for each free one AddBestStrip grows a trial strip from its three edges through GrowCandidate
 * and Track, and stores the longest with its winding corrected; Join then chains the stored
 * strips. Trials share m_Vertices and m_TrackedTriangles, so each overwrites the last, and
 * m_TrialTaken must equal m_Taken whenever a trial begins.
 */
#include "Runtime/Geometry/TriangleStripper.h"

#include <algorithm>
#include <numeric>

// Writes from the given slots on, so a second call can extend what a first one left. parity is
// true when the triangle being written counts as an odd one.
int TriangleStripper::Track(UInt32 triangle, UInt32 a, UInt32 b, bool parity, int vertexSlot, int triangleSlot)
{
    int written = 0;
    m_Vertices[vertexSlot + written++] = a;
    m_Vertices[vertexSlot + written++] = b;
    for (;;)
    {
        const TriangleAdjacency::Triangle& f = m_Triangles[triangle];
        UInt32 c = f.v[0];
        // A triangle with repeated vertices may have none besides a and b; v[0] is then used.
        for (UInt32 vertex : f.v)
            if (vertex != a && vertex != b)
                c = vertex;
        m_Vertices[vertexSlot + written++] = c;
        m_TrackedTriangles[triangleSlot++] = triangle;
        m_TrialTaken[triangle] = true;
        const int edge = f.EdgeNumber(b, c);
        const UInt32 link = edge < 0 ? TriangleAdjacency::kNoLink : f.links[edge];
        parity = !parity;
        if (link == TriangleAdjacency::kNoLink)
            break;
        const UInt32 next = TriangleAdjacency::LinkedTriangle(link);
        // The next triangle is drawn (b, c, d) at an even position and (c, b, d) at an odd one: it
        // continues the strip only when that is its own winding.
        if (m_TrialTaken[next] || !(parity ? m_Triangles[next].HasDirectedEdge(c, b)
                                           : m_Triangles[next].HasDirectedEdge(b, c)))
            break;
        a = b;
        b = c;
        triangle = next;
    }
    return written;
}

TriangleStripper::Candidate TriangleStripper::GrowCandidate(UInt32 triangle, int startEdge)
{
    const UInt32* v = m_Triangles[triangle].v;
    const UInt32 starts[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
    const int n = Track(triangle, starts[startEdge][0], starts[startEdge][1], false, 0, 0);
    // After the reversal the start triangle comes last, as c, b, a in slots n-3 to n-1. The second
    // Track rewrites these with the same values, then goes on across the start edge. Hence n + m -
    // 3 vertices: n = 5 and m = 4 give 6 vertices and 4 triangles.
    std::reverse(m_Vertices.begin(), m_Vertices.begin() + n);
    std::reverse(m_TrackedTriangles.begin(), m_TrackedTriangles.begin() + (n - 2));
    // Continue beyond the start edge's other side, from the start triangle's third and second vertex.
    const int m = Track(triangle, m_Vertices[n - 3], m_Vertices[n - 2], true, n - 3, n - 3);
    Candidate candidate;
    candidate.length = n + m - 3;
    candidate.startOffset = n;
    // Every trial mark belongs to a triangle the candidate holds: undoing them is cheaper than copying
    // all marks for each candidate.
    for (int t = 0; t < candidate.length - 2; ++t)
        m_TrialTaken[m_TrackedTriangles[t]] = false;
    return candidate;
}

int TriangleStripper::AddBestStrip(UInt32 triangle)
{
    Candidate best;
    int bestEdge = 0;
    for (int k = 0; k < 3; ++k)
    {
        const Candidate candidate = GrowCandidate(triangle, k);
        if (candidate.length > best.length)
        {
            best = candidate;
            bestEdge = k;
        }
    }
    GrowCandidate(triangle, bestEdge); // the buffers hold the winner again
    for (int t = 0; t < best.length - 2; ++t)
    {
        m_Taken[m_TrackedTriangles[t]] = true;
        m_TrialTaken[m_TrackedTriangles[t]] = true;
    }

    std::vector<UInt32> strip(m_Vertices.begin(), m_Vertices.begin() + best.length);
    // The start triangle sits at position startOffset - 3 and was tracked as odd. An odd
    // startOffset puts it at an even position, so the whole strip faces the wrong way: a single
    // triangle reads (c,b,a), which the swap makes (c,a,b).
    if (best.startOffset % 2 != 0)
    {
        if (strip.size() <= 4)
            std::swap(strip[1], strip[2]);
        else
        {
            // Reversing flips the facing only when the vertex count is odd. With an even count,
            // such as length 6 and startOffset 3, the first vertex is repeated to shift the
            // triangles by one position.
            std::reverse(strip.begin(), strip.end());
            if ((best.length - best.startOffset) % 2 != 0)
                strip.insert(strip.begin(), strip.front());
        }
    }
    m_StripVertices.insert(m_StripVertices.end(), strip.begin(), strip.end());
    m_StripLengths.push_back(int(strip.size()));
    return best.length - 2;
}

void TriangleStripper::Join(std::vector<UInt32>& outStrip) const
{
    outStrip.clear();
    size_t start = 0;
    for (size_t s = 0; s < m_StripLengths.size(); ++s)
    {
        const UInt32* strip = m_StripVertices.data() + start;
        int length = m_StripLengths[s];
        start += size_t(length);
        if (s > 0)
        {
            outStrip.push_back(outStrip.back());
            outStrip.push_back(strip[0]);
            // A strip must begin at an even position to keep its facing. For strips of 3 and 3
            // vertices, two joint vertices make 5, a third makes 6, and the result has 9.
            if (outStrip.size() % 2 != 0)
            {
                if (length > 1 && strip[0] == strip[1])
                {
                    ++strip; // the winding fix repeated it already
                    --length;
                }
                else
                    outStrip.push_back(strip[0]);
            }
        }
        outStrip.insert(outStrip.end(), strip, strip + length);
    }
}

void TriangleStripper::Compute(std::vector<UInt32>& outStrip)
{
    const size_t count = m_Triangles.size();
    m_Taken.assign(count, false);
    m_TrialTaken.assign(count, false);
    m_Vertices.assign(count + 5, UInt32(-1));
    m_TrackedTriangles.assign(count + 2, UInt32(-1));
    m_StripVertices.clear();
    m_StripLengths.clear();

    std::vector<UInt32> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](UInt32 a, UInt32 b) {
        return m_Triangles[a].Connectivity() < m_Triangles[b].Connectivity();
    });
    size_t done = 0;
    size_t next = 0;
    while (done < count && next < count)
    {
        if (m_Taken[order[next]])
        {
            ++next;
            continue;
        }
        done += size_t(AddBestStrip(order[next]));
    }
    Join(outStrip);
}
