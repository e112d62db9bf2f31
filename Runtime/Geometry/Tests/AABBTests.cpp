/*
 * Pins down the behaviour of the two box forms, centre with extent (AABB) and min corner with max
 * corner (MinMaxAABB), and of the free functions that work on them. The simpler tests compare
 * results with values worked out by hand, several of them by looping over a local table of cases.
 * The two transform tests take their inputs from MakeTransformCases and their expected boxes from
 * GLM, which moves the eight corners one by one. The tests share no changeable state of their own,
 * so their order does not matter.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Tests/GeometryTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace geomtest;

namespace
{
// A NaN makes every ordered comparison false, so a check written as "reject when above a limit"
// would let it through. The validity test therefore puts it in both a centre and an extent.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The two GetVertices methods number the corners differently, and code that indexes the corners
// depends on which form it holds. In the AABB order bit 0 of the index picks x, bit 1 picks y and
// bit 2 picks z, so corner 5 (binary 101) is (1.5, 1, 5). The MinMaxAABB order walks round the
// low-z face and then repeats the walk at high z, so corners 2 and 3 are swapped against the AABB
// order, as are 6 and 7.
TEST(AABBTests, VerticesComeInTheDocumentedOrders)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    Vector3f binary[8];
    box.GetVertices(binary);
    const Vector3f expectedBinary[8] = {{0.5f, 1, 1}, {1.5f, 1, 1}, {0.5f, 3, 1}, {1.5f, 3, 1},
                                        {0.5f, 1, 5}, {1.5f, 1, 5}, {0.5f, 3, 5}, {1.5f, 3, 5}};

    // The same box as above in the other form: 1 - 0.5 = 0.5 to 1.5 in x, 1 to 3 in y, 1 to 5 in
    // z. Only the corner order can make the two lists differ.
    MinMaxAABB minMax(Vector3f(0.5f, 1, 1), Vector3f(1.5f, 3, 5));
    Vector3f rings[8];
    minMax.GetVertices(rings);
    const Vector3f expectedRings[8] = {{0.5f, 1, 1}, {1.5f, 1, 1}, {1.5f, 3, 1}, {0.5f, 3, 1},
                                       {0.5f, 1, 5}, {1.5f, 1, 5}, {1.5f, 3, 5}, {0.5f, 3, 5}};
    for (int i = 0; i < 8; i++)
    {
        EXPECT_EQ(binary[i], expectedBinary[i]) << "AABB corner " << i;
        EXPECT_EQ(rings[i], expectedRings[i]) << "MinMaxAABB corner " << i;
    }
}

// The centre is half the sum of the corners and the extent half their difference, so z from -6 to
// -2 gives centre -4 and extent 2. These values are exact in binary floating point, which is why
// the round trip can be compared with EXPECT_EQ.
TEST(AABBTests, ConversionsBetweenTheTwoForms)
{
    MinMaxAABB minMax(Vector3f(-1, 2, -6), Vector3f(3, 4, -2));
    AABB box(minMax);
    EXPECT_EQ(box.m_Center, Vector3f(1, 3, -4));
    EXPECT_EQ(box.m_Extent, Vector3f(2, 1, 2));
    MinMaxAABB back(box);
    EXPECT_EQ(back.m_Min, minMax.m_Min);
    EXPECT_EQ(back.m_Max, minMax.m_Max);
}

TEST(AABBTests, IsInsideIncludesTheSurface)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    const AABB point(Vector3f(5, 5, 5), Vector3f(0, 0, 0));
    struct Case
    {
        const AABB* box;
        Vector3f point;
        bool inside;
    } cases[] = {
        {&box, {0, 0, 0}, true},        {&box, {1, 0, 0}, true}, // on a face
        {&box, {-1, -2, -3}, true},     {&box, {1, 2, 3}, true}, // on corners
        {&box, {1.0001f, 0, 0}, false}, {&box, {0, 0, -3.01f}, false},
        {&point, {5, 5, 5}, true},      {&point, {5, 5, 5.0001f}, false}, // zero-size box
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.box->IsInside(c.point), c.inside) << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

TEST(AABBTests, EncapsulateGrowsOnlyWhereThePointIsOutside)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    box.Encapsulate(Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(box.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(1, 1, 1));
    // The point lies beyond the box at +x and -y only, so just those two sides move. The centre
    // has to shift as well, to (1, -0.5, 0) with extent (2, 1.5, 1), which is why the result is
    // checked through GetMin and GetMax.
    box.Encapsulate(Vector3f(3, -2, 0));
    EXPECT_EQ(box.GetMin(), Vector3f(-1, -2, -1));
    EXPECT_EQ(box.GetMax(), Vector3f(3, 1, 1));

    // A default MinMaxAABB is empty, so the first box taken in becomes the bounds without the
    // origin or any other point being mixed in.
    MinMaxAABB grown;
    grown.Encapsulate(AABB(Vector3f(1, 1, 1), Vector3f(1, 2, 3)));
    EXPECT_EQ(grown.m_Min, Vector3f(0, -1, -2));
    EXPECT_EQ(grown.m_Max, Vector3f(2, 3, 4));
}

// A box counts as empty only when its min is +infinity on all three axes or its max is -infinity
// on all three. IsValid is no test for ordered corners or for finite ones, as the last and the
// fourth case show.
TEST(AABBTests, MinMaxValidityFollowsWhatWasTakenIn)
{
    const float inf = Vector3f::infinity;
    struct Case
    {
        Vector3f min, max;
        bool valid;
    } cases[] = {
        {{inf, inf, inf}, {-inf, -inf, -inf}, false}, // just initialised
        {{inf, inf, inf}, {1, 1, 1}, false},          // min all +infinity
        {{0, 0, 0}, {-inf, -inf, -inf}, false},       // max all -infinity
        {{inf, 0, inf}, {-inf, -inf, 1}, true},       // only some components infinite
        {{0, 0, 0}, {0, 0, 0}, true},                 // one point
        {{1, 1, 1}, {0, 0, 0}, true},                 // inverted but finite: not the empty marker
    };
    for (const Case& c : cases)
        EXPECT_EQ(MinMaxAABB(c.min, c.max).IsValid(), c.valid);

    MinMaxAABB box;
    EXPECT_FALSE(box.IsValid());
    box.Encapsulate(Vector3f(2, 3, 4));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.m_Min, Vector3f(2, 3, 4));
    EXPECT_EQ(box.m_Max, Vector3f(2, 3, 4));
    // Init returns a used box to the empty state, so it can be filled again without keeping the
    // old bounds.
    box.Init();
    EXPECT_FALSE(box.IsValid());
}

TEST(AABBTests, CombineTakesOnlyTheValidBoxes)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-2, 0.5f, 0.5f), Vector3f(-1, 3, 0.75f));
    const MinMaxAABB empty;
    struct Case
    {
        // The table refers to the boxes declared above and does not copy them, so they must
        // outlive it.
        const MinMaxAABB& a;
        const MinMaxAABB& b;
        bool valid;
        Vector3f min, max;
    } cases[] = {
        {a, b, true, {-2, 0, 0}, {1, 3, 1}},
        {a, empty, true, {0, 0, 0}, {1, 1, 1}},
        {empty, b, true, {-2, 0.5f, 0.5f}, {-1, 3, 0.75f}},
        {empty, empty, false, Vector3f::infinityVec, -Vector3f::infinityVec},
    };
    for (const Case& c : cases)
    {
        // The output starts as a point at 9, outside both inputs. If the function grew the output
        // instead of overwriting it, a max of 9 would show up in the result.
        MinMaxAABB out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
        CombineMinMaxAABB(out, c.a, c.b);
        EXPECT_EQ(out.IsValid(), c.valid);
        EXPECT_EQ(out.m_Min, c.min);
        EXPECT_EQ(out.m_Max, c.max);
    }

    // Calls that accumulate into one box rely on this: writing the min early must not disturb
    // input that is still to be read.
    MinMaxAABB inPlace = a; // the output may be one of the inputs
    CombineMinMaxAABB(inPlace, inPlace, b);
    EXPECT_EQ(inPlace.m_Min, Vector3f(-2, 0, 0));
    EXPECT_EQ(inPlace.m_Max, Vector3f(1, 3, 1));
}

// Validity looks at the stored centre and extent, not at the corners derived from them. In the
// third case 1e38 + 3e38 exceeds the largest float, about 3.4e38, so the max corner would
// overflow, yet the box is valid.
TEST(AABBTests, IsValidMeansAllSixFloatsFinite)
{
    const float inf = Vector3f::infinity;
    struct Case
    {
        AABB box;
        bool valid;
    } cases[] = {
        {AABB(Vector3f(1, 2, 3), Vector3f(0, 0, 0)), true},
        {AABB::zero, true},
        {AABB(Vector3f(1e38f, -1e38f, 0), Vector3f(3e38f, 0, 0)), true},
        {AABB(Vector3f(inf, 0, 0), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(0, 0, 0), Vector3f(1, -inf, 1)), false},
        {AABB(Vector3f(0, 0, kNaN), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(0, 0, 0), Vector3f(kNaN, 1, 1)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.box.IsValid(), c.valid);
}

// The closest point is the query point clamped to the box on each axis. For (-1, -3, -5) that
// gives (0, -1, -2), with offsets 1, 2 and 3 and a squared distance of 14. A point inside is its
// own closest point, at distance 0.
TEST(AABBTests, ClosestPointAndSquaredDistance)
{
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3)); // x 0..2, y -1..3, z -2..4
    struct Case
    {
        Vector3f point;
        Vector3f closest;
        float sqrDistance;
    } cases[] = {
        {{1, 1, 1}, {1, 1, 1}, 0},              // inside: itself
        {{2, 3, 4}, {2, 3, 4}, 0},              // on a corner
        {{5, 1, 1}, {2, 1, 1}, 9},              // facing an x face
        {{1, -4, 0}, {1, -1, 0}, 9},            // facing a y face
        {{3, 5, 0}, {2, 3, 0}, 1 + 4},          // facing an edge
        {{-1, -3, -5}, {0, -1, -2}, 1 + 4 + 9}, // facing a corner
    };
    for (const Case& c : cases)
    {
        Vector3f closest;
        // No squared distance is negative, so an output left unwritten fails the comparison, even
        // in the cases that expect 0.
        float sqrDistance = -1;
        ClosestPointOnAABB(c.point, box, closest, sqrDistance);
        EXPECT_EQ(closest, c.closest);
        EXPECT_FLOAT_EQ(sqrDistance, c.sqrDistance);
        EXPECT_FLOAT_EQ(SqrDistancePointAABB(c.point, box), c.sqrDistance);
    }
}

// ---- Box transforms against GLM: the transformed box is the box around the transformed corners --------

struct TransformCase
{
    AABB box;
    Vector3f position;
    Quaternionf rotation;
    // Read by the matrix test only; the position and rotation test ignores it.
    Vector3f scale;
};

std::vector<TransformCase> MakeTransformCases()
{
    RandomInputs random(1160);
    std::vector<TransformCase> cases;
    for (int i = 0; i < 24; i++)
    {
        TransformCase c;
        // The extent is drawn from 0 upwards because a negative one would turn the box inside out.
        // Expected boxes are computed from the same case, so no test depends on the particular
        // numbers drawn.
        c.box = AABB(random.Vector(-5, 5), random.Vector(0, 3));
        c.position = random.Vector(-10, 10);
        c.rotation = random.UnitQuaternion();
        c.scale = random.Vector(-2, 2); // negative scales mirror
        cases.push_back(c);
    }
    // Degenerate boxes: a point and a flat box.
    cases.push_back({AABB(Vector3f(1, 2, 3), Vector3f(0, 0, 0)), Vector3f(1, 0, 0),
                     Quaternionf(0, 0.70710677f, 0, 0.70710677f), Vector3f(2, 2, 2)});
    // With zero extent in y, any thickness the result has in y must come from the rotation mixing
    // in another axis.
    cases.push_back({AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 2)), Vector3f(0, 0, 0),
                     Quaternionf(0.38268343f, 0, 0, 0.92387953f), Vector3f(1, 1, 1)});
    return cases;
}

TEST(AABBTests, TransformByMatrixMatchesGlmCorners)
{
    for (const TransformCase& c : MakeTransformCases())
    {
        // GLM multiplies column vectors, so the rightmost factor acts first: scale, then rotation,
        // then translation. The w of 1 below makes the translation apply to the corners.
        glm::mat4 trs = glm::translate(glm::mat4(1.0f), ToGlm(c.position)) *
                        glm::mat4_cast(ToGlm(c.rotation)) * glm::scale(glm::mat4(1.0f), ToGlm(c.scale));
        MinMaxAABB expected = GlmBoundsOfCorners(c.box, [&](const glm::vec3& p)
                                                 { return glm::vec3(trs * glm::vec4(p, 1.0f)); });
        Matrix4x4f matrix = mathtest::FromGlm(trs);

        // Both functions must give the same box, so each is held against the same reference rather
        // than against the other.
        AABB byMatrix, slow;
        TransformAABBByMatrix(c.box, matrix, byMatrix);
        TransformAABBSlow(c.box, matrix, slow);
        EXPECT_TRUE(SameBox(byMatrix, expected));
        EXPECT_TRUE(SameBox(slow, expected));

        AABB inPlace = c.box; // the output may be the input
        TransformAABBByMatrix(inPlace, matrix, inPlace);
        EXPECT_TRUE(SameBox(inPlace, expected));
    }
}

TEST(AABBTests, TransformByPositionRotationMatchesGlmCorners)
{
    for (const TransformCase& c : MakeTransformCases())
    {
        glm::quat q = ToGlm(c.rotation);
        glm::vec3 p = ToGlm(c.position);
        MinMaxAABB forward =
            GlmBoundsOfCorners(c.box, [&](const glm::vec3& v) { return glm::rotate(q, v) + p; });
        // The inverse undoes the steps in reverse order: the position is subtracted before the
        // rotation is turned back. Swapping the two would give a different box whenever both are
        // present.
        MinMaxAABB inverse = GlmBoundsOfCorners(c.box, [&](const glm::vec3& v)
                                                { return glm::rotate(glm::inverse(q), v - p); });

        AABB out;
        TransformAABBByPositionRotation(c.box, c.position, c.rotation, out);
        EXPECT_TRUE(SameBox(out, forward));
        InverseTransformAABBByPositionRotation(c.box, c.position, c.rotation, out);
        EXPECT_TRUE(SameBox(out, inverse));

        AABB inPlace = c.box;
        TransformAABBByPositionRotation(inPlace, c.position, c.rotation, inPlace);
        InverseTransformAABBByPositionRotation(inPlace, c.position, c.rotation, inPlace);
        // There and back holds the original box (a rotated box's box is larger unless axis-aligned).
        EXPECT_TRUE(Near(inPlace.m_Center, c.box.m_Center, 1e-4f));
        // The extents are only bounded from below, since each transform boxes an already enlarged
        // box. An extent of 1 in x and y turned 45 degrees about z becomes 1.414, and turning that
        // back gives 2, not 1.
        for (int axis = 0; axis < 3; axis++)
            EXPECT_GE(inPlace.m_Extent[axis], c.box.m_Extent[axis] - 1e-4f);
    }
}
} // namespace
