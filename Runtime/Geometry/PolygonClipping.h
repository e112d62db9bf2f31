#pragma once
// Clipping polygons by planes, and the solid that a frustum slice and a box have in common (the points
// the shadow code fits a light's projection around).

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

// A polygon with its vertices in order around it (the last joins the first). Fixed storage keeps the
// per-frame clipping free of allocations; 32 vertices are far more than a quadrilateral gains from six
// planes (one each) or a box cut of a convex solid has.
struct ClipPolygon
{
    static constexpr int kMaxVertices = 32;
    int count;
    Vector3f vertices[kMaxVertices];
};

// The part of the polygon in front of the plane (signed distance >= 0). Walks the edges i -> i + 1:
// both in front outputs vertex i + 1; front to behind outputs the crossing point; behind to front outputs
// the crossing point, then vertex i + 1; both behind outputs nothing. Each crossing point is also
// appended to newPoints at newPointCount, which is advanced.
// Capacity: outVertices must hold 2 * count vertices (count + 1 for a convex polygon) and newPoints
// count more points. With fewer than 3 vertices the result is empty. True when any vertex was output.
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, int& outCount,
                        Vector3f* outVertices, int& newPointCount, Vector3f* newPoints);

// Each polygon clipped by the plane; every surviving vertex goes through the matrix with the
// perspective divide and grows bounds; finally bounds' x and y are limited to -1..1. A vertex on the
// matrix's eye plane (|w| not above 1e-7) has no projection and is left out.
void ClipPolygonsAndBound(const ClipPolygon* polygons, int polygonCount, const Plane& plane,
                          const Matrix4x4f& matrix, MinMaxAABB& bounds);

// Six frustum faces and five cut faces, each vertex followed by its exit point.
inline constexpr int kMaxFrustumBoxHullPoints = (6 + 5) * ClipPolygon::kMaxVertices * 2;

// The solid common to a frustum slice (eight corners, see FrustumCorners.h) and the box: the slice's six
// quadrilateral faces are clipped by the box's six inward planes in the order min.y, max.y, min.x,
// max.x, min.z, max.z; after each of the first five planes the cut it made is closed with one more face
// (the last cut's vertices are all vertices of other faces already). Every vertex of the final faces is
// written to outPoints, followed by the point where the ray from it towards the light (against
// lightDirection) leaves the box, when that ray meets the box. Answers the number of points written:
// 0 when the slice and the box do not meet.
int CalculateFrustumBoxHullPoints(const Vector3f frustumCorners[8], const Vector3f& lightDirection,
                                  const MinMaxAABB& box, Vector3f outPoints[kMaxFrustumBoxHullPoints]);
