/*
 * Checks the yes-or-no overlap tests between boxes, spheres, planes and frusta, and the ray and
 * segment tests that also return a position. Each test runs a table of named cases, and the name
 * is printed when one fails. Many cases sit exactly on a boundary, because whether touching counts
 * differs from function to function. The frustum tests build their planes through MakeFrustum, and
 * most other box cases are measured against the constant kUnitBox.
 */
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Tests/GeometryTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace geomtest;

namespace
{
// The extent is a half size, so this box runs from -1 to 1 on each axis and its edges are 2 long.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// Boxes overlap when, on every axis, the distance between centres is at most the sum of the
// extents; the strict form needs it to be less. Touching on a face gives 2 against 1 + 1, so only
// the first form accepts it. One separated axis is enough to reject, as with the centre at y = 5.
TEST(IntersectionTests, BoxAgainstBoxCountsTouchingOnlyWhenNotStrict)
{
    struct Case
    {
        const char* name;
        AABB b;
        bool overlap, strictOverlap;
    } cases[] = {
        {"overlapping", AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), true, true},
        {"touching on a face", AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), true, false},
        {"touching on an edge", AABB(Vector3f(2, 2, 0), Vector3f(1, 1, 1)), true, false},
        {"apart", AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1)), false, false},
        {"apart on one axis only", AABB(Vector3f(0.5f, 5, 0), Vector3f(1, 1, 1)), false, false},
        {"inside", AABB(Vector3f(0.2f, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true, true},
        {"zero-size inside", AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0)), true, true},
        {"zero-size on a face", AABB(Vector3f(1, 0, 0), Vector3f(0, 0, 0)), true, false},
        {"zero-size outside", AABB(Vector3f(1.5f, 0, 0), Vector3f(0, 0, 0)), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(kUnitBox, c.b), c.overlap) << c.name;
        EXPECT_EQ(IntersectAABBAABB(c.b, kUnitBox), c.overlap) << c.name;
        EXPECT_EQ(IntersectAABBAABBStrict(kUnitBox, c.b), c.strictOverlap) << c.name;
    }
    // A point box against itself has distance 0 and extent sum 0, so the strict form says that it
    // does not even overlap itself.
    const AABB point(Vector3f(3, 3, 3), Vector3f(0, 0, 0));
    EXPECT_TRUE(IntersectAABBAABB(point, point));
    EXPECT_FALSE(IntersectAABBAABBStrict(point, point));
}

// The squared distance from the centre to the box must be less than the squared radius, so
// touching does not count, unlike in the non-strict box test. A sphere at x = 3 with radius 2
// gives 4 < 4, which is false. A centre inside the box has distance 0, so any radius above zero
// hits.
TEST(IntersectionTests, SphereAgainstBoxMustComeCloserThanItsRadius)
{
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool intersects;
    } cases[] = {
        {"touching a face", Sphere(Vector3f(3, 0, 0), 2), false},
        {"overlapping a face", Sphere(Vector3f(3, 0, 0), 2.5f), true},
        {"inside", Sphere(Vector3f(0.5f, 0, 0), 0.1f), true},
        {"holding the box", Sphere(Vector3f(0, 0, 0), 10), true},
        {"near an edge, reaching it", Sphere(Vector3f(2, 2, 0), 1.5f), true},  // 2.25 > 2
        {"near an edge, short of it", Sphere(Vector3f(2, 2, 0), 1.4f), false}, // 1.96 < 2
        {"zero radius inside", Sphere(Vector3f(0, 0, 0), 0), false},           // 0 < 0 is false
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectSphereAABB(c.sphere, kUnitBox), c.intersects) << c.name;
}

// The frustum of a camera at the origin looking down -z with a 90 degree field of view, near 1, far 10.
void MakeFrustum(Plane planes[kPlaneFrustumNum])
{
    // No view matrix is needed, since the camera sits at the origin and view space is world space.
    // At 90 degrees with aspect 1 the half width equals the depth: at z = -5 the frustum runs from
    // -5 to 5 in x and y, which is why a centre at (-5, 0, -5) lies on the left plane.
    Matrix4x4f projection = mathtest::FromGlm(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f));
    ExtractProjectionPlanes(projection, planes);
}

