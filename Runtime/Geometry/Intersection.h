#pragma once
// Overlap and intersection tests between boxes, spheres, plane sets, rays and segments: the queries
// behind culling, shadow fitting, physics broad checks and the script geometry utilities.
//
// Conventions: touching counts as overlapping for boxes against boxes and against planes (a box or
// sphere is rejected only when it lies wholly behind a plane); a sphere must come strictly closer to a
// box than its radius.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Utilities/BaseTypes.h"

// ---- Box against box ----------------------------------------------------------------------------------

// On every axis the extents' sum is at least the centres' distance: touching boxes intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// The same with a strict comparison: touching boxes do not intersect.
bool IntersectAABBAABBStrict(const AABB& a, const AABB& b);

// ---- Sphere against box and planes --------------------------------------------------------------------

// The squared distance from the centre to the box is below the squared radius: a sphere that only
// touches the box does not intersect it.
bool IntersectSphereAABB(const Sphere& sphere, const AABB& aabb);
// False as soon as the sphere lies wholly behind one plane (signed distance + radius < 0).
bool IntersectSpherePlanes(const Vector3f& center, float radius, const Plane* planes, int planeCount);
bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane planes[kPlaneFrustumNum]);

// ---- Box against planes -------------------------------------------------------------------------------

// False as soon as the box lies wholly behind one plane: the signed distance of its centre plus its
// projected radius (|n.x| e.x + |n.y| e.y + |n.z| e.z) is negative.
bool IntersectAABBPlaneBounds(const AABB& aabb, const Plane* planes, int planeCount);
bool IntersectAABBFrustumFull(const AABB& aabb, const Plane planes[kPlaneFrustumNum]);
// The same test on the planes whose bit is set in mask (bit i = planes[i]); planes must hold every
// plane named by the mask.
bool IntersectAABBPlanesMask(const AABB& aabb, const Plane* planes, UInt32 mask);
// The box against the first planeCount planes. Any count is safe: there is no plane-mask limit.
bool TestPlanesAABB(const Plane* planes, int planeCount, const AABB& aabb);

// ---- Rays and segments --------------------------------------------------------------------------------

// Slab test. On success t0 is where the ray enters the box (negative when the origin is inside) and t1
// where it leaves; fails when the box lies wholly behind the origin. A ray parallel to a slab meets the
// box only when its origin lies within that slab, faces included.
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float& outT0, float& outT1);
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float& outT0);

// Clips the ray parameter interval [0, 1e30] against the box; true with the point where the ray leaves
// the box, false when the ray misses it or the box is behind the origin.
bool IntersectRayMinMaxAABBExit(const Vector3f& direction, const Vector3f& origin, Vector3f& outExitPoint,
                                const MinMaxAABB& aabb);

// The point where the segment p0-p1 crosses the plane: false when the segment is parallel to the plane
// (|dot(n, p1 - p0)| < 1e-6) or the crossing lies outside the segment; an end point on the plane counts.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& outPoint);
