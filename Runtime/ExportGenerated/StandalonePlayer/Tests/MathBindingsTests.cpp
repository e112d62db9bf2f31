// The maths group against the engine's routines, the spelled-out formulas and GLM.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/PerlinNoise.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <climits>
#include <cmath>

namespace
{
// Compares the maths functions scripts call with tables, written-out formulas, the engine's own
// PerlinNoise and GLM. The managed MathFixture returns its results as flat arrays, so each test
// has to know the order in which values are packed. Quaternions arrive as x, y, z, w and matrices
// as 16 floats in GLM's column order. Values that are merely moved, clamped or computed in the
// same way are compared exactly, the others within a tolerance.
class MathBindings : public BindingTest
{
protected:
    // T must have the same size and layout as elementClass, because the values are copied straight
    // into the array's storage: int goes with the int32 class and float with the single class.
    template <class T> static MonoArray* ArrayOf(const std::vector<T>& values, MonoClass* elementClass)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), elementClass, values.size());
        std::copy(values.begin(), values.end(), static_cast<T*>(GetScriptingArrayStart(array)));
        return array;
    }
};

// The tolerance is absolute for expected values up to 1 and relative above that: with 1e-6, an
// expected 1000 may be off by 0.001, while 0.1 may be off by 1e-6.
void ExpectNear(const float* actual, const float* expected, int count, float tolerance, const char* what)
{
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0f, std::fabs(expected[i]))) << what << " " << i;
}

// Worked rows: 700 is nearer to 512 than to 1024, so closest is 512 and next is 1024. 3 and 6 lie
// midway between two powers and go up, to 4 and 8. 1025 gives 1024 and 2048. Zero counts as a
// power of two, and a negative value gives 0 for all three.
TEST_F(MathBindings, PowersOfTwoFollowTheirTables)
{
    // The largest positive values: no power of two above 2^30 fits an int, so the next one is 0 (as for
    // every value whose next power does not fit) and the closest is 2^30, never a negative number.
    const std::vector<int> values = {0, 1, 3, 5, 6, 8, 700, 1000, 1025, int(0x80000001u), 1 << 30, (1 << 30) + 1,
                                     INT_MAX};
    // closest, next, is-power per value
    const std::vector<int> expected = {0, 0, 1,      1,   1,    1, 4, 4, 0, 4, 8, 0, 8, 8, 0, 8, 8, 1,
                                       512, 1024, 0, 1024, 1024, 0, 1024, 2048, 0, 0, 0, 0,
                                       1 << 30, 1 << 30, 1, 1 << 30, 0, 0, 1 << 30, 0, 0};
    EXPECT_EQ(CallArray<int>("MathFixture", "PowersOfTwo", {ArrayOf(values, mono_get_int32_class())}), expected);
}