TEST(IntersectionTests, BoxAndSphereAgainstFrustum)
{
    Plane frustum[kPlaneFrustumNum];
    MakeFrustum(frustum);
    struct Case
    {
        const char* name;
        Vector3f center;
        // One number serves both shapes, so the cases stay clear of positions where a box corner
        // would reach the frustum and the sphere would not.
        float size; // box extent and sphere radius
        bool visible;
    } cases[] = {
        {"inside", {0, 0, -5}, 1, true},
        {"straddling the near plane", {0, 0, -1}, 0.5f, true},
        {"straddling the left plane", {-5, 0, -5}, 0.5f, true},
        {"behind the camera", {0, 0, 5}, 1, false},
        {"beyond the far plane", {0, 0, -20}, 1, false},
        {"left of the frustum", {-20, 0, -5}, 1, false},
        {"above the frustum", {0, 20, -5}, 1, false},
    };
    for (const Case& c : cases)
    {
        AABB box(c.center, Vector3f(c.size, c.size, c.size));
        EXPECT_EQ(IntersectAABBFrustumFull(box, frustum), c.visible) << c.name;
        EXPECT_EQ(IntersectAABBPlaneBounds(box, frustum, kPlaneFrustumNum), c.visible) << c.name;
        EXPECT_EQ(IntersectSphereFrustum(c.center, c.size, frustum), c.visible) << c.name;
        EXPECT_EQ(IntersectSpherePlanes(c.center, c.size, frustum, kPlaneFrustumNum), c.visible) << c.name;
    }
}

// The box is reduced to a radius along the plane normal, the sum of extent times absolute normal
// component, and is rejected when signed distance plus radius is negative. For the diagonal plane
// the radius is 1.414: a centre at (-2, -2, 0) has distance -2.828 and fails, while (-1, -0.5, 0)
// has -1.061 and passes. Touching gives exactly 0 and passes.
TEST(IntersectionTests, BoxAgainstOnePlaneUsesTheProjectedRadius)
{
    // One over the square root of two, so that the normal (s, s, 0) has unit length and the signed
    // distances are true distances.
    const float s = 0.70710677f;
    struct Case
    {
        const char* name;
        Plane plane;
        AABB box;
        // True as soon as some part of the box reaches the plane; the rest may lie behind it.
        bool inFront;
    } cases[] = {
        {"touching from behind", Plane(1, 0, 0, 0), AABB(Vector3f(-1, 0, 0), Vector3f(1, 1, 1)), true},
        {"just behind", Plane(1, 0, 0, 0), AABB(Vector3f(-1.001f, 0, 0), Vector3f(1, 1, 1)), false},
        {"straddling", Plane(1, 0, 0, 0), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), true},
        {"diagonal plane, corner behind", Plane(s, s, 0, 0), AABB(Vector3f(-2, -2, 0), Vector3f(1, 1, 1)),
         false},
        {"diagonal plane, corner across", Plane(s, s, 0, 0), AABB(Vector3f(-1, -0.5f, 0), Vector3f(1, 1, 1)),
         true},
        {"zero-size box on the plane", Plane(0, 1, 0, -2), AABB(Vector3f(7, 2, 7), Vector3f(0, 0, 0)), true},
        {"zero-size box behind", Plane(0, 1, 0, -2), AABB(Vector3f(7, 1.999f, 7), Vector3f(0, 0, 0)), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlaneBounds(c.box, &c.plane, 1), c.inFront) << c.name;
        EXPECT_EQ(TestPlanesAABB(&c.plane, 1, c.box), c.inFront) << c.name;
    }
}

