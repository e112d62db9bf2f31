#include "Runtime/Geometry/FrustumCorners.h"
#include "Runtime/Geometry/GeometryUtility.h"
#include "Runtime/Geometry/Tests/GeometryTestHelpers.h"

#include <gtest/gtest.h>

using namespace geomtest;

namespace
{
TEST(FrustumCornersTests, IdentityGivesTheClipCubeInOrder)
{
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::identity, corners);
    const Vector3f expected[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(FrustumCornersTests, CornersOfCameraMatricesMatchGlmUnprojection)
{
    RandomInputs random(4096);
    for (int i = 0; i < 8; i++)
    {
        glm::mat4 projection = glm::perspective(random.Uniform(0.5f, 2.0f), random.Uniform(0.5f, 2.0f),
                                                random.Uniform(0.1f, 1.0f), random.Uniform(5.0f, 50.0f));
        glm::mat4 view = glm::lookAt(ToGlm(random.Vector(-5, 5)), ToGlm(random.Vector(-1, 1)),
                                     glm::vec3(0.0f, 1.0f, 0.0f));
        glm::mat4 clipToWorld = glm::inverse(projection * view);

        Vector3f corners[8];
        GetFrustumCorners(mathtest::FromGlm(clipToWorld), corners);
        const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 8; c++)
        {
            glm::vec4 world = clipToWorld * glm::vec4(xy[c % 4][0], xy[c % 4][1], c < 4 ? -1.0f : 1.0f, 1.0f);
            EXPECT_TRUE(Near(corners[c], glm::vec3(world) / world.w, 1e-4f))
                << "camera " << i << ", corner " << c;
        }
    }
}

TEST(FrustumCornersTests, CornerWithoutProjectionIsZero)
{
    Matrix4x4f noW = Matrix4x4f::identity;
    noW.Get(3, 3) = 0; // w = 0 for every clip corner
    Vector3f corners[8];
    GetFrustumCorners(noW, corners);
    for (const Vector3f& corner : corners)
        EXPECT_EQ(corner, Vector3f::zero);
}

TEST(FrustumCornersTests, SlicesMoveNearAndFarCornersAlongTheDepth)
{
    Vector3f cube[8];
    GetFrustumCorners(Matrix4x4f::identity, cube);
    struct Case
    {
        float a, b, nearZ, farZ;
    } cases[] = {{0, 1, -1, 1}, {0.25f, 0.5f, -0.5f, 0}, {0.5f, 0.5f, 0, 0}, {-1, 2, -3, 3}};
    for (const Case& c : cases)
    {
        Vector3f slice[8];
        LerpFrustumCorners(cube, c.a, c.b, slice);
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(slice[i], Vector3f(cube[i].x, cube[i].y, c.nearZ));
            EXPECT_EQ(slice[i + 4], Vector3f(cube[i].x, cube[i].y, c.farZ));
        }
    }
    Vector3f inPlace[8];
    GetFrustumCorners(Matrix4x4f::identity, inPlace);
    LerpFrustumCorners(inPlace, 0.25f, 0.5f, inPlace);
    EXPECT_EQ(inPlace[2], Vector3f(1, 1, -0.5f));
    EXPECT_EQ(inPlace[6], Vector3f(1, 1, 0));
}

// Corners of a frustum slice: a near face of half size n at z = zn centred on x = nearX, a far face of
// half size f at z = zf centred on x = farX.
void MakeSlice(float nearX, float n, float zn, float farX, float f, float zf, Vector3f out[8])
{
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; i++)
    {
        out[i] = Vector3f(nearX + xy[i][0] * n, xy[i][1] * n, zn);
        out[i + 4] = Vector3f(farX + xy[i][0] * f, xy[i][1] * f, zf);
    }
}

TEST(FrustumCornersTests, BoundingSphereTakesTheFirstSphereThatHoldsTheOtherCorners)
{
    struct Case
    {
        const char* name;
        float nearX, n, zn, farX, f, zf;
        Vector3f center;
        float radius;
    } cases[] = {
        // Wide far face: the sphere on the far diagonal 5-7 holds the near corners.
        {"far diagonal", 0, 0.01f, 1, 0, 10, 10, {0, 0, 10}, 14.142136f},
        // Wide near face close to a small far face: the sphere on the near edge 0-3 holds 5 and 7.
        {"near edge", 0, 10, 0, -10, 0.1f, 1, {-10, 0, 0}, 10},
    };
    for (const Case& c : cases)
    {
        Vector3f corners[8];
        MakeSlice(c.nearX, c.n, c.zn, c.farX, c.f, c.zf, corners);
        Vector3f center;
        float radius;
        BoundingSphereOfFrustumCorners(corners, center, radius);
        EXPECT_TRUE(Near(center, c.center)) << c.name;
        EXPECT_TRUE(Near(radius, c.radius)) << c.name;
    }

    // A long thin slice: neither diameter sphere holds the others, so the sphere runs through all four.
    Vector3f corners[8];
    MakeSlice(0, 1, 0, 0, 1.5f, 100, corners);
    Vector3f center;
    float radius;
    BoundingSphereOfFrustumCorners(corners, center, radius);
    for (int i : {0, 3, 5, 7})
        EXPECT_TRUE(Near(Magnitude(corners[i] - center), radius, 1e-4f)) << "corner " << i;
}

TEST(FrustumCornersTests, CircumsphereOfFourPoints)
{
    RandomInputs random(404);
    for (int i = 0; i < 12; i++)
    {
        // Four points on a known sphere, far from the origin as world-space shadow slices are.
        Vector3f center = random.Vector(-100, 100);
        float radius = random.Uniform(2, 50);
        Vector3f points[4];
        for (Vector3f& p : points)
            p = center + random.UnitVector() * radius;
        Vector3f outCenter;
        float outRadius;
        CircumsphereOf4Points(points, outCenter, outRadius);
        for (const Vector3f& p : points)
            EXPECT_TRUE(Near(Magnitude(p - outCenter), outRadius, 1e-4f)) << "sphere " << i;
        EXPECT_TRUE(Near(outRadius, radius, 1e-3f)) << "sphere " << i;
    }

    const Vector3f unit[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3f center;
    float radius;
    CircumsphereOf4Points(unit, center, radius);
    EXPECT_TRUE(Near(center, Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(radius, 1));

    // Coplanar points have no circumsphere; they get a finite sphere that holds them.
    const Vector3f square[4] = {{0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3}};
    CircumsphereOf4Points(square, center, radius);
    EXPECT_TRUE(Near(center, Vector3f(1, 1, 3)));
    EXPECT_TRUE(Near(radius, 1.4142135f));
}

TEST(FrustumCornersTests, TriangleArea)
{
    struct Case
    {
        Vector3f a, b, c;
        float area;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f}, {{1, 1, 1}, {4, 1, 1}, {1, 1, 5}, 6}, // 3-4-5 right triangle
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0},                                          // collinear
        {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, 0},                                          // one point
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0.5f}, // winding does not matter
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TriangleArea(c.a, c.b, c.c), c.area);

    RandomInputs random(77);
    for (int i = 0; i < 10; i++)
    {
        Vector3f a = random.Vector(-10, 10), b = random.Vector(-10, 10), c = random.Vector(-10, 10);
        float expected = 0.5f * glm::length(glm::cross(ToGlm(b) - ToGlm(a), ToGlm(c) - ToGlm(a)));
        EXPECT_TRUE(Near(TriangleArea(a, b, c), expected));
    }
}
} // namespace
