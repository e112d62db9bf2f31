#include "Runtime/Geometry/PolygonClipping.h"

#include "Runtime/Geometry/Intersection.h"

#include <cmath>

// ---- One polygon, one plane ---------------------------------------------------------------------------

// Where the edge a-b, whose ends lie on opposite sides (da < 0 <= db or the reverse), crosses the plane.
static Vector3f CrossingPoint(const Vector3f& a, const Vector3f& b, float da, float db, const Plane& plane)
{
    Vector3f point;
    if (IntersectSegmentPlane(a, b, plane, point))
        return point;
    // The segment test refuses edges nearly parallel to the plane (and rounding may put t a hair outside
    // 0..1); such an edge still changes side, so interpolate by the two distances. They differ in sign,
    // so da - db is not 0.
    float t = da / (da - db);
    return a + (b - a) * t;
}

bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, int& outCount,
                        Vector3f* outVertices, int& newPointCount, Vector3f* newPoints)
{
    outCount = 0;
    if (count < 3)
        return false;

    const float firstDistance = plane.GetDistanceToPoint(vertices[0]);
    float da = firstDistance;
    for (int i = 0; i < count; i++)
    {
        const int next = i + 1 < count ? i + 1 : 0;
        const Vector3f& a = vertices[i];
        const Vector3f& b = vertices[next];
        const float db = next == 0 ? firstDistance : plane.GetDistanceToPoint(b);
        const bool aBehind = da < 0.0f;
        const bool bBehind = db < 0.0f;
        if (aBehind != bBehind)
        {
            Vector3f crossing = CrossingPoint(a, b, da, db, plane);
            outVertices[outCount++] = crossing;
            newPoints[newPointCount++] = crossing;
        }
        if (!bBehind)
            outVertices[outCount++] = b;
        da = db;
    }
    return outCount > 0;
}

void ClipPolygonsAndBound(const ClipPolygon* polygons, int polygonCount, const Plane& plane,
                          const Matrix4x4f& matrix, MinMaxAABB& bounds)
{
    Vector3f clipped[2 * ClipPolygon::kMaxVertices];
    Vector3f crossings[ClipPolygon::kMaxVertices];
    for (int i = 0; i < polygonCount; i++)
    {
        int clippedCount = 0;
        int crossingCount = 0;
        ClipPolygonByPlane(polygons[i].count, polygons[i].vertices, plane, clippedCount, clipped,
                           crossingCount, crossings);
        for (int v = 0; v < clippedCount; v++)
        {
            Vector3f projected;
            if (matrix.PerspectiveMultiplyPoint3(clipped[v], projected))
                bounds.Encapsulate(projected);
        }
    }
    bounds.m_Min.x = bounds.m_Min.x > -1.0f ? bounds.m_Min.x : -1.0f;
    bounds.m_Min.y = bounds.m_Min.y > -1.0f ? bounds.m_Min.y : -1.0f;
    bounds.m_Max.x = bounds.m_Max.x < 1.0f ? bounds.m_Max.x : 1.0f;
    bounds.m_Max.y = bounds.m_Max.y < 1.0f ? bounds.m_Max.y : 1.0f;
}

// ---- Frustum slice against a box ----------------------------------------------------------------------

