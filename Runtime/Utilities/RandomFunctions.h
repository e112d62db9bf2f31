#pragma once
// Values drawn from a Rand: integer ranges, points on and in the unit sphere and circle, rotations.
// Scripts replay sequences by seed, so each function fixes its number and order of draws.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Rand.h"

// min < max: min + (next % (max - min)); min > max: min - (next % (min - max)); min == max: min
// without a draw.
int RandomRangeInt(Rand& rand, int min, int max);
// One draw u: (1 - u) * max + u * min, rounded once from extended precision.
float RandomRangeFloat(Rand& rand, float min, float max);
Vector3f RandomPointOnUnitSphere(Rand& rand);
Vector3f RandomPointInsideUnitSphere(Rand& rand);
Vector2f RandomPointInsideUnitCircle(Rand& rand);
// One draw u: the angle (1 - u) * 2 pi; cosine and sine each rounded to float.
Vector2f RandomPointOnUnitCircle(Rand& rand);
// Three draws u1, u2, u3: z from u1, y from u2, x from u3, each e * (1 - u) + u * (-e).
Vector3f RandomPointInsideCube(Rand& rand, const Vector3f& extents);

// Weights of a point uniform over a triangle: two draws, folded back into the triangle when their sum
// is above 1.
struct BarycentricWeights
{
    float a, b, c;
};
BarycentricWeights RandomBarycentric(Rand& rand);
// As RandomBarycentric, then a corner chosen by RandomRangeInt(0, 3) has its weight shared out
// between the other two: the point moves onto the edge opposite that corner.
BarycentricWeights RandomBarycentricOnEdge(Rand& rand);
// Four draws normalized (the identity when too short), w kept non-negative.
Quaternionf RandomRotation(Rand& rand);
// Three draws spread uniformly over the rotations, w kept non-negative.
Quaternionf RandomRotationUniform(Rand& rand);
