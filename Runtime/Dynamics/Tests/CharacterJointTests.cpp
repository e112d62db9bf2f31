// Character joints: limits converted for the kit's D6 joint with the twist ends in order, consistency
// clamps, the rotation target taken at creation, and a limb held within its limits on Bullet.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <cmath>

namespace
{
// Each test builds a fresh limb with Limb(), changes the joint through its setters, and checks
// what comes out the other side. Most tests read the descriptor, the stored limits, the rotation
// target or the world frame without stepping. The last one steps the physics manager and measures
// the limb's pose after each step. Limb() also fills the two pointers the tests share, so it has
// to run before either is used.
class CharacterJointTest : public PhysicsObjectsTest
{
protected:
    // A 0.2 × 1 × 0.2 limb of 1 kg hanging from the world at its top, at the position and rotation.
    CharacterJoint& Limb(Vector3f position, Quaternionf rotation = Quaternionf::identity())
    {
        m_Limb = &m_Objects->Make("Limb");
        m_Limb->SetPosition(position);
        m_Limb->SetLocalRotation(rotation);
        GameObject& gameObject = m_Limb->GetGameObject();
        static_cast<BoxCollider*>(AddComponent(gameObject, ClassID(BoxCollider)))->SetSize(Vector3f(0.2f, 1, 0.2f));
        m_Body = static_cast<Rigidbody*>(AddComponent(gameObject, ClassID(Rigidbody)));
        CharacterJoint& joint = *static_cast<CharacterJoint*>(AddComponent(gameObject, ClassID(CharacterJoint)));
        // The anchor is in the limb's own space: half the box's height of 1 above its centre, so
        // an unturned limb at y = 3 is pinned at y = 3.5.
        joint.SetAnchor(Vector3f(0, 0.5f, 0));
        return joint;
    }
    static SoftJointLimit Limit(float degrees, float bounciness = 0.0f)
    {
        SoftJointLimit limit;
        limit.limit = degrees;
        limit.bounciness = bounciness;
        return limit;
    }

    Transform* m_Limb = nullptr;
    Rigidbody* m_Body = nullptr;
};
} // namespace

TEST_F(CharacterJointTest, TwistEndsReachTheKitInOrderWithTheirOwnSettings)
{
    CharacterJoint& joint = Limb(Vector3f(0, 3, 0));
    // The ends are crossed on purpose, low at 50 and high at -30. The descriptor must swap whole
    // limits, not just angles: -30 degrees (-0.5236 rad) arrives as the low end with its own
    // bounciness of 0.25.
    joint.SetLowTwistLimit(Limit(50.0f, 0.5f));
    joint.SetHighTwistLimit(Limit(-30.0f, 0.25f));
    const KitD6JointDesc desc = joint.MakeDescriptor();
    EXPECT_NEAR(desc.twistLow.value, -0.5235988f, 1e-6f);
    EXPECT_EQ(desc.twistLow.restitution, 0.25f);
    EXPECT_NEAR(desc.twistHigh.value, 0.8726646f, 1e-6f);
    EXPECT_EQ(desc.twistHigh.restitution, 0.5f);
    EXPECT_EQ(desc.xMotion, kKitD6Locked);
    EXPECT_EQ(desc.twistMotion, kKitD6Limited);
    EXPECT_NEAR(desc.swing1Limit.value, 0.6981317f, 1e-6f); // the reset's 40 degrees
    EXPECT_NE(joint.GetKitJoint(), nullptr);
}

TEST_F(CharacterJointTest, ConsistencyClampsTwistAndSwingLimits)
{
    CharacterJoint& joint = Limb(Vector3f(0, 3, 0));
    joint.SetLowTwistLimit(Limit(-200.0f));
    joint.SetHighTwistLimit(Limit(200.0f));
    joint.SetSwing1Limit(Limit(-10.0f));
    joint.SetSwing2Limit(Limit(190.0f));
    // Twist ends are held to -180..180 but swings to 0..180, so a swing of -10 becomes 0.
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -180.0f);
    EXPECT_EQ(joint.GetHighTwistLimit().limit, 180.0f);
    EXPECT_EQ(joint.GetSwing1Limit().limit, 0.0f);
    EXPECT_EQ(joint.GetSwing2Limit().limit, 180.0f);
}

