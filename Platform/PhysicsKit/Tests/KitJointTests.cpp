// Joints on Bullet against closed forms: a hinge pendulum's period, hinge limits and motor, a fixed
// joint's drift, a distance spring's stretch and period, breaking, and refused descriptors.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Checks joints by simulating one small box on each and comparing its motion with textbook
// formulas. The fixture starts a scene with gravity and registers m_Breaks for break reports;
// SmallBox makes the body, HangFrom fills the anchors and axes of any joint descriptor, and the
// test then sets what is special to its joint. Time advances through Step, 0.005 s at a time, and
// MeasuredPeriod steps the scene itself while it samples a value. A joint is created after its
// body is in place, because HangFrom reads the body's position.
const double kPi = 3.14159265358979;
const float kStep = 0.005f;

struct RecordedBreaks final : KitNotify
{
    bool OnJointBreak(float impulse, void* userData) override
    {
        impulses.push_back(impulse);
        users.push_back(userData);
        // The break test relies on this answer: it expects the broken joint to be gone from the
        // scene afterwards.
        return true;
    }
    std::vector<float> impulses;
    std::vector<void*> users;
};

class KitJointTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        // Starts the scene directly with gravity instead of going through the base SetUp.
        StartScene(KitVec3{0, -9.81f, 0});
        m_Scene->SetUserNotify(&m_Breaks);
    }
    // A 1 kg box of 0.1 m with its inertia from its shape.
    KitActor* SmallBox(KitVec3 position, bool dynamic = true)
    {
        KitShapeDesc shape;
        shape.halfExtents = KitVec3{0.05f, 0.05f, 0.05f};
        KitBodyDesc body;
        // Damping would shrink the swings that the period tests measure.
        body.angularDamping = 0.0f;
        KitActorDesc actor;
        actor.position = position;
        actor.shapes = &shape;
        actor.shapeCount = 1;
        // A null body makes the actor static. The descriptor points at the locals above, so they
        // must live until CreateActor returns.
        actor.body = dynamic ? &body : nullptr;
        KitActor* made = m_Scene->CreateActor(actor);
        if (made != nullptr && dynamic)
        {
            made->UpdateMassFromShapes(0.0f, 1.0f);
            made->SetBodyFlag(0, false);
        }
        return made;
    }
    // Body 0 hangs from the world at `pivot`; the joint turns about z.
    template <class Desc> void HangFrom(Desc& desc, KitActor& body, KitVec3 pivot)
    {
        const KitVec3 at = body.GetGlobalPosition();
        desc.actors[0] = &body;
        // Subtracting positions gives a body-space anchor only while the body is unrotated, as
        // SmallBox leaves it. For a bob at (0, 4, 0) and a pivot at (0, 5, 0) it is (0, 1, 0). The
        // second anchor is the pivot in world space, and actors[1] is left as it was.
        desc.localAnchor[0] = KitVec3{pivot.x - at.x, pivot.y - at.y, pivot.z - at.z};
        desc.localAnchor[1] = pivot;
        for (int side = 0; side < 2; ++side)
        {
            desc.localAxis[side] = KitVec3{0, 0, 1};
            desc.localNormal[side] = KitVec3{1, 0, 0};
        }
    }
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            m_Scene->Simulate(kStep);
            m_Scene->FetchResults();
        }
    }
    // The time between the first and the last of several upward crossings of `value` through zero.
    template <class Read> double MeasuredPeriod(Read read, int steps)
    {
        std::vector<double> crossings;
        double previous = read();
        for (int i = 1; i <= steps; ++i)
        {
            Step(1);
            const double now = read();
            // Requiring a strictly negative previous value ignores a start at zero and keeps the
            // divisor below positive.
            if (previous < 0.0 && now >= 0.0)
                crossings.push_back((i - now / (now - previous)) * kStep);
            // The crossing is interpolated between two samples: going from -0.01 to 0.03 at step
            // 10 gives 10 - 0.03 / 0.04 = 9.25 steps. This keeps the error well under one step.
            previous = now;
        }
        if (crossings.size() < 2)
            return 0.0;
        // A run of n crossings encloses n - 1 periods.
        return (crossings.back() - crossings.front()) / double(crossings.size() - 1);
    }

    RecordedBreaks m_Breaks;
};
} // namespace

