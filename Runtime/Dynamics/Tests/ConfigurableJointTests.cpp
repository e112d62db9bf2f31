// Configurable joints: settings converted for the kit's D6 joint, the frame in world space, swapped
// bodies, the drive targets, refused descriptors, and limits and drives acting on Bullet.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265f;

// Fixture for tests at three levels: the descriptor a joint builds, the calls that reach a
// recording kit, and the motion of a real body under Bullet. Tests that read the call log restart
// on the recording kit before they create objects, so the joint is made in it. The helpers keep
// the joint's settings short enough to read in each test.
class ConfigurableJointTest : public PhysicsObjectsTest
{
protected:
    // A 1 kg box of 0.5 m at the position and rotation, with a configurable joint to the world.
    ConfigurableJoint& Box(Vector3f position, Quaternionf rotation = Quaternionf::identity(),
                           const char* name = "Box")
    {
        // The pose is set before the components are added, so the joint starts from the place
        // where the test wants the box held. Box overwrites m_Box and m_Body, so after a second
        // call they would refer to the newer box.
        m_Box = &m_Objects->Make(name);
        m_Box->SetPosition(position);
        m_Box->SetLocalRotation(rotation);
        GameObject& gameObject = m_Box->GetGameObject();
        static_cast<BoxCollider*>(AddComponent(gameObject, ClassID(BoxCollider)))
            ->SetSize(Vector3f(0.5f, 0.5f, 0.5f));
        m_Body = static_cast<Rigidbody*>(AddComponent(gameObject, ClassID(Rigidbody)));
        return *static_cast<ConfigurableJoint*>(AddComponent(gameObject, ClassID(ConfigurableJoint)));
    }
    // Everything locked but the motions given.
    static void LockAllBut(ConfigurableJoint& joint,
                           std::initializer_list<void (ConfigurableJoint::*)(int)> freed, int motion)
    {
        // All six motions are locked first, which also clears whatever an earlier phase of the
        // same test had freed.
        for (auto set : {&ConfigurableJoint::SetXMotion, &ConfigurableJoint::SetYMotion,
                         &ConfigurableJoint::SetZMotion, &ConfigurableJoint::SetAngularXMotion,
                         &ConfigurableJoint::SetAngularYMotion, &ConfigurableJoint::SetAngularZMotion})
            (joint.*set)(kKitD6Locked);
        // The second pass overrides the first. With X freed and motion limited, X ends as limited
        // and the other five stay locked.
        for (auto set : freed)
            (joint.*set)(motion);
    }
    static SoftJointLimit Limit(float value)
    {
        SoftJointLimit limit;
        limit.limit = value;
        return limit;
    }
    // Mode is a set of bits: 1 drives towards a position, 2 towards a velocity, 3 both. The
    // default force is the largest float, so the drive is in effect uncapped.
    static JointDrive Drive(int mode, float spring, float damper, float maximumForce = 3.4028235e38f)
    {
        JointDrive drive;
        drive.mode = mode;
        drive.positionSpring = spring;
        drive.positionDamper = damper;
        drive.maximumForce = maximumForce;
        return drive;
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }
    // Matches the text anywhere in a call, not just at its start, and returns the latest match as
    // a copy, so it outlives a clearing of the log. Empty when nothing matches.
    static std::string LastCall(const std::string& prefix)
    {
        std::string found;
        for (const std::string& call : RecordingKit::Calls())
            if (call.find(prefix) != std::string::npos)
                found = call;
        return found;
    }

    // Null until Box is called; both pointers refer to the box made last.
    Transform* m_Box = nullptr;
    Rigidbody* m_Body = nullptr;
};
} // namespace

