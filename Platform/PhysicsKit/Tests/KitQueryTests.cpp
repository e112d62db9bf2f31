// Scene queries of the Bullet back end against closed forms: ray hits on each primitive, triangle
// hits with their face and barycentric weights, capsule sweeps, overlaps, and the filters (groups,
// the raycasting flag, arguments that are not finite).

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// The greatest finite float. The second test asks that a ray of this length and a ray of length
// kInfinity give the same hit, so an endless ray may not lose precision because of its length.
const float kLargestFloat = 3.4028235e38f;

// No test here simulates a step, so a query must see an actor as soon as it is created and no
// longer see it once it is released. The base class starts the scene without gravity.
class KitQueryTest : public KitSceneTest
{
protected:
    // The group is an index, while the queries take a mask with one bit for each group: a box in
    // group 8 answers to the mask 1u << 8.
    KitActor* Box(KitVec3 position, KitVec3 halfExtents, int group = 0, unsigned flags = 0)
    {
        return StaticBox(position, halfExtents, KitQuat(), group, flags);
    }
};

// Answers true to each hit. The test with three boxes in line counts on all three arriving under
// that answer.
struct CollectedHits final : KitRaycastReport
{
    bool OnHit(const KitRaycastHit& hit) override
    {
        hits.push_back(hit);
        return true;
    }
    std::vector<KitRaycastHit> hits;
};

// Keeps bare pointers, so the list is good only while the actors that own the shapes are in the
// scene.
struct CollectedShapes final : KitShapeReport
{
    bool OnShape(KitShape& shape) override
    {
        shapes.push_back(&shape);
        return true;
    }
    std::vector<KitShape*> shapes;
};

// The tolerance holds for each component by itself, not for the distance between the points. A
// tolerance of 0 asks for equal values.
void ExpectNear(const KitVec3& actual, const KitVec3& expected, float tolerance, const char* label)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << label;
}

// Sets every size whatever the type, and the type decides which ones count. The box cases pass
// radius 1 and height 1 without effect: their box measures 2 × 1 × 4 from the half extents.
KitShapeDesc Primitive(KitShapeType type, float radius, float height)
{
    KitShapeDesc shape;
    shape.type = type;
    shape.radius = radius;
    shape.height = height;
    shape.halfExtents = KitVec3{1.0f, 0.5f, 2.0f};
    return shape;
}
} // namespace

TEST_F(KitQueryTest, RaysMeetPrimitivesWhereGeometrySays)
{
    // Sine and cosine of 45 degrees. It therefore serves both as the y and w parts of a 90 degree
    // turn about y and as the components of a unit direction along the diagonal of x and z.
    const float s = std::sqrt(0.5f);
    struct Case
    {
        const char* label;
        KitShapeDesc shape;
        KitQuat rotation;
        KitRay ray;
        KitVec3 point, normal;
        // Worked out by hand for each case. Off the sphere's centre, y = 0.6 gives x = -sqrt(1 -
        // 0.36) = -0.8, so a ray from x = -5 travels 4.2. The capsule's height of 2 lies between
        // the centres of its caps, so its top is at 1 + 0.5 = 1.5 and a ray from y = 6 travels
        // 4.5.
        float distance;
    } const cases[] = {
        {"box face",
         Primitive(kKitShapeBox, 1, 1),
         KitQuat(),
         {{0, 5, 0}, {0, -1, 0}},
         {0, 0.5f, 0},
         {0, 1, 0},
         4.5f},
        {"box side, slanted",
         Primitive(kKitShapeBox, 1, 1),
         KitQuat(),
         {{-3, 0, -2}, {s, 0, s}},
         {-1, 0, 0},
         {-1, 0, 0},
         2.0f / s},
        {"box turned 90 degrees about y",
         Primitive(kKitShapeBox, 1, 1),
         KitQuat{0, s, 0, s},
         {{-5, 0, 0}, {1, 0, 0}},
         {-2, 0, 0},
         {-1, 0, 0},
         3.0f},
        {"sphere",
         Primitive(kKitShapeSphere, 0.75f, 1),
         KitQuat(),
         {{0, 0, -4}, {0, 0, 1}},
         {0, 0, -0.75f},
         {0, 0, -1},
         3.25f},
        {"sphere off centre",
         Primitive(kKitShapeSphere, 1, 1),
         KitQuat(),
         {{-5, 0.6f, 0}, {1, 0, 0}},
         {-0.8f, 0.6f, 0},
         {-0.8f, 0.6f, 0},
         4.2f},
        {"capsule side",
         Primitive(kKitShapeCapsule, 0.5f, 2),
         KitQuat(),
         {{3, 0.7f, 0}, {-1, 0, 0}},
         {0.5f, 0.7f, 0},
         {1, 0, 0},
         2.5f},
        {"capsule end",
         Primitive(kKitShapeCapsule, 0.5f, 2),
         KitQuat(),
         {{0, 6, 0}, {0, -1, 0}},
         {0, 1.5f, 0},
         {0, 1, 0},
         4.5f},
    };
    for (const Case& c : cases)
    {
        KitActor* actor = StaticActor(c.shape, KitVec3{}, c.rotation);
        ASSERT_NE(actor, nullptr) << c.label;
        KitRaycastHit hit;
        ASSERT_TRUE(m_Scene->RaycastClosestShape(c.ray, kInfinity, 0xFFFFFFFFu, hit)) << c.label;
        EXPECT_EQ(hit.shape, &actor->GetShape(0)) << c.label;
        ExpectNear(hit.worldImpact, c.point, 1e-4f, c.label);
        ExpectNear(hit.worldNormal, c.normal, 1e-4f, c.label);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.label;
        // The two lengths bracket the surface: for the box face at 4.5, a ray of 4.501 must reach
        // it and one of 4.499 must not. This shows that the length limit is applied as a distance.
        EXPECT_TRUE(m_Scene->RaycastAnyShape(c.ray, c.distance + 1e-3f, 0xFFFFFFFFu)) << c.label;
        EXPECT_FALSE(m_Scene->RaycastAnyShape(c.ray, c.distance - 1e-3f, 0xFFFFFFFFu)) << c.label;
        // All cases place their shape at the origin, so one left behind could be hit in the next
        // case.
        m_Scene->ReleaseActor(*actor);
    }
}