namespace
{
// The faces of the solid being cut: six frustum faces and up to five cut faces.
struct HullFaces
{
    static constexpr int kMaxFaces = 6 + 5;
    int count;
    ClipPolygon faces[kMaxFaces];
};

// Corner indices of the six frustum faces, each in order around the face: near, far, bottom, right,
// top, left.
const int kFrustumFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 1, 5, 4},
                                       {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

bool NearlyEqual(const Vector3f& a, const Vector3f& b)
{
    for (int axis = 0; axis < 3; axis++)
    {
        float scale = Abs(a[axis]) > 1.0f ? Abs(a[axis]) : 1.0f;
        if (Abs(a[axis] - b[axis]) > 1e-5f * scale)
            return false;
    }
    return true;
}

// Turns the crossing points that one box plane made into a face. They come in pairs per cut face and
// each twice (the two faces sharing a cut edge both make its end point), in no order around the cut;
// as they stand they do not form a polygon, and the later planes would clip chords across it instead
// of its edges, adding points that are no vertices of the solid. So: duplicates dropped, the rest
// sorted by angle around their mean in the plane (the cut of a convex solid is convex).
void MakeCutFace(const Vector3f* points, int count, int normalAxis, ClipPolygon& out)
{
    out.count = 0;
    for (int i = 0; i < count && out.count < ClipPolygon::kMaxVertices; i++)
    {
        bool duplicate = false;
        for (int j = 0; j < out.count && !duplicate; j++)
            duplicate = NearlyEqual(points[i], out.vertices[j]);
        if (!duplicate)
            out.vertices[out.count++] = points[i];
    }

    Vector3f mean = Vector3f::zero;
    for (int i = 0; i < out.count; i++)
        mean += out.vertices[i];
    mean /= float(out.count > 0 ? out.count : 1);

    const int u = (normalAxis + 1) % 3;
    const int v = (normalAxis + 2) % 3;
    float angles[ClipPolygon::kMaxVertices];
    for (int i = 0; i < out.count; i++)
        angles[i] = std::atan2(out.vertices[i][v] - mean[v], out.vertices[i][u] - mean[u]);
    for (int i = 1; i < out.count; i++) // insertion sort: a dozen points at most
    {
        float angle = angles[i];
        Vector3f vertex = out.vertices[i];
        int j = i - 1;
        for (; j >= 0 && angles[j] > angle; j--)
        {
            angles[j + 1] = angles[j];
            out.vertices[j + 1] = out.vertices[j];
        }
        angles[j + 1] = angle;
        out.vertices[j + 1] = vertex;
    }
}

// Clips every face by the plane, dropping those left empty; collects the crossing points.
void ClipFaces(HullFaces& solid, const Plane& plane, Vector3f* newPoints, int& newPointCount)
{
    Vector3f clipped[2 * ClipPolygon::kMaxVertices];
    int kept = 0;
    for (int i = 0; i < solid.count; i++)
    {
        ClipPolygon& face = solid.faces[i];
        int clippedCount = 0;
        ClipPolygonByPlane(face.count, face.vertices, plane, clippedCount, clipped, newPointCount, newPoints);
        if (clippedCount == 0)
            continue;
        ClipPolygon& target = solid.faces[kept++];
        if (clippedCount > ClipPolygon::kMaxVertices)
        {
            // Only a polygon that is not convex can grow this much; keeping it whole over-estimates the
            // solid, which is the safe direction for the bounds fitted around it.
            if (&target != &face)
                target = face;
            continue;
        }
        target.count = clippedCount;
        for (int v = 0; v < clippedCount; v++)
            target.vertices[v] = clipped[v];
    }
    solid.count = kept;
}
} // namespace

int CalculateFrustumBoxHullPoints(const Vector3f frustumCorners[8], const Vector3f& lightDirection,
                                  const MinMaxAABB& box, Vector3f outPoints[kMaxFrustumBoxHullPoints])
{
    HullFaces solid;
    solid.count = 6;
    for (int f = 0; f < 6; f++)
    {
        solid.faces[f].count = 4;
        for (int c = 0; c < 4; c++)
            solid.faces[f].vertices[c] = frustumCorners[kFrustumFaceCorners[f][c]];
    }

    const Vector3f& mn = box.m_Min;
    const Vector3f& mx = box.m_Max;
    const Plane boxPlanes[6] = {Plane(0, 1, 0, -mn.y), Plane(0, -1, 0, mx.y), Plane(1, 0, 0, -mn.x),
                                Plane(-1, 0, 0, mx.x), Plane(0, 0, 1, -mn.z), Plane(0, 0, -1, mx.z)};
    const int boxPlaneAxis[6] = {1, 1, 0, 0, 2, 2};

    Vector3f newPoints[HullFaces::kMaxFaces * ClipPolygon::kMaxVertices];
    for (int p = 0; p < 6 && solid.count > 0; p++)
    {
        int newPointCount = 0;
        ClipFaces(solid, boxPlanes[p], newPoints, newPointCount);
        if (p < 5 && newPointCount >= 3)
        {
            ClipPolygon& cut = solid.faces[solid.count];
            MakeCutFace(newPoints, newPointCount, boxPlaneAxis[p], cut);
            if (cut.count >= 3)
                solid.count++;
        }
    }

    const Vector3f towardsLight = -lightDirection;
    int pointCount = 0;
    for (int f = 0; f < solid.count; f++)
    {
        for (int v = 0; v < solid.faces[f].count; v++)
        {
            const Vector3f& vertex = solid.faces[f].vertices[v];
            outPoints[pointCount++] = vertex;
            Vector3f exitPoint;
            if (IntersectRayMinMaxAABBExit(towardsLight, vertex, exitPoint, box))
                outPoints[pointCount++] = exitPoint;
        }
    }
    return pointCount;
}
