// Quaternions and rotations against GLM, plus the engine's own conventions (Euler order, wrapping,
// thresholds) where GLM has no counterpart.

#include "Runtime/Math/Tests/GlmReference.h"

using namespace mathtest;

namespace
{
// The engine's Euler order built independently: turn about z, then x, then y.
glm::quat ReferenceEuler(const Vector3f& e)
{
    // A quaternion product applies its right factor first, so the z turn stands last in the
    // expression.
    return glm::angleAxis(e.y, glm::vec3(0, 1, 0)) * glm::angleAxis(e.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(e.z, glm::vec3(0, 0, 1));
}

TEST(Quaternion, ProductAndRotationMatchReference)
{
    RandomInputs random(11);
    for (int i = 0; i < 200; ++i)
    {
        Quaternionf a = random.UnitQuaternion();
        Quaternionf b = random.UnitQuaternion();
        Vector3f v = random.Vector(-10.0f, 10.0f);

        EXPECT_TRUE(Near(a * b, ToGlm(a) * ToGlm(b)));
        EXPECT_TRUE(Near(RotateVectorByQuaternion(a, v), ToGlm(a) * ToGlm(v)));

        // The in-place form must give exactly the same floats as the plain product, so this
        // comparison has no tolerance.
        Quaternionf inPlace = a;
        inPlace *= b;
        EXPECT_EQ(inPlace, a * b);
    }
}

// Here both operands are the same object. An in-place product that stored x before it had finished
// reading the right operand would mix old and new components.
TEST(Quaternion, InPlaceProductWithItselfSquares)
{
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    // Taken before the multiplication, since q is overwritten by it.
    glm::quat expected = ToGlm(q) * ToGlm(q);
    q *= q;
    EXPECT_TRUE(Near(q, expected));
}

// For a unit quaternion the conjugate is the inverse, so turning by q and then by its conjugate
// must return the starting vector.
TEST(Quaternion, ConjugateUndoesTheRotation)
{
    RandomInputs random(12);
    for (int i = 0; i < 50; ++i)
    {
        Quaternionf q = random.UnitQuaternion();
        Vector3f v = random.Vector(-5.0f, 5.0f);
        EXPECT_TRUE(Near(RotateVectorByQuaternion(Conjugate(q), RotateVectorByQuaternion(q, v)), ToGlm(v)));
    }
}

TEST(Quaternion, SafeNormalizeGivesIdentityForTinyQuaternions)
{
    // Its length is 2e-6: short enough for SafeNormalize to fall back to the identity, while
    // Normalize still divides and gets 0.5 in each component.
    Quaternionf tiny(0.000001f, 0.000001f, 0.000001f, 0.000001f);
    EXPECT_EQ(SafeNormalize(tiny), Quaternionf::identity());
    EXPECT_TRUE(Near(Normalize(tiny), glm::quat(0.5f, 0.5f, 0.5f, 0.5f)));
    // The length is 5, so z = 0.6 and w = 0.8. The glm::quat constructor takes w first, unlike
    // Quaternionf.
    EXPECT_TRUE(Near(SafeNormalize(Quaternionf(0, 0, 3, 4)), glm::quat(0.8f, 0, 0, 0.6f)));
}

TEST(Quaternion, SlerpMatchesReferenceOnLongArcs)
{
    RandomInputs random(13);
    int compared = 0;
    for (int i = 0; i < 400; ++i)
    {
        Quaternionf a = random.UnitQuaternion();
        Quaternionf b = random.UnitQuaternion();
        float t = random.Uniform(0.0f, 1.0f);
        // The absolute value is needed because b and -b are the same rotation, so a dot product
        // near -1 is a short arc too.
        if (std::fabs(Dot(a, b)) >= 0.95f)
            continue; // short arcs take the normalized blend, checked below
        EXPECT_TRUE(Near(Slerp(a, b, t), glm::slerp(ToGlm(a), ToGlm(b), t), 2e-5f));
        ++compared;
    }
    // Guards the filter above: if it skipped too many of the 400 pairs, the test would pass while
    // comparing little.
    EXPECT_GT(compared, 300);
}

TEST(Quaternion, ShortArcsTakeTheNormalizedBlend)
{
    Quaternionf a = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f));
    Quaternionf b = EulerToQuaternion(Vector3f(0.15f, 0.25f, 0.2f));
    // Confirms that the chosen angles are on the blend side of the threshold. A dot product of
    // 0.95 is a half angle of about 18 degrees, so the two rotations differ by at most about 36
    // degrees.
    ASSERT_GE(Dot(a, b), 0.95f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        // The blend is linear in the components and then scaled back to unit length, so its
        // turning speed is not quite constant, unlike a true slerp.
        glm::quat expected = glm::normalize(ToGlm(a) + (ToGlm(b) - ToGlm(a)) * t);
        EXPECT_TRUE(Near(Slerp(a, b, t), expected)) << t;
        EXPECT_TRUE(Near(Lerp(a, b, t), expected)) << t;
        // The opposite sign of b is the same rotation: both blends take the shorter arc.
        EXPECT_TRUE(Near(Slerp(a, -b, t), expected)) << t;
        EXPECT_TRUE(Near(Lerp(a, -b, t), expected)) << t;
    }
}