TEST_F(CharacterJointTest, TheRotationTargetIsTheBodysAtCreationAndNeedsAKitJoint)
{
    const Quaternionf turned = EulerToQuaternion(Vector3f(0, 0.5f, 0));
    CharacterJoint& joint = Limb(Vector3f(0, 3, 0), turned);
    const Quaternionf target = joint.GetTargetRotation();
    // q and -q are the same rotation, so the sign of the dot product is ignored.
    EXPECT_NEAR(std::fabs(Dot(target, turned)), 1.0f, 1e-5f);
    joint.SetTargetAngularVelocity(Vector3f(1, 2, 3));
    joint.GetGameObject().Deactivate(kNormalDeactivate);
    joint.SetTargetRotation(Quaternionf::identity()); // lost without a kit joint
    EXPECT_NEAR(std::fabs(Dot(joint.GetTargetRotation(), turned)), 1.0f, 1e-5f);
    EXPECT_EQ(joint.GetTargetAngularVelocity(), Vector3f(1, 2, 3));
}

TEST_F(CharacterJointTest, AParallelSwingAxisStillGivesAPerpendicularNormal)
{
    CharacterJoint& joint = Limb(Vector3f(0, 3, 0));
    joint.SetAxis(Vector3f(0, 1, 0));
    joint.SetSwingAxis(Vector3f(0, 2, 0));
    Vector3f anchor, axis, normal;
    joint.CalculateWorldFrame(anchor, axis, normal);
    EXPECT_NEAR(Dot(axis, normal), 0.0f, 1e-5f);
    // Needed beside the check above, which a zero normal would also pass.
    EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-5f);
    EXPECT_NE(joint.GetKitJoint(), nullptr);
}

TEST_F(CharacterJointTest, AKickedLimbStaysWithinItsTwistAndSwingLimits)
{
    // The axis along the limb: twist turns it about itself, swing tilts it.
    CharacterJoint& joint = Limb(Vector3f(0, 3, 0));
    joint.SetAxis(Vector3f(0, 1, 0));
    joint.SetSwingAxis(Vector3f(1, 0, 0));
    // Swing 1 keeps its reset limit of 40 degrees, so one bound serves tilts in both directions.
    joint.SetSwing2Limit(Limit(40.0f));
    GetPhysicsManager().SetGravity(Vector3f(0, 0, 0));
    const float pi = 3.14159265f;
    float lowestTwist = 0.0f, highestTwist = 0.0f, widestSwing = 0.0f;
    // Unhindered, 6 rad/s over 50 steps of 0.02 s would turn the limb about 344 degrees, far past
    // either twist end.
    for (Vector3f spin : {Vector3f(0, 6, 0), Vector3f(0, -6, 0), Vector3f(5, 0, 0), Vector3f(0, 0, -5)})
    {
        // The limb turns about its top, which moves its centre too, so position, rotation and
        // velocity are all restored before the next kick.
        m_Limb->SetPosition(Vector3f(0, 3, 0));
        m_Limb->SetLocalRotation(Quaternionf::identity());
        m_Body->SetVelocity(Vector3f(0, 0, 0));
        m_Body->SetAngularVelocity(spin);
        for (int i = 0; i < 50; ++i)
        {
            Manager().FixedUpdate();
            // A 70 degree twist gives y = sin 35 and w = cos 35, and twice their atan2 is 70
            // again. A tilt scales both alike, leaving the angle unchanged.
            const Quaternionf q = m_Limb->GetRotation();
            // Twist about y, and the tilt of the limb's y axis.
            const float twist = 2.0f * std::atan2(q.y, q.w) * 180.0f / pi;
            const Vector3f up = RotateVectorByQuaternion(q, Vector3f(0, 1, 0));
            // up.y is the cosine of the tilt, 0.766 at 40 degrees. The min keeps a value rounded
            // just above 1 from turning acos into NaN.
            const float swing = std::acos(std::min(1.0f, std::fabs(up.y))) * 180.0f / pi;
            lowestTwist = std::min(lowestTwist, twist);
            highestTwist = std::max(highestTwist, twist);
            widestSwing = std::max(widestSwing, swing);
        }
    }
    // The solver may overshoot a limit by up to 3 degrees.
    EXPECT_GT(lowestTwist, -20.0f - 3.0f);
    EXPECT_LT(highestTwist, 70.0f + 3.0f);
    EXPECT_LT(lowestTwist, -10.0f); // it did swing out to both ends
    EXPECT_GT(highestTwist, 60.0f);
    EXPECT_LT(widestSwing, 40.0f + 3.0f);
    EXPECT_GT(widestSwing, 30.0f);
}
