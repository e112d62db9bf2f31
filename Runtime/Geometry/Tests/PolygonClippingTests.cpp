#include "Runtime/Geometry/FrustumCorners.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/Geometry/Tests/GeometryTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace geomtest;

namespace
{
const Plane kGround(0, 1, 0, 0); // in front: y >= 0

TEST(PolygonClippingTests, ClipPolygonByPlaneKeepsTheFrontPart)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> polygon;
        bool any;
        std::vector<Vector3f> clipped;
        std::vector<Vector3f> crossings;
    } cases[] = {
        {"wholly behind", {{0, -1, 0}, {1, -2, 0}, {-1, -3, 0}}, false, {}, {}},
        {"wholly in front", {{0, 1, 0}, {1, 2, 0}, {-1, 3, 0}}, true, {{1, 2, 0}, {-1, 3, 0}, {0, 1, 0}}, {}},
        {"one vertex behind",
         {{0, -1, 0}, {2, 1, 0}, {-2, 1, 0}},
         true,
         {{1, 0, 0}, {2, 1, 0}, {-2, 1, 0}, {-1, 0, 0}},
         {{1, 0, 0}, {-1, 0, 0}}},
        {"one vertex in front",
         {{0, 1, 0}, {2, -1, 0}, {-2, -1, 0}},
         true,
         {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
         {{1, 0, 0}, {-1, 0, 0}}},
        // The vertex on the plane is in front; both edges leaving it cross the plane at it.
        {"only a vertex on the plane in front",
         {{0, 0, 0}, {1, -1, 0}, {-1, -1, 0}},
         true,
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {0, 0, 0}}},
        {"square cut in half",
         {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
         true,
         {{1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 0, 0}},
         {{1, 0, 0}, {-1, 0, 0}}},
        {"two vertices only", {{0, 1, 0}, {1, 1, 0}}, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        const int count = int(c.polygon.size());
        std::vector<Vector3f> out(2 * count + 1);
        Vector3f newPoints[8];
        newPoints[0] = Vector3f(7, 7, 7);
        int outCount = -1;
        int newPointCount = 1; // new points are appended after what the caller holds
        EXPECT_EQ(ClipPolygonByPlane(count, c.polygon.data(), kGround, outCount, out.data(), newPointCount,
                                     newPoints),
                  c.any)
            << c.name;
        ASSERT_EQ(outCount, int(c.clipped.size())) << c.name;
        for (int i = 0; i < outCount; i++)
            EXPECT_TRUE(Near(out[i], c.clipped[i])) << c.name << ", vertex " << i;
        ASSERT_EQ(newPointCount, 1 + int(c.crossings.size())) << c.name;
        EXPECT_EQ(newPoints[0], Vector3f(7, 7, 7)) << c.name;
        for (int i = 0; i < int(c.crossings.size()); i++)
            EXPECT_TRUE(Near(newPoints[1 + i], c.crossings[i])) << c.name << ", crossing " << i;
    }
}

// An edge that changes side while being nearly parallel to the plane still gets a real crossing point
// (the segment test alone refuses it).
TEST(PolygonClippingTests, NearlyParallelEdgeStillGetsACrossingPoint)
{
    const Vector3f triangle[3] = {{0, -1e-8f, 0}, {1, 1e-8f, 0}, {0.5f, 1e-8f, 5}};
    Vector3f out[6], newPoints[3];
    int outCount = 0, newPointCount = 0;
    ASSERT_TRUE(ClipPolygonByPlane(3, triangle, kGround, outCount, out, newPointCount, newPoints));
    ASSERT_EQ(newPointCount, 2);
    EXPECT_TRUE(Near(newPoints[0], Vector3f(0.5f, 0, 0), 1e-4f));
    for (int i = 0; i < outCount; i++)
        EXPECT_TRUE(IsFinite(out[i]));
}

ClipPolygon MakePolygon(std::initializer_list<Vector3f> vertices)
{
    ClipPolygon polygon;
    polygon.count = 0;
    for (const Vector3f& v : vertices)
        polygon.vertices[polygon.count++] = v;
    return polygon;
}

TEST(PolygonClippingTests, ClipPolygonsAndBoundProjectsAndLimitsToTheClipSquare)
{
    const ClipPolygon polygons[2] = {
        MakePolygon({{-3, -3, 0.5f}, {3, -3, 0.5f}, {3, 3, 0.5f}, {-3, 3, 0.5f}}),
        MakePolygon({{-0.5f, 0.25f, -2}, {-0.25f, 0.25f, -2}, {-0.25f, 0.5f, -2}}), // wholly behind
    };
    const Plane rightHalf(1, 0, 0, 0); // x >= 0
    MinMaxAABB bounds;
    ClipPolygonsAndBound(polygons, 2, rightHalf, Matrix4x4f::identity, bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(0, -1, 0.5f));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 1, 0.5f));

    // With a projection: w = -z, so the points at z = -2 are divided by 2 and the one at z = 0 has no
    // projection and is left out.
    glm::mat4 projection(1.0f);
    projection[2][3] = -1.0f;
    projection[3][3] = 0.0f;
    const ClipPolygon triangle = MakePolygon({{0.5f, 0.25f, -2}, {1, 0.5f, -2}, {0.25f, 0.5f, 0}});
    MinMaxAABB projected;
    ClipPolygonsAndBound(&triangle, 1, rightHalf, mathtest::FromGlm(projection), projected);
    EXPECT_TRUE(Near(projected.m_Min, Vector3f(0.25f, 0.125f, -1)));
    EXPECT_TRUE(Near(projected.m_Max, Vector3f(0.5f, 0.25f, -1)));
}

