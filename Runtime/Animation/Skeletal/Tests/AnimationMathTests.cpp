/*
 * Checks the skeletal math functions in two ways: bit for bit against formulas written out lane by
 * lane, and within a tolerance against the same operation done with glm. The Glm helpers compose
 * and invert transforms step by step, and the transform test compares the runtime functions with
 * them. The random tests each construct their own generator and run kRandomCases draws, so no test
 * depends on another having run. The last test covers inputs that random draws would hardly reach,
 * such as zero weights, a zero vector and half turns.
 */
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"

#include <cstring>

using namespace math;
using namespace skeletaltest;

namespace
{
// The reference composition of two transforms (scale, then rotation, then translation of each).
xform GlmCompose(const xform& x, const xform& y)
{
    // y's translation passes through x in a fixed order: scaled by x.s, turned by x.q, then moved
    // by x.t. With no rotation, x.t = (1, 0, 0), x.s = (2, 2, 2) and y.t = (3, 0, 0) give (7, 0,
    // 0).
    const glm::quat xq = ToGlmQuat(x.q);
    const glm::vec3 t = ToGlm3(x.t) + xq * (ToGlm3(x.s) * ToGlm3(y.t));
    return {FromGlm3(t), FromGlmQuat(glm::normalize(xq * ToGlmQuat(y.q))), x.s * y.s};
}

// x⁻¹ ∘ y in exact arithmetic.
xform GlmInverseCompose(const xform& x, const xform& y)
{
    // The conjugate is the inverse only for a unit quaternion, so x.q must be normalised. The
    // steps of the composition are then undone last to first: subtract the translation, turn back,
    // divide by the scale.
    const glm::quat inverse = glm::conjugate(ToGlmQuat(x.q));
    const glm::vec3 t = (inverse * (ToGlm3(y.t) - ToGlm3(x.t))) / ToGlm3(x.s);
    return {FromGlm3(t), FromGlmQuat(glm::normalize(inverse * ToGlmQuat(y.q))), y.s / x.s};
}

// x ∘ y⁻¹ in exact arithmetic.
xform GlmComposeInverse(const xform& x, const xform& y)
{
    const glm::quat xq = ToGlmQuat(x.q);
    const glm::quat inverse = glm::conjugate(ToGlmQuat(y.q));
    const glm::vec3 reciprocal = glm::vec3(1) / ToGlm3(y.s);
    // y⁻¹ moves by −y.t, turned back and divided by y.s. That translation then goes through x like
    // any other: scale, rotation, offset.
    const glm::vec3 t = ToGlm3(x.t) + xq * (ToGlm3(x.s) * reciprocal * (inverse * -ToGlm3(y.t)));
    return {FromGlm3(t), FromGlmQuat(glm::normalize(xq * inverse)), FromGlm3(reciprocal * ToGlm3(x.s), x.s.w / y.s.w)};
}
::testing::AssertionResult SameBits(const float4& a, const float4& b)
{
    // Comparing bytes tells −0 from 0, which == would treat as equal.
    if (std::memcmp(&a, &b, sizeof a) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") against ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}
} // namespace

// The vector-unit forms must give the bits of the lane formulas the evaluation's results were made with.
TEST(AnimationMathTest, VectorFormsGiveTheBitsOfTheLaneFormulas)
{
    // Float addition is not associative, so the order of the terms belongs to the expected result:
    // regrouping a sum here can change its last bit.
    const auto product = [](const float4& a, const float4& b) {
        return float4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    };
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i)
    {
        const float4 a = random.Vector(), b = random.Vector(-1e3f, 1e3f);
        const float w = random.Uniform(-1.5f, 1.5f);
        EXPECT_TRUE(SameBits(quatMul(a, b), product(a, b)));
        // The rotation is written as 2w(q × v) + (2w² − 1)v + 2(q · v)q. It is a rotation only for
        // a unit q, but a is not normalised here, as only equal bits are asked for.
        const float qv = a.x * b.x + a.y * b.y + a.z * b.z, ww = 2.0f * a.w * a.w, w2 = 2.0f * a.w;
        const float4 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
        EXPECT_TRUE(SameBits(quatMulVec(a, b), float4{w2 * c.x + ww * b.x + 2.0f * qv * a.x - b.x,
                                                      w2 * c.y + ww * b.y + 2.0f * qv * a.y - b.y,
                                                      w2 * c.z + ww * b.z + 2.0f * qv * a.z - b.z, b.w}));
        EXPECT_TRUE(SameBits(a + b, float4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}));
        EXPECT_TRUE(SameBits(a - b, float4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}));
        EXPECT_TRUE(SameBits(a * b, float4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}));
        EXPECT_TRUE(SameBits(a / b, float4{a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w}));
        EXPECT_TRUE(SameBits(a * w, float4{a.x * w, a.y * w, a.z * w, a.w * w}));
        EXPECT_TRUE(SameBits(-a, float4{-a.x, -a.y, -a.z, -a.w}));
        // Unit lanes, all or some, and none.
        const float4 scale{i % 2 == 0 ? 1.0f : std::fabs(a.x), 1.0f, i % 3 == 0 ? 1.0f : std::fabs(a.z), 1.0f};
        // scale has all lanes at one for i = 0, a free x and z for i = 1, a free z for i = 2 and a
        // free x for i = 3. The last entry raises a zero lane to negative powers as well as
        // positive ones, since w runs from −1.5 to 1.5.
        for (const float4& s : {scale, float4{1, 1, 1, 1}, float4{0, 1, 1, 1}})
            EXPECT_TRUE(SameBits(scaleWeight(s, w), float4{powLane(s.x, w), powLane(s.y, w), powLane(s.z, w), powLane(s.w, w)}));
    }
    // Signed zeros keep their signs through negation and products.
    EXPECT_TRUE(SameBits(-float4{0, -0.0f, 1, -1}, float4{-0.0f, 0, -1, 1}));
    // A sum of zeros is −0 only when all its terms are −0, so these sixteen pairs show a sign that
    // was flipped at a different step, which random values would hide.
    const float4 zeros[] = {{0, 0, 0, 1}, {-0.0f, 0, -0.0f, 1}, {0, -0.0f, -0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f, -1}};
    for (const float4& a : zeros)
        for (const float4& b : zeros)
            EXPECT_TRUE(SameBits(quatMul(a, b), product(a, b)));
}

