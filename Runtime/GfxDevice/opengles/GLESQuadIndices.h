#pragma once
// OpenGL ES draws no quads: both devices draw them as triangle pairs from a precomputed index list.

#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

// For quad q (vertices 4q to 4q+3): 4q+1, 4q+2, 4q, 4q+2, 4q+3, 4q.
std::vector<UInt16> MakeQuadTriangleIndices(UInt32 quadCount);