// The distinct points of a point list, and whether a set of points is among them.
std::vector<Vector3f> Distinct(const Vector3f* points, int count)
{
    std::vector<Vector3f> distinct;
    for (int i = 0; i < count; i++)
    {
        bool seen = false;
        for (const Vector3f& d : distinct)
            seen = seen || Near(points[i], d, 1e-4f);
        if (!seen)
            distinct.push_back(points[i]);
    }
    return distinct;
}

::testing::AssertionResult SameSet(const std::vector<Vector3f>& actual, const std::vector<Vector3f>& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " points, expected " << expected.size();
    for (const Vector3f& e : expected)
    {
        bool found = false;
        for (const Vector3f& a : actual)
            found = found || Near(a, e, 1e-4f);
        if (!found)
            return ::testing::AssertionFailure() << "missing (" << e.x << ", " << e.y << ", " << e.z << ")";
    }
    return ::testing::AssertionSuccess();
}

std::vector<Vector3f> BoxCorners(const Vector3f& min, const Vector3f& max)
{
    Vector3f corners[8];
    MinMaxAABB(min, max).GetVertices(corners);
    return std::vector<Vector3f>(corners, corners + 8);
}

// Hull points come as vertex, then its exit point towards the light when there is one. Splits them.
void SplitHullPoints(const Vector3f* points, int count, const MinMaxAABB& box, const Vector3f& towardsLight,
                     std::vector<Vector3f>& vertices, std::vector<Vector3f>& exits)
{
    for (int i = 0; i < count; i++)
    {
        vertices.push_back(points[i]);
        Vector3f exit;
        if (IntersectRayMinMaxAABBExit(towardsLight, points[i], exit, box))
        {
            ASSERT_LT(i + 1, count);
            exits.push_back(points[++i]);
            EXPECT_TRUE(Near(exits.back(), exit));
        }
    }
}

