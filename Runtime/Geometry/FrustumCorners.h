#pragma once
// Frustum corners for shadow fitting: eight points, the four near corners then the four far corners,
// each set in the clip-space (x, y) order (-1, -1), (1, -1), (1, 1), (-1, 1). Corner i + 4 lies behind
// corner i.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// The clip-space corners (z = -1 first) through a clip-to-world matrix (or an inverse projection) with
// the perspective divide. A corner whose w is not above 1e-7 comes out as (0, 0, 0).
void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f outCorners[8]);

// A slice of the frustum: near corner i moved towards far corner i by a, far corner i by b (fractions
// of the whole depth). outCorners may be corners.
void LerpFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f outCorners[8]);

// A sphere holding corners 0, 3, 5 and 7: the sphere on the diameter 5-7 when it holds 0 and 3, else
// the one on the diameter 0-3 when it holds 5 and 7, else the sphere through all four.
void BoundingSphereOfFrustumCorners(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
