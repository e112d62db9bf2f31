#pragma once
// Test-only bridge to GLM, the independent reference the maths tests compare against. GLM stores
// matrices column-major like the engine and its quaternions are Hamilton quaternions, but its
// constructor takes (w, x, y, z).

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mathtest
{
// Agreement with the reference: 1e-5, relative for values above 1 in magnitude.
inline constexpr float kTolerance = 1e-5f;

inline ::testing::AssertionResult Near(float actual, float expected, float tolerance = kTolerance)
{
    float scale = std::fabs(expected) > 1.0f ? std::fabs(expected) : 1.0f;
    if (std::fabs(actual - expected) <= tolerance * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

inline glm::vec3 ToGlm(const Vector3f& v)
{
    return glm::vec3(v.x, v.y, v.z);
}

inline glm::quat ToGlm(const Quaternionf& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}

inline glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.GetPtr());
}

inline Matrix4x4f FromGlm(const glm::mat4& m)
{
    return Matrix4x4f(glm::value_ptr(m));
}

inline ::testing::AssertionResult Near(const Vector3f& actual, const glm::vec3& expected,
                                       float tolerance = kTolerance)
{
    for (int i = 0; i < 3; ++i)
        if (!Near(actual[i], expected[i], tolerance))
            return ::testing::AssertionFailure()
                   << "component " << i << ": (" << actual.x << ", " << actual.y << ", " << actual.z
                   << ") vs (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Quaternionf& actual, const glm::quat& expected,
                                       float tolerance = kTolerance)
{
    const float a[4] = {actual.x, actual.y, actual.z, actual.w};
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    for (int i = 0; i < 4; ++i)
        if (!Near(a[i], e[i], tolerance))
            return ::testing::AssertionFailure()
                   << "component " << i << ": (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3]
                   << ") vs (" << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3] << ")";
    return ::testing::AssertionSuccess();
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quaternionf& actual, const glm::quat& expected,
                                               float tolerance = kTolerance)
{
    if (Near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return Near(actual, -expected, tolerance);
}

inline ::testing::AssertionResult Near(const Matrix4x4f& actual, const glm::mat4& expected,
                                       float tolerance = kTolerance)
{
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i)
        if (!Near(actual[i], e[i], tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual[i] << " vs " << e[i];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Matrix3x3f& actual, const glm::mat3& expected,
                                       float tolerance = kTolerance)
{
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 9; ++i)
        if (!Near(actual[i], e[i], tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual[i] << " vs " << e[i];
    return ::testing::AssertionSuccess();
}

// Deterministic inputs: every run sees the same values, so a failure reproduces. Each value is drawn in
// a statement of its own: the order of a call's arguments differs between compilers.
class RandomInputs
{
public:
    explicit RandomInputs(unsigned seed) : m_Engine(seed) {}

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    // The last component first: the order the tests' expectations were first checked with.
    Vector3f Vector(float lo, float hi)
    {
        const float z = Uniform(lo, hi);
        const float y = Uniform(lo, hi);
        const float x = Uniform(lo, hi);
        return Vector3f(x, y, z);
    }
    Vector3f UnitVector()
    {
        for (;;)
        {
            Vector3f v = Vector(-1.0f, 1.0f);
            float length = Magnitude(v);
            if (length > 0.1f && length <= 1.0f)
                return v / length;
        }
    }
    Quaternionf UnitQuaternion()
    {
        Vector3f axis = UnitVector();
        float angle = Uniform(-kPI, kPI);
        float s = std::sin(angle * 0.5f);
        return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    }
    Matrix4x4f Matrix(float lo, float hi)
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = Uniform(lo, hi);
        return m;
    }

private:
    std::mt19937 m_Engine;
};
} // namespace mathtest