TEST(PolygonClippingTests, FrustumBoxHullOfOverlappingCubes)
{
    Vector3f cube[8]; // the frustum: the cube -1..1
    GetFrustumCorners(Matrix4x4f::identity, cube);
    const Vector3f lightDirection(0, -1, 0);
    struct Case
    {
        const char* name;
        MinMaxAABB box;
        std::vector<Vector3f> hull;
    } cases[] = {
        // The common part is the cube 0..1; its corner (0, 0, 0) is a box corner inside the frustum,
        // made only by the cut faces.
        {"corner overlap", MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)),
         BoxCorners({0, 0, 0}, {1, 1, 1})},
        {"box inside the frustum", MinMaxAABB(Vector3f(-0.5f, -0.25f, 0), Vector3f(0.5f, 0.75f, 0.5f)),
         BoxCorners({-0.5f, -0.25f, 0}, {0.5f, 0.75f, 0.5f})},
        {"frustum inside the box", MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)),
         BoxCorners({-1, -1, -1}, {1, 1, 1})},
        {"slab through the middle", MinMaxAABB(Vector3f(-5, -0.5f, -5), Vector3f(5, 0.5f, 5)),
         BoxCorners({-1, -0.5f, -1}, {1, 0.5f, 1})},
        {"apart", MinMaxAABB(Vector3f(3, 3, 3), Vector3f(4, 4, 4)), {}},
        {"touching on a face",
         MinMaxAABB(Vector3f(1, -1, -1), Vector3f(2, 1, 1)),
         {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
    };
    for (const Case& c : cases)
    {
        Vector3f points[kMaxFrustumBoxHullPoints];
        int count = CalculateFrustumBoxHullPoints(cube, lightDirection, c.box, points);
        std::vector<Vector3f> vertices, exits;
        SplitHullPoints(points, count, c.box, -lightDirection, vertices, exits);
        EXPECT_TRUE(SameSet(Distinct(vertices.data(), int(vertices.size())), c.hull)) << c.name;
        EXPECT_EQ(exits.size(), vertices.size()) << c.name; // every vertex is inside the box
        for (size_t i = 0; i < exits.size(); i++)
        {
            Vector3f expectedExit(vertices[i].x, c.box.m_Max.y, vertices[i].z); // straight up to the top
            EXPECT_TRUE(Near(exits[i], expectedExit)) << c.name;
        }
    }
}

TEST(PolygonClippingTests, FrustumBoxHullOfACameraSliceStaysInsideBoth)
{
    glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.5f, 0.5f, 40.0f);
    glm::mat4 view = glm::lookAt(glm::vec3(3, 4, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    Matrix4x4f worldToClip = mathtest::FromGlm(projection * view);
    Matrix4x4f clipToWorld = mathtest::FromGlm(glm::inverse(projection * view));
    Vector3f corners[8];
    GetFrustumCorners(clipToWorld, corners);
    Plane frustum[kPlaneFrustumNum];
    ExtractProjectionPlanes(worldToClip, frustum);

    const MinMaxAABB receivers(Vector3f(-4, -1, -6), Vector3f(5, 2, 3));
    const Vector3f lightDirection = Normalize(Vector3f(0.3f, -1, 0.2f));
    Vector3f points[kMaxFrustumBoxHullPoints];
    int count = CalculateFrustumBoxHullPoints(corners, lightDirection, receivers, points);
    ASSERT_GT(count, 0);

    std::vector<Vector3f> vertices, exits;
    SplitHullPoints(points, count, receivers, -lightDirection, vertices, exits);
    MinMaxAABB hullBounds;
    for (const Vector3f& v : vertices)
    {
        hullBounds.Encapsulate(v);
        for (int axis = 0; axis < 3; axis++)
        {
            EXPECT_GE(v[axis], receivers.m_Min[axis] - 1e-3f);
            EXPECT_LE(v[axis], receivers.m_Max[axis] + 1e-3f);
        }
        for (const Plane& plane : frustum)
            EXPECT_GE(plane.GetDistanceToPoint(v), -1e-3f);
    }
    // The camera looks at the origin from outside the box: the part of the box it sees reaches the
    // box's far side in x and z, and its near plane clips nothing of the box.
    EXPECT_TRUE(Near(hullBounds.m_Min.z, receivers.m_Min.z, 1e-4f));
    for (const Vector3f& exit : exits)
        EXPECT_TRUE(Near(exit.y, receivers.m_Max.y, 1e-4f) || Near(exit.x, receivers.m_Max.x, 1e-4f) ||
                    Near(exit.z, receivers.m_Max.z, 1e-4f) || Near(exit.x, receivers.m_Min.x, 1e-4f) ||
                    Near(exit.z, receivers.m_Min.z, 1e-4f));
}
} // namespace
