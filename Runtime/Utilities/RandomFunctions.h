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
// Four draws normalized (the identity when too short), w kept non-negative.
Quaternionf RandomRotation(Rand& rand);
// Three draws spread uniformly over the rotations, w kept non-negative.
Quaternionf RandomRotationUniform(Rand& rand);
