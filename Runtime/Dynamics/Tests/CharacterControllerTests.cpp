// Character controllers over Bullet: the scaled capsule, the kit's slope limit, moves placing the
// Transform, SimpleMove's speeds in the air, and teleports.

#include "Platform/PhysicsKit/KitCapsuleController.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

namespace
{
class CharacterControllerTest : public PhysicsObjectsTest
{
protected:
    // The capture frame rate makes each frame last 1/50 s whatever the real clock says, so the
    // speeds below are repeatable. The step is read after the updates, once the manager has a
    // delta to give.
    void SetUp() override
    {
        PhysicsObjectsTest::SetUp();
        TimeManager& time = *static_cast<TimeManager*>(m_Time);
        time.SetCaptureFramerate(50);
        time.ResetTime();
        time.Update();
        time.Update();
        m_Step = time.GetDeltaTime();
        // A box 1 high centred at y -0.5 has its top at y 0, so the heights in the tests are
        // heights above the floor.
        Transform& floor = m_Objects->Make("Floor");
        floor.SetPosition(Vector3f(0, -0.5f, 0));
        static_cast<BoxCollider*>(AddComponent(floor.GetGameObject(), ClassID(BoxCollider)))
            ->SetSize(Vector3f(40, 1, 40));
    }
    // The transform is placed and scaled before the component is added, so the controller starts
    // out with the final pose.
    CharacterController& AddController(Vector3f position, Vector3f scale = Vector3f(1, 1, 1))
    {
        Transform& transform = m_Objects->Make("Walker");
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        return *static_cast<CharacterController*>(
            AddComponent(transform.GetGameObject(), ClassID(CharacterController)));
    }

    float m_Step = 0.0f;
};
} // namespace

// The radius takes the larger of the x and z scales, 3 * 0.3 = 0.9, and the height takes the y
// scale, 1. The kit's height leaves out both caps: 1 - 1.8 is negative and becomes the tiny
// minimum, while 4 - 1.8 = 2.2 is kept.
TEST_F(CharacterControllerTest, TheKitCapsuleFollowsScaleAndLimits)
{
    CharacterController& controller = AddController(Vector3f(0, 5, 0), Vector3f(2, 1, 3));
    controller.SetRadius(0.3f);
    controller.SetHeight(1.0f);
    float radius, height;
    controller.GetScaledCapsule(radius, height);
    EXPECT_FLOAT_EQ(radius, 3 * 0.3f);
    EXPECT_FLOAT_EQ(height, 1e-5f); // 1 m is less than the 1.8 m of the two caps: a sphere
    controller.SetHeight(4.0f);
    controller.GetScaledCapsule(radius, height);
    EXPECT_FLOAT_EQ(height, 4.0f - 1.8f);
    struct Case
    {
        // The kit wants the cosine of the angle. Beyond 90 degrees it stays at 0, where the plain
        // cosine of 100 would be about -0.17.
        float degrees, kit;
    } const cases[] = {{45, 0.70710677f}, {90, 0.0f}, {100, 0.0f}, {0, 1.0f}};
    for (const Case& c : cases)
    {
        controller.SetSlopeLimit(c.degrees);
        EXPECT_NEAR(controller.GetKitSlopeLimit(), c.kit, 1e-6f) << c.degrees;
    }
}

TEST_F(CharacterControllerTest, MovesPlaceTheTransformAndSetTheFlags)
{
    CharacterController& controller = AddController(Vector3f(0, 3, 0));
    ASSERT_NE(controller.GetShapeIfExists(), nullptr);
    EXPECT_EQ(controller.GetShapeIfExists()->GetUserData(), &controller);
    // The floor cuts the 5 m drop to about 1.92 m, and 4 is the flag for contact below.
    EXPECT_EQ(controller.Move(Vector3f(0, -5, 0)), 4);
    EXPECT_TRUE(controller.IsGrounded());
    const Transform& transform = controller.GetGameObject().GetComponent<Transform>();
    EXPECT_NEAR(transform.GetPosition().y, 1.0f + 0.08f, 0.01f);
    // Velocity comes from the distance really covered, -1.92 / 0.02 = -96, not from the -5 asked
    // for. The tolerance matches the one on position: 0.01 / 0.02 = 0.5.
    EXPECT_NEAR(controller.GetVelocity().y, (1.08f - 3.0f) / m_Step, 0.5f);
    // Masked, so that other contact flags raised by the sideways move do not matter.
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)) & 4, 4);
    EXPECT_NEAR(transform.GetPosition().x, 1.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, SimpleMoveKeepsTheGroundedSpeedInTheAirAndFallsFaster)
{
    CharacterController& controller = AddController(Vector3f(0, 1.1f, 0));
    Transform& transform = controller.GetGameObject().GetComponent<Transform>();
    // The start lies slightly above the resting height, so several calls may be needed to land;
    // the cap of five stops a controller that never lands from hanging the test.
    for (int i = 0; i < 5 && !controller.IsGrounded(); ++i)
        controller.SimpleMove(Vector3f(2, 0, 0));
    ASSERT_TRUE(controller.IsGrounded());
    // A teleport clears the fall speed. The last move ended grounded: this speed is taken.
    transform.SetPosition(Vector3f(0, 10, 0));
    const float g = GetPhysicsManager().GetGravity().y;
    EXPECT_FALSE(controller.SimpleMove(Vector3f(2, 0, 0)));
    EXPECT_NEAR(controller.GetVelocity().x, 2.0f, 1e-3f);
    // The fall starts again from zero: with a gravity of -9.81 and a step of 0.02, this call gives
    // about -0.196 and the next about -0.392.
    EXPECT_NEAR(controller.GetVelocity().y, g * m_Step, 1e-3f);
    // In the air a new speed is ignored and the fall speed grows by g dt a call.
    controller.SimpleMove(Vector3f(0, 0, 5));
    EXPECT_NEAR(controller.GetVelocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(controller.GetVelocity().z, 0.0f, 1e-3f);
    EXPECT_NEAR(controller.GetVelocity().y, 2 * g * m_Step, 1e-3f);
}

// Deactivating takes the kit shape away; Move then reports no contact flags and leaves the
// Transform exactly where it was.
TEST_F(CharacterControllerTest, InactiveControllersMoveNothing)
{
    CharacterController& controller = AddController(Vector3f(0, 3, 0));
    controller.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(controller.GetShapeIfExists(), nullptr);
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0);
    EXPECT_EQ(controller.GetGameObject().GetComponent<Transform>().GetPosition().x, 0.0f);
}