TEST_F(KitQueryTest, InfiniteRayMatchesTheLargestFloatAndStartsInsideMissNothing)
{
    // The box spans z = 19 to 21, which puts its near face 19 from the ray's origin.
    Box(KitVec3{0, 0, 20}, KitVec3{1, 1, 1});
    const KitRay ray = {{0, 0.25f, 0}, {0, 0, 1}};
    KitRaycastHit infinite, largest;
    ASSERT_TRUE(m_Scene->RaycastClosestShape(ray, kInfinity, 0xFFFFFFFFu, infinite));
    ASSERT_TRUE(m_Scene->RaycastClosestShape(ray, kLargestFloat, 0xFFFFFFFFu, largest));
    EXPECT_FLOAT_EQ(infinite.distance, 19.0f);
    // Compared exactly, unlike the line above: the two lengths must lead to the same result, not
    // to a close one.
    EXPECT_EQ(infinite.distance, largest.distance);
    ExpectNear(infinite.worldImpact, largest.worldImpact, 0.0f, "same point");
    // A ray that starts inside a solid does not see its surface.
    EXPECT_FALSE(m_Scene->RaycastAnyShape(KitRay{{0, 0, 20}, {0, 0, 1}}, kInfinity, 0xFFFFFFFFu));
}

TEST_F(KitQueryTest, AllHitsGiveOnePerShapeAndFiltersDecide)
{
    KitActor* low = Box(KitVec3{0, 0, 0}, KitVec3{0.5f, 0.5f, 0.5f}, 0);
    KitActor* middle = Box(KitVec3{0, 2, 0}, KitVec3{0.5f, 0.5f, 0.5f}, 8);
    // Being a trigger does not hide the shape from rays. It is the nearest to the ray's origin, so
    // the cases below expect it first.
    KitActor* high = Box(KitVec3{0, 4, 0}, KitVec3{0.5f, 0.5f, 0.5f}, 0, kKitShapeTrigger);
    const KitRay down = {{0, 10, 0}, {0, -1, 0}};
    CollectedHits all;
    // The returned count must agree with the number of hits handed to the report, which the next
    // line checks.
    EXPECT_EQ(m_Scene->RaycastAllShapes(down, kInfinity, 0xFFFFFFFFu, all), 3);
    ASSERT_EQ(all.hits.size(), 3u);

    struct Case
    {
        const char* label;
        // Group 0 is bit 0, so the mask 1u selects both low and high, and high wins because the
        // ray comes from above.
        unsigned groups;
        KitActor* closest;
    } const cases[] = {
        {"mask 0 hits nothing", 0u, nullptr},
        {"every layer", 0xFFFFFFFFu, high},
        {"group 8 only", 1u << 8, middle},
        {"group 0 only", 1u, high},
    };
    for (const Case& c : cases)
    {
        KitRaycastHit hit;
        const bool found = m_Scene->RaycastClosestShape(down, kInfinity, c.groups, hit);
        EXPECT_EQ(found, c.closest != nullptr) << c.label;
        if (found)
        {
            EXPECT_EQ(hit.shape, &c.closest->GetShape(0)) << c.label;
        }
    }
    // A shape that raycasts must not see is passed through.
    high->GetShape(0).SetFlag(kKitShapeDisableRaycasting, true);
    KitRaycastHit hit;
    ASSERT_TRUE(m_Scene->RaycastClosestShape(down, kInfinity, 0xFFFFFFFFu, hit));
    // With high hidden, the ray goes on to the top of middle at y = 2.5.
    EXPECT_EQ(hit.shape, &middle->GetShape(0));
    CollectedHits rest;
    // The mask leaves low and high, and the flag takes high away, so one hit remains.
    EXPECT_EQ(m_Scene->RaycastAllShapes(down, kInfinity, 1u, rest), 1);
    ASSERT_EQ(rest.hits.size(), 1u);
    EXPECT_EQ(rest.hits[0].shape, &low->GetShape(0));
}