TEST_F(ConfigurableJointTest, SettingsReachTheKitConvertedWithTheTwistEndsInOrder)
{
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0));
    // The descriptor is a copy, so it has to be made again after the setters below to show their
    // effect.
    KitD6JointDesc desc = joint.MakeDescriptor();
    // After a reset every degree of freedom is free and no drive pulls.
    for (int motion :
         {desc.xMotion, desc.yMotion, desc.zMotion, desc.twistMotion, desc.swing1Motion, desc.swing2Motion})
        EXPECT_EQ(motion, kKitD6Free);
    EXPECT_EQ(desc.xDrive.type, 0);
    EXPECT_EQ(desc.slerpDrive.forceLimit, 3.4028235e38f);
    EXPECT_EQ(desc.flags, 0u);
    // 5 degrees in radians.
    EXPECT_NEAR(desc.projectionAngle, 0.0872665f, 1e-6f);
    EXPECT_EQ(desc.projectionDistance, 0.1f);

    joint.SetAngularXMotion(kKitD6Limited);
    joint.SetAngularYMotion(kKitD6Limited);
    joint.SetZMotion(kKitD6Limited);
    // The ends are given in reverse on purpose: 30 as low and -30 as high must still come out as
    // -0.5236 to 0.5236 radians, with the low end below the high one.
    joint.SetLowAngularXLimit(Limit(30.0f));
    joint.SetHighAngularXLimit(Limit(-30.0f));
    joint.SetAngularZLimit(Limit(45.0f));
    joint.SetLinearLimit(Limit(0.75f));
    joint.SetAngularYZDrive(Drive(3, 10.0f, 2.0f, 7.0f));
    joint.SetRotationDriveMode(1);
    desc = joint.MakeDescriptor();
    EXPECT_EQ(desc.twistMotion, kKitD6Limited);
    EXPECT_EQ(desc.swing1Motion, kKitD6Limited);
    EXPECT_EQ(desc.zMotion, kKitD6Limited);
    EXPECT_NEAR(desc.twistLow.value, -0.5235988f, 1e-6f);
    EXPECT_NEAR(desc.twistHigh.value, 0.5235988f, 1e-6f);
    // Angular Z is the kit's second swing, and 45 degrees is a quarter of pi.
    EXPECT_NEAR(desc.swing2Limit.value, 0.7853982f, 1e-6f);
    EXPECT_EQ(desc.linearLimit.value, 0.75f); // a distance, not an angle
    EXPECT_EQ(desc.swingDrive.type, kKitD6DrivePosition | kKitD6DriveVelocity);
    EXPECT_EQ(desc.swingDrive.spring, 10.0f);
    EXPECT_EQ(desc.swingDrive.damping, 2.0f);
    EXPECT_EQ(desc.swingDrive.forceLimit, 7.0f);
    EXPECT_EQ(desc.flags, unsigned(kKitD6SlerpDrive));
}

TEST_F(ConfigurableJointTest, TheKitRefusesASlerpDriveWithALockedRotationAndKeepsAJointItHas)
{
    RestartOnRecordingKit();
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0));
    KitJoint* made = joint.GetKitJoint();
    ASSERT_NE(made, nullptr);
    joint.SetRotationDriveMode(1);
    ASSERT_NE(joint.GetKitJoint(), nullptr); // all rotations free: the slerp drive is allowed
    // Fetched again, since changing the mode may have replaced the kit joint.
    made = joint.GetKitJoint();
    // A change the kit refuses leaves the joint as it was.
    joint.SetAngularXMotion(kKitD6Locked);
    // The same pointer shows that the old joint is kept until a new one has been accepted.
    EXPECT_EQ(joint.GetKitJoint(), made);
    // The refused attempt is logged too, which proves that the setter did ask the kit rather than
    // skip the rebuild.
    EXPECT_NE(LastCall("CreateD6Joint").find("refused"), std::string::npos);
    // Made anew, the joint has none.
    joint.GetGameObject().Deactivate(kNormalDeactivate);
    // Activation builds from the stored settings, which still combine a locked x rotation with the
    // slerp drive, and this time there is no earlier joint to fall back on.
    joint.GetGameObject().Activate();
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    // Mode 0 takes away the slerp drive, so the locked rotation no longer conflicts with it.
    joint.SetRotationDriveMode(0);
    joint.SetSwapBodies(false); // rebuilds
    EXPECT_NE(joint.GetKitJoint(), nullptr);
}