TEST_F(KitJointTest, HingePendulumSwingsWithThePhysicalPeriod)
{
    KitActor* bob = SmallBox(KitVec3{0, 4, 0});
    KitRevoluteJointDesc desc;
    HangFrom(desc, *bob, KitVec3{0, 5, 0});
    KitJoint* hinge = m_Scene->CreateRevoluteJoint(desc);
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(m_Scene->GetJointCount(), 1);
    // A gentle push swings the bob by about 5.5 degrees, small enough for the small-angle formula
    // to hold far inside the 2% tolerance.
    bob->SetLinearVelocity(KitVec3{0.3f, 0, 0});
    const double m = 1.0, d = 1.0, g = 9.81;
    // The parallel axis theorem moves the box's own inertia to the pivot. With d = 1 the result is
    // just over 1, and the period about 2.01 s, so 8 s of simulation holds several crossings.
    const double inertia = bob->GetMassSpaceInertiaTensor().z + m * d * d;
    const double expected = 2 * kPi * std::sqrt(inertia / (m * g * d));
    const double period =
        MeasuredPeriod([&] { return double(bob->GetLinearVelocity().x); }, int(8.0 / kStep));
    EXPECT_NEAR(period, expected, expected * 0.02);
    // The joint's velocity is the rate of its angle, sign included, all through a swing.
    for (int i = 0; i < int(expected / kStep); ++i)
    {
        const double before = hinge->GetAngle();
        Step(1);
        EXPECT_NEAR(hinge->GetVelocity(), (hinge->GetAngle() - before) / kStep, 0.01);
    }
    // The bob stays a metre from the pivot.
    const KitVec3 p = bob->GetGlobalPosition();
    EXPECT_NEAR(std::sqrt(p.x * p.x + (p.y - 5) * (p.y - 5)), 1.0, 0.005);
}

TEST_F(KitJointTest, HingeLimitsHoldAndItsMotorTurnsAtItsSpeed)
{
    KitActor* bob = SmallBox(KitVec3{0, 4, 0});
    KitRevoluteJointDesc limited;
    HangFrom(limited, *bob, KitVec3{0, 5, 0});
    limited.flags = kKitRevoluteLimitEnabled;
    // The limits are 30 degrees to either side.
    limited.low.value = -0.5235988f;
    limited.high.value = 0.5235988f;
    KitJoint* hinge = m_Scene->CreateRevoluteJoint(limited);
    ASSERT_NE(hinge, nullptr);
    bob->SetLinearVelocity(KitVec3{2.4f, 0, 0}); // enough to swing to 45 degrees
    double widest = 0.0;
    for (int i = 0; i < 400; ++i)
    {
        Step(1);
        const KitVec3 p = bob->GetGlobalPosition();
        // Measured from straight down: 0 when the bob hangs below the pivot at y = 5.
        const double swing = std::atan2(double(p.x), 5.0 - p.y);
        widest = std::max(widest, std::fabs(swing) * 180.0 / kPi);
        // The joint's own angle is the swing, whichever way it counts.
        EXPECT_NEAR(std::fabs(hinge->GetAngle()), std::fabs(swing), 1e-3);
    }
    // Bullet's limit lets the swing in by a little under two degrees before it stops it.
    EXPECT_LT(widest, 32.0);
    // The lower bound proves that the bob really reached the limit; without it a hinge that never
    // moved would pass.
    EXPECT_GT(widest, 29.0);

    m_Scene->SetGravity(KitVec3{});
    KitActor* wheel = SmallBox(KitVec3{10, 0, 0});
    KitRevoluteJointDesc motor;
    // The pivot is the wheel's own centre, so it spins in place and does not swing.
    HangFrom(motor, *wheel, KitVec3{10, 0, 0});
    motor.flags = kKitRevoluteMotorEnabled;
    motor.motorVelocity = 1.5707964f;
    motor.motorMaxForce = 100.0f;
    KitJoint* driven = m_Scene->CreateRevoluteJoint(motor);
    ASSERT_NE(driven, nullptr);
    // One second at a quarter turn per second leaves the angle near 90 degrees, well short of a
    // half turn, so its sign is unambiguous.
    Step(200);
    // The motor turns body 0 forwards about the axis, and the joint reads that turn as positive.
    EXPECT_NEAR(wheel->GetAngularVelocity().z, 1.5707964f, 1.5707964f * 0.02f);
    EXPECT_NEAR(driven->GetVelocity(), 1.5707964f, 1.5707964f * 0.02f);
    EXPECT_GT(driven->GetAngle(), 0.0f);
}

TEST_F(KitJointTest, FixedJointHoldsItsBodyWithinAMillimetre)
{
    KitActor* body = SmallBox(KitVec3{2, 3, 1});
    KitD6JointDesc desc;
    HangFrom(desc, *body, KitVec3{2, 3.5f, 1});
    desc.xMotion = desc.yMotion = desc.zMotion = kKitD6Locked;
    // With all six motions locked, the body can neither slide nor turn about the pivot.
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kKitD6Locked;
    ASSERT_NE(m_Scene->CreateD6Joint(desc), nullptr);
    Step(int(5.0f / kStep));
    const KitVec3 p = body->GetGlobalPosition();
    EXPECT_LT(std::sqrt((p.x - 2) * (p.x - 2) + (p.y - 3) * (p.y - 3) + (p.z - 1) * (p.z - 1)), 0.001f);
}

