/*
 * Turns the raw output of a Rand into numbers, points, triangle weights and rotations. The public
 * functions share no state but the generator passed in, so a result depends on its seed and on the
 * draws already taken. Draws sit in separate statements, which fixes their order. Much of the
 * arithmetic is done in double and rounded to float at chosen steps; moving a cast can change the
 * replayed values.
 */
#include "Runtime/Utilities/RandomFunctions.h"

#include <cmath>

namespace
{
// 2 pi as the float the formulas were fixed with, widened.
const double kRandomTwoPi = static_cast<double>(6.2831855f);

// q and -q describe the same rotation, so the flip changes only the representation.
Quaternionf KeepNonNegativeW(const Quaternionf& q)
{
    return q.w < 0.0f ? -q : q;
}
} // namespace

int RandomRangeInt(Rand& rand, int min, int max)
{
    // Unsigned differences: the span of two ints may not fit in an int.
    if (min < max)
        return static_cast<int>(static_cast<UInt32>(min) + rand.Get() % (static_cast<UInt32>(max) - static_cast<UInt32>(min)));
    // Counts down from min: with min 5 and max 2 the divisor is 3 and the results are 5, 4 or 3,
    // never max.
    if (min > max)
        return static_cast<int>(static_cast<UInt32>(min) - rand.Get() % (static_cast<UInt32>(min) - static_cast<UInt32>(max)));
    // Only equal bounds get here; the modulo above would divide by zero for them.
    return min;
}

float RandomRangeFloat(Rand& rand, float min, float max)
{
    // The weights run backwards: a draw of 0 gives max and a draw of 1 gives min.
    const long double u = rand.GetFloat();
    return static_cast<float>((1.0L - u) * max + u * min);
}

// The transcendental functions run in double precision and each result is rounded to float where
// the comment says: the sequences then do not depend on the float variants of the maths library.

Vector3f RandomPointOnUnitSphere(Rand& rand)
{
    const double u1 = rand.GetFloat();
    const double u2 = rand.GetFloat();
    // Equal slices of height cover equal areas of a sphere, so a uniform z spreads the points
    // evenly. A draw of 0.25 gives z = 0.5 and a circle of radius about 0.866 at that height.
    const float z = static_cast<float>(1.0 - 2.0 * u1);
    const float r = static_cast<float>(std::sqrt(1.0 - static_cast<double>(z) * z));
    const float a = static_cast<float>(kRandomTwoPi * (1.0 - u2));
    return Vector3f(static_cast<float>(r * std::cos(static_cast<double>(a))),
                    static_cast<float>(r * std::sin(static_cast<double>(a))), z);
}

Vector3f RandomPointInsideUnitSphere(Rand& rand)
{
    const Vector3f onSphere = RandomPointOnUnitSphere(rand);
    // Volume grows with the cube of the radius, hence the cube root: a third draw of 0.125 gives a
    // radius of about 0.5.
    const float scale = static_cast<float>(std::pow(static_cast<double>(rand.GetFloat()), double(0.33333334f)));
    return Vector3f(onSphere.x * scale, onSphere.y * scale, onSphere.z * scale);
}

Vector2f RandomPointInsideUnitCircle(Rand& rand)
{
    const double u1 = rand.GetFloat();
    const double u2 = rand.GetFloat();
    const float a = static_cast<float>(kRandomTwoPi * (1.0 - u1));
    // Area grows with the square of the radius, hence the square root: u2 = 0.75 gives 0.5.
    const float r = static_cast<float>(std::sqrt(1.0 - u2));
    return Vector2f(static_cast<float>(std::cos(static_cast<double>(a)) * r),
                    static_cast<float>(std::sin(static_cast<double>(a)) * r));
}

Vector2f RandomPointOnUnitCircle(Rand& rand)
{
    const double u = rand.GetFloat();
    const float a = static_cast<float>(kRandomTwoPi * (1.0 - u));
    return Vector2f(static_cast<float>(std::cos(static_cast<double>(a))),
                    static_cast<float>(std::sin(static_cast<double>(a))));
}

Vector3f RandomPointInsideCube(Rand& rand, const Vector3f& extents)
{
    // Drawn before the call below, since C++ leaves the evaluation order of function arguments
    // open.
    const float u1 = rand.GetFloat();
    const float u2 = rand.GetFloat();
    const float u3 = rand.GetFloat();
    const auto lerp = [](float e, float u) { return e * (1.0f - u) + u * -e; };
    return Vector3f(lerp(extents.x, u3), lerp(extents.y, u2), lerp(extents.z, u1));
}

BarycentricWeights RandomBarycentric(Rand& rand)
{
    float u1 = rand.GetFloat();
    float u2 = rand.GetFloat();
    // Mirrors the far half of the unit square onto the triangle: 0.8 and 0.6 become 0.2 and 0.4,
    // leaving 0.4 for c.
    if (u1 + u2 > 1.0f)
    {
        u1 = 1.0f - u1;
        u2 = 1.0f - u2;
    }
    return {u1, u2, 1.0f - u1 - u2};
}

BarycentricWeights RandomBarycentricOnEdge(Rand& rand)
{
    BarycentricWeights w = RandomBarycentric(rand);
    // Takes one more draw after the two for the weights. Each case keeps the sum: (0.2, 0.4, 0.4)
    // with corner 0 becomes (0, 0.5, 0.5).
    switch (RandomRangeInt(rand, 0, 3))
    {
    case 0:
        w.b += w.a * 0.5f;
        w.c += w.a * 0.5f;
        w.a = 0.0f;
        break;
    case 1:
        w.a += w.b * 0.5f;
        w.c += w.b * 0.5f;
        w.b = 0.0f;
        break;
    default:
        w.a += w.c * 0.5f;
        w.b += w.c * 0.5f;
        w.c = 0.0f;
        break;
    }
    return w;
}

Quaternionf RandomRotation(Rand& rand)
{
    double q[4];
    for (double& component : q)
        component = static_cast<float>(1.0 - 2.0 * rand.GetFloat());
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Avoids dividing by a length at or near zero; the four draws are consumed either way.
    if (length < Vector3f::epsilon)
        return Quaternionf::identity();
    return KeepNonNegativeW(Quaternionf(static_cast<float>(q[0] / length), static_cast<float>(q[1] / length),
                                        static_cast<float>(q[2] / length), static_cast<float>(q[3] / length)));
}

Quaternionf RandomRotationUniform(Rand& rand)
{
    const double u1 = rand.GetFloat();
    const double u2 = rand.GetFloat();
    const double u3 = rand.GetFloat();
    // The squares of s1 and s2 add up to 1, so the quaternion has unit length, up to rounding,
    // without a division: u1 = 0.36 gives r = 0.64, s1 = 0.6 and s2 = 0.8.
    const float r = static_cast<float>(1.0 - u1);
    const float s1 = static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(1.0f - r))));
    const float s2 = static_cast<float>(std::sqrt(static_cast<double>(r)));
    const double a1 = static_cast<float>(kRandomTwoPi * (1.0 - u2));
    const double a2 = static_cast<float>(kRandomTwoPi * (1.0 - u3));
    return KeepNonNegativeW(Quaternionf(static_cast<float>(s1 * std::sin(a1)), static_cast<float>(s1 * std::cos(a1)),
                                        static_cast<float>(s2 * std::sin(a2)), static_cast<float>(s2 * std::cos(a2))));
}
