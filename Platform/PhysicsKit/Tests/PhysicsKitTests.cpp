// The Bullet back end against physical laws (with tolerances), the group table and ignored pairs,
// material combining, and refused descriptors.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A scene with gravity, made anew for each test, so materials, group tables and SDK parameters set
// by one test do not reach the next.
class PhysicsKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SDK = CreateKitSDK(kKitVersion, nullptr, &m_Output);
        ASSERT_NE(m_SDK, nullptr);
        KitSceneDesc desc;
        desc.gravity = KitVec3{0.0f, -9.81f, 0.0f};
        m_Scene = m_SDK->CreateScene(desc);
    }
    void TearDown() override
    {
        // The scene goes before the SDK that created it. Actors and materials a test leaves behind
        // are not released one by one.
        m_SDK->ReleaseScene(*m_Scene);
        m_SDK->Release();
    }

    // The shape and body descriptors are locals, so the pointers in the actor descriptor are good
    // only during the CreateActor call.
    KitActor* Box(KitVec3 position, KitVec3 halfExtents, bool dynamic, int group = 0, int material = 0)
    {
        KitShapeDesc shape;
        shape.halfExtents = halfExtents;
        shape.group = group;
        shape.materialIndex = material;
        KitBodyDesc body;
        KitActorDesc actor;
        actor.position = position;
        actor.shapes = &shape;
        actor.shapeCount = 1;
        // Without a body the actor is static: it holds its place and others collide with it.
        actor.body = dynamic ? &body : nullptr;
        return m_Scene->CreateActor(actor);
    }
    // The box is 2 m high and centred at y = -1, which puts its top at y = 0. A body with half
    // extent 0.5 therefore rests with its centre at 0.5.
    KitActor* Ground(int material = 0) { return Box(KitVec3{0, -1, 0}, KitVec3{50, 1, 50}, false, 0, material); }
    // Each Simulate is followed by FetchResults before the next one, so what a test reads
    // afterwards belongs to a finished step. At the default length, 50 steps make one second.
    void Step(int steps, float dt = 0.02f)
    {
        for (int i = 0; i < steps; ++i)
        {
            m_Scene->Simulate(dt);
            m_Scene->FetchResults();
        }
    }

    // The SDK gets the address of this object, so it has to live until the SDK is released in
    // TearDown.
    CollectingOutput m_Output;
    KitSDK* m_SDK = nullptr;
    KitScene* m_Scene = nullptr;
};
} // namespace

