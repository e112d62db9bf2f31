// A body's kit-only settings on Bullet: cone friction and collision detection flags, density,
// sleep and spin limits, and sweeps of its shapes.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Math/FloatConversion.h"

namespace
{
// Hangs a box body over a wide ground and checks that settings made on the component take effect,
// by reading them back, looking at the kit actor's flags or stepping the manager. SetUp gives each
// test the same scene: a ground slab from y -1 to 0 and a unit box centred at y 5, so its
// underside is at 4.5. The resting height and sweep distances expected below follow from these
// numbers.
class RigidbodyKitSettingsTest : public PhysicsObjectsTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectsTest::SetUp();
        m_Ground = &AddBox(Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
        Transform& transform = m_Objects->Make("Body");
        transform.SetPosition(Vector3f(0, 5, 0));
        AddComponent(transform.GetGameObject(), ClassID(BoxCollider));
        m_Body = static_cast<Rigidbody*>(AddComponent(transform.GetGameObject(), ClassID(Rigidbody)));
    }
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Manager().FixedUpdate();
    }

    BoxCollider* m_Ground = nullptr;
    Rigidbody* m_Body = nullptr;
};
} // namespace

TEST_F(RigidbodyKitSettingsTest, ConeFrictionTrueRaisesTheKitFlagAndReadsBack)
{
    EXPECT_FALSE(m_Body->GetUseConeFriction());
    m_Body->SetUseConeFriction(true);
    EXPECT_TRUE(m_Body->GetUseConeFriction());
    // The getter alone could be answered by the component, so the flag is also read from the actor
    // the kit simulates.
    EXPECT_NE(m_Body->GetActor()->GetActorFlags() & kKitActorForceConeFriction, 0u);
    m_Body->SetUseConeFriction(false);
    EXPECT_FALSE(m_Body->GetUseConeFriction());
    EXPECT_EQ(m_Body->GetActor()->GetActorFlags() & kKitActorForceConeFriction, 0u);
}

TEST_F(RigidbodyKitSettingsTest, WithoutCollisionDetectionTheBodyFallsThroughTheGround)
{
    EXPECT_TRUE(m_Body->GetDetectCollisions());
    m_Body->SetDetectCollisions(false);
    EXPECT_FALSE(m_Body->GetDetectCollisions());
    Step(100);
    // The slab's underside is at -1, so a centre below that has gone right through and is not
    // merely sunk into the top.
    EXPECT_LT(m_Body->GetPosition().y, -1.0f);
    // Lift the body clear and stop it before collisions return: it would otherwise start below the
    // slab with the speed of its first fall.
    m_Body->SetPosition(Vector3f(0, 3, 0));
    m_Body->SetVelocity(Vector3f(0, 0, 0));
    m_Body->SetDetectCollisions(true);
    Step(150);
    // At rest on a top at height 0, the centre sits half an edge up, at 0.5.
    EXPECT_NEAR(m_Body->GetPosition().y, 0.5f, 0.05f);
}

TEST_F(RigidbodyKitSettingsTest, DensityAndLimitsReachTheKit)
{
    m_Body->SetMass(3.0f);
    // Density replaces the mass set just before: 2 * 1 = 2, not 3.
    m_Body->SetDensity(2.0f);
    EXPECT_NEAR(m_Body->GetMass(), 2.0f, 1e-4f); // the 1 m³ box at 2 kg/m³
    m_Body->SetSleepVelocity(0.5f);
    m_Body->SetSleepAngularVelocity(0.25f);
    m_Body->SetMaxAngularVelocity(3.0f);
    m_Body->SetSolverIterationCount(12);
    EXPECT_EQ(m_Body->GetSleepVelocity(), 0.5f);
    EXPECT_EQ(m_Body->GetSleepAngularVelocity(), 0.25f);
    EXPECT_EQ(m_Body->GetMaxAngularVelocity(), 3.0f);
    EXPECT_EQ(m_Body->GetSolverIterationCount(), 12);
    m_Body->SetAngularVelocity(Vector3f(0, 10, 0));
    m_Body->SetUseGravity(false);
    Step(1);
    // The spin of 10 asked for is cut to the limit of 3 by the step.
    EXPECT_NEAR(m_Body->GetAngularVelocity().y, 3.0f, 0.01f);
}

TEST_F(RigidbodyKitSettingsTest, SweepsReportTheShapesAheadWithTheirDistance)
{
    BoxCollider& ledge = AddBox(Vector3f(0, 2, 0), Vector3f(1, 1, 1));
    RaycastHit hit = {};
    ASSERT_TRUE(m_Body->SweepTest(Vector3f(0, -1, 0), kInfinity, hit));
    EXPECT_EQ(hit.collider, &ledge);
    EXPECT_NEAR(hit.distance, 2.0f, 0.01f); // from 4.5 down to the ledge's top at 2.5
    const std::vector<RaycastHit>& all = m_Body->SweepTestAll(Vector3f(0, -1, 0), 10.0f);
    // Just the ledge and the ground: the body's own box is not reported, though the sweep starts
    // from it.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider, m_Ground);
    // The sweep goes on past the ledge: from the underside at 4.5 to the ground's top at 0.
    EXPECT_NEAR(all[1].distance, 4.5f, 0.01f);
    EXPECT_FALSE(m_Body->SweepTest(Vector3f(0, 1, 0), 10.0f, hit));
}
