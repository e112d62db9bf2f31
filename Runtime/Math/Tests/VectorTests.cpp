// Vector functions: normalization, orthonormal frames, moving and turning towards a target.

#include "Runtime/Math/Tests/GlmReference.h"

using namespace mathtest;

namespace
{
// Sine and cosine of 45 degrees, the components expected when a unit axis is turned by an eighth
// of a circle.
const float kRootHalf = std::sqrt(0.5f);

// Each function is compared with its glm counterpart on the same random pair, so no expected
// values are written by hand. The components span both signs, which Abs and the min and max
// functions need to be exercised.
TEST(Vector3, BasicOperationsMatchReference)
{
    RandomInputs random(31);
    for (int i = 0; i < 100; ++i)
    {
        Vector3f a = random.Vector(-10.0f, 10.0f);
        Vector3f b = random.Vector(-10.0f, 10.0f);
        EXPECT_TRUE(Near(Cross(a, b), glm::cross(ToGlm(a), ToGlm(b))));
        EXPECT_TRUE(Near(Dot(a, b), glm::dot(ToGlm(a), ToGlm(b))));
        EXPECT_TRUE(Near(Magnitude(a), glm::length(ToGlm(a))));
        EXPECT_TRUE(Near(Normalize(a), glm::normalize(ToGlm(a))));
        EXPECT_TRUE(Near(Lerp(a, b, 0.3f), glm::mix(ToGlm(a), ToGlm(b), 0.3f)));
        EXPECT_TRUE(Near(MinVector3f(a, b), glm::min(ToGlm(a), ToGlm(b))));
        EXPECT_TRUE(Near(MaxVector3f(a, b), glm::max(ToGlm(a), ToGlm(b))));
        EXPECT_TRUE(Near(Abs(a), glm::abs(ToGlm(a))));
    }
}

TEST(Vector3, ConstantsAreReadyBeforeStartUp)
{
    // A static_assert accepts only constant expressions, so the build itself breaks if these
    // constants ever need run-time initialization.
    static_assert(Vector3f::zero.x == 0.0f && Vector3f::one.z == 1.0f, "constant-initialized");
    static_assert(Vector3f::epsilon == 0.00001f, "the zero-length threshold");
    // Infinity is checked at run time because std::isinf is not usable as a constant expression
    // here; the sign test rules out minus infinity.
    EXPECT_TRUE(std::isinf(Vector3f::infinityVec.x) && Vector3f::infinityVec.x > 0.0f);
    EXPECT_EQ(Vector3f::infinity, Vector3f::infinityVec.y);
}

// Separates the two policies for short vectors. (0, 0, 0.000001) has length 1e-6, below the 1e-5
// threshold: SafeNormalize returns zero, while NormalizeZeroSafe still scales it up to (0, 0, 1).
TEST(Vector3, SafeNormalizations)
{
    struct Case
    {
        Vector3f input;
        glm::vec3 safe, zeroSafe;
    };
    const Case cases[] = {
        {Vector3f(3, 4, 0), glm::vec3(0.6f, 0.8f, 0), glm::vec3(0.6f, 0.8f, 0)},
        {Vector3f(0, 0, 0.000001f), glm::vec3(0), glm::vec3(0, 0, 1)}, // only an exact zero stays zero
        {Vector3f(0, 0.00001f, 0), glm::vec3(0), glm::vec3(0, 1, 0)},  // "not above" epsilon
        {Vector3f(0, 0, 0), glm::vec3(0), glm::vec3(0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Near(SafeNormalize(c.input), c.safe));
        EXPECT_TRUE(Near(NormalizeZeroSafe(c.input), c.zeroSafe));
    }
}

TEST(Vector3, OrthoNormalVectorIsUnitAndPerpendicular)
{
    // Here |n.z| = 1 selects the y-z branch: k = 1 and the result is (0, -n.z, n.y) = (0, -1, 0).
    // The sign matters, since other tests expect this exact vector.
    EXPECT_TRUE(Near(OrthoNormalVector(Vector3f(0, 0, 1)), glm::vec3(0, -1, 0)));
    // With n.z = 0 the x-y branch is taken and (-n.y, n.x, 0) gives (0, 1, 0).
    EXPECT_TRUE(Near(OrthoNormalVector(Vector3f(1, 0, 0)), glm::vec3(0, 1, 0)));
    RandomInputs random(32);
    for (int i = 0; i < 100; ++i)
    {
        // These inputs are not normalized: the result must have unit length whatever the length of
        // n.
        Vector3f n = random.Vector(-3.0f, 3.0f);
        Vector3f p = OrthoNormalVector(n);
        EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(p, n), 0.0f, 1e-5f);
    }
}

TEST(Vector3, OrthoNormalizeBuildsAFrameWithFallbacks)
{
    struct Case
    {
        Vector3f a, b, c;
        glm::vec3 expectedA, expectedB, expectedC;
    };
    // In the first row b = (1, 3, 0) loses its x part and becomes (0, 1, 0), and c = (1, 1, 5)
    // loses x and y and becomes (0, 0, 1). In the last row c = (0, 2, 2) is used up by a and b, so
    // a x b = (1, 0, 0) replaces it.
    const Case cases[] = {
        {Vector3f(2, 0, 0), Vector3f(1, 3, 0), Vector3f(1, 1, 5), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0),
         glm::vec3(0, 0, 1)},
        // a too short: the x axis; b along a: OrthoNormalVector(a); c in their plane: a x b.
        {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(1, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0),
         glm::vec3(0, 0, 1)},
        {Vector3f(0, 0, 3), Vector3f(0, 0, -1), Vector3f(0, 2, 2), glm::vec3(0, 0, 1), glm::vec3(0, -1, 0),
         glm::vec3(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // OrthoNormalize writes through its references, so each call works on copies of the
        // constant case.
        Vector3f a = c.a, b = c.b, third = c.c;
        OrthoNormalize(a, b, third);
        EXPECT_TRUE(Near(a, c.expectedA));
        EXPECT_TRUE(Near(b, c.expectedB));
        EXPECT_TRUE(Near(third, c.expectedC));

        // The two-vector overload has its own body. Comparing exactly, not with Near, ties it to
        // the same a and b as the three-vector one, fallbacks included.
        Vector3f a2 = c.a, b2 = c.b;
        OrthoNormalize(a2, b2);
        EXPECT_EQ(a2, a);
        EXPECT_EQ(b2, b);
    }

    RandomInputs random(33);
    for (int i = 0; i < 100; ++i)
    {
        // The filter below drops a triple when c is within about 6 degrees of the plane of a and b
        // (sine under 0.1). Parallel a and b are dropped too, because SafeNormalize then returns
        // zero and the dot product is 0.
        Vector3f a = random.Vector(-3.0f, 3.0f), b = random.Vector(-3.0f, 3.0f),
                 c = random.Vector(-3.0f, 3.0f);
        // One Gram-Schmidt pass loses digits when c lies almost in the plane of a and b; those inputs
        // test float cancellation, not the function.
        if (std::fabs(Dot(SafeNormalize(Cross(a, b)), c)) < 0.1f * Magnitude(c))
            continue;
        // Saved because the call overwrites a, whose direction must survive: only b and c are bent
        // to fit.
        Vector3f originalA = a;
        OrthoNormalize(a, b, c);
        EXPECT_TRUE(Near(a, glm::normalize(ToGlm(originalA))));
        EXPECT_NEAR(Dot(a, b), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(a, c), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(b, c), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(b), 1.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(c), 1.0f, 1e-5f);
    }
}

TEST(Vector3, NormalizeRobustSurvivesExtremeMagnitudes)
{
    struct Case
    {
        Vector3f input;
        glm::vec3 expected;
        float invLength;
    };
    // First row: the largest magnitude is 4e30, the scaled vector (0.75, 0, -1) has length 1.25,
    // and dividing gives (0.6, 0, -0.8) with an inverse length of 0.8 / 4e30 = 1 / 5e30.
    const Case cases[] = {
        {Vector3f(3e30f, 0, -4e30f), glm::vec3(0.6f, 0, -0.8f), 1.0f / 5e30f}, // squares would overflow
        {Vector3f(-4, 0.000001f, 3), glm::vec3(-0.8f, 0, 0.6f), 0.2f},         // tiny components count as 0
        {Vector3f(0.000003f, 0, -0.000009f), glm::vec3(0, 1, 0), 0.0f},        // nothing left
        {Vector3f(0, 0, 0), glm::vec3(0, 1, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a path that forgets to write the output fails the
        // test.
        float invLength = -1.0f;
        EXPECT_TRUE(Near(NormalizeRobust(c.input, invLength), c.expected));
        EXPECT_TRUE(Near(invLength, c.invLength)) << invLength;
    }
}

TEST(Vector3, MoveTowards)
{
    struct Case
    {
        Vector3f current, target;
        float maxDelta;
        glm::vec3 expected;
    };
    // In the fourth row the distance is 5 and the step 2.5, so half of (0, 3, 4) is covered. The
    // third row has a step equal to the distance, which must land on the target.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(10, 0, 0), 3.0f, glm::vec3(3, 0, 0)},
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), 10.0f, glm::vec3(3, 4, 0)}, // within reach: target
        {Vector3f(1, 1, 1), Vector3f(1, 1, 4), 3.0f, glm::vec3(1, 1, 4)},  // exactly in reach
        {Vector3f(0, 0, 0), Vector3f(0, 3, 4), 2.5f, glm::vec3(0, 1.5f, 2)},
        {Vector3f(1, 2, 3), Vector3f(1, 2, 3.000001f), -1.0f, glm::vec3(1, 2, 3)}, // no distance: current
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(MoveTowards(c.current, c.target, c.maxDelta), c.expected));
}

TEST(Vector3, RotateTowardsTurnsByAtMostMaxRadians)
{
    struct Case
    {
        Vector3f current, target;
        float maxRadians, maxMagnitude;
        glm::vec3 expected;
    };
    // Angle and length change independently. In the second row the gap is only pi/2, so the turn
    // stops there although pi is allowed, and the length goes from 1 towards 3 by 1, giving 2. In
    // the third row the length shrinks from 2 by 0.5 to 1.5.
    const Case cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), kPI / 4, 0.0f, glm::vec3(kRootHalf, kRootHalf, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 3, 0), kPI, 1.0f, glm::vec3(0, 2, 0)}, // angle capped by the gap
        {Vector3f(2, 0, 0), Vector3f(0, 0, 1), kPI / 2, 0.5f, glm::vec3(0, 0, 1.5f)},
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), kPI / 2, 0.0f, glm::vec3(0, 0, -1)}, // opposite: about y
        {Vector3f(1, 0, 0), Vector3f(3, 0, 0), 1.0f, 1.0f, glm::vec3(2, 0, 0)},      // parallel: move
        {Vector3f(0, 0, 0), Vector3f(0, 0, 5), 1.0f, 2.0f, glm::vec3(0, 0, 2)},      // zero length: move
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude), c.expected));
}

TEST(Vector3, SlerpInterpolatesDirectionAndLength)
{
    struct Case
    {
        Vector3f a, b;
        float t;
        glm::vec3 expected;
    };
    // In the first row half of the 90 degree gap gives the 45 degree direction, and the length
    // halfway between 1 and 2 is 1.5. The second row checks that t = 1 reaches b in both direction
    // and length.
    const Case cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f, glm::vec3(1.5f * kRootHalf, 1.5f * kRootHalf, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 2, 0), 1.0f, glm::vec3(0, 2, 0)},
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f, glm::vec3(0, 0, -1)}, // opposite: about y by pi/2
        {Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f, glm::vec3(2, 0, 0)},   // parallel: linear
        {Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f, glm::vec3(0, 1, 0)},  // zero length: linear
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Slerp(c.a, c.b, c.t), c.expected));
}
} // namespace
