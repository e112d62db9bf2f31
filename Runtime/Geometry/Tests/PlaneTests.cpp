/*
 * Checks that planes are normalized as a whole and that frustum planes are read correctly out of
 * projection matrices. Fixed matrices are compared with planes written by hand; random cameras are
 * compared with planes built from the matrix rows through GLM, and then with points known to lie
 * inside the frustum. The planes face inwards, so a positive distance means the inner side, and
 * NearPlane compares signs as well as values.
 */
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Tests/GeometryTestHelpers.h"

#include <glm/gtc/matrix_access.hpp>

#include <gtest/gtest.h>

using namespace geomtest;

namespace
{
::testing::AssertionResult NearPlane(const Plane& actual, const Plane& expected, float tolerance = kTolerance)
{
    ::testing::AssertionResult normal = Near(actual.normal, expected.normal, tolerance);
    // The failed result is passed on with Near's own message; the suffix only tells which half of
    // the plane differed.
    if (!normal)
        return normal << " (normal)";
    if (!Near(actual.distance, expected.distance, tolerance))
        return ::testing::AssertionFailure() << "distance " << actual.distance << " vs " << expected.distance;
    return ::testing::AssertionSuccess();
}

TEST(PlaneTests, NormalizeScalesNormalAndDistanceTogether)
{
    // The length of (0, 3, 4) is 5, so distance 10 becomes 2. Dividing the normal alone would move
    // the plane.
    struct Case
    {
        Plane in, out;
    } cases[] = {
        {Plane(0, 3, 4, 10), Plane(0, 0.6f, 0.8f, 2)},
        {Plane(-2, 0, 0, -1), Plane(-1, 0, 0, -0.5f)},
        {Plane(0, 0, 1, 5), Plane(0, 0, 1, 5)},
    };
    for (const Case& c : cases)
    {
        Plane plane = c.in;
        NormalizePlane(plane);
        EXPECT_TRUE(NearPlane(plane, c.out));
    }
}

TEST(PlaneTests, ProjectionPlanesOfKnownMatrices)
{
    // The cosine of 45 degrees: the side planes of a 90 degree frustum lean halfway between an
    // axis and -z.
    const float s = 0.70710677f;
    // GLM's cameras look down -z, so near 1 gives the plane (0, 0, -1, -1): -z - 1 is zero at z =
    // -1 and grows towards the far plane.
    struct Case
    {
        const char* name;
        Matrix4x4f matrix;
        Plane planes[kPlaneFrustumNum]; // left, right, bottom, top, near, far
    } cases[] = {
        {"identity: the clip cube",
         Matrix4x4f::identity,
         {Plane(1, 0, 0, 1), Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1), Plane(0, -1, 0, 1), Plane(0, 0, 1, 1),
          Plane(0, 0, -1, 1)}},
        {"90 degree perspective, near 1, far 10",
         mathtest::FromGlm(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f)),
         {Plane(s, 0, -s, 0), Plane(-s, 0, -s, 0), Plane(0, s, -s, 0), Plane(0, -s, -s, 0),
          Plane(0, 0, -1, -1), Plane(0, 0, 1, 10)}},
        {"orthographic x -2..4, y -1..1, near 0.5, far 20",
         mathtest::FromGlm(glm::ortho(-2.0f, 4.0f, -1.0f, 1.0f, 0.5f, 20.0f)),
         {Plane(1, 0, 0, 2), Plane(-1, 0, 0, 4), Plane(0, 1, 0, 1), Plane(0, -1, 0, 1),
          Plane(0, 0, -1, -0.5f), Plane(0, 0, 1, 20)}},
    };
    for (const Case& c : cases)
    {
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(c.matrix, planes);
        for (int i = 0; i < kPlaneFrustumNum; i++)
            EXPECT_TRUE(NearPlane(planes[i], c.planes[i])) << c.name << ", plane " << i;
        // The near-only function has to agree with the near entry of the full set.
        Plane nearPlane;
        ExtractProjectionNearPlane(c.matrix, nearPlane);
        EXPECT_TRUE(NearPlane(nearPlane, c.planes[kPlaneFrustumNear])) << c.name;
    }
}

// World-to-clip matrices of cameras placed at random: the planes against GLM's rows, and every point
// whose clip coordinates lie inside the clip cube is in front of all six planes by (w +- coordinate).
TEST(PlaneTests, ProjectionPlanesOfCameraMatricesMatchGlm)
{
    RandomInputs random(90111);
    for (int i = 0; i < 16; i++)
    {
        glm::mat4 projection =
            (i % 2 == 0) ? glm::perspective(random.Uniform(0.3f, 2.5f), random.Uniform(0.5f, 2.0f),
                                            random.Uniform(0.1f, 1.0f), random.Uniform(5.0f, 100.0f))
                         : glm::ortho(-3.0f, 2.0f, -1.5f, 2.5f, random.Uniform(-1.0f, 1.0f), 30.0f);
        glm::mat4 view = glm::lookAt(ToGlm(random.Vector(-10, 10)), ToGlm(random.Vector(-1, 1)),
                                     glm::vec3(0.0f, 1.0f, 0.0f));
        // With the view included, the rows act on world positions, so the extracted planes are in
        // world space.
        glm::mat4 worldToClip = projection * view;

        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(mathtest::FromGlm(worldToClip), planes);

        glm::dmat4 m(worldToClip);
        const glm::dvec4 r3 = glm::row(m, 3);
        // A point is inside when -w <= x <= w, that is w + x >= 0 and w - x >= 0. As x is row 0
        // times the point and w is row 3 times it, the planes are row 3 plus or minus row 0, and
        // likewise for y and z.
        const glm::dvec4 expected[kPlaneFrustumNum] = {r3 + glm::row(m, 0), r3 - glm::row(m, 0),
                                                       r3 + glm::row(m, 1), r3 - glm::row(m, 1),
                                                       r3 + glm::row(m, 2), r3 - glm::row(m, 2)};
        for (int p = 0; p < kPlaneFrustumNum; p++)
        {
            // The length is that of the normal alone, but it divides the distance too.
            glm::dvec4 e = expected[p] / glm::length(glm::dvec3(expected[p]));
            EXPECT_TRUE(NearPlane(planes[p], Plane(float(e.x), float(e.y), float(e.z), float(e.w))))
                << "camera " << i << ", plane " << p;
        }

        glm::mat4 clipToWorld = glm::inverse(worldToClip);
        for (int k = 0; k < 8; k++)
        {
            // Staying below 1 keeps the points off the planes, so rounding cannot break the strict
            // comparison below.
            glm::vec4 clip(random.Uniform(-0.99f, 0.99f), random.Uniform(-0.99f, 0.99f),
                           random.Uniform(-0.99f, 0.99f), 1.0f);
            // Under a perspective matrix the unprojected w is not 1, so the division is needed to
            // get a position.
            glm::vec4 world = clipToWorld * clip;
            Vector3f point(world.x / world.w, world.y / world.w, world.z / world.w);
            for (int p = 0; p < kPlaneFrustumNum; p++)
                EXPECT_GT(planes[p].GetDistanceToPoint(point), 0.0f) << "camera " << i << ", plane " << p;
        }
    }
}
} // namespace
