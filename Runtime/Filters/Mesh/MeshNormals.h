#pragma once
// Smooth vertex normals of a triangle list.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

// Area-weighted face normals (the unnormalised cross product, so larger triangles weigh more) summed
// per vertex, then normalised; a vertex no triangle uses keeps (0, 0, 0). Strides are in bytes.
void CalculateNormals(const Vector3f* positions, int positionStride, const UInt32* triangles, int vertexCount,
                      int triangleCount, Vector3f* normals, int normalStride);
