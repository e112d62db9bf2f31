#include "Runtime/NavMesh/Library/PathMerge.h"

#include <algorithm>
#include <cstring>

namespace
{
// The first path index met in the given scan direction that occurs in visited, with the smallest
// visited index holding it; false when none.
bool FindCommonPolygon(const PolyRef* path, int count, const PolyRef* visited, int visitedCount, bool fromEnd,
                       int& pathIndex, int& visitedIndex)
{
    // One bit per visited polygon, by the low bits of its reference: most path entries are ruled out
    // without scanning visited (a long corridor is searched for the few polygons a move visited).
    UInt64 visitedBits = 0;
    for (int j = 0; j < visitedCount; j++)
        visitedBits |= UInt64(1) << (visited[j] & 63);
    for (int k = 0; k < count; k++)
    {
        const int i = fromEnd ? count - 1 - k : k;
        if ((visitedBits >> (path[i] & 63) & 1) == 0)
            continue;
        for (int j = 0; j < visitedCount; j++)
        {
            if (path[i] == visited[j])
            {
                pathIndex = i;
                visitedIndex = j;
                return true;
            }
        }
    }
    return false;
}

// Moves size entries of path from index from to index to (the ranges may overlap).
void MovePathEntries(PolyRef* path, int from, int to, int size)
{
    if (size > 0)
        std::memmove(path + to, path + from, sizeof(PolyRef) * size_t(size));
}
} // namespace

int MergeStartMoved(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount)
{
    int furthestPath, furthestVisited;
    if (!FindCommonPolygon(path, count, visited, visitedCount, true, furthestPath, furthestVisited))
        return count;
    const int req = std::min(visitedCount - furthestVisited, capacity);
    const int orig = std::min(furthestPath + 1, count);
    const int size = std::min(std::max(0, count - orig), capacity - req);
    MovePathEntries(path, orig, req, size);
    for (int i = 0; i < req; i++)
        path[i] = visited[visitedCount - 1 - i];
    return req + size;
}

int MergeEndMoved(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount)
{
    int furthestPath, furthestVisited;
    if (!FindCommonPolygon(path, count, visited, visitedCount, false, furthestPath, furthestVisited))
        return count;
    const int ppos = furthestPath + 1;
    const int vpos = furthestVisited + 1;
    const int n = std::min(visitedCount - vpos, capacity - ppos);
    if (n > 0)
        std::copy(visited + vpos, visited + vpos + n, path + ppos);
    return ppos + std::max(n, 0);
}

int MergeShortcut(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount)
{
    int furthestPath, furthestVisited;
    if (!FindCommonPolygon(path, count, visited, visitedCount, true, furthestPath, furthestVisited) ||
        furthestVisited <= 0)
        return count;
    const int req = std::min(furthestVisited, capacity);
    const int orig = furthestPath;
    const int size = std::min(std::max(0, count - orig), capacity - req);
    MovePathEntries(path, orig, req, size);
    std::copy(visited, visited + req, path);
    return req + size;
}