TEST(AnimationMathTest, VectorAndQuaternionOperationsMatchGlm)
{
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i)
    {
        const float4 a = random.Vector(), b = random.Vector();
        const glm::vec4 ga(a.x, a.y, a.z, a.w), gb(b.x, b.y, b.z, b.w);
        ASSERT_TRUE(Near(dot(a, b), glm::dot(ga, gb)));
        ASSERT_TRUE(Near(cross(a, b), FromGlm3(glm::cross(ToGlm3(a), ToGlm3(b)))));
        const glm::vec4 unit = glm::normalize(ga);
        ASSERT_TRUE(Near(normalize(a), float4{unit.x, unit.y, unit.z, unit.w}));

        const float4 p = random.Quaternion(), q = random.Quaternion();
        const float4 v = random.Vector();
        ASSERT_TRUE(Near(quatMul(p, q), FromGlmQuat(ToGlmQuat(p) * ToGlmQuat(q))));
        ASSERT_TRUE(Near(quatConj(p), FromGlmQuat(glm::conjugate(ToGlmQuat(p)))));
        // The rotation acts on x, y and z only; the w lane must come through unchanged.
        ASSERT_TRUE(Near(quatMulVec(p, v), FromGlm3(ToGlmQuat(p) * ToGlm3(v), v.w)));

        const float t = random.Uniform(0, 1);
        // q and −q are the same rotation, but a straight blend towards the one with a negative dot
        // product takes the long way round. The reference flips q first because glm::lerp does
        // not.
        const glm::quat gq = glm::dot(ToGlmQuat(p), ToGlmQuat(q)) < 0 ? -ToGlmQuat(q) : ToGlmQuat(q);
        ASSERT_TRUE(Near(quatLerp(p, q, t), FromGlmQuat(glm::normalize(glm::lerp(ToGlmQuat(p), gq, t)))));

        // The arc rotates `from`'s direction onto `to`'s.
        const float4 from = random.Vector(), to = random.Vector();
        // The arc is normalised here before it rotates anything. Only the directions are compared,
        // so the lengths of the two vectors play no part.
        const glm::vec3 turned = glm::normalize(ToGlmQuat(normalize(quatArc(from, to)))) * glm::normalize(ToGlm3(from));
        ASSERT_TRUE(Near(FromGlm3(turned), FromGlm3(glm::normalize(ToGlm3(to))), 1e-4f));

        ASSERT_TRUE(Near(scaleWeight(random.Scale(), 0.0f), float4{1, 1, 1, 1}));
    }
}