// The dot product of q and -q is -1. Without flipping one sign, a linear blend would pass through
// the zero quaternion at t = 0.5, which has no direction to normalise.
TEST(Quaternion, SlerpOfOppositeSignsStaysPut)
{
    Quaternionf q = EulerToQuaternion(Vector3f(0.4f, 1.1f, -0.7f));
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_TRUE(Near(Slerp(q, -q, t), ToGlm(q))) << t;
}

TEST(EulerToQuaternion, TurnsAboutZThenXThenY)
{
    RandomInputs random(14);
    for (int i = 0; i < 200; ++i)
    {
        Vector3f euler = random.Vector(-2.0f * kPI, 2.0f * kPI);
        EXPECT_TRUE(Near(EulerToQuaternion(euler), ReferenceEuler(euler)));
    }

    // Each axis alone.
    struct Case
    {
        Vector3f euler, input;
        glm::vec3 expected;
    };
    // The first three cases fix the turning sense: a positive quarter turn about y takes z to x,
    // one about x takes y to z, and one about z takes x to y.
    const Case cases[] = {
        {Vector3f(0, kHalfPI, 0), Vector3f(0, 0, 1), glm::vec3(1, 0, 0)},
        {Vector3f(kHalfPI, 0, 0), Vector3f(0, 1, 0), glm::vec3(0, 0, 1)},
        {Vector3f(0, 0, kHalfPI), Vector3f(1, 0, 0), glm::vec3(0, 1, 0)},
        // Pairs of axes, each giving a different answer in the other order.
        // z before x: (1, 0, 0) -> (0, 1, 0) -> (0, 0, 1); x first would leave (0, 1, 0).
        {Vector3f(kHalfPI, 0, kHalfPI), Vector3f(1, 0, 0), glm::vec3(0, 0, 1)},
        // z before y: (1, 0, 0) -> (0, 1, 0), kept by y; y first would give (0, 0, -1).
        {Vector3f(0, kHalfPI, kHalfPI), Vector3f(1, 0, 0), glm::vec3(0, 1, 0)},
        // x before y: (0, 0, 1) -> (0, -1, 0), kept by y; y first would give (1, 0, 0).
        {Vector3f(kHalfPI, kHalfPI, 0), Vector3f(0, 0, 1), glm::vec3(0, -1, 0)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(RotateVectorByQuaternion(EulerToQuaternion(c.euler), c.input), c.expected));
}

TEST(QuaternionToEuler, InvertsEulerToQuaternionAwayFromPoles)
{
    RandomInputs random(15);
    for (int i = 0; i < 300; ++i)
    {
        // The x angle stays within 1.5, short of the pole at pi / 2 = 1.5708, where y and z can no
        // longer be told apart.
        Vector3f euler(random.Uniform(-1.5f, 1.5f), random.Uniform(-kPI, kPI), random.Uniform(-kPI, kPI));
        Quaternionf q = EulerToQuaternion(euler);
        Vector3f back = QuaternionToEuler(q);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Angles are wrapped with a margin of 0.0001 at both ends, so a result just below zero
            // is allowed and is not turned into almost a full turn.
            EXPECT_GE(back[axis], -0.0001f);
            EXPECT_LE(back[axis], kTwoPI - 0.0001f);
        }
        // The angles themselves may differ from the input by a full turn: -0.5 comes back as about
        // 5.783. A full turn on one axis also flips the quaternion's sign, so the rotations are
        // compared and not the components.
        EXPECT_TRUE(SameRotation(EulerToQuaternion(back), ToGlm(q), 2e-5f));
    }
}

