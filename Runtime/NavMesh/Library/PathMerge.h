#pragma once
// Splicing a list of visited polygons into a corridor's path. Each returns the new count and never
// writes past capacity (the tail is cut).

#include "Runtime/NavMesh/Library/NavMeshStatus.h"

// The agent moved from path[0]: visited runs from path[0] to the polygon now under it.
int MergeStartMoved(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount);
// The target moved from the last polygon: visited runs from it to the polygon now under the target.
int MergeEndMoved(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount);
// visited is a shortcut from path[0] to a polygon further along the path.
int MergeShortcut(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount);
