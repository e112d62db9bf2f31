// Constant forces pushing a body on Bullet through the fixed-behaviour list, once per fixed step.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

namespace
{
// Checks how a constant force changes a body's velocity over fixed steps, on a 2 kg sphere without
// gravity. SetUp builds the pushed object with its collider, body and force, and each test sets
// the force and then calls FixedStep. The velocities build up from step to step within a test, so
// the expected values depend on the steps taken before them.
class ConstantForceTest : public PhysicsObjectsTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectsTest::SetUp();
        Transform& transform = m_Objects->Make("Pushed");
        // Turned a quarter about y: the body's z axis points along world x.
        transform.SetRotation(EulerToQuaternion(Vector3f(0, 1.5707963f, 0)));
        GameObject& gameObject = transform.GetGameObject();
        AddComponent(gameObject, ClassID(SphereCollider));
        m_Body = static_cast<Rigidbody*>(AddComponent(gameObject, ClassID(Rigidbody)));
        m_Body->SetUseGravity(false);
        m_Body->SetMass(2.0f);
        m_Force = static_cast<ConstantForce*>(AddComponent(gameObject, ClassID(ConstantForce)));
    }
    void FixedStep()
    {
        // The behaviours run before the physics step, so a force added here is integrated in the
        // same step; the other way round, the velocity after the first FixedStep would still be
        // zero.
        GetFixedBehaviourManager().Update();
        Manager().FixedUpdate();
    }
    float StepTime() const { return static_cast<TimeManager*>(m_Time)->GetFixedDeltaTime(); }

    Rigidbody* m_Body = nullptr;
    ConstantForce* m_Force = nullptr;
};
} // namespace

TEST_F(ConstantForceTest, RelativeForceTurnsWithTheBodyAndActsOncePerFixedStep)
{
    m_Force->SetRelativeForce(Vector3f(0, 0, 10));
    FixedStep();
    // Velocity gained in one step is force / mass * time: 10 / 2 is 5 per second, so a step of
    // 0.02 s would give 0.1.
    const float dv = 10.0f / 2.0f * StepTime();
    EXPECT_NEAR(m_Body->GetVelocity().x, dv, dv * 1e-3f);
    EXPECT_NEAR(m_Body->GetVelocity().z, 0.0f, dv * 1e-3f);
    FixedStep();
    EXPECT_NEAR(m_Body->GetVelocity().x, 2 * dv, dv * 1e-3f);

    // With the relative force cleared, only the world-space force is left to act.
    m_Force->SetRelativeForce(Vector3f(0, 0, 0));
    m_Force->SetForce(Vector3f(0, 4, 0));
    FixedStep();
    EXPECT_NEAR(m_Body->GetVelocity().y, 4.0f / 2.0f * StepTime(), dv * 1e-3f);
}

TEST_F(ConstantForceTest, DisabledOrOnAKinematicBodyItPushesNothing)
{
    m_Force->SetForce(Vector3f(10, 0, 0));
    m_Force->SetEnabled(false);
    FixedStep();
    EXPECT_EQ(m_Body->GetVelocity().x, 0.0f);
    m_Force->SetEnabled(true);
    m_Body->SetIsKinematic(true);
    FixedStep();
    EXPECT_EQ(m_Body->GetVelocity().x, 0.0f);
    m_Body->SetIsKinematic(false);
    FixedStep();
    EXPECT_GT(m_Body->GetVelocity().x, 0.0f);
}