TEST_F(MathBindings, AxisAngleConversions)
{
    float degrees = 90.0f;
    Vector3f zero(0, 0, 0), zAxis(0, 0, 1), zLong(0, 0, 2);
    // A zero axis has no direction, so the answer is the identity rotation rather than a division
    // by zero length.
    EXPECT_EQ(CallArray<float>("MathFixture", "AngleAxis", {&degrees, &zero}), (std::vector<float>{0, 0, 0, 1}));
    const std::vector<float> unit = CallArray<float>("MathFixture", "AngleAxis", {&degrees, &zAxis});
    // An axis of length 2 must give the same rotation as the unit axis, so the axis is normalised
    // on the way.
    const std::vector<float> longer = CallArray<float>("MathFixture", "AngleAxis", {&degrees, &zLong});
    ASSERT_EQ(unit.size(), 4u);
    ExpectNear(longer.data(), unit.data(), 4, 1e-6f, "axis length");
    // A quaternion holds the half angle: sin 45 and cos 45 degrees are both the square root of
    // 0.5.
    EXPECT_NEAR(unit[2], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(unit[3], std::sqrt(0.5f), 1e-6f);
    Quaternionf identity = Quaternionf::identity();
    // The identity has no axis of its own; the x axis with angle 0 stands for it.
    EXPECT_EQ(CallArray<float>("MathFixture", "ToAxisAngle", {&identity}), (std::vector<float>{1, 0, 0, 0}));
    Quaternionf quarter(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    const std::vector<float> axisAngle = CallArray<float>("MathFixture", "ToAxisAngle", {&quarter});
    // The angle comes back in radians, pi / 2 for a quarter turn, although AngleAxis takes
    // degrees.
    const float expected[] = {0, 0, 1, float(M_PI / 2)};
    ExpectNear(axisAngle.data(), expected, 4, 1e-5f, "quarter turn");
}

TEST_F(MathBindings, LookRotationOfNothingLogsOnceAndParallelUpFallsBack)
{
    Vector3f zero(0, 0, 0), up(0, 1, 0);
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(CallArray<float>("MathFixture", "LookRotation", {&zero, &up}), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(ScriptTestLog::Count("Look rotation viewing vector is zero", mark), 1);
    // With the view direction along up, the two span no plane and the roll is undefined. The test
    // therefore asks only that the forward axis (0, 0, 1) is turned onto (0, 1, 0).
    const std::vector<float> q = CallArray<float>("MathFixture", "LookRotation", {&up, &up});
    ASSERT_EQ(q.size(), 4u);
    const Vector3f turned = RotateVectorByQuaternion(Quaternionf(q[0], q[1], q[2], q[3]), Vector3f(0, 0, 1));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
}

TEST_F(MathBindings, SlerpClampsAndTheUnclampedFormGoesBeyond)
{
    Quaternionf a = Quaternionf::identity();
    // A turn of 0.8 radians about y, stored as its half angle 0.4.
    Quaternionf b(0, std::sin(0.4f), 0, std::cos(0.4f));
    float beyond = 1.5f, one = 1.0f;
    EXPECT_EQ(CallArray<float>("MathFixture", "Slerp", {&a, &b, &beyond}),
              CallArray<float>("MathFixture", "Slerp", {&a, &b, &one}));
    // Going 1.5 times as far makes the half angle 1.5 * 0.4 = 0.6, hence sin 0.6 in y.
    const std::vector<float> further = CallArray<float>("MathFixture", "UnclampedSlerp", {&a, &b, &beyond});
    ASSERT_EQ(further.size(), 4u);
    EXPECT_NEAR(further[1], std::sin(0.6f), 1e-5f);
}

// Inverse, TRS, Ortho and Perspective as GLM computes them; Transpose, Invert and isIdentity as defined.
TEST_F(MathBindings, MatricesMatchGLM)
{
    const glm::vec3 position(1.5f, -2.0f, 3.25f), scale(2.0f, 0.5f, 1.25f);
    // GLM's constructor takes w first while the engine's Quaternionf takes it last, so the
    // components are passed one by one below.
    const glm::quat rotation = glm::normalize(glm::quat(0.8f, 0.3f, -0.4f, 0.2f)); // w, x, y, z
    const glm::mat4 trs =
        glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
    Matrix4x4f m;
    // The 16 floats are copied without reordering, so m_Data has to use the same column order as
    // GLM.
    std::copy(glm::value_ptr(trs), glm::value_ptr(trs) + 16, m.m_Data);
    Vector3f enginePosition(position.x, position.y, position.z), engineScale(scale.x, scale.y, scale.z);
    Quaternionf engineRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    const std::vector<float> all =
        CallArray<float>("MathFixture", "Matrices", {&m, &enginePosition, &engineRotation, &engineScale});
    // Five matrices of 16 floats come first, at offsets 0, 16, 32, 48 and 64, followed by four
    // single results at 80 to 83.
    ASSERT_EQ(all.size(), 16u * 5 + 4);
    const glm::mat4 inverse = glm::inverse(trs);
    ExpectNear(&all[0], glm::value_ptr(inverse), 16, 1e-6f, "inverse");
    ExpectNear(&all[16], glm::value_ptr(trs), 16, 1e-6f, "TRS");
    // These arguments have to equal the ones the fixture uses, as do those of the perspective
    // matrix.
    const glm::mat4 ortho = glm::ortho(-2.0f, 3.0f, -1.0f, 4.0f, 0.5f, 50.0f);
    ExpectNear(&all[32], glm::value_ptr(ortho), 16, 1e-6f, "ortho");
    const glm::mat4 perspective = glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 1000.0f);
    ExpectNear(&all[48], glm::value_ptr(perspective), 16, 1e-6f, "perspective");
    const glm::mat4 transposed = glm::transpose(trs);
    // Transposing moves values without arithmetic, so no tolerance is allowed.
    ExpectNear(&all[64], glm::value_ptr(transposed), 16, 0.0f, "transpose");
    EXPECT_EQ(all[80], 0.0f); // a singular matrix does not invert
    EXPECT_EQ(all[81], 1.0f);
    EXPECT_EQ(all[82], 0.0f);
    EXPECT_EQ(all[83], 1.0f);
}

// The sRGB curves of IEC 61966-2-1 and the noise remapped to about 0 ... 1.
TEST_F(MathBindings, ColourCurvesAndNoise)
{
    // The values cover both parts of each curve: 0.04045 is the last on the straight part when
    // decoding, but already on the power part when encoding, where the straight part ends at
    // 0.0031308.
    const std::vector<float> values = {0.0f, 0.002f, 0.04045f, 0.2f, 0.5f, 0.9f, 1.0f};
    const std::vector<float> results =
        CallArray<float>("MathFixture", "Scalars", {ArrayOf(values, mono_get_single_class())});
    // Three results per value, in the order linear, gamma, noise.
    ASSERT_EQ(results.size(), values.size() * 3);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const double c = values[i];
        const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        const double gamma = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
        EXPECT_NEAR(results[i * 3], linear, 1e-6) << c;
        // The engine's encoding curve uses the exponent 0.41666 for 1 / 2.4: within 1e-5 of the standard.
        EXPECT_NEAR(results[i * 3 + 1], gamma, 1e-5) << c;
        const double noise = PerlinNoise(values[i] * 7.3f, values[i] * 3.1f);
        // The remap takes -0.69 to 0 and 0.793 to 1. It is computed in double and rounded to float
        // once at the end, which the exact comparison depends on.
        EXPECT_EQ(results[i * 3 + 2], float((noise + 0.69) / 1.483)) << c;
    }
}
} // namespace
