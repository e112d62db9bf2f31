#pragma once
// The small closed meshes continuous collision detection sweeps for the primitive colliders: each
// sits around the shape's centre in the shape's own frame (a capsule along its y axis) and is made by
// the physics SDK. Null without an SDK or when the kit refuses; the caller releases it through the SDK.

#include "Runtime/Math/Vector3.h"

class KitCCDSkeleton;

// Eight corners at (±a, ±b, ±c), twelve triangles.
KitCCDSkeleton* CreateBoxCCDSkeleton(const Vector3f& halfExtents);
// An octahedron of six points at distance r from the centre.
KitCCDSkeleton* CreateSphereCCDSkeleton(float radius);
// Two rings of four points at ±halfLength and the two tips at ±(radius + halfLength).
KitCCDSkeleton* CreateCapsuleCCDSkeleton(float radius, float halfLength);