TEST(AnimationMathTest, WeightsYawAndHalfTangentsMatchGlm)
{
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i)
    {
        const float4 q = random.Quaternion();
        const float w = random.Uniform(0, 1);
        // glm's constructor takes the real part first. The weight scales only the vector part, so
        // a weight of 0 leaves the real part alone, and normalising that gives the identity when
        // q.w is positive.
        const glm::quat scaled(q.w, w * q.x, w * q.y, w * q.z);
        ASSERT_TRUE(Near(quatWeight(q, w), FromGlmQuat(glm::normalize(scaled))));

        // A turn about +Y after a tilt about the turned X axis: the yaw is the turn alone.
        const float turn = random.Uniform(-3, 3), tilt = random.Uniform(-1.5f, 1.5f);
        const glm::quat yaw = glm::angleAxis(turn, glm::vec3(0, 1, 0));
        const float4 tilted = FromGlmQuat(yaw * glm::angleAxis(tilt, glm::vec3(1, 0, 0)));
        ASSERT_TRUE(SameRotation(quatYaw(tilted), FromGlmQuat(yaw), 1e-4f));

        const float4 half = random.Vector(-3, 3);
        const float4 fromHalf = quatFromHalfTan(half);
        // The half tangents are the vector part divided by the real part, so putting them beside a
        // real part of 1 and normalising restores the rotation: (1, 0, 0) gives about (0.707, 0,
        // 0, 0.707), a quarter turn about X.
        ASSERT_TRUE(Near(fromHalf, FromGlmQuat(glm::normalize(glm::quat(1, half.x, half.y, half.z)))));
        ASSERT_TRUE(Near(quatToHalfTan(fromHalf), float4{half.x, half.y, half.z, 0}, 1e-4f));

        // The range stops short of ±π, where the tangent of half the angle has its pole; EdgeCases
        // covers the limit itself.
        const float angle = random.Uniform(-3, 3);
        ASSERT_TRUE(Near(halfTan(angle), std::tan(angle * 0.5f), 1e-5f));
    }
}