TEST(QuaternionToEuler, WrapsIntoZeroToTwoPi)
{
    Vector3f quarterY = QuaternionToEuler(EulerToQuaternion(Vector3f(0, kHalfPI, 0)));
    EXPECT_TRUE(Near(quarterY, glm::vec3(0, kHalfPI, 0)));

    // Minus 10 degrees comes back as 350 degrees, about 6.109 radians.
    Vector3f minusTenAboutZ = QuaternionToEuler(EulerToQuaternion(Vector3f(0, 0, Deg2Rad(-10.0f))));
    EXPECT_TRUE(Near(minusTenAboutZ, glm::vec3(0, 0, kTwoPI - Deg2Rad(10.0f))));
}

TEST(MatrixToEuler, ReportsThePoles)
{
    struct Case
    {
        float pitch;
        // The expected result of MatrixToEuler, which also decides whether the input matrix gets a
        // z turn.
        bool regular;
        float expectedX;
    };
    const Case cases[] = {
        {0.3f, true, 0.3f},
        {kHalfPI, false, kHalfPI},           // m(1, 2) = -1
        {-kHalfPI, false, kTwoPI - kHalfPI}, // -pi/2 wrapped
        {1.5f, true, 1.5f},                  // sin(1.5) = 0.9975 < 0.999
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(EulerToQuaternion(Vector3f(c.pitch, 0.7f, c.regular ? 0.2f : 0.0f)), m);
        Vector3f euler;
        // A false result marks a pole but is no failure to convert: the angles are still filled in
        // and are checked below.
        EXPECT_EQ(MatrixToEuler(m, euler), c.regular) << c.pitch;
        EXPECT_TRUE(Near(euler.x, c.expectedX, 1e-4f)) << c.pitch;
        if (!c.regular)
        {
            EXPECT_EQ(euler.z, 0.0f);
            // At a pole only y + z is defined; with z = 0 y carries the whole heading.
            Quaternionf rebuilt = EulerToQuaternion(euler);
            // Three different non-zero components, so a turn about any of the axes moves the
            // probe.
            Vector3f probe(0.3f, -0.4f, 0.5f);
            EXPECT_TRUE(
                Near(RotateVectorByQuaternion(rebuilt, probe), ToGlm(m.MultiplyVector3(probe)), 1e-3f));
        }
    }
}

TEST(WrapEulerAngles, AddsOrSubtractsTwoPiOnce)
{
    // With the 2 pi step, -0.5 becomes about 5.783 and 7 becomes about 0.717.
    Vector3f e(-0.5f, 7.0f, -0.00005f);
    WrapEulerAngles(e);
    EXPECT_FLOAT_EQ(e.x, kTwoPI - 0.5f);
    EXPECT_FLOAT_EQ(e.y, 7.0f - kTwoPI);
    EXPECT_EQ(e.z, -0.00005f); // inside the margin: kept

    // Only one turn is added or taken away, so -20 ends at about -13.72, still out of range.
    // Angles more than a turn outside the range are not fully wrapped.
    Vector3f far(-20.0f, 20.0f, kTwoPI);
    WrapEulerAngles(far);
    EXPECT_FLOAT_EQ(far.x, -20.0f + kTwoPI);
    EXPECT_FLOAT_EQ(far.y, 20.0f - kTwoPI);
    EXPECT_NEAR(far.z, 0.0f, 1e-6f);
}