TEST_F(KitQueryTest, ArgumentsThatAreNotFiniteAnswerNoHit)
{
    // Reaches from -100 to 100 on each axis. A proper ray down from y = 200 would hit its top, so
    // a miss below comes from the bad argument and not from an empty path.
    Box(KitVec3{}, KitVec3{100, 100, 100});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KitRaycastHit hit;
    CollectedHits all;
    CollectedShapes shapes;
    KitSweepHit sweep;
    EXPECT_FALSE(m_Scene->RaycastAnyShape(KitRay{{nan, 200, 0}, {0, -1, 0}}, kInfinity, ~0u));
    EXPECT_FALSE(m_Scene->RaycastClosestShape(KitRay{{0, 200, 0}, {0, -kInfinity, 0}}, kInfinity, ~0u, hit));
    EXPECT_FALSE(m_Scene->RaycastAnyShape(KitRay{{0, 200, 0}, {0, -1, 0}}, nan, ~0u));
    EXPECT_EQ(m_Scene->RaycastAllShapes(KitRay{{0, kInfinity, 0}, {0, -1, 0}}, kInfinity, ~0u, all), 0);
    EXPECT_EQ(m_Scene->LinearCapsuleSweep({0, 200, 0}, {0, 201, 0}, 1, {0, nan, 0}, ~0u, false, &sweep, 1),
              0);
    EXPECT_EQ(
        m_Scene->LinearCapsuleSweep({0, 200, 0}, {0, 201, 0}, kInfinity, {0, -1, 0}, ~0u, false, &sweep, 1),
        0);
    EXPECT_FALSE(m_Scene->CheckOverlapSphere({0, 0, 0}, nan, ~0u));
    EXPECT_FALSE(m_Scene->CheckOverlapCapsule({0, 0, 0}, {nan, 0, 0}, 1, ~0u));
    EXPECT_EQ(m_Scene->OverlapSphereShapes({kInfinity, 0, 0}, 1, ~0u, shapes), 0);
}

