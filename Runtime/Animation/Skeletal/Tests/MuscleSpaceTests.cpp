/*
 * Checks the conversion between muscle values and rotations in both directions, first on single
 * axes records, then through a skeleton pose. Random cases go from muscle to rotation and back,
 * while fixed cases compare with GLM or with values worked out by hand. With ordinary limits a
 * muscle of 1 stands for the maximum angle and -1 for the minimum; inverted limits pass the value
 * through as the angle.
 */
#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/Skeletal/MuscleSpace.h"
#include "Runtime/Animation/Skeletal/Tests/SkeletalTestSupport.h"

using namespace skeletaltest;

namespace
{
// Minimums stay at or below -0.2 and maximums at or above 0.2, so no limit is zero and a muscle
// can be recovered from its angle.
Axes RandomAxes(RandomValues& random, UInt32 type)
{
    Axes axes;
    axes.m_PreQ = random.Quaternion();
    axes.m_PostQ = random.Quaternion();
    axes.m_Sgn = float4{random.Uniform(-1, 1) < 0 ? -1.0f : 1.0f, random.Uniform(-1, 1) < 0 ? -1.0f : 1.0f,
                        random.Uniform(-1, 1) < 0 ? -1.0f : 1.0f, 1};
    axes.m_Limit.m_Min = float4{random.Uniform(-1.5f, -0.2f), random.Uniform(-1.5f, -0.2f), random.Uniform(-1.5f, -0.2f), 0};
    axes.m_Limit.m_Max = float4{random.Uniform(0.2f, 1.5f), random.Uniform(0.2f, 1.5f), random.Uniform(0.2f, 1.5f), 0};
    axes.m_Type = type;
    return axes;
}
} // namespace

TEST(MuscleSpaceTest, MusclesRoundTripThroughTheRotation)
{
    RandomValues random;
    for (UInt32 type : {1u, 2u, 0u, 7u})
        for (int i = 0; i < 2000; ++i)
        {
            const Axes axes = RandomAxes(random, type);
            const float4 muscles{random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1), 0};
            const float4 rotation = AxesMuscleToRotation(axes, muscles);
            ASSERT_TRUE(Near(math::dot(rotation, rotation), 1.0f, 1e-5f));
            // Going back divides by a limit as small as 0.2, so an error in the angle can grow
            // fivefold; the tolerance leaves room for that.
            ASSERT_TRUE(Near(AxesRotationToMuscle(axes, rotation), muscles, 2e-3f)) << "type " << type;
        }
}

TEST(MuscleSpaceTest, TypeThreeIsTheZYXEulerRotationOfTheValues)
{
    RandomValues random;
    Axes axes; // identity frame, type 3
    for (int i = 0; i < kRandomCases; ++i)
    {
        const float4 angles{random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3), 0};
        // The right factor of a quaternion product acts first, so this turns about x, then y, then
        // z.
        const glm::quat expected = glm::angleAxis(angles.z, glm::vec3(0, 0, 1)) *
                                   glm::angleAxis(angles.y, glm::vec3(0, 1, 0)) *
                                   glm::angleAxis(angles.x, glm::vec3(1, 0, 0));
        ASSERT_TRUE(SameRotation(AxesMuscleToRotation(axes, angles), FromGlmQuat(expected)));
    }
    // Backwards the angles come out, projected by the (default, inverted) limit: the values themselves.
    const float4 angles{0.3f, -0.4f, 0.5f, 0};
    // The middle angle, -0.4, lies within a quarter turn, where the Euler angles of a rotation are
    // unique; beyond it another triple could come back.
    EXPECT_TRUE(Near(AxesRotationToMuscle(axes, AxesMuscleToRotation(axes, angles)), angles, 1e-5f));
}