// Bit i of the mask switches on plane i. 0x1F leaves out plane 5, so the box beyond the far plane
// passes, 0x0F also leaves out plane 4, and 0x20 keeps plane 5 alone. With an empty mask or a
// count of 0 nothing can reject the box, so the answer is true.
TEST(IntersectionTests, PlaneMasksAndCountsSelectThePlanesTested)
{
    Plane frustum[kPlaneFrustumNum];
    MakeFrustum(frustum);
    const AABB beyondFar(Vector3f(0, 0, -20), Vector3f(1, 1, 1)); // behind the far plane (5) only
    const AABB closerThanNear(Vector3f(0, 0, -0.3f),
                              Vector3f(0.1f, 0.1f, 0.1f)); // behind the near plane (4) only
    struct Case
    {
        UInt32 mask;
        bool beyondFarVisible, closerThanNearVisible;
    } cases[] = {
        {0x3F, false, false}, {0x1F, true, false}, {0x0F, true, true}, {0x20, false, true}, {0, true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlanesMask(beyondFar, frustum, c.mask), c.beyondFarVisible) << c.mask;
        EXPECT_EQ(IntersectAABBPlanesMask(closerThanNear, frustum, c.mask), c.closerThanNearVisible)
            << c.mask;
    }

    EXPECT_FALSE(TestPlanesAABB(frustum, 6, beyondFar)); // all six planes
    EXPECT_TRUE(TestPlanesAABB(frustum, 4, beyondFar));  // only the first four
    EXPECT_TRUE(TestPlanesAABB(frustum, 4, closerThanNear));
    EXPECT_TRUE(TestPlanesAABB(frustum, 0, closerThanNear));

    // 40 planes, the one that rejects the box at index 35: nothing beyond the 32 bits of a mask is lost.
    std::vector<Plane> many(40, Plane(0, 1, 0, 100));
    // This plane faces down from y = -50, which puts the unit box at signed distance -50 with a
    // radius of only 1. The other planes see the box at +100. A count of 35 covers indices 0 to 34
    // and so stops just short of this one.
    many[35] = Plane(0, -1, 0, -50);
    EXPECT_FALSE(TestPlanesAABB(many.data(), 40, kUnitBox));
    EXPECT_TRUE(TestPlanesAABB(many.data(), 35, kUnitBox));
}

// Each axis gives an interval of t between its two faces; t0 is the latest entry and t1 the
// earliest exit. The ray hits when t0 is not beyond t1 and t1 is not negative, so from inside t0
// is -1, and a ray leaving from a face still hits with t1 = 0. A zero direction component needs
// care: on a face the division would be 0/0, a NaN, and a negative zero flips the sign of the
// infinities.
TEST(IntersectionTests, RayAgainstBoxSlabTest)
{
    const AABB point(Vector3f(2, 2, 0), Vector3f(0, 0, 0));
    struct Case
    {
        const char* name;
        Ray ray;
        const AABB& box;
        bool hit;
        // Compared only for hits; the zeros in the missing cases are fillers.
        float t0, t1;
    } cases[] = {
        {"from outside", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), kUnitBox, true, 4, 6},
        {"against a negative direction", Ray(Vector3f(5, 0, 0), Vector3f(-2, 0, 0)), kUnitBox, true, 2, 3},
        {"from inside", Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kUnitBox, true, -1, 1},
        {"box behind the origin", Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), kUnitBox, false, 0, 0},
        {"from a face outwards", Ray(Vector3f(1, 0, 0), Vector3f(1, 0, 0)), kUnitBox, true, -2, 0},
        {"diagonal miss", Ray(Vector3f(-5, 3, 0), Vector3f(1, 0.1f, 0)), kUnitBox, false, 0, 0},
        {"diagonal hit", Ray(Vector3f(-3, -3, 0), Vector3f(1, 1, 0)), kUnitBox, true, 2, 4},
        {"parallel, inside the slab", Ray(Vector3f(-5, 0.5f, 0), Vector3f(1, 0, 0)), kUnitBox, true, 4, 6},
        {"parallel, on a face", Ray(Vector3f(-5, 1, -1), Vector3f(1, 0, 0)), kUnitBox, true, 4, 6},
        {"parallel, outside the slab", Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), kUnitBox, false, 0, 0},
        {"negative zero direction on a face", Ray(Vector3f(-5, -1, 0), Vector3f(1, -0.0f, 0)), kUnitBox, true,
         4, 6},
        {"zero-size box", Ray(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), point, true, 2, 2},
        {"zero-size box missed", Ray(Vector3f(0, 0, 0), Vector3f(1, 1.01f, 0)), point, false, 0, 0},
        {"zero-size box on the ray's axis", Ray(Vector3f(0, 2, 0), Vector3f(1, 0, 0)), point, true, 2, 2},
    };
    for (const Case& c : cases)
    {
        float t0 = 123, t1 = 456;
        EXPECT_EQ(IntersectRayAABB(c.ray, c.box, t0, t1), c.hit) << c.name;
        if (!c.hit)
            continue;
        EXPECT_FLOAT_EQ(t0, c.t0) << c.name;
        EXPECT_FLOAT_EQ(t1, c.t1) << c.name;
        // The overload with one output returns the entry parameter, which is negative when the ray
        // starts inside the box.
        float only = 789;
        EXPECT_TRUE(IntersectRayAABB(c.ray, c.box, only)) << c.name;
        EXPECT_FLOAT_EQ(only, c.t0) << c.name;
    }
}

