/*
 * Gives the tests their inputs, their comparisons and an allocator that can fail on demand. The
 * comparisons build on one another: the float version of Near decides each lane of a vector, and
 * rotations and transforms are judged through the vector version. RandomValues draws from a single
 * seeded engine, so a test repeats its cases exactly as long as the order of its draws stays the
 * same.
 */
#pragma once
// Shared helpers of the skeletal runtime tests: random vectors, quaternions and transforms, GLM
// conversions and comparisons within a tolerance (the runtime's normalisation uses refined estimates).

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/SkeletonPoseOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace skeletaltest
{
inline constexpr float kTolerance = 1e-5f;

// The tolerance is absolute for expected values up to 1 and relative above: at the default 1e-5,
// an expected 1000 allows 0.01. Only the expected value sets the scale, so the order of the
// arguments matters. A NaN fails the comparison and is reported as a difference.
inline ::testing::AssertionResult Near(float actual, float expected, float tolerance = kTolerance)
{
    const float scale = std::fabs(expected) > 1.0f ? std::fabs(expected) : 1.0f;
    if (std::fabs(actual - expected) <= tolerance * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

inline ::testing::AssertionResult Near(const float4& a, const float4& b, float tolerance = kTolerance)
{
    const float actual[4] = {a.x, a.y, a.z, a.w};
    const float expected[4] = {b.x, b.y, b.z, b.w};
    // All four lanes count, w included, so vectors used as points or directions must agree in w
    // too.
    for (int i = 0; i < 4; ++i)
        if (!Near(actual[i], expected[i], tolerance))
            return ::testing::AssertionFailure() << "lane " << i << ": (" << a.x << ", " << a.y << ", " << a.z
                                                 << ", " << a.w << ") differs from (" << b.x << ", " << b.y
                                                 << ", " << b.z << ", " << b.w << ")";
    return ::testing::AssertionSuccess();
}

// The same rotation: q or −q.
inline ::testing::AssertionResult SameRotation(const float4& a, const float4& b, float tolerance = kTolerance)
{
    if (Near(a, b, tolerance) || Near(a, -b, tolerance))
        return ::testing::AssertionSuccess();
    // Both signs have failed by now; comparing once more with b yields the message for the
    // failure.
    return Near(a, b, tolerance);
}

// Rotations of opposite sign count as equal. The first part that differs is named in the message
// and the rest is not looked at.
inline ::testing::AssertionResult Near(const xform& a, const xform& b, float tolerance = kTolerance)
{
    ::testing::AssertionResult t = Near(a.t, b.t, tolerance);
    if (!t)
        return t << " (translation)";
    ::testing::AssertionResult q = SameRotation(a.q, b.q, tolerance);
    if (!q)
        return q << " (rotation)";
    ::testing::AssertionResult s = Near(a.s, b.s, tolerance);
    if (!s)
        return s << " (scale)";
    return ::testing::AssertionSuccess();
}

// GLM's constructor takes w first while float4 keeps it last, so the order of the arguments must
// not be straightened.
inline glm::quat ToGlmQuat(const float4& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline float4 FromGlmQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 ToGlm3(const float4& v) { return glm::vec3(v.x, v.y, v.z); }
inline float4 FromGlm3(const glm::vec3& v, float w = 0) { return {v.x, v.y, v.z, w}; }

class RandomValues
{
public:
    explicit RandomValues(unsigned seed = 1234) : m_Engine(seed) {}
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Engine); }
    float4 Vector(float low = -2, float high = 2)
    {
        // A braced list is evaluated from left to right, so the draws fill x, y, z and w in that
        // order whatever the compiler.
        return {Uniform(low, high), Uniform(low, high), Uniform(low, high), Uniform(low, high)};
    }
    float4 Quaternion()
    {
        const float4 v = Vector(-1, 1);
        const float length = std::sqrt(math::dot(v, v));
        // A vector shorter than 0.001 is not scaled up, as dividing by a length near zero would
        // not give a dependable unit quaternion.
        return length > 1e-3f ? v * (1.0f / length) : math::quatIdentity();
    }
    // Scales run from 0.5 to 2, so a random transform is neither mirrored nor flattened and can be
    // inverted.
    float4 Scale() { return {Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2), 1}; }
    xform Transform()
    {
        float4 t = Vector();
        t.w = 0;
        return {t, Quaternion(), Scale()};
    }

private:
    std::mt19937 m_Engine;
};

inline constexpr int kRandomCases = 10000;

// The heap, refusing the allocation numbered `refuse` (0 = the first), and counting what is still held.
class RefusingAllocator final : public RuntimeAllocator
{
public:
    explicit RefusingAllocator(int refuse) : m_Refuse(refuse) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // Refused calls are counted too, and only one call is refused; later ones are served
        // again. A number that is never reached refuses nothing, and Calls() then gives the total
        // number of requests.
        if (m_Calls++ == m_Refuse)
            return nullptr;
        void* block = m_Heap.Allocate(size, alignment);
        m_Held.insert(block);
        return block;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        // Releasing a block twice, or one that this allocator did not hand out, erases nothing and
        // fails the test.
        EXPECT_EQ(m_Held.erase(pointer), 1u);
        m_Heap.Deallocate(pointer);
    }
    size_t ReportAllocation(size_t size, size_t, size_t, const char* label, const char* file, int line) override
    {
        EXPECT_STREQ(label, "unknow");
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(line, 0);
        return size;
    }
    size_t Held() const { return m_Held.size(); }
    int Calls() const { return m_Calls; }

private:
    HeapAllocator m_Heap{kMemAnimation};
    int m_Refuse;
    int m_Calls = 0;
    std::set<void*> m_Held;
};

// A skeleton of the given parents (node i's parent, -1 for the root), identifiers 100 + i, built in
// the allocator; `axes` gives node i the axes record i when it has that many.
inline Skeleton* MakeSkeleton(RuntimeAllocator& allocator, const std::vector<int>& parents, const std::vector<Axes>& axes = {})
{
    Skeleton* skeleton = ConstructRecords<Skeleton>(allocator, 1);
    skeleton->m_Count = UInt32(parents.size());
    skeleton->m_Node.Reset(ConstructRecords<Node>(allocator, parents.size()));
    skeleton->m_ID.Reset(ConstructRecords<UInt32>(allocator, parents.size()));
    for (size_t i = 0; i < parents.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        // With two parents and one axes record, node 0 gets record 0 and node 1 gets -1, which
        // means no axes.
        skeleton->m_Node[i].m_AxesId = i < axes.size() ? int(i) : -1;
        skeleton->m_ID[i] = UInt32(100 + i);
    }
    skeleton->m_AxesCount = UInt32(axes.size());
    // Without axes the count is 0 and ConstructRecords answers null, so the array must not be read
    // before checking the count or a node's axes index.
    skeleton->m_AxesArray.Reset(ConstructRecords<Axes>(allocator, axes.size()));
    for (size_t i = 0; i < axes.size(); ++i)
        skeleton->m_AxesArray[i] = axes[i];
    return skeleton;
}

// A random tree: every node's parent comes before it.
inline std::vector<int> RandomParents(RandomValues& random, int count)
{
    std::vector<int> parents(size_t(count), -1);
    // Node 0 keeps the -1 of the root. For the others the draw stays below i and is cut to a whole
    // number: node 3 draws from 0 to 2.999 and gets parent 0, 1 or 2.
    for (int i = 1; i < count; ++i)
        parents[size_t(i)] = int(random.Uniform(0, float(i) - 0.001f));
    return parents;
}
} // namespace skeletaltest