TEST_F(ConfigurableJointTest, AxesInWorldSpaceIgnoreTheBodysRotation)
{
    const Quaternionf turned = EulerToQuaternion(Vector3f(0, 0.5f * kPi, 0));
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0), turned);
    // Length 2 checks that the axis is normalised: the frame must report a unit vector.
    joint.SetAxis(Vector3f(0, 0, 2));
    // Taking away the part along the axis leaves (0, 1, 1) - (0, 0, 1) = (0, 1, 0), the normal
    // expected below.
    joint.SetSecondaryAxis(Vector3f(0, 1, 1)); // made perpendicular to the axis
    Vector3f anchor, axis, normal;
    joint.CalculateWorldFrame(anchor, axis, normal);
    EXPECT_NEAR(axis.x, 1.0f, 1e-5f); // the local z turned a quarter about y
    joint.SetConfiguredInWorldSpace(true);
    joint.CalculateWorldFrame(anchor, axis, normal);
    EXPECT_NEAR(Magnitude(axis - Vector3f(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(normal - Vector3f(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NE(joint.GetKitJoint(), nullptr);
}

TEST_F(ConfigurableJointTest, SwappedBodiesTradeActorsAndFrames)
{
    RestartOnRecordingKit();
    Transform& other = m_Objects->Make("Other");
    other.SetPosition(Vector3f(0, 5, 0));
    Rigidbody& otherBody = *static_cast<Rigidbody*>(AddComponent(other.GetGameObject(), ClassID(Rigidbody)));
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0));
    // The anchor lies at 3 + 0.5 = 3.5 in world height. Seen from the other body at 5 that is
    // -1.5, and from the box itself 0.5, so the two expected strings tell which body is actor 1.
    joint.SetAnchor(Vector3f(0, 0.5f, 0));
    joint.SetConnectedBody(&otherBody);
    // Actor 1's anchor: the connected body's view of it, then the own body's.
    EXPECT_NE(LastCall("CreateD6Joint").find("anchor1 (0, -1.5, 0)"), std::string::npos)
        << LastCall("CreateD6");
    joint.SetSwapBodies(true);
    EXPECT_NE(LastCall("CreateD6Joint").find("anchor1 (0, 0.5, 0)"), std::string::npos)
        << LastCall("CreateD6");
    EXPECT_TRUE(joint.GetSwapBodies());
}

TEST_F(ConfigurableJointTest, RecreatingSettersOnAnInactiveJointOnlyStore)
{
    RestartOnRecordingKit();
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0));
    joint.GetGameObject().Deactivate(kNormalDeactivate);
    // Cleared after the deactivation, so the checks below see only what the two setters cause.
    RecordingKit::Calls().clear();
    joint.SetSwapBodies(true);
    joint.SetConfiguredInWorldSpace(true);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    EXPECT_FALSE(RecordingKit::Called("Scene1.CreateActor"));
    EXPECT_TRUE(LastCall("CreateD6Joint").empty());
    joint.GetGameObject().Activate();
    EXPECT_NE(joint.GetKitJoint(), nullptr);
}

TEST_F(ConfigurableJointTest, DriveTargetsReachTheKitAtOnceAndAsTheyAre)
{
    RestartOnRecordingKit();
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0));
    RecordingKit::Calls().clear();
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 2)); // not normalised
    joint.SetTargetPosition(Vector3f(1, 2, 3));
    // Each call carries all the targets together, so the last one shows the rotation set before it
    // as well as the new position. The w of 2 must pass through unchanged.
    EXPECT_EQ(LastCall("SetDriveTargets"),
              "Joint.SetDriveTargets((1, 2, 3), (0, 0, 0, 2), (0, 0, 0), (0, 0, 0))");
    EXPECT_FALSE(RecordingKit::Called("Scene1.CreateD6Joint")); // no new kit joint
    // Without a kit joint they are stored for the next.
    joint.GetGameObject().Deactivate(kNormalDeactivate);
    joint.SetTargetVelocity(Vector3f(4, 5, 6));
    EXPECT_EQ(joint.GetTargetVelocity(), Vector3f(4, 5, 6));
    EXPECT_EQ(joint.GetTargetRotation().w, 2.0f);
}

// ---- on Bullet
// ---------------------------------------------------------------------------------------------
TEST_F(ConfigurableJointTest, WithEveryMotionFreeTheBodyFallsAsIfUnjoined)
{
    ConfigurableJoint& joint = Box(Vector3f(0, 10, 0));
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    Steps(50); // one second
    // One second of free fall covers 4.905 m. Stepping at 0.02 s can add about 0.1 m to that,
    // which the tolerance allows for.
    EXPECT_NEAR(10.0f - m_Box->GetPosition().y, 0.5f * 9.81f, 0.2f);
}

