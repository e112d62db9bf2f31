/*
 * Recomputes navigation answers from a flat grid of unit cells at height 0, so that library
 * results can be compared with something independent. The constructor copies openness, layer cost,
 * polygon reference and off-mesh links into row-major arrays, and the other methods only read
 * them. One Dijkstra routine serves two graphs: cells plus links for polygon paths, and wall
 * corners joined by walkable segments for shortest lengths. The nearest-cell and wall-crossing
 * answers are plain scans over the open cells.
 */
#include "Runtime/NavMesh/Library/Tests/NavMeshOracles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace navtest
{
namespace
{
// Distance comes first, so std::greater on the pair makes the priority queue give the nearest node
// first, with equal distances ordered by node index.
typedef std::pair<float, int> QueueEntry;

// Height is left out: x and z are elements 0 and 2.
float Dist2D(const float* a, const float* b)
{
    return std::hypot(b[0] - a[0], b[2] - a[2]);
}

// Plain Dijkstra over nodes 0..n-1 with edges from next(node, visit(neighbour, cost)).
template <typename Neighbours>
std::vector<int> ShortestNodePath(int n, int start, int end, Neighbours neighbours, float* length = nullptr)
{
    // Infinity marks a node not reached yet, and parent -1 marks the start or an unreached node.
    std::vector<float> dist(size_t(n), std::numeric_limits<float>::infinity());
    std::vector<int> parent(size_t(n), -1);
    std::priority_queue<QueueEntry, std::vector<QueueEntry>, std::greater<QueueEntry>> queue;
    dist[size_t(start)] = 0;
    queue.push({0.0f, start});
    while (!queue.empty())
    {
        const QueueEntry top = queue.top();
        queue.pop();
        // Entries are not updated in place. A node whose distance dropped is pushed again, and its
        // older, longer entry is dropped here when it surfaces.
        if (top.first > dist[size_t(top.second)])
            continue;
        // With no negative costs, a popped node's distance is final, so the rest of the graph need
        // not be explored.
        if (top.second == end)
            break;
        neighbours(top.second,
                   [&](int next, float cost)
                   {
                       // The strict comparison keeps the first parent found among equal routes,
                       // and it keeps zero-cost edges from making parent cycles.
                       if (dist[size_t(top.second)] + cost < dist[size_t(next)])
                       {
                           dist[size_t(next)] = dist[size_t(top.second)] + cost;
                           parent[size_t(next)] = top.second;
                           queue.push({dist[size_t(next)], next});
                       }
                   });
    }
    std::vector<int> path;
    // An unreachable end gives an empty path and leaves *length as the caller set it. When start
    // equals end, the path is that one node and the length is 0.
    if (dist[size_t(end)] == std::numeric_limits<float>::infinity())
        return path;
    for (int node = end; node != -1; node = parent[size_t(node)])
        path.push_back(node);
    std::reverse(path.begin(), path.end());
    if (length != nullptr)
        *length = dist[size_t(end)];
    return path;
}
} // namespace

GridOracle::GridOracle(const GridDesc& desc, const GridMesh& mesh, const float* layerCosts)
    : width(mesh.width), depth(mesh.depth), refs(mesh.cellRef)
{
    for (int gz = 0; gz < depth; gz++)
        for (int gx = 0; gx < width; gx++)
        {
            open.push_back(desc.open(gx, gz));
            cost.push_back(layerCosts[desc.area(gx, gz)]);
        }
    for (size_t i = 0; i < desc.offMesh.size(); i++)
    {
        const OffMeshDesc& o = desc.offMesh[i];
        // The link's reference is taken by position, so mesh.offMeshRef must follow the order of
        // desc.offMesh. The nested hypot gives the 3D length: from (0.5, 0, 0.5) to (6.5, 0, 0.5)
        // it is 6.
        links.push_back(
            {Cell(o.start[0], o.start[2]), Cell(o.end[0], o.end[2]), mesh.offMeshRef[i],
             std::hypot(std::hypot(o.end[0] - o.start[0], o.end[2] - o.start[2]), o.end[1] - o.start[1])});
    }
}

bool GridOracle::Open(int gx, int gz) const
{
    // The range tests come first, so the array is never indexed outside the grid and everything
    // beyond the border counts as closed.
    return gx >= 0 && gz >= 0 && gx < width && gz < depth && open[size_t(gz * width + gx)];
}

// The start cell is not tested for being open, so callers pass an open one.
std::vector<PolyRef> GridOracle::Dijkstra(int startCell, int endCell, bool offMeshActive) const
{
    // Nodes: cells, then one per off-mesh link (entered at its start, left at its end).
    const int cells = width * depth;
    const int nodes = cells + int(links.size());
    auto neighbours = [&](int node, auto visit)
    {
        if (node >= cells)
        {
            const Link& link = links[size_t(node - cells)];
            // Half the length is paid on entry and half on exit, so a link costs its whole length
            // whatever the layer costs of its end cells.
            visit(link.to, link.length * 0.5f);
            return;
        }
        const int gx = node % width, gz = node / width;
        const int dx[4] = {-1, 0, 1, 0}, dz[4] = {0, 1, 0, -1};
        for (int e = 0; e < 4; e++)
        {
            // Tests coordinates rather than the node index, because the index wraps: one step past
            // the last column would land on column 0 of the next row. A step between cells costing
            // 1 and 5 costs 0.5 * (1 + 5) = 3.
            if (Open(gx + dx[e], gz + dz[e]))
                visit(node + dz[e] * width + dx[e],
                      0.5f * (cost[size_t(node)] + cost[size_t(node + dz[e] * width + dx[e])]));
        }
        for (size_t i = 0; i < links.size(); i++)
        {
            if (offMeshActive && links[i].from == node)
                visit(cells + int(i), links[i].length * 0.5f);
        }
    };
    std::vector<PolyRef> path;
    // Node numbers turn back into polygon references, so a link that is used appears as its own
    // entry between its two end cells.
    for (int node : ShortestNodePath(nodes, startCell, endCell, neighbours))
        path.push_back(node < cells ? refs[size_t(node)] : links[size_t(node - cells)].ref);
    return path;
}

// Symmetric in a and b: a link is joined to the cells at both its ends, and two cells are joined
// when they share an edge.
bool GridOracle::Linked(PolyRef a, PolyRef b) const
{
    for (const Link& link : links)
    {
        if ((link.ref == a && refs[size_t(link.to)] == b) ||
            (link.ref == b && refs[size_t(link.from)] == a) ||
            (link.ref == a && refs[size_t(link.from)] == b) || (link.ref == b && refs[size_t(link.to)] == a))
            return true;
    }
    const auto ia = std::find(refs.begin(), refs.end(), a), ib = std::find(refs.begin(), refs.end(), b);
    // Reference 0 is refused even if refs holds it, since it names no polygon.
    if (ia == refs.end() || ib == refs.end() || a == 0 || b == 0)
        return false;
    const int ca = int(ia - refs.begin()), cb = int(ib - refs.begin());
    // Working in columns and rows avoids the wrap at row ends. With width 12, cells 11 and 12 have
    // consecutive indices but differ by 11 columns and 1 row, so they are not neighbours.
    return std::abs(ca % width - cb % width) + std::abs(ca / width - cb / width) == 1;
}

// The open cells whose closed square holds (x, z), as a bit set over the 2×2 cells around it.
static unsigned OpenCellsHolding(const GridOracle& oracle, float x, float z, int& baseX, int& baseZ)
{
    const float kTolerance = 1e-4f;
    // Subtracting the tolerance before rounding down makes a point on a grid line start from the
    // lower cell. For x = 2 the base is 1, so cells 1 and 2 are both tested and both hold it; for
    // x = 2.5 the base is 2 and cell 3 fails the range test.
    baseX = int(std::floor(x - kTolerance));
    baseZ = int(std::floor(z - kTolerance));
    unsigned cells = 0;
    for (int k = 0; k < 4; k++)
    {
        // Bit 0 of k picks the column and bit 1 the row; callers decode the returned mask the same
        // way from baseX and baseZ.
        const int gx = baseX + (k & 1), gz = baseZ + (k >> 1);
        if (oracle.Open(gx, gz) && x >= gx - kTolerance && x <= gx + 1 + kTolerance && z >= gz - kTolerance &&
            z <= gz + 1 + kTolerance)
            cells |= 1u << k;
    }
    return cells;
}

bool GridOracle::SegmentWalkable(const float* a, const float* b) const
{
    // The walk keeps the open cells it may be in; each short step must land in one of them or in
    // an edge neighbour of one (or a diagonal one past a corner that is not a pinch). Walking along a wall or
    // touching a corner is allowed, as a string-pulled path does, but slipping between two open cells that
    // share only a corner is not, since no polygon edge joins them.
    const float len = Dist2D(a, b);
    // Rounding down makes steps slightly longer than 0.025 but still under 0.05, far less than a
    // cell. At least one step keeps the division below valid when a equals b.
    const int steps = std::max(1, int(len / 0.025f));
    std::vector<std::pair<int, int>> current, next;
    for (int i = 0; i <= steps; i++)
    {
        const float t = float(i) / float(steps);
        int baseX, baseZ;
        const unsigned cells =
            OpenCellsHolding(*this, a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t, baseX, baseZ);
        next.clear();
        for (int k = 0; k < 4; k++)
        {
            if (!(cells >> k & 1))
                continue;
            const int gx = baseX + (k & 1), gz = baseZ + (k >> 1);
            // The first sample has no predecessor, so every open cell holding the start is a
            // candidate.
            bool joined = i == 0;
            for (const auto& c : current)
            {
                // A sum of at most 1 covers staying in the cell and crossing an edge. Going from
                // (1, 1) to (2, 2) instead needs (1, 2) or (2, 1) to be open.
                const int dx = std::abs(c.first - gx), dz = std::abs(c.second - gz);
                // A step over a corner is fine when an open cell beside it holds the corner too.
                joined = joined || dx + dz <= 1 ||
                         (dx == 1 && dz == 1 && (Open(c.first, gz) || Open(gx, c.second)));
            }
            if (joined)
                next.push_back({gx, gz});
        }
        // No candidate is left: the sample lies in closed space, or its open cells cannot be
        // reached from the previous ones.
        if (next.empty())
            return false;
        current.swap(next);
    }
    return true;
}

float GridOracle::VisibilityPathLength(const float* a, const float* b) const
{
    // Points 0 and 1 are a and b, which the search below relies on; corners follow from index 2.
    std::vector<std::array<float, 3>> points = {{a[0], 0, a[2]}, {b[0], 0, b[2]}};
    for (int vz = 0; vz <= depth; vz++)
        for (int vx = 0; vx <= width; vx++)
        {
            // The grid vertex (vx, vz) touches four cells, and those outside the grid count as
            // closed. With none or all four open there is no wall to turn around. Vertices along a
            // straight wall are kept too; they add nodes but cannot shorten a path.
            int openAround = 0;
            for (int k = 0; k < 4; k++)
                openAround += Open(vx - 1 + (k & 1), vz - 1 + (k >> 1));
            // A corner where only two diagonal cells are open joins nothing: no turning point.
            const bool pinch = openAround == 2 && Open(vx - 1, vz - 1) == Open(vx, vz);
            if (openAround > 0 && openAround < 4 && !pinch)
                points.push_back({float(vx), 0, float(vz)});
        }
    // Edges are tested as the search reaches their nodes, so corners beyond the goal cost nothing.
    const int n = int(points.size());
    std::vector<signed char> walkable(size_t(n) * size_t(n), -1); // per pair: unknown, no, yes
    auto joined = [&](int i, int j)
    {
        // Walkability is taken as the same in both directions, so a pair is stored once, under its
        // smaller index first, and sampled at most once.
        signed char& known = walkable[size_t(std::min(i, j)) * size_t(n) + size_t(std::max(i, j))];
        if (known < 0)
            known = SegmentWalkable(points[size_t(i)].data(), points[size_t(j)].data()) ? 1 : 0;
        return known == 1;
    };
    float length = -1;
    const std::vector<int> path = ShortestNodePath(
        n, 0, 1,
        [&](int node, auto visit)
        {
            for (int j = 0; j < n; j++)
            {
                if (j != node && joined(node, j))
                    visit(j, Dist2D(points[size_t(node)].data(), points[size_t(j)].data()));
            }
        },
        &length);
    return path.empty() ? -1.0f : length;
}

// Brute force over all cells. The extents only decide which cells take part; touching the box
// counts as overlapping.
float GridOracle::NearestCellDistanceSq(const float* p, const float* extents) const
{
    float best = -1;
    for (int gz = 0; gz < depth; gz++)
        for (int gx = 0; gx < width; gx++)
        {
            if (!Open(gx, gz))
                continue;
            const bool overlaps = p[0] - extents[0] <= gx + 1 && p[0] + extents[0] >= gx &&
                                  p[2] - extents[2] <= gz + 1 && p[2] + extents[2] >= gz &&
                                  p[1] - extents[1] <= 0 && p[1] + extents[1] >= 0;
            if (!overlaps)
                continue;
            // Clamping gives the closest point of the cell on each axis. For p = (-0.5, 1, 0.5)
            // and cell (0, 0), cx is 0.5 and cz is 0, so d = 0.25 + 1 + 0 = 1.25.
            const float cx = std::clamp(p[0], float(gx), float(gx + 1)) - p[0];
            const float cz = std::clamp(p[2], float(gz), float(gz + 1)) - p[2];
            const float d = cx * cx + p[1] * p[1] + cz * cz;
            // A squared distance is never negative, so -1 can stand for nothing found yet.
            if (best < 0 || d < best)
                best = d;
        }
    return best;
}

// Expects a to lie in the open region, so that the smallest parameter among the leaving edges is
// the first exit.
float GridOracle::FirstWallCrossing(const float* a, const float* b) const
{
    // Every boundary edge of the open region: between an open cell and a closed one (or the outside).
    float first = 2;
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    for (int gz = 0; gz < depth; gz++)
        for (int gx = 0; gx < width; gx++)
        {
            if (!Open(gx, gz))
                continue;
            const int ox[4] = {-1, 1, 0, 0}, oz[4] = {0, 0, -1, 1};
            for (int e = 0; e < 4; e++)
            {
                if (Open(gx + ox[e], gz + oz[e]))
                    continue;
                float t;
                float along;
                if (ox[e] != 0)
                {
                    const float x = float(gx + (ox[e] > 0 ? 1 : 0));
                    // A segment parallel to the edge does not cross it, and the division below
                    // would be by zero.
                    if (dx == 0)
                        continue;
                    // From (0.5, 0, 0.5) to (2.5, 0, 0.5), with cell (1, 0) open and (2, 0)
                    // closed, the edge is x = 2: t = 1.5 / 2 = 0.75 and along = 0.5, a hit in the
                    // middle of the edge.
                    t = (x - a[0]) / dx;
                    along = a[2] + dz * t - gz;
                    if ((ox[e] > 0) != (dx > 0))
                        continue; // entering the open cell, not leaving it
                }
                else
                {
                    const float z = float(gz + (oz[e] > 0 ? 1 : 0));
                    if (dz == 0)
                        continue;
                    t = (z - a[2]) / dz;
                    along = a[0] + dx * t - gx;
                    if ((oz[e] > 0) != (dz > 0))
                        continue;
                }
                // Both ends of the edge are included, so a segment leaving exactly through a
                // corner is still counted.
                if (t >= 0 && t <= 1 && along >= 0 && along <= 1)
                    first = std::min(first, t);
            }
        }
    return first;
}
} // namespace navtest
