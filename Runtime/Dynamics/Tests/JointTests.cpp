// Hinge, fixed and spring joints making their kit joints: the world frame, thresholds, the hinge's
// converted settings, a door swinging on Bullet, and a joint that breaks and goes.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Math/FloatConversion.h"

#include <cmath>

namespace
{
class JointTest : public PhysicsObjectsTest
{
protected:
    // A 1 × 2 × 0.1 door of 1 kg at the position, with a joint of the class.
    template <class T> T& Door(Vector3f position)
    {
        Transform& transform = m_Objects->Make("Door");
        transform.SetPosition(position);
        GameObject& gameObject = transform.GetGameObject();
        static_cast<BoxCollider*>(AddComponent(gameObject, ClassID(BoxCollider)))
            ->SetSize(Vector3f(1, 2, 0.1f));
        m_Body = static_cast<Rigidbody*>(AddComponent(gameObject, ClassID(Rigidbody)));
        return *static_cast<T*>(AddComponent(gameObject, T::GetClassIDStatic()));
    }
    static bool Logged(const std::string& text)
    {
        for (const std::string& call : RecordingKit::Calls())
            if (call.find(text) != std::string::npos)
                return true;
        return false;
    }

    Rigidbody* m_Body = nullptr;
};
} // namespace

TEST_F(JointTest, WorldFrameTakesXForAZeroAxisAndAnyPerpendicularForAZeroNormal)
{
    HingeJoint& hinge = Door<HingeJoint>(Vector3f(0, 1, 0));
    hinge.SetAnchor(Vector3f(0, 0, 0));
    hinge.SetAxis(Vector3f(0, 0, 0));
    Vector3f anchor, axis, normal;
    hinge.CalculateWorldFrame(anchor, axis, normal);
    EXPECT_EQ(axis, Vector3f(1, 0, 0));
    EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(axis, normal), 0.0f, 1e-5f);
    EXPECT_EQ(anchor, Vector3f(0, 1, 0));
}

TEST_F(JointTest, WithoutAnActiveConnectedBodyTheOtherSideIsTheWorld)
{
    RestartOnRecordingKit();
    Transform& other = m_Objects->Make("Other");
    Rigidbody& otherBody = *static_cast<Rigidbody*>(AddComponent(other.GetGameObject(), ClassID(Rigidbody)));
    other.GetGameObject().Deactivate(kNormalDeactivate);
    FixedJoint& joint = Door<FixedJoint>(Vector3f(2, 3, 4));
    joint.SetAnchor(Vector3f(0.5f, 0, 0));
    RecordingKit::Calls().clear();
    joint.SetConnectedBody(&otherBody);
    // The world side's anchor is the world anchor (the normal was picked when the anchor was still zero);
    // +infinity thresholds reach the kit as the largest float.
    EXPECT_TRUE(Logged("CreateD6Joint(axis0 (1, 0, 0), normal0 (0, 1, 0), anchor1 (2.5, 3, 4), 3.40282e+38, "
                       "3.40282e+38)"));
    EXPECT_EQ(joint.GetBreakForce(), kInfinity);
}

TEST_F(JointTest, HingeSettingsReachTheKitInRadiansWithTheLimitEndsInOrder)
{
    HingeJoint& hinge = Door<HingeJoint>(Vector3f(0, 1, 0));
    JointLimits limits;
    limits.min = 30;
    limits.minBounce = 0.25f;
    limits.max = -30;
    hinge.SetLimits(limits);
    JointMotor motor;
    motor.targetVelocity = 90;
    motor.force = 10;
    hinge.SetMotor(motor);
    hinge.SetUseSpring(true);
    const KitRevoluteJointDesc desc = hinge.MakeDescriptor();
    EXPECT_NEAR(desc.low.value, -0.5235988f, 1e-6f);
    EXPECT_NEAR(desc.high.value, 0.5235988f, 1e-6f);
    EXPECT_EQ(desc.high.restitution, 0.25f); // the bounce goes with its end
    EXPECT_NEAR(desc.motorVelocity, 1.5707964f, 1e-6f);
    EXPECT_EQ(desc.flags, unsigned(kKitRevoluteSpringEnabled));
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
}

TEST_F(JointTest, ADoorTurnsAboutItsHingeAndItsMotor)
{
    GetPhysicsManager().SetGravity(Vector3f(0, 0, 0));
    HingeJoint& hinge = Door<HingeJoint>(Vector3f(0.5f, 1, 0));
    hinge.SetAnchor(Vector3f(-0.5f, 0, 0));
    hinge.SetAxis(Vector3f(0, 1, 0));
    JointMotor motor;
    motor.targetVelocity = 90;
    motor.force = 50;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    for (int i = 0; i < 50; ++i)
        Manager().FixedUpdate();
    // The motor turns the door forwards about the axis, and the hinge reads that turn as positive.
    EXPECT_NEAR(m_Body->GetAngularVelocity().y, 1.5707964f, 0.03f);
    EXPECT_NEAR(hinge.GetVelocity(), 90.0f, 1.8f);
    EXPECT_GT(hinge.GetAngle(), 30.0f); // a quarter turn a second, for a second
    // The hinge edge stays where it was.
    const Transform& transform = m_Body->GetGameObject().GetComponent<Transform>();
    const Vector3f edge = transform.TransformPoint(Vector3f(-0.5f, 0, 0));
    EXPECT_NEAR(edge.x, 0.0f, 0.01f);
    EXPECT_NEAR(edge.z, 0.0f, 0.01f);
}

TEST_F(JointTest, ASwingingHingesVelocityHasTheSignOfItsAngleChange)
{
    // The door hangs from its top edge and is pushed: it swings forwards, back and forwards again.
    HingeJoint& hinge = Door<HingeJoint>(Vector3f(0, 1, 0));
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetAxis(Vector3f(1, 0, 0));
    m_Body->SetVelocity(Vector3f(0, 0, 2));
    int checked = 0;
    for (int i = 0; i < 150; ++i)
    {
        const float before = hinge.GetAngle();
        Manager().FixedUpdate();
        const float change = hinge.GetAngle() - before;
        if (std::fabs(change) < 0.1f)
            continue; // about to turn back
        EXPECT_GT(hinge.GetVelocity() * change, 0.0f)
            << "step " << i << ": velocity " << hinge.GetVelocity() << ", angle change " << change;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST_F(JointTest, AJointPastItsBreakForceGoesAfterTheStep)
{
    FixedJoint& joint = Door<FixedJoint>(Vector3f(0, 5, 0));
    joint.SetBreakForce(5.0f); // the 1 kg door weighs 9.81 N
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    const int id = joint.GetInstanceID();
    for (int i = 0; i < 5; ++i)
        Manager().FixedUpdate();
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_LT(m_Body->GetPosition().y, 5.0f);
}

TEST_F(JointTest, AnInactiveJointOnlyStoresItsSettingsUntilActivated)
{
    HingeJoint& hinge = Door<HingeJoint>(Vector3f(0, 1, 0));
    GameObject& door = hinge.GetGameObject();
    door.Deactivate(kNormalDeactivate);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    const int jointsBefore = GetPhysicsScene()->GetJointCount();
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetUseMotor(true);
    Transform& other = m_Objects->Make("Frame");
    hinge.SetConnectedBody(static_cast<Rigidbody*>(AddComponent(other.GetGameObject(), ClassID(Rigidbody))));
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetJointCount(), jointsBefore);
    door.Activate();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetJointCount(), jointsBefore + 1);
}