TEST_F(PhysicsKitTest, FreeFallFollowsGravity)
{
    KitActor* body = Box(KitVec3{0, 100, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true);
    ASSERT_NE(body, nullptr);
    Step(50);
    const double t = 50 * 0.02, g = 9.81;
    EXPECT_NEAR(-body->GetLinearVelocity().y, g * t, g * t * 0.001);
    // The position is given more room than the velocity because it is summed in steps. If each
    // step first updates the velocity and then moves the body, the fall after 50 steps is 9.81 *
    // 0.02² * (50 * 51 / 2) = 5.003 m against the exact 4.905 m, which is 2 percent more and
    // within the 2.5 allowed.
    EXPECT_NEAR(100.0 - body->GetGlobalPosition().y, 0.5 * g * t * t, 0.5 * g * t * t * 0.025);
}

TEST_F(PhysicsKitTest, BodyComesToRestOnTheGroundAndSleeps)
{
    Ground();
    KitActor* body = Box(KitVec3{0, 3, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true);
    // Six seconds. The fall of 2.5 m takes about 0.7 s, and the rest is time to settle and fall
    // asleep.
    Step(300);
    EXPECT_NEAR(body->GetGlobalPosition().y, 0.5f, 0.01f);
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(PhysicsKitTest, MoreContactsThanTheCollisionPoolsHoldStillRest)
{
    // 30 x 30 boxes on the ground: 900 contact pairs, well past the pooled manifolds and algorithms.
    Ground();
    std::vector<KitActor*> bodies;
    // Boxes one metre wide stand 1.5 m apart, so they touch the ground but not each other. They
    // cover -22 to 21.5 in x and z, well inside the ground's 50 m reach.
    for (int x = 0; x < 30; ++x)
        for (int z = 0; z < 30; ++z)
            bodies.push_back(Box(KitVec3{x * 1.5f - 22.0f, 0.6f, z * 1.5f - 22.0f}, KitVec3{0.5f, 0.5f, 0.5f}, true));
    Step(60);
    // ASSERT ends the test at the first body out of place, where EXPECT could print up to 900
    // failures.
    for (KitActor* body : bodies)
        ASSERT_NEAR(body->GetGlobalPosition().y, 0.5f, 0.02f);
}

TEST_F(PhysicsKitTest, GroupTableAndIgnoredPairsDecideWhoCollides)
{
    struct Case
    {
        const char* label;
        bool groupsCollide;
        // The groups still collide in the case that sets this, so only the pair's own flag can let
        // the body through.
        bool ignorePair;
        bool passThrough;
    } const cases[] = {
        {"groups collide", true, false, false},
        {"groups ignored", false, false, true},
        {"pair ignored", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        KitActor* lower = Box(KitVec3{0, 0, 0}, KitVec3{1, 1, 1}, false, 8);
        KitActor* upper = Box(KitVec3{0, 3, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true, 9);
        m_Scene->SetGroupCollisionFlag(9, 8, c.groupsCollide);
        // Written as (9, 8) and read as (8, 9): the table must not depend on the order of the
        // groups.
        EXPECT_EQ(m_Scene->GetGroupCollisionFlag(8, 9), c.groupsCollide);
        if (c.ignorePair)
            m_Scene->SetShapePairFlags(lower->GetShape(0), upper->GetShape(0), kKitIgnorePair);
        Step(100);
        // After two seconds a body that passes through is far below zero, while one that is held
        // rests on the lower box at y = 1.5. The scene has no ground, so nothing else can stop it.
        EXPECT_EQ(upper->GetGlobalPosition().y < 0.0f, c.passThrough);
        m_Scene->ReleaseActor(*upper);
        m_Scene->ReleaseActor(*lower);
        m_Scene->SetGroupCollisionFlag(8, 9, true);
    }
}

TEST_F(PhysicsKitTest, ContactReportsFollowTheActorGroupsAsTheyChange)
{
    // Only pairs with an actor in group 1 report; the body joins that group after it was made and
    // leaves it again.
    struct Events : KitContactReport
    {
        // Holds one entry per notification, in the order of arrival.
        std::vector<unsigned> received;
        void OnContactNotify(const KitContactPair&, unsigned events) override { received.push_back(events); }
    } report;
    // The scene keeps using the report during later steps, so this local object must be taken off
    // again before the test ends.
    m_Scene->SetUserContactReport(&report);
    const unsigned all = kKitNotifyOnStartTouch | kKitNotifyOnTouch | kKitNotifyOnEndTouch;
    // Pairs of group 0 with group 0 are left without flags. Ground and body both start in that
    // group, so their contact is silent at first.
    m_Scene->SetActorGroupPairFlags(0, 1, all);
    m_Scene->SetActorGroupPairFlags(1, 1, all);
    Ground();
    KitActor* body = Box(KitVec3{0, 0.5f, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true);
    Step(5);
    EXPECT_TRUE(report.received.empty());
    body->SetGroup(1);
    Step(2);
    // The two had been touching for five steps, yet the first report after the change of group is
    // a start. The second step then reports a lasting touch.
    EXPECT_EQ(report.received, (std::vector<unsigned>{kKitNotifyOnStartTouch, kKitNotifyOnTouch}));
    report.received.clear();
    body->SetGroup(0);
    Step(2);
    // Leaving the group ends the reports without an end event, although that event was asked for
    // and the bodies still touch.
    EXPECT_TRUE(report.received.empty());
    m_Scene->SetUserContactReport(nullptr);
}

TEST_F(PhysicsKitTest, RestitutionCombinesAndSlowContactsDoNotBounce)
{
    struct Case
    {
        const char* label;
        float restitutionBall, restitutionGround;
        // Where the two modes differ, one of them has to win. The cases expect minimum and product
        // to win over average, and maximum over minimum.
        int modeBall, modeGround;
        float dropHeight;
        // In the last case both restitutions are 1, but a drop of 0.1 m arrives at only about 1.4
        // m/s, which has to count as too slow to bounce.
        bool bounces;
    } const cases[] = {
        {"average of 1 and 0", 1.0f, 0.0f, kKitCombineAverage, kKitCombineAverage, 5.0f, true},
        {"minimum of 1 and 0", 1.0f, 0.0f, kKitCombineMin, kKitCombineAverage, 5.0f, false},
        {"maximum wins over minimum", 1.0f, 0.0f, kKitCombineMin, kKitCombineMax, 5.0f, true},
        {"product of 1 and 0", 1.0f, 0.0f, kKitCombineMultiply, kKitCombineAverage, 5.0f, false},
        {"below the bounce threshold", 1.0f, 1.0f, kKitCombineAverage, kKitCombineAverage, 0.1f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        KitMaterialDesc ballMaterial, groundMaterial;
        ballMaterial.restitution = c.restitutionBall;
        ballMaterial.restitutionCombineMode = c.modeBall;
        groundMaterial.restitution = c.restitutionGround;
        groundMaterial.restitutionCombineMode = c.modeGround;
        KitMaterial* ball = m_Scene->CreateMaterial(ballMaterial);
        KitMaterial* ground = m_Scene->CreateMaterial(groundMaterial);
        KitActor* floor = Ground(ground->GetMaterialIndex());
        // The extra 0.5 is the half height, so the underside starts exactly dropHeight above the
        // ground.
        KitActor* body = Box(KitVec3{0, c.dropHeight + 0.5f, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true, 0,
                             ball->GetMaterialIndex());
        float highestUpwardSpeed = 0.0f;
        // Looks at the speed after every step, since the upward speed is greatest just after the
        // bounce and would be gone by the end of the three seconds. The fall of 5 m takes about
        // one of them.
        for (int i = 0; i < 150; ++i)
        {
            Step(1);
            highestUpwardSpeed = std::max(highestUpwardSpeed, body->GetLinearVelocity().y);
        }
        // A 5 m drop arrives at about 9.9 m/s; a bounce sends it up at a good part of that.
        EXPECT_EQ(highestUpwardSpeed > 1.0f, c.bounces) << highestUpwardSpeed;
        // The actors' shapes refer to the materials by index, so the actors are released first.
        m_Scene->ReleaseActor(*body);
        m_Scene->ReleaseActor(*floor);
        m_Scene->ReleaseMaterial(*ball);
        m_Scene->ReleaseMaterial(*ground);
    }
}

TEST_F(PhysicsKitTest, SlidingStopsSoonerWithMoreFriction)
{
    struct Case
    {
        const char* label;
        // The same 0.1 in each case, against 0.9 on the ground. Only the combine mode changes,
        // giving an effective 0.1, 0.5 and 0.9.
        float friction;
        int mode;
    } const cases[] = {{"minimum", 0.1f, kKitCombineMin}, {"average", 0.1f, kKitCombineAverage},
                       {"maximum", 0.1f, kKitCombineMax}};
    // Filled in the order of the cases. The checks after the loop rely on that order by index, so
    // new cases belong at the end.
    std::vector<float> distances;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        KitMaterialDesc groundMaterial;
        groundMaterial.dynamicFriction = 0.9f;
        KitMaterialDesc boxMaterial;
        boxMaterial.dynamicFriction = c.friction;
        boxMaterial.frictionCombineMode = c.mode;
        KitMaterial* ground = m_Scene->CreateMaterial(groundMaterial);
        KitMaterial* slider = m_Scene->CreateMaterial(boxMaterial);
        KitActor* floor = Ground(ground->GetMaterialIndex());
        KitActor* body = Box(KitVec3{0, 0.5f, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true, 0, slider->GetMaterialIndex());
        body->SetLinearVelocity(KitVec3{5, 0, 0});
        Step(400); // 0.1 stops 5 m/s in about 5 s
        // The distance counts only if the box has come to a stop.
        EXPECT_NEAR(body->GetLinearVelocity().x, 0.0f, 0.01f);
        distances.push_back(body->GetGlobalPosition().x);
        m_Scene->ReleaseActor(*body);
        m_Scene->ReleaseActor(*floor);
        m_Scene->ReleaseMaterial(*ground);
        m_Scene->ReleaseMaterial(*slider);
    }
    // Friction 0.1 (minimum) slides far, 0.5 (average) less, 0.9 (maximum) least: v²/(2µg).
    EXPECT_GT(distances[0], distances[1]);
    EXPECT_GT(distances[1], distances[2]);
    // v²/(2µg) gives 25 / 17.658, about 1.42 m. For friction 0.5 it would be about 2.55 m and for
    // 0.1 about 12.7 m, so the tolerance of 0.3 m cannot mix up the modes.
    EXPECT_NEAR(distances[2], 25.0f / (2 * 0.9f * 9.81f), 0.3f);
}

TEST_F(PhysicsKitTest, RefusedDescriptorsGiveNothingAndAReason)
{
    KitMaterialDesc material;
    material.restitution = 1.5f;
    EXPECT_EQ(m_Scene->CreateMaterial(material), nullptr);
    KitShapeDesc shape;
    shape.halfExtents = KitVec3{-1, 1, 1};
    KitActorDesc actor;
    actor.shapes = &shape;
    actor.shapeCount = 1;
    EXPECT_EQ(m_Scene->CreateActor(actor), nullptr);
    // Has neither a shape nor a body. An actor with a body alone is allowed, as the mass test
    // shows.
    KitActorDesc noShape;
    EXPECT_EQ(m_Scene->CreateActor(noShape), nullptr);
    // Damping is an unbounded coefficient, but never negative or not a number.
    KitBodyDesc undamped;
    undamped.linearDamping = -1.0f;
    KitActorDesc body;
    // The descriptor has no shape, which is fine with a body, so the negative damping is the only
    // ground for refusal.
    body.body = &undamped;
    EXPECT_EQ(m_Scene->CreateActor(body), nullptr);
    KitActor* box = Box(KitVec3{0, 0, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true);
    box->SetLinearDamping(5.0f);
    EXPECT_EQ(box->GetLinearDamping(), 5.0f); // not clamped to 1
    // The setter returns nothing, so the refusal shows only in the value read back and in the
    // reported error.
    box->SetAngularDamping(std::nanf(""));
    EXPECT_EQ(box->GetAngularDamping(), 0.05f);
    // One error each for the material, the negative extent, the empty actor, the negative damping
    // and the NaN. Setting the damping to 5 adds none. This count must stand before the next call,
    // which reports one more.
    EXPECT_EQ(m_Output.m_Errors.size(), 5u);
    // No SDK comes out of this call, so the message has to go straight to the output passed in.
    EXPECT_EQ(CreateKitSDK(0x02080200, nullptr, &m_Output), nullptr);
    EXPECT_EQ(m_Output.m_Errors.back(), "Wrong kit version");
}

TEST_F(PhysicsKitTest, MaterialIndicesAreReusedAndZeroStays)
{
    KitMaterial* first = m_Scene->CreateMaterial(KitMaterialDesc());
    KitMaterial* second = m_Scene->CreateMaterial(KitMaterialDesc());
    // Index 0 is taken from the start by the scene's own material, so the first one created gets
    // 1.
    EXPECT_EQ(first->GetMaterialIndex(), 1);
    EXPECT_EQ(second->GetMaterialIndex(), 2);
    m_Scene->ReleaseMaterial(*first);
    EXPECT_EQ(m_Scene->GetMaterialFromIndex(1), nullptr);
    // The gap left by the first material is filled before a new index is handed out: 1 again, not
    // 3.
    EXPECT_EQ(m_Scene->CreateMaterial(KitMaterialDesc())->GetMaterialIndex(), 1);
    m_Scene->ReleaseMaterial(*m_Scene->GetMaterialFromIndex(0));
    // Releasing material 0 has no effect. Shapes that name no material use index 0, so it has to
    // stay.
    EXPECT_NE(m_Scene->GetMaterialFromIndex(0), nullptr);
}

TEST_F(PhysicsKitTest, KinematicBodyPushesADynamicOne)
{
    Ground();
    KitShapeDesc shape;
    shape.halfExtents = KitVec3{0.5f, 0.5f, 0.5f};
    KitBodyDesc kinematicBody;
    kinematicBody.flags = kKitBodyKinematic;
    KitActorDesc pusherDesc;
    pusherDesc.position = KitVec3{-2, 0.5f, 0};
    pusherDesc.shapes = &shape;
    pusherDesc.shapeCount = 1;
    pusherDesc.body = &kinematicBody;
    KitActor* pusher = m_Scene->CreateActor(pusherDesc);
    KitActor* box = Box(KitVec3{0, 0.5f, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true);
    for (int i = 1; i <= 100; ++i)
    {
        // The position is computed from i and not added up, so rounding errors do not gather: the
        // last step gives -2 + 3 = 1. Moves of 0.03 m a step amount to 1.5 m/s. A single jump
        // would skip the contact on the way.
        pusher->SetGlobalPose(KitVec3{-2 + 0.03f * float(i), 0.5f, 0}, KitQuat());
        Step(1);
    }
    EXPECT_NEAR(pusher->GetGlobalPosition().x, 1.0f, 1e-5f);
    // The pusher's front face ends at x = 1.5, so the box's centre must have been driven beyond it
    // from its start at 0.
    EXPECT_GT(box->GetGlobalPosition().x, 1.5f);
}

TEST_F(PhysicsKitTest, MassFromShapesFollowsVolumesAndPositions)
{
    KitBodyDesc body;
    body.flags = kKitBodyDisableGravity;
    KitActorDesc desc;
    desc.body = &body;
    KitActor* actor = m_Scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // With no shapes there is nothing to derive an inertia from, and it reads 1.
    EXPECT_EQ(actor->GetMassSpaceInertiaTensor().x, 1.0f);

    KitShapeDesc box; // 1 × 2 × 4 at (0, 0, 0)
    box.halfExtents = KitVec3{0.5f, 1.0f, 2.0f};
    actor->CreateShape(box);
    // The density of 0 leaves the total mass of 3 to decide.
    actor->UpdateMassFromShapes(0.0f, 3.0f);
    EXPECT_EQ(actor->GetMass(), 3.0f);
    // A solid box has m(h² + d²)/12 about each axis, with full sides and not half extents. Here
    // the sides are 1, 2 and 4, which gives 5, 4.25 and 1.25.
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().x, 3.0f * (4 + 16) / 12, 1e-4f);
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().y, 3.0f * (1 + 16) / 12, 1e-4f);
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().z, 3.0f * (1 + 4) / 12, 1e-4f);

    // A second, equal box 2 m along x: the centre halfway, each box 1.5 kg one metre off it.
    box.localPosition = KitVec3{2, 0, 0};
    KitShape* second = actor->CreateShape(box);
    // Triggers must add no mass. Were this one counted, the centre would lie at (0 + 2 - 10) / 3,
    // about -2.67, and the next checks would fail.
    KitShapeDesc trigger = box;
    trigger.flags = kKitShapeTrigger;
    trigger.localPosition = KitVec3{-10, 0, 0};
    actor->CreateShape(trigger);
    actor->UpdateMassFromShapes(0.0f, 3.0f);
    EXPECT_NEAR(actor->GetCMassLocalPosition().x, 1.0f, 1e-5f);
    // Parallel axis theorem: the boxes' own 4.25 plus 3 kg at one metre from the common centre,
    // 7.25 in all.
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().y, 3.0f * 17 / 12 + 3.0f * 1.0f, 1e-4f);
    // The actor stays where it was while its centre moved.
    EXPECT_NEAR(actor->GetGlobalPosition().x, 0.0f, 1e-6f);
    actor->ReleaseShape(*second);
    // The first box and the trigger remain. A trigger counts as a shape even though it has no
    // mass.
    EXPECT_EQ(actor->GetShapeCount(), 2);
}

TEST_F(PhysicsKitTest, ForceModesChangeVelocityAsTheLawsSay)
{
    const float dt = 0.02f, mass = 2.0f;
    struct Case
    {
        int mode;
        // With 2 kg and 0.02 s, a force gives 10 / 2 * 0.02 = 0.1 and an acceleration 0.2, while
        // an impulse gives 5 and a velocity change 10 whatever the length of the step. The smooth
        // modes are expected to match their plain ones.
        float expectedSpeed; // after one step under a push of 10 along x
    } const cases[] = {
        {kKitForce, 10.0f / mass * dt}, {kKitImpulse, 10.0f / mass},         {kKitVelocityChange, 10.0f},
        {kKitSmoothImpulse, 10.0f / mass}, {kKitSmoothVelocityChange, 10.0f}, {kKitAcceleration, 10.0f * dt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        KitShapeDesc shape;
        KitBodyDesc body;
        body.mass = mass;
        // The default of 0.05 would take about 0.001 off the spin in one step, ten times the
        // tolerance below.
        body.angularDamping = 0.0f;
        body.flags = kKitBodyDisableGravity;
        KitActorDesc desc;
        desc.body = &body;
        desc.shapes = &shape;
        desc.shapeCount = 1;
        KitActor* actor = m_Scene->CreateActor(desc);
        actor->AddForce(KitVec3{10, 0, 0}, c.mode);
        // A velocity change does not depend on the inertia, so the spin must be 1 in each case,
        // whichever mode the force used.
        actor->AddTorque(KitVec3{0, 0, 1}, kKitVelocityChange);
        Step(1, dt);
        EXPECT_NEAR(actor->GetLinearVelocity().x, c.expectedSpeed, c.expectedSpeed * 1e-4f);
        EXPECT_NEAR(actor->GetAngularVelocity().z, 1.0f, 1e-4f);
        m_Scene->ReleaseActor(*actor);
    }
}

TEST_F(PhysicsKitTest, FrozenAxesAndKinematicBodiesIgnorePushes)
{
    KitActor* body = Box(KitVec3{0, 10, 0}, KitVec3{0.5f, 0.5f, 0.5f}, true);
    body->SetBodyFlag(kKitBodyFrozenPositionY | kKitBodyFrozenRotationX, true);
    body->AddForce(KitVec3{0, 0, 3}, kKitVelocityChange);
    body->AddTorque(KitVec3{5, 0, 5}, kKitVelocityChange);
    Step(10);
    // Gravity stays on, and ten free steps would lower the body by about 0.2 m. The frozen axis
    // has to hold against gravity as well as against pushes.
    EXPECT_NEAR(body->GetGlobalPosition().y, 10.0f, 1e-6f);
    // Freezing y leaves z free, so the push along z must come through in full.
    EXPECT_NEAR(body->GetLinearVelocity().z, 3.0f, 1e-4f);
    EXPECT_NEAR(body->GetAngularVelocity().x, 0.0f, 1e-6f);

    body->SetBodyFlag(kKitBodyKinematic, true);
    body->AddForce(KitVec3{100, 0, 0}, kKitImpulse);
    const float x = body->GetGlobalPosition().x;
    Step(10);
    // Compared exactly, because a kinematic body moves only when it is given a pose.
    EXPECT_EQ(body->GetGlobalPosition().x, x);
    // Clears the frozen axes together with the kinematic flag. If y stayed frozen, the body could
    // not fall in the check below.
    body->SetBodyFlag(kKitBodyKinematic | kKitBodyFrozen, false);
    Step(10);
    EXPECT_LT(body->GetGlobalPosition().y, 10.0f); // falls again
}

namespace
{
// 12-byte points, three 32-bit indices a triangle.
KitSimpleTriangleMesh SkeletonDesc(const KitVec3* points, int pointCount, const void* triangles, int triangleCount)
{
    KitSimpleTriangleMesh desc;
    desc.numVertices = pointCount;
    desc.numTriangles = triangleCount;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    // Only the pointers are stored, so the caller's arrays must live for as long as the descriptor
    // is used.
    desc.points = points;
    desc.triangles = triangles;
    return desc;
}
} // namespace

// A small sphere shot at a thin wall covers four wall thicknesses a step: only the swept volume of its
// skeleton stops it, and only while the SDK allows continuous detection.
TEST_F(PhysicsKitTest, SkeletonKeepsAFastBodyFromTunnelling)
{
    // The corners lie 0.1 from the centre, on the surface of the sphere the skeleton is used with.
    const KitVec3 octahedron[6] = {{0, -0.1f, 0}, {-0.1f, 0, 0}, {0, 0, -0.1f}, {0.1f, 0, 0}, {0, 0, 0.1f}, {0, 0.1f, 0}};
    const unsigned faces[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
    const KitSimpleTriangleMesh mesh = SkeletonDesc(octahedron, 6, faces, 8);

    const struct
    {
        bool skeleton;
        float continuous;
        bool passes;
    } cases[] = {{false, 1.0f, true}, {true, 0.0f, true}, {true, 1.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "skeleton " << c.skeleton << ", continuous " << c.continuous);
        // Set before the actors of the case are made, and set in each case because the value stays
        // with the SDK from one case to the next.
        m_SDK->SetParameter(kKitContinuousCD, c.continuous);
        KitActor* wall = Box(KitVec3{0, 0, 0}, KitVec3{0.05f, 5, 5}, false);
        KitCCDSkeleton* skeleton = c.skeleton ? m_SDK->CreateCCDSkeleton(mesh) : nullptr;
        KitShapeDesc shape;
        shape.type = kKitShapeSphere;
        shape.radius = 0.1f;
        shape.ccdSkeleton = skeleton;
        KitBodyDesc body;
        // 200 m/s is 4 m in a step of 0.02 s. From x = -3 the first step ends at x = 1, while the
        // wall spans only -0.05 to 0.05, so neither end of the step touches it.
        body.linearVelocity = KitVec3{200, 0, 0};
        body.flags = kKitBodyDisableGravity;
        KitActorDesc actor;
        actor.position = KitVec3{-3, 0, 0};
        actor.shapes = &shape;
        actor.shapeCount = 1;
        actor.body = &body;
        KitActor* ball = m_Scene->CreateActor(actor);
        ASSERT_NE(ball, nullptr);
        // The shape hands back the very pointer it was given, or null when the case has no
        // skeleton.
        EXPECT_EQ(ball->GetShape(0).GetCCDSkeleton(), skeleton);
        Step(5);
        EXPECT_EQ(ball->GetGlobalPosition().x > 0.0f, c.passes) << ball->GetGlobalPosition().x;
        m_Scene->ReleaseActor(*ball);
        m_Scene->ReleaseActor(*wall);
        // The skeleton goes last, once the ball whose shape refers to it has been released.
        if (skeleton != nullptr)
            m_SDK->ReleaseCCDSkeleton(*skeleton);
    }
}

TEST_F(PhysicsKitTest, RefusedSkeletonsGiveNothingAndAReason)
{
    const KitVec3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const unsigned triangle[3] = {0, 1, 2};
    const unsigned outOfRange[3] = {0, 1, 3};
    const KitSimpleTriangleMesh good = SkeletonDesc(points, 3, triangle, 1);
    // Each copy differs from the good descriptor in one point only, so each refusal has a single
    // cause.
    KitSimpleTriangleMesh flagged = good, shortStride = good, badIndex = good, noTriangles = good;
    flagged.flags = 1;
    // Three 32-bit indices need 12 bytes, so with a stride of 6 the triangles would overlap.
    shortStride.triangleStrideBytes = 6;
    // Index 3 is one past the end: the three points are numbered 0 to 2.
    badIndex.triangles = outOfRange;
    noTriangles.numTriangles = 0;
    for (const KitSimpleTriangleMesh& desc : {flagged, shortStride, badIndex, noTriangles})
    {
        // Emptied for each descriptor, so the count of one below shows that every refusal reports
        // exactly one error.
        m_Output.m_Errors.clear();
        EXPECT_EQ(m_SDK->CreateCCDSkeleton(desc), nullptr);
        EXPECT_EQ(m_Output.m_Errors.size(), 1u);
    }
    // The unchanged descriptor is accepted, which ties the refusals to the changes. One open
    // triangle is enough for a skeleton.
    KitCCDSkeleton* skeleton = m_SDK->CreateCCDSkeleton(good);
    ASSERT_NE(skeleton, nullptr);
    KitSimpleTriangleMesh described;
    skeleton->SaveToDesc(described);
    EXPECT_EQ(described.numVertices, 3);
    EXPECT_EQ(described.numTriangles, 1);
    m_SDK->ReleaseCCDSkeleton(*skeleton);
}