TEST_F(KitQueryTest, TriangleHitsNameTheirFaceAndBarycentricWeights)
{
    KitShapeDesc shape;
    shape.type = kKitShapeTriangleMesh;
    // The fixture keeps the mesh and releases it after the scene, so the test must not release it.
    shape.triangleMesh = TwoTriangles();
    KitActor* actor = StaticActor(shape, KitVec3{0, 1, 0});
    ASSERT_NE(actor, nullptr);
    struct Case
    {
        float x, z;
        // Faces count in the order in which the triangles were given for cooking.
        unsigned face;
        // The first corner takes the rest, 1 - u - v. In the second case that is 0.25, so x =
        // -0.25 - 0.5 + 0.25 = -0.5 and z = -0.25 + 0.5 + 0.25 = 0.5, the point the ray aims at.
        float u, v; // weights of the face's second and third corners
    } const cases[] = {
        // Face 0 is (-1,-1) (1,1) (1,-1): the point is 0.25 a + 0.25 b + 0.5 c.
        {0.5f, -0.5f, 0, 0.25f, 0.5f},
        // Face 1 is (-1,-1) (-1,1) (1,1).
        {-0.5f, 0.5f, 1, 0.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        KitRaycastHit hit;
        ASSERT_TRUE(m_Scene->RaycastClosestShape(KitRay{{c.x, 5, c.z}, {0, -1, 0}}, kInfinity, ~0u, hit));
        EXPECT_EQ(hit.faceID, c.face);
        EXPECT_NEAR(hit.u, c.u, 1e-5f);
        EXPECT_NEAR(hit.v, c.v, 1e-5f);
        EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
        ExpectNear(hit.worldImpact, KitVec3{c.x, 1, c.z}, 1e-4f, "mesh point");
        ExpectNear(hit.worldNormal, KitVec3{0, 1, 0}, 1e-4f, "mesh normal");
        KitRaycastHit own;
        // A ray against the shape alone takes no group mask, and must name the same face as the
        // query through the scene.
        EXPECT_TRUE(actor->GetShape(0).Raycast(KitRay{{c.x, 5, c.z}, {0, -1, 0}}, 10.0f, own));
        EXPECT_EQ(own.faceID, c.face);
    }
}

TEST_F(KitQueryTest, CapsuleSweepsReportTheFractionOfTheMotion)
{
    Box(KitVec3{5, 0, 0}, KitVec3{0.5f, 2, 2});
    KitSweepHit hit;
    // A capsule of radius 0.5 lying along z reaches the face at x = 4.5 after moving 4.
    ASSERT_EQ(m_Scene->LinearCapsuleSweep({0, 0, -0.5f}, {0, 0, 0.5f}, 0.5f, {10, 0, 0}, ~0u, false, &hit, 1),
              1);
    // t is a fraction of the motion, not a length: 4 of 10 gives 0.4.
    EXPECT_NEAR(hit.t * 10.0f, 4.0f, 0.01f);
    EXPECT_NEAR(hit.point.x, 4.5f, 0.01f);
    ExpectNear(hit.normal, KitVec3{-1, 0, 0}, 1e-3f, "sweep normal");
    // A motion of 3.9 brings the capsule's front to 4.4, which is 0.1 short of the face.
    EXPECT_EQ(
        m_Scene->LinearCapsuleSweep({0, 0, -0.5f}, {0, 0, 0.5f}, 0.5f, {3.9f, 0, 0}, ~0u, false, &hit, 1), 0);
    EXPECT_EQ(m_Scene->LinearCapsuleSweep({0, 0, -0.5f}, {0, 0, 0.5f}, 0.5f, {10, 0, 0}, 0u, false, &hit, 1),
              0);
}

TEST_F(KitQueryTest, AllHitSweepsStopAtTheirBufferNearestFirst)
{
    // Two boxes more than the buffer holds. They are half a metre wide and one metre apart, so no
    // two are reached at the same moment.
    for (int i = 0; i < 130; ++i)
        Box(KitVec3{2.0f + float(i), 0, 0}, KitVec3{0.25f, 0.25f, 0.25f});
    std::vector<KitSweepHit> hits(128);
    // Both ends of the capsule coincide, which makes it a sphere of radius 0.1. The result is the
    // number of hits written, not the 130 boxes in the path.
    ASSERT_EQ(
        m_Scene->LinearCapsuleSweep({0, 0, 0}, {0, 0, 0}, 0.1f, {1000, 0, 0}, ~0u, true, hits.data(), 128),
        128);
    // Strictly rising fractions show both the order and that no box is reported twice.
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_LT(hits[i - 1].t, hits[i].t);
    // The first box starts at 1.75, and the sphere touches it 0.1 earlier, at 1.65.
    EXPECT_NEAR(hits[0].t * 1000.0f, 1.65f, 0.01f);
}

TEST_F(KitQueryTest, OverlapsFindTheShapesTheVolumeTouches)
{
    // Spans x = 1 to 2, so from the origin a radius of 1.1 reaches it and 0.9 does not.
    KitActor* near = Box(KitVec3{1.5f, 0, 0}, KitVec3{0.5f, 0.5f, 0.5f});
    Box(KitVec3{5, 0, 0}, KitVec3{0.5f, 0.5f, 0.5f}, 3);
    EXPECT_TRUE(m_Scene->CheckOverlapSphere({0, 0, 0}, 1.1f, ~0u));
    EXPECT_FALSE(m_Scene->CheckOverlapSphere({0, 0, 0}, 0.9f, ~0u));
    EXPECT_FALSE(m_Scene->CheckOverlapSphere({0, 0, 0}, 1.1f, 0u));
    EXPECT_TRUE(m_Scene->CheckOverlapCapsule({0, 0, 0}, {0, 3, 0}, 1.1f, ~0u));
    EXPECT_FALSE(m_Scene->CheckOverlapCapsule({0, 0, 0}, {0, 0, -3}, 0.9f, ~0u));
    CollectedShapes inSphere;
    // The sphere covers x = 1.4 to 4.6 and so cuts into both boxes, the second of which begins at
    // 4.5.
    EXPECT_EQ(m_Scene->OverlapSphereShapes({3, 0, 0}, 1.6f, ~0u, inSphere), 2);
    CollectedShapes groupZero;
    EXPECT_EQ(m_Scene->OverlapSphereShapes({3, 0, 0}, 1.6f, 1u, groupZero), 1);
    ASSERT_EQ(groupZero.shapes.size(), 1u);
    EXPECT_EQ(groupZero.shapes[0], &near->GetShape(0));
}
