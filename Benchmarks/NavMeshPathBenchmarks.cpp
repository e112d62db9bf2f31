// Path queries on a generated 100×100-tile navigation mesh (2×2 cells a tile, about 15 % of the
// cells closed): the library's search to the end followed by the straight path, against a plain
// Dijkstra over an adjacency array of the same polygons (centre-to-centre costs), for the same
// random pairs of open cells.
#include "Runtime/NavMesh/Library/NavQuery.h"
#include "Tools/navmeshwriter/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <vector>

namespace
{
const int kTilesPerSide = 100;
const int kCellsPerTile = 2;
const int kCellsPerSide = kTilesPerSide * kCellsPerTile;
const int kPairCount = 64;
// The grid has 200 x 200 = 40,000 cells, so this node pool is larger than one node for each cell.
const int kSearchNodes = 65535;

// Both benchmarks share one instance. The constructor's order matters: the open flags feed the
// mesh and the adjacency array, and the finished array feeds the Dijkstra calls that choose the
// pairs.
struct PathWorkload
{
    navtest::GridMesh grid;
    TiledNavMesh* mesh = nullptr;
    NavQuery* query = nullptr;
    std::vector<bool> open;
    std::vector<std::pair<int, int>> pairs; // cell indices
    // The same polygons as an adjacency array: cell c's neighbours are adjacency[first[c]..first[c+1]).
    std::vector<int> first, adjacency;

    PathWorkload()
    {
        // The fixed seed gives every run the same closed cells and the same pairs.
        std::mt19937 random(2024);
        open.resize(size_t(kCellsPerSide * kCellsPerSide));
        for (size_t i = 0; i < open.size(); i++)
            open[i] = std::uniform_real_distribution<float>(0, 1)(random) > 0.15f;
        navtest::GridDesc desc;
        desc.tilesX = desc.tilesZ = kTilesPerSide;
        desc.cellsPerTile = kCellsPerTile;
        // Reads the flags row by row: gx 3, gz 2 is cell 2 * 200 + 3 = 403. They must be filled
        // before BuildGridMesh is called.
        desc.open = [this](int gx, int gz) { return bool(open[size_t(gz * kCellsPerSide + gx)]); };
        grid = navtest::BuildGridMesh(desc);
        mesh = CreateTiledNavMesh();
        mesh->InitFromTileSet(grid.set.data(), grid.set.size());
        query = NavQuery::Create();
        query->Init(mesh, kSearchNodes);

        for (int c = 0; c < kCellsPerSide * kCellsPerSide; c++)
        {
            // Recorded before the cell's neighbours are added, so a closed cell, whose loop below
            // never runs, gets an empty range.
            first.push_back(int(adjacency.size()));
            const int gx = c % kCellsPerSide, gz = c / kCellsPerSide;
            const int dx[4] = {-1, 1, 0, 0}, dz[4] = {0, 0, -1, 1};
            for (int e = 0; e < 4 && open[size_t(c)]; e++)
            {
                const int nx = gx + dx[e], nz = gz + dz[e];
                if (nx >= 0 && nz >= 0 && nx < kCellsPerSide && nz < kCellsPerSide &&
                    open[size_t(nz * kCellsPerSide + nx)])
                    adjacency.push_back(nz * kCellsPerSide + nx);
            }
        }
        // One entry past the last cell, so that first[c + 1] also exists for cell 39,999.
        first.push_back(int(adjacency.size()));

        // Pairs joined by some path, so both sides search to the end.
        while (int(pairs.size()) < kPairCount)
        {
            const int a = int(random() % open.size()), b = int(random() % open.size());
            // Rejects closed cells and pairs in separate regions, for which Dijkstra answers -1. A
            // cell paired with itself costs 0 and is accepted.
            if (open[size_t(a)] && open[size_t(b)] && Dijkstra(a, b) >= 0)
                pairs.push_back({a, b});
        }
    }