TEST(AnimationMathTest, TransformOperationsMatchGlm)
{
    RandomValues random;
    for (int i = 0; i < kRandomCases; ++i)
    {
        const xform x = random.Transform(), y = random.Transform();
        const xform composed = xformMul(x, y);
        ASSERT_TRUE(Near(composed, GlmCompose(x, y)));
        ASSERT_TRUE(Near(xformInvMul(x, y), GlmInverseCompose(x, y)));
        ASSERT_TRUE(Near(xformMulInv(x, y), GlmComposeInverse(x, y)));
        // With a uniform scale, x ∘ y⁻¹ undoes the composition, to the precision of the reciprocal.
        xform uniform = x;
        // In x ∘ y ∘ y⁻¹ the scale of x is applied to y's translation once before and once after
        // the turn by y.q. The two terms cancel only if scale and rotation can change places,
        // which needs equal x, y and z lanes.
        uniform.s = float4{x.s.x, x.s.x, x.s.x, 1};
        ASSERT_TRUE(Near(xformMulInv(xformMul(uniform, y), y), uniform, 1e-4f));
        // Undoing x from the left has no such condition: its translation, rotation and scale are
        // taken off in reverse order, so an uneven scale works too.
        ASSERT_TRUE(Near(xformInvMul(x, composed), y, 1e-4f));

        const float w = random.Uniform(0, 1);
        const xform weighted = xformWeight(x, w);
        ASSERT_TRUE(Near(weighted.t, x.t * w));
        // A scale is weighted as a power, which makes 1 the neutral value: a scale of 4 at weight
        // 0.5 becomes 2, and at weight 0 becomes 1.
        ASSERT_TRUE(Near(weighted.s, FromGlm3(glm::pow(ToGlm3(x.s), glm::vec3(w)), std::pow(x.s.w, w))));

        const xform blended = xformLerp(x, y, w);
        ASSERT_TRUE(Near(blended.t, FromGlm3(glm::mix(ToGlm3(x.t), ToGlm3(y.t), w), x.t.w + (y.t.w - x.t.w) * w)));
        // Scales blend geometrically: 1 and 4 at w = 0.5 give 2, where a linear blend would give
        // 2.5.
        const glm::vec3 scale = glm::pow(ToGlm3(x.s), glm::vec3(1 - w)) * glm::pow(ToGlm3(y.s), glm::vec3(w));
        ASSERT_TRUE(Near(blended.s, FromGlm3(scale, 1)));
    }
}

TEST(AnimationMathTest, EdgeCases)
{
    const float4 q = normalize(float4{0.3f, -0.2f, 0.5f, 0.7f});
    // q and −q at t = 0.5: the sign correction flips −q, leaving q.
    EXPECT_TRUE(Near(quatLerp(q, -q, 0.5f), q));
    // −0 counts as negative.
    EXPECT_TRUE(Near(quatLerp(float4{1, 0, 0, 0}, float4{0, 1, 0, 0}, 0.0f), float4{1, 0, 0, 0}));
    EXPECT_TRUE(Near(quatWeight(q, 0), quatIdentity()));
    EXPECT_TRUE(Near(xformWeight(xform{{1, 2, 3, 0}, q, {2, 3, 4, 1}}, 0), xform{}));

    const xform parent{{1, 2, 3, 0}, q, {2, 2, 2, 1}};
    EXPECT_TRUE(Near(xformMul(parent, xform{}), parent));
    // Quaternion products depend on the order of the operands, so swapping them must give a
    // visibly different result.
    EXPECT_FALSE(Near(quatMul(q, float4{0.6f, 0, 0, 0.8f}), quatMul(float4{0.6f, 0, 0, 0.8f}, q)));

    // A quaternion holds half the angle, so this is a turn of 0.8 about Y. The next but one line
    // is a pure tilt about X, which has no yaw.
    const float4 yawOnly{0, std::sin(0.4f), 0, std::cos(0.4f)};
    EXPECT_TRUE(SameRotation(quatYaw(yawOnly), yawOnly));
    EXPECT_TRUE(SameRotation(quatYaw(float4{std::sin(0.3f), 0, 0, std::cos(0.3f)}), quatIdentity()));

    // w = 0 divides by 1e-6.
    const float4 half = quatToHalfTan(float4{0.5f, 0, 0, 0});
    EXPECT_FLOAT_EQ(half.x, 0.5f / 1e-6f);
    EXPECT_EQ(half.w, 0.0f);

    // The bound is the tangent just below π/2, about a million. The float nearest to π, once
    // halved, lies slightly above π/2, where the tangent is large and negative, so without the
    // limit a half turn would come back with the wrong sign.
    const float bound = std::tan(1.5707954f);
    EXPECT_EQ(halfTan(3.14159265f), bound);
    EXPECT_EQ(halfTan(-3.14159265f), -bound);
    EXPECT_EQ(halfTan(0.0f), 0.0f);

    // A zero vector has no direction: its lanes become 0 / 0, which is NaN. Callers have to rule
    // out zero length before they normalise.
    const float4 zero = normalize(float4{0, 0, 0, 0});
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.w));
}