TEST_F(ConfigurableJointTest, LimitedMotionsStayWithinTheirLimits)
{
    GetPhysicsManager().SetGravity(Vector3f(0, 0, 0));
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0));
    LockAllBut(joint, {&ConfigurableJoint::SetXMotion}, kKitD6Limited);
    joint.SetLinearLimit(Limit(0.5f));
    float farthest = 0.0f;
    // At 4 m/s an unjoined box would travel 3.2 m in 40 steps, so each push is ample to reach the
    // limit.
    for (float push : {4.0f, -4.0f})
    {
        m_Body->SetVelocity(Vector3f(push, 0, 0));
        for (int i = 0; i < 40; ++i)
        {
            Steps(1);
            farthest = std::max(farthest, std::fabs(m_Box->GetPosition().x));
            EXPECT_NEAR(m_Box->GetPosition().y, 3.0f, 0.01f); // y and z locked
        }
    }
    EXPECT_LT(farthest, 0.5f + 0.03f);
    // The lower bound matters as much as the upper: a box that was simply locked would pass the
    // first check.
    EXPECT_GT(farthest, 0.45f);

    // The twist runs from -30 to 30 degrees, the ends given the wrong way round.
    LockAllBut(joint, {&ConfigurableJoint::SetAngularXMotion}, kKitD6Limited);
    joint.SetLowAngularXLimit(Limit(30.0f));
    joint.SetHighAngularXLimit(Limit(-30.0f));
    float widest = 0.0f;
    // 6 rad/s over 0.8 s would turn a free body about 275 degrees, far beyond either end.
    for (float spin : {6.0f, -6.0f})
    {
        // Stops any linear motion left from the pushes, so that only the spin is tested.
        m_Body->SetVelocity(Vector3f(0, 0, 0));
        m_Body->SetAngularVelocity(Vector3f(spin, 0, 0));
        for (int i = 0; i < 40; ++i)
        {
            Steps(1);
            const Quaternionf q = m_Box->GetRotation();
            // For a turn about x, q.x is the sine and q.w the cosine of half the angle: at 30
            // degrees they are 0.259 and 0.966, and twice the arctangent gives 30 back.
            widest = std::max(widest, std::fabs(2.0f * std::atan2(q.x, q.w)) * 180.0f / kPi);
        }
    }
    EXPECT_LT(widest, 30.0f + 2.0f);
    EXPECT_GT(widest, 25.0f);
}

TEST_F(ConfigurableJointTest, DrivesPullTowardsTheirTargets)
{
    GetPhysicsManager().SetGravity(Vector3f(0, 0, 0));
    ConfigurableJoint& joint = Box(Vector3f(0, 3, 0));
    // A position drive along x: a spring settles the world's frame at the target seen from the body,
    // so the body goes the other way.
    LockAllBut(joint, {&ConfigurableJoint::SetXMotion}, kKitD6Free);
    // For a 1 kg body, a spring of 100 is critically damped at 2 * sqrt(100) = 20, so the box
    // should settle without swinging, well within the three seconds stepped.
    joint.SetXDrive(Drive(1, 100.0f, 20.0f));
    joint.SetTargetPosition(Vector3f(1, 0, 0));
    Steps(150);
    EXPECT_NEAR(m_Box->GetPosition().x, -1.0f, 0.02f);
    EXPECT_NEAR(m_Box->GetPosition().y, 3.0f, 0.01f);

    // A velocity drive about x spins the body at the target rate.
    LockAllBut(joint, {&ConfigurableJoint::SetAngularXMotion}, kKitD6Free);
    // Spring and damper are zero, so the rate has to be reached through the target velocity and
    // the force limit alone.
    joint.SetAngularXDrive(Drive(2, 0.0f, 0.0f, 100.0f));
    joint.SetTargetAngularVelocity(Vector3f(2, 0, 0));
    Steps(25);
    EXPECT_NEAR(std::fabs(m_Body->GetAngularVelocity().x), 2.0f, 0.04f);

    // The slerp drive turns the body to the target rotation; without mode 1 no spring acts.
    m_Body->SetAngularVelocity(Vector3f(0, 0, 0));
    // Starting from no rotation lets the final angle be read directly as the turn the drive made.
    m_Box->SetLocalRotation(Quaternionf::identity());
    LockAllBut(joint,
               {&ConfigurableJoint::SetAngularXMotion, &ConfigurableJoint::SetAngularYMotion,
                &ConfigurableJoint::SetAngularZMotion},
               kKitD6Free);
    // An empty drive replaces the velocity drive of the previous phase, which would otherwise
    // remain set on x.
    joint.SetAngularXDrive(JointDrive());
    joint.SetSlerpDrive(Drive(1, 50.0f, 10.0f));
    // Set only after all three rotations are free, because the kit refuses a slerp drive while one
    // is locked.
    joint.SetRotationDriveMode(1);
    joint.SetTargetRotation(EulerToQuaternion(Vector3f(0, 30.0f * kPi / 180.0f, 0)));
    Steps(150);
    const Quaternionf q = m_Box->GetRotation();
    EXPECT_NEAR(std::fabs(2.0f * std::atan2(q.y, q.w)) * 180.0f / kPi, 30.0f, 1.0f);
    // With x and z near zero the turn is about y alone, which the angle check by itself would not
    // show.
    EXPECT_NEAR(q.x, 0.0f, 0.01f);
    EXPECT_NEAR(q.z, 0.0f, 0.01f);
}
