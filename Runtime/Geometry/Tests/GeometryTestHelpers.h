#pragma once
// Shared pieces of the geometry tests: GLM as the independent reference (through the maths tests'
// bridge) and comparisons of engine vectors with exact expected values.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Tests/GlmReference.h"

#include <gtest/gtest.h>

namespace geomtest
{
using mathtest::kTolerance;
using mathtest::Near;
using mathtest::RandomInputs;
using mathtest::ToGlm;

inline ::testing::AssertionResult Near(const Vector3f& actual, const Vector3f& expected,
                                       float tolerance = kTolerance)
{
    return mathtest::Near(actual, ToGlm(expected), tolerance);
}

// The box around the eight corners of aabb after glm's transform of each corner as a point.
template <typename Transform> inline MinMaxAABB GlmBoundsOfCorners(const AABB& aabb, Transform transform)
{
    MinMaxAABB bounds;
    for (int i = 0; i < 8; i++)
    {
        glm::vec3 local = ToGlm(aabb.m_Center) +
                          glm::vec3((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f) *
                              ToGlm(aabb.m_Extent);
        glm::vec3 p = transform(local);
        bounds.Encapsulate(Vector3f(p.x, p.y, p.z));
    }
    return bounds;
}

inline ::testing::AssertionResult SameBox(const AABB& actual, const MinMaxAABB& expected,
                                          float tolerance = kTolerance)
{
    AABB e(expected);
    ::testing::AssertionResult center = Near(actual.m_Center, e.m_Center, tolerance);
    if (!center)
        return center << " (centre)";
    ::testing::AssertionResult extent = Near(actual.m_Extent, e.m_Extent, tolerance);
    if (!extent)
        return extent << " (extent)";
    return ::testing::AssertionSuccess();
}
} // namespace geomtest