TEST(QuaternionMatrix, ConversionsMatchReference)
{
    RandomInputs random(16);
    for (int i = 0; i < 200; ++i)
    {
        Quaternionf q = random.UnitQuaternion();
        Matrix3x3f m3;
        QuaternionToMatrix3x3(q, m3);
        EXPECT_TRUE(Near(m3, glm::mat3_cast(ToGlm(q))));
        Matrix4x4f m4;
        QuaternionToMatrix4x4(q, m4);
        EXPECT_TRUE(Near(m4, glm::mat4_cast(ToGlm(q))));

        Quaternionf back;
        MatrixToQuaternion(m3, back);
        // A matrix does not record the sign of its quaternion, so back may be q or -q, and both
        // must be accepted.
        EXPECT_TRUE(SameRotation(back, ToGlm(q)));
        EXPECT_TRUE(SameRotation(back, glm::quat_cast(glm::mat3_cast(ToGlm(q)))));
    }
}

TEST(QuaternionMatrix, MatrixToQuaternionCoversEveryBranch)
{
    // Half turns have trace -1 and pick the largest diagonal element; a tie keeps the earlier index.
    const float h = std::sqrt(0.5f);
    // The identity has trace 3 and takes the positive-trace path. The entries with two equal
    // components h make the ties: x with y, y with z, and x with z. The last entry has a small w,
    // so its trace is about -0.95 and the diagonal path also has to recover a non-zero w.
    const Quaternionf cases[] = {
        Quaternionf(0, 0, 0, 1),  Quaternionf(1, 0, 0, 0),
        Quaternionf(0, 1, 0, 0),  Quaternionf(0, 0, 1, 0),
        Quaternionf(h, h, 0, 0),  Quaternionf(0, h, h, 0),
        Quaternionf(h, 0, -h, 0), Normalize(Quaternionf(0.6f, -0.5f, 0.4f, 0.1f)),
    };
    for (const Quaternionf& q : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        EXPECT_TRUE(SameRotation(back, ToGlm(q))) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }
}

TEST(AxisAngle, MatchesReference)
{
    RandomInputs random(17);
    for (int i = 0; i < 100; ++i)
    {
        // The axis has unit length here. glm::rotate normalises its axis itself, so agreement says
        // nothing about how AxisAngleToMatrix3x3 treats other lengths.
        Vector3f axis = random.UnitVector();
        float angle = random.Uniform(-kTwoPI, kTwoPI);
        Matrix3x3f m;
        AxisAngleToMatrix3x3(axis, angle, m);
        EXPECT_TRUE(Near(m, glm::mat3(glm::rotate(glm::mat4(1.0f), angle, ToGlm(axis)))));
    }
}

TEST(FromToRotation, TakesFromOntoTo)
{
    RandomInputs random(18);
    for (int i = 0; i < 200; ++i)
    {
        Vector3f from = random.UnitVector();
        Vector3f to = random.UnitVector();
        Matrix3x3f m;
        FromToRotation(from, to, m);
        EXPECT_TRUE(Near(m.MultiplyVector3(from), ToGlm(to)));
        glm::quat reference = glm::rotation(ToGlm(from), ToGlm(to));
        // The quaternion forms get vectors of length 3 and 0.5 and must still match the reference
        // built from unit vectors. The matrix forms are given unit vectors.
        EXPECT_TRUE(SameRotation(FromToQuaternionSafe(from * 3.0f, to * 0.5f), reference));
        EXPECT_TRUE(SameRotation(FromToRotation(from * 3.0f, to * 0.5f), reference));
        EXPECT_TRUE(Near(FromToRotationMatrix(from, to), glm::mat3_cast(reference)));
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f);
    }
}