TEST(MuscleSpaceTest, LimitsAndEdgeCases)
{
    Axes axes;
    axes.m_Type = 1;
    axes.m_Limit.m_Min = float4{-1, 0, 0.5f, 0};
    axes.m_Limit.m_Max = float4{1.2f, 1.2f, 1.2f, 0};

    // Muscle 1 with a maximum of 1.2 radians: an angle of 1.2, and back to 1.
    EXPECT_TRUE(Near(LimitMuscleToAngle(axes.m_Limit, float4{1, 1, 1, 0}).x, 1.2f));
    const float4 rotation = AxesMuscleToRotation(axes, float4{1, 0, 0, 0});
    // A quaternion holds the half angle, so 1.2 radians about x appear as sin 0.6 and cos 0.6.
    EXPECT_TRUE(Near(rotation, float4{std::sin(0.6f), 0, 0, std::cos(0.6f)}, 1e-4f));
    EXPECT_TRUE(Near(AxesRotationToMuscle(axes, rotation).x, 1.0f, 1e-4f));

    // −1 reaches a minimum of −1; with a minimum of 0 gives 0; with an inverted (positive) minimum the
    // value itself.
    const float4 angles = LimitMuscleToAngle(axes.m_Limit, float4{-1, -1, -1, 0});
    EXPECT_EQ(angles.x, -1.0f);
    EXPECT_EQ(angles.y, 0.0f);
    EXPECT_EQ(angles.z, -1.0f);

    // Muscles 0 give the frame alone.
    const float4 pre = math::normalize(float4{0.1f, 0.2f, 0.3f, 0.9f}), post = math::normalize(float4{-0.3f, 0.1f, 0, 0.8f});
    for (UInt32 type : {1u, 2u, 3u, 5u})
    {
        Axes framed;
        framed.m_PreQ = pre;
        framed.m_PostQ = post;
        framed.m_Type = type;
        EXPECT_TRUE(Near(AxesMuscleToRotation(framed, float4{}), math::normalize(math::quatMul(pre, math::quatConj(post)))));
    }

    // Beyond ±π the half angle is clamped as for ±π; w = 0 converts without a division by zero.
    const float4 beyond = HalfTanApprox(float4{5, -5, 0, 0});
    const float4 atPi = HalfTanApprox(float4{3.14159265f, -3.14159265f, 0, 0});
    EXPECT_TRUE(Near(beyond.x, atPi.x, 0.01f));
    EXPECT_TRUE(Near(beyond.y, atPi.y, 0.01f));
    // The clamped value keeps the sign of its angle. At this size Near is relative, so the 0.01
    // above means one percent.
    EXPECT_LT(beyond.y, -1000.0f);
    const float4 muscles = AxesRotationToMuscle(axes, float4{1, 0, 0, 0});
    EXPECT_TRUE(std::isfinite(muscles.x) && std::isfinite(muscles.y) && std::isfinite(muscles.z));
}

TEST(MuscleSpaceTest, NodeMusclesWithAndWithoutAxes)
{
    ArenaAllocator arena(kMemAnimation);
    Axes axes;
    axes.m_Type = 2;
    axes.m_Limit.m_Min = float4{-1, -1, -1, 0};
    axes.m_Limit.m_Max = float4{1, 1, 1, 0};
    Skeleton* skeleton = MakeSkeleton(arena, {-1, 0}, {axes});
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, arena);
    pose->m_X[1].t = float4{1, 2, 3, 0};

    const float4 muscles{0.25f, -0.5f, 0.125f, 0};
    SkeletonSetNodeMuscles(*skeleton, *pose, muscles, 0);
    EXPECT_TRUE(Near(SkeletonGetNodeMuscles(*skeleton, *pose, 0), muscles, 1e-3f));
    SkeletonSetNodeMuscles(*skeleton, *pose, muscles, 1);
    // Node 1 has no axes, so the muscles become the xyz of a quaternion with w = 1, which is then
    // normalised to about (0.217, -0.434, 0.108, 0.868). Dividing by w recovers them: 0.217 /
    // 0.868 = 0.25.
    EXPECT_TRUE(Near(pose->m_X[1].q, math::normalize(float4{0.25f, -0.5f, 0.125f, 1})));
    EXPECT_TRUE(Near(SkeletonGetNodeMuscles(*skeleton, *pose, 1), muscles));
    // Setting muscles replaces the rotation and leaves the node's translation as it was.
    EXPECT_EQ(pose->m_X[1].t.y, 2.0f);
}