    ~PathWorkload()
    {
        // The query was initialised with the mesh, so it goes first.
        NavQuery::Destroy(query);
        DestroyTiledNavMesh(mesh);
    }

    // Answers the cost in steps between side-sharing cells, or -1 when the end cannot be reached.
    // No route is recorded.
    float Dijkstra(int start, int end) const
    {
        typedef std::pair<float, int> Entry;
        // Static to keep its memory between calls; assign resets every distance.
        static std::vector<float> dist;
        dist.assign(open.size(), std::numeric_limits<float>::infinity());
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        dist[size_t(start)] = 0;
        queue.push({0.0f, start});
        while (!queue.empty())
        {
            const Entry top = queue.top();
            queue.pop();
            // Tested on popping, when no cheaper entry is left in the queue, so the cost is final.
            if (top.second == end)
                return top.first;
            // A priority_queue cannot lower an entry in place, so an improved cell would be pushed
            // again and its older entry dropped here.
            if (top.first > dist[size_t(top.second)])
                continue;
            for (int i = first[size_t(top.second)]; i < first[size_t(top.second) + 1]; i++)
            {
                const int next = adjacency[size_t(i)];
                if (top.first + 1.0f < dist[size_t(next)])
                {
                    dist[size_t(next)] = top.first + 1.0f;
                    queue.push({dist[size_t(next)], next});
                }
            }
        }
        return -1;
    }

    // Cells are one unit wide, matching Dijkstra's cost of 1 a step: cell 403 has its centre at x
    // 3.5, z 2.5.
    void CellCentre(int cell, float* p) const
    {
        p[0] = float(cell % kCellsPerSide) + 0.5f;
        p[1] = 0;
        p[2] = float(cell / kCellsPerSide) + 0.5f;
    }
};

const PathWorkload& GetPathWorkload()
{
    // Built on the first call, which both benchmarks make before their timed loops.
    static const PathWorkload s_Workload;
    return s_Workload;
}

void BM_NavQueryPathAndStraightPath(benchmark::State& state)
{
    const PathWorkload& w = GetPathWorkload();
    const LayerFilter filter;
    PolyRef path[4096];
    float points[3 * 256];
    size_t next = 0;
    int partial = 0;
    for (auto _ : state)
    {
        // Cycles through the 64 pairs, starting again at the first after the last.
        const auto& pair = w.pairs[next++ % w.pairs.size()];
        float start[3], end[3];
        w.CellCentre(pair.first, start);
        w.CellCentre(pair.second, end);
        w.query->BeginPathSearch(w.grid.cellRef[size_t(pair.first)], w.grid.cellRef[size_t(pair.second)],
                                 start, end, filter);
        // The huge step budget lets one call finish the search.
        w.query->StepPathSearch(1 << 30, nullptr);
        int count = 0;
        const NavMeshStatus status = w.query->EndPathSearch(path, &count, 4096);
        partial += NavMeshStatusDetail(status, kNavMeshPartialResult) ? 1 : 0;
        int corners = 0;
        w.query->BuildStraightPath(start, end, path, count, points, nullptr, nullptr, &corners, 256);
        benchmark::DoNotOptimize(corners);
    }
    // A total over all iterations, not a share of them.
    state.counters["partial"] = float(partial);
}
BENCHMARK(BM_NavQueryPathAndStraightPath)->Unit(benchmark::kMicrosecond);

void BM_PlainDijkstraAdjacencyArray(benchmark::State& state)
{
    const PathWorkload& w = GetPathWorkload();
    size_t next = 0;
    for (auto _ : state)
    {
        const auto& pair = w.pairs[next++ % w.pairs.size()];
        benchmark::DoNotOptimize(w.Dijkstra(pair.first, pair.second));
    }
}
BENCHMARK(BM_PlainDijkstraAdjacencyArray)->Unit(benchmark::kMicrosecond);
} // namespace