TEST_F(KitJointTest, DistanceSpringStretchesByWeightOverStiffnessAndSwingsAtItsPeriod)
{
    const float k = 200.0f;
    KitActor* weight = SmallBox(KitVec3{0, 4.5f, 0});
    KitDistanceJointDesc desc;
    HangFrom(desc, *weight, KitVec3{0, 5, 0});
    // Replaces the anchor from HangFrom with the box's centre. The distance then starts at 0.5,
    // exactly the maximum, and the spring pulls without turning the box.
    desc.localAnchor[0] = KitVec3{};
    desc.maxDistance = 0.5f;
    desc.spring = k;
    desc.flags = kKitDistanceMaxEnabled | kKitDistanceSpringEnabled;
    KitJoint* joint = m_Scene->CreateDistanceJoint(desc);
    ASSERT_NE(joint, nullptr);
    const double expectedPeriod = 2 * kPi * std::sqrt(1.0 / k);
    // The weight of 9.81 N stretches a 200 N/m spring by 0.049 m past the maximum distance. The
    // undamped period is about 0.444 s.
    const double settled = 0.5 + 9.81 / k;
    const double period =
        MeasuredPeriod([&] { return double(weight->GetLinearVelocity().y); }, int(3.0 / kStep));
    EXPECT_NEAR(period, expectedPeriod, expectedPeriod * 0.03);
    // The old spring must go first; two of them would share the weight and halve the stretch.
    m_Scene->ReleaseJoint(*joint);

    desc.damper = 5.0f;
    ASSERT_NE(m_Scene->CreateDistanceJoint(desc), nullptr);
    // With this damper on 1 kg the bounce decays as exp(-2.5 t), so after 4 s it is negligible.
    Step(int(4.0 / kStep));
    // The tolerance is 3% of the stretch, about 1.5 mm, not of the whole length.
    EXPECT_NEAR(5.0 - weight->GetGlobalPosition().y, settled, (settled - 0.5) * 0.03);
}

TEST_F(KitJointTest, AJointPastItsForceBreaksOnceAndIsReported)
{
    KitActor* body = SmallBox(KitVec3{0, 3, 0});
    KitD6JointDesc desc;
    HangFrom(desc, *body, KitVec3{0, 3.5f, 0});
    desc.xMotion = desc.yMotion = desc.zMotion = kKitD6Locked;
    int owner = 0;
    desc.userData = &owner;
    desc.maxForce = 5.0f; // a 1 kg body needs 9.81 N
    ASSERT_NE(m_Scene->CreateD6Joint(desc), nullptr);
    Step(20);
    ASSERT_EQ(m_Breaks.users.size(), 1u);
    EXPECT_EQ(m_Breaks.users[0], &owner);
    // The limit is a force but the report is an impulse: 5 N over one 0.005 s step is 0.025 N s,
    // while the weight alone needs about 0.049.
    EXPECT_GT(m_Breaks.impulses[0], 5.0f * kStep);
    EXPECT_EQ(m_Scene->GetJointCount(), 0);
    // A free fall of 0.1 s covers about 5 cm, which ends near y = 2.95.
    EXPECT_LT(body->GetGlobalPosition().y, 2.99f); // falling freely
}

TEST_F(KitJointTest, RefusedDescriptorsGiveNoJointAndAReason)
{
    KitActor* body = SmallBox(KitVec3{0, 3, 0});
    KitActor* wall = SmallBox(KitVec3{2, 3, 0}, false);
    // Each row breaks one rule, so a refusal can be put down to that rule. In the last row the
    // normal has unit length but is not perpendicular to the axis.
    struct Case
    {
        const char* label;
        KitActor* actors[2];
        KitVec3 axis, normal;
    } const cases[] = {
        {"no actor", {nullptr, nullptr}, {0, 0, 1}, {1, 0, 0}},
        {"one actor twice", {body, body}, {0, 0, 1}, {1, 0, 0}},
        {"a static actor", {body, wall}, {0, 0, 1}, {1, 0, 0}},
        {"axis not unit", {body, nullptr}, {0, 0, 2}, {1, 0, 0}},
        {"normal along the axis", {body, nullptr}, {0, 0, 1}, {0, 0.5f, 0.866f}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so the count below is that of this descriptor alone.
        m_Output.m_Errors.clear();
        KitRevoluteJointDesc desc;
        desc.actors[0] = c.actors[0];
        desc.actors[1] = c.actors[1];
        desc.localAxis[0] = c.axis;
        desc.localNormal[0] = c.normal;
        EXPECT_EQ(m_Scene->CreateRevoluteJoint(desc), nullptr) << c.label;
        EXPECT_EQ(m_Output.m_Errors.size(), 1u) << c.label;
    }
    EXPECT_EQ(m_Scene->GetJointCount(), 0);
}