TEST(FromToRotation, HandlesParallelOppositeAndZeroInputs)
{
    struct Case
    {
        Vector3f from, to;
    };
    const Case cases[] = {
        {Vector3f(1, 0, 0), Vector3f(1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1)},
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)}, // from x (1, 0, 0) vanishes: the y fallback is used
        {Normalize(Vector3f(1, 2, 3)), -Normalize(Vector3f(1, 2, 3))},
    };
    // For opposite vectors any perpendicular axis gives a valid half turn, so the outcome is
    // checked by what it does to the vector and not against one reference rotation.
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        FromToRotation(c.from, c.to, m);
        EXPECT_TRUE(Near(m.MultiplyVector3(c.from), ToGlm(c.to)));
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f); // a rotation, not a reflection
    }
    // A vector of zero or near-zero length has no direction, so the result is the identity.
    EXPECT_EQ(FromToQuaternionSafe(Vector3f::zero, Vector3f(0, 1, 0)), Quaternionf::identity());
    EXPECT_EQ(FromToQuaternionSafe(Vector3f(0, 1, 0), Vector3f(0, 0.000001f, 0)), Quaternionf::identity());
}

TEST(LookRotation, MatchesReferenceLookAlongPositiveZ)
{
    RandomInputs random(19);
    for (int i = 0; i < 200; ++i)
    {
        Vector3f forward = random.Vector(-5.0f, 5.0f);
        Vector3f up = random.UnitVector();
        // The cross product's length is the sine of the angle between the two, so this skips up
        // vectors within about 3 degrees of the forward line, where the frame is poorly defined.
        if (Magnitude(Cross(up, Normalize(forward))) < 0.05f)
            continue;
        Quaternionf q;
        ASSERT_TRUE(LookRotationToQuaternion(forward, up, q));
        // The left-handed GLM variant looks along positive z, as the engine does. It needs a unit
        // direction, while LookRotationToQuaternion takes forward at its random length.
        EXPECT_TRUE(SameRotation(q, glm::quatLookAtLH(glm::normalize(ToGlm(forward)), ToGlm(up))));
        EXPECT_TRUE(Near(RotateVectorByQuaternion(q, Vector3f(0, 0, 1)), glm::normalize(ToGlm(forward))));
    }
}

TEST(LookRotation, FailsWithoutAFrame)
{
    // An arbitrary value that is neither the identity nor of unit length, so any write by a
    // failing call would show.
    const Quaternionf sentinel(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case
    {
        Vector3f forward, up;
    };
    const Case cases[] = {
        {Vector3f(0, 1, 0), Vector3f(0, 1, 0)},                                                 // parallel
        {Vector3f(0, -2, 0), Vector3f(0, 1, 0)},                                                // opposite
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)},                                                 // no forward
        {Vector3f(0, 0, 0.000001f), Vector3f(0, 1, 0)}, {Vector3f(0, 0, 1), Vector3f(0, 0, 0)}, // no up
    };
    for (const Case& c : cases)
    {
        // On failure the two forms differ: the quaternion output is left as it was, while the
        // matrix output is overwritten. A caller of the quaternion form must therefore set its own
        // fallback.
        Quaternionf q = sentinel;
        EXPECT_FALSE(LookRotationToQuaternion(c.forward, c.up, q));
        EXPECT_EQ(q, sentinel);

        // Starting from zero shows that the identity found below was written by the call.
        Matrix3x3f m = Matrix3x3f::zero;
        EXPECT_FALSE(LookRotationToMatrix(c.forward, c.up, m));
        EXPECT_TRUE(Near(m, glm::mat3(1.0f))); // these failures set the identity
    }
}
} // namespace