// The result is the point where the ray leaves the box, even when it starts outside. For direction
// (1, 2, 0) from the origin, x would leave at t = 1 but y leaves at t = 0.5, so the exit is (0.5,
// 1, 0). A zero direction inside the box gives back the origin of the ray.
TEST(IntersectionTests, RayExitFromMinMaxBox)
{
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB point(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        Vector3f origin, direction;
        const MinMaxAABB& box;
        bool hit;
        Vector3f exit;
    } cases[] = {
        {"from inside", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, box, true, {1, 0.5f, 0.5f}},
        {"from outside, towards it", {-1, 0.5f, 0.5f}, {1, 0, 0}, box, true, {1, 0.5f, 0.5f}},
        {"from outside, away from it", {2, 0.5f, 0.5f}, {1, 0, 0}, box, false, {}},
        {"diagonal", {0, 0, 0}, {1, 2, 0}, box, true, {0.5f, 1, 0}},
        {"down through the top", {0.25f, 3, 0.75f}, {0, -1, 0}, box, true, {0.25f, 0, 0.75f}},
        {"parallel, outside", {0.5f, 2, 0.5f}, {1, 0, 0}, box, false, {}},
        {"parallel, on a face", {0.5f, 1, 0.5f}, {1, 0, 0}, box, true, {1, 1, 0.5f}},
        {"missing a corner", {-1, 0, 0.5f}, {1, 2, 0}, box, false, {}},
        {"zero direction inside", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, box, true, {0.5f, 0.5f, 0.5f}},
        {"zero-size box", {0, 1, 1}, {1, 0, 0}, point, true, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        // No expected exit has a component of 9, so a hit that leaves the output unwritten is
        // noticed.
        Vector3f exit(9, 9, 9);
        // The function takes the direction before the origin, the reverse of the table and of Ray.
        // Both are Vector3f, so the compiler would not notice a swap.
        EXPECT_EQ(IntersectRayMinMaxAABBExit(c.direction, c.origin, exit, c.box), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_TRUE(Near(exit, c.exit)) << c.name;
        }
    }
}

// The crossing is found from the signed distances of the two ends. The slanted segment has -1 and
// 3, so it meets the plane a quarter of the way along, at x = 0.5. Both ends belong to the
// segment. When the distances differ by less than about 1e-6 there is no single crossing point, so
// even a segment lying in the plane reports no hit.
TEST(IntersectionTests, SegmentAgainstPlane)
{
    // For this plane the signed distance of a point is simply its y, so the cases can be checked
    // by eye.
    const Plane ground(0, 1, 0, 0);
    struct Case
    {
        const char* name;
        Vector3f p0, p1;
        bool hit;
        Vector3f point;
    } cases[] = {
        {"crossing", {0, -1, 0}, {0, 1, 0}, true, {0, 0, 0}},
        {"slanted", {0, -1, 0}, {2, 3, 0}, true, {0.5f, 0, 0}},
        {"ending on the plane", {3, 2, 1}, {3, 0, 1}, true, {3, 0, 1}},
        {"starting on the plane", {0, 0, 4}, {0, 3, 4}, true, {0, 0, 4}},
        {"short of the plane", {0, 1, 0}, {0, 2, 0}, false, {}},
        {"beyond the plane", {0, -2, 0}, {0, -1, 0}, false, {}},
        {"parallel within 1e-6", {0, -0.5f, 0}, {5, -0.5f + 5e-7f, 0}, false, {}},
        {"in the plane", {0, 0, 0}, {5, 0, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        Vector3f point(9, 9, 9);
        EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, ground, point), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_TRUE(Near(point, c.point)) << c.name;
        }
    }
}
} // namespace
