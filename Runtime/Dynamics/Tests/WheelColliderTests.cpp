// Wheel colliders: a kit wheel on the nearest body's actor, settings that reach it and wake the body,
// kit-only motor, brake and steering, and the readings scripts get back.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Dynamics/WheelCollider.h"

#include <algorithm>
#include <cmath>

namespace
{
// Helpers for tests that need one wheel. Tests that inspect what reaches the kit call
// RestartOnRecordingKit before making objects, so that the wheel's shape is built on the recording
// kit.
class WheelColliderTest : public PhysicsObjectsTest
{
protected:
    // Adding the component also gives the wheel its reset values: the first test below finds an
    // extremum of 20000 in the kit, where the constructor's curve has 0.02.
    WheelCollider& AddWheel(Transform& transform)
    {
        WheelCollider& wheel =
            *static_cast<WheelCollider*>(AddComponent(transform.GetGameObject(), ClassID(WheelCollider)));
        return wheel;
    }
    // A car body with one wheel on a child.
    WheelCollider& MakeCarWheel()
    {
        // The order matters. The body is added and the hub parented to the car before the wheel
        // exists, because the wheel looks for a body when its shape is created and without one it
        // logs an error and gets no shape.
        Transform& car = m_Objects->Make("Car");
        m_Body = static_cast<Rigidbody*>(AddComponent(car.GetGameObject(), ClassID(Rigidbody)));
        Transform& hub = m_Objects->Make("Hub");
        hub.SetParent(&car);
        return AddWheel(hub);
    }
    size_t CountCalls(const std::string& prefix)
    {
        const std::vector<std::string>& calls = RecordingKit::Calls();
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. It counts calls whatever arguments follow the name.
        return size_t(std::count_if(calls.begin(), calls.end(),
                                    [&prefix](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    // Filled in by MakeCarWheel or MakeCar; null in a test that calls neither.
    Rigidbody* m_Body = nullptr;
};

// A 1,000 kg car on four wheels (radius 0.3, travel 0.3, springs of 35,000) over a ground tilted
// about x, on Bullet.
class WheelDrivingTest : public WheelColliderTest
{
protected:
    // Shared between the car's setup and the expected values in the tests, so that changing the
    // spring or the mass moves both together.
    static constexpr float kSpring = 35000.0f;
    static constexpr float kMass = 1000.0f;

    // Builds the ground and the car in the same tilted frame, so the wheels meet the surface
    // squarely at any tilt. The wheels come last, when the body they need is in place.
    void MakeCar(float tiltDegrees)
    {
        const Quaternionf tilt = EulerToQuaternion(Vector3f(tiltDegrees * 3.14159265f / 180.0f, 0, 0));
        Transform& ground = m_Objects->Make("Ground");
        ground.SetLocalRotation(tilt);
        // The box is 1 thick, so moving its centre half a unit down its own up axis puts the top
        // face through the origin, whatever the tilt.
        ground.SetPosition(RotateVectorByQuaternion(tilt, Vector3f(0, -0.5f, 0)));
        static_cast<BoxCollider*>(AddComponent(ground.GetGameObject(), ClassID(BoxCollider)))
            ->SetSize(Vector3f(200, 1, 200));
        m_Car = &m_Objects->Make("Car");
        m_Car->SetLocalRotation(tilt);
        // The hubs sit at the car's own height and reach 0.3 of radius plus 0.3 of travel, 0.6 in
        // all. Starting 0.55 above the surface leaves the springs compressed by 0.05, close to the
        // 0.07 at which they carry the car.
        m_Car->SetPosition(RotateVectorByQuaternion(tilt, Vector3f(0, 0.55f, 0)));
        static_cast<BoxCollider*>(AddComponent(m_Car->GetGameObject(), ClassID(BoxCollider)))
            ->SetSize(Vector3f(1.6f, 0.2f, 3.0f));
        m_Body = static_cast<Rigidbody*>(AddComponent(m_Car->GetGameObject(), ClassID(Rigidbody)));
        m_Body->SetMass(kMass);
        for (Vector3f corner : {Vector3f(-0.8f, 0, -1.3f), Vector3f(0.8f, 0, -1.3f), Vector3f(-0.8f, 0, 1.3f),
                                Vector3f(0.8f, 0, 1.3f)})
        {
            Transform& hub = m_Objects->Make("Hub");
            // The local pose is set after parenting, so it is relative to the car: half a track of
            // 0.8 to each side and 1.3 ahead or behind, level with the car's origin. This even
            // spread loads the four springs equally.
            hub.SetParent(m_Car);
            hub.SetLocalPosition(corner);
            hub.SetLocalRotation(Quaternionf::identity());
            WheelCollider& wheel = AddWheel(hub);
            wheel.SetRadius(0.3f);
            wheel.SetSuspensionDistance(0.3f);
            JointSpring spring;
            spring.spring = kSpring;
            spring.damper = 4000.0f;
            wheel.SetSuspensionSpring(spring);
            m_Wheels.push_back(&wheel);
        }
    }
    void Run(float seconds)
    {
        // Adding a half rounds to the nearest whole step, so 0.5 seconds gives 25 steps even if
        // the division falls just short. The time simulated equals the argument as long as
        // FixedUpdate advances by 0.02.
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i)
            Manager().FixedUpdate();
    }
    // Speed along the car's forward axis, down the slope.
    float DownhillSpeed() const
    {
        // Projecting on the car's axis leaves out bouncing on the springs and sideways drift. The
        // absolute value drops the direction, so this is a speed and not a signed velocity.
        return std::fabs(Dot(m_Body->GetVelocity(), RotateVectorByQuaternion(m_Car->GetRotation(), Vector3f(0, 0, 1))));
    }

    Transform* m_Car = nullptr;
    std::vector<WheelCollider*> m_Wheels;
};
} // namespace

TEST_F(WheelColliderTest, MadeOnTheBodysActorWithItsSettingsAndTheFrictionFreeMaterial)
{
    RestartOnRecordingKit();
    WheelCollider& wheel = MakeCarWheel();
    KitShape* shape = wheel.GetShapeIfExists();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetType(), kKitShapeWheel);
    EXPECT_EQ(shape->GetMaterialIndex(), 2);
    EXPECT_EQ(shape->GetFlags() & kKitShapeTrigger, 0u);
    // The wheel sits on a child object, yet its shape belongs to the car body's actor and not to
    // one of its own.
    EXPECT_EQ(&shape->GetActor(), m_Body->GetActor());
    const KitWheel& kit = shape->GetWheel();
    // The value of the two slip-velocity flags that Create combines.
    EXPECT_EQ(kit.wheelFlags, 6u);
    // The default distance of 0.1 times a y scale of 1.
    EXPECT_FLOAT_EQ(kit.suspensionTravel, 0.1f);
    EXPECT_EQ(kit.spring, 1.0f);
    EXPECT_EQ(kit.longitudinal.extremumValue, 20000.0f);
    EXPECT_EQ(kit.lateral.asymptoteValue, 10000.0f);
    EXPECT_EQ(kit.inverseWheelMass, 1.0f);
    EXPECT_EQ(kit.motorTorque, 0.0f);
    // Waking again re-applies the settings but keeps the material.
    wheel.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(shape->GetMaterialIndex(), 2);
}

// Create logs and returns before making an actor, so m_Shape stays null. The radius is a stored
// field and keeps its new value, while torque and steering exist in the kit shape alone and read
// back as zero.
TEST_F(WheelColliderTest, WithoutABodyItLogsAndOnlyStores)
{
    ScopedLogCatcher log;
    Transform& transform = m_Objects->Make("Loose wheel");
    WheelCollider& wheel = AddWheel(transform);
    EXPECT_TRUE(log.Contains("WheelCollider requires an attached Rigidbody to function."));
    EXPECT_EQ(wheel.GetShapeIfExists(), nullptr);
    wheel.SetMotorTorque(50.0f);
    wheel.SetSteerAngle(20.0f);
    wheel.SetRadius(0.4f);
    EXPECT_EQ(wheel.GetRadius(), 0.4f);
    EXPECT_EQ(wheel.GetMotorTorque(), 0.0f);
    EXPECT_EQ(wheel.GetSteerAngle(), 0.0f);
    EXPECT_EQ(wheel.GetRpm(), 0.0f);
    EXPECT_FALSE(wheel.IsGrounded());
    WheelCollider::GroundHit hit;
    EXPECT_FALSE(wheel.GetGroundHit(hit));
}

TEST_F(WheelColliderTest, SettersReachTheKitAndWakeTheBodyEvenWhenUnchanged)
{
    RestartOnRecordingKit();
    WheelCollider& wheel = MakeCarWheel();
    const KitShape& shape = *wheel.GetShapeIfExists();
    // Building the wheel may itself record wakes, so the log is emptied to count those of the
    // setters below.
    RecordingKit::Calls().clear();
    wheel.SetSteerAngle(30.0f);
    // 30 degrees is a twelfth of a turn, 2π / 12 = π / 6 radians. The kit holds radians and the
    // getter converts back to degrees.
    EXPECT_FLOAT_EQ(shape.GetWheel().steerAngle, 3.14159265f / 6.0f);
    EXPECT_FLOAT_EQ(wheel.GetSteerAngle(), 30.0f);
    wheel.SetMotorTorque(120.0f);
    wheel.SetBrakeTorque(40.0f);
    EXPECT_EQ(wheel.GetMotorTorque(), 120.0f);
    EXPECT_EQ(wheel.GetBrakeTorque(), 40.0f);
    // Zero is raised to the minimum of 0.00001, whose inverse is the 100000 expected in the kit.
    wheel.SetMass(0.0f);
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    EXPECT_FLOAT_EQ(shape.GetWheel().inverseWheelMass, 1e5f);
    JointSpring spring;
    spring.spring = 35000.0f;
    spring.damper = 4500.0f;
    spring.targetPosition = 0.5f;
    wheel.SetSuspensionSpring(spring);
    EXPECT_EQ(shape.GetWheel().spring, 35000.0f);
    EXPECT_EQ(shape.GetWheel().damper, 4500.0f);
    EXPECT_EQ(shape.GetWheel().targetValue, 0.5f);
    // In member order: extremum slip and value, asymptote slip and value, then stiffness. The
    // forward curve must keep its stiffness of 1 when the sideways one changes.
    WheelFrictionCurve curve = {0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
    wheel.SetSidewaysFriction(curve);
    EXPECT_EQ(shape.GetWheel().lateral.asymptoteSlip, 0.8f);
    EXPECT_EQ(shape.GetWheel().lateral.stiffnessFactor, 2.0f);
    EXPECT_EQ(shape.GetWheel().longitudinal.stiffnessFactor, 1.0f);
    const size_t wakes = CountCalls("Actor.WakeUp");
    // One wake per setter call: steer angle, motor torque, brake torque, mass, spring and sideways
    // friction.
    EXPECT_EQ(wakes, 6u);
    // The torque is already 120, and the call still has to wake the body, which may have fallen
    // asleep since.
    wheel.SetMotorTorque(120.0f);
    EXPECT_EQ(CountCalls("Actor.WakeUp"), wakes + 1);
}

TEST_F(WheelColliderTest, OnlyTheYScaleSizesTheWheel)
{
    RestartOnRecordingKit();
    WheelCollider& wheel = MakeCarWheel();
    wheel.SetRadius(0.5f);
    wheel.SetSuspensionDistance(0.2f);
    Transform& hub = wheel.GetGameObject().GetComponent<Transform>();
    // Large x and z scales with a y scale of 1 leave the radius at 0.5, so the result can't come
    // from the largest axis or an average.
    hub.SetLocalScale(Vector3f(3, 1, 5));
    EXPECT_FLOAT_EQ(wheel.GetScaledRadius(), 0.5f);
    hub.SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_FLOAT_EQ(wheel.GetScaledRadius(), 1.0f);
    // Doubling y turns the travel of 0.2 into 0.4 and the radius of 0.5 into 1. No setter is
    // called after the scale change, so the transform's notification has to carry both to the kit.
    EXPECT_FLOAT_EQ(wheel.GetShapeIfExists()->GetWheel().suspensionTravel, 0.4f);
    EXPECT_TRUE(RecordingKit::Called("Shape.SetRadius(1)"));
    wheel.SetRadius(0.0f);
    // Zero times the scale is still zero, and the minimum primitive size takes its place.
    EXPECT_FLOAT_EQ(wheel.GetScaledRadius(), 1e-5f);
}

TEST_F(WheelColliderTest, ARebuiltShapeStartsWithNoTorque)
{
    RestartOnRecordingKit();
    WheelCollider& wheel = MakeCarWheel();
    wheel.SetMotorTorque(80.0f);
    // Disabling drops the shape, and the torque of 80 goes with it because the wheel has no field
    // for it. Enabling builds a new shape from the stored settings.
    wheel.SetEnabled(false);
    EXPECT_EQ(wheel.GetShapeIfExists(), nullptr);
    wheel.SetEnabled(true);
    ASSERT_NE(wheel.GetShapeIfExists(), nullptr);
    EXPECT_EQ(wheel.GetMotorTorque(), 0.0f);
}

TEST_F(WheelColliderTest, ReadsTheKitsContactAndAxleSpeed)
{
    RestartOnRecordingKit();
    Transform& ground = m_Objects->Make("Ground");
    BoxCollider& floor = *static_cast<BoxCollider*>(AddComponent(ground.GetGameObject(), ClassID(BoxCollider)));
    WheelCollider& wheel = MakeCarWheel();
    KitShape& shape = *wheel.GetShapeIfExists();
    EXPECT_FALSE(wheel.IsGrounded());
    KitWheelContact contact;
    contact.point = KitVec3{1, 0, 2};
    contact.normal = KitVec3{0, 1, 0};
    contact.longitudinalDirection = KitVec3{0, 0, 1};
    contact.lateralDirection = KitVec3{1, 0, 0};
    contact.force = 2450.0f;
    contact.longitudinalSlip = 0.1f;
    contact.lateralSlip = -0.2f;
    // Links the contact to the floor's kit shape, from which GetGroundHit has to find its way back
    // to the floor's collider.
    contact.otherShape = floor.GetShapeIfExists();
    // An axle speed of 2π radians per second is one turn per second, hence the 60 rpm expected
    // below.
    RecordingKit::SetWheelState(shape, true, contact, 2.0f * 3.14159265f);
    EXPECT_TRUE(wheel.IsGrounded());
    EXPECT_NEAR(wheel.GetRpm(), 60.0f, 1e-4f);
    WheelCollider::GroundHit hit;
    ASSERT_TRUE(wheel.GetGroundHit(hit));
    EXPECT_EQ(hit.point, Vector3f(1, 0, 2));
    EXPECT_EQ(hit.sidewaysDir, Vector3f(1, 0, 0));
    EXPECT_EQ(hit.force, 2450.0f);
    EXPECT_EQ(hit.sidewaysSlip, -0.2f);
    EXPECT_EQ(hit.collider, &floor);
}

TEST_F(WheelDrivingTest, ACarSagsByItsWeightOverFourSprings)
{
    MakeCar(0.0f);
    Run(3.0f);
    const float sag = 0.6f - m_Body->GetPosition().y; // fully extended the wheels reach 0.6 down
    // 1000 × 9.81 / (4 × 35000) is about 0.070, and the tolerance is 5 percent of that, about
    // 0.0035.
    EXPECT_NEAR(sag, kMass * 9.81f / (4.0f * kSpring), 0.05f * kMass * 9.81f / (4.0f * kSpring));
    for (WheelCollider* wheel : m_Wheels)
    {
        WheelCollider::GroundHit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        // A quarter of the weight, 2452.5, again within 5 percent.
        EXPECT_NEAR(hit.force, kMass * 9.81f / 4.0f, 0.05f * kMass * 9.81f / 4.0f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    }
}

TEST_F(WheelDrivingTest, FreeWheelsRollDownASlopeAndBrakedOnesHold)
{
    const float theta = 10.0f * 3.14159265f / 180.0f;
    MakeCar(-10.0f); // the car faces down the slope
    // Lets the car settle on its springs before the first speed is taken, so the drop at the start
    // doesn't enter the measured acceleration.
    Run(0.5f);
    const float before = DownhillSpeed();
    Run(2.0f);
    // g·sin θ, less what spins up the four wheels (1 / inverse wheel mass each about the axle).
    const float acceleration = (DownhillSpeed() - before) / 2.0f;
    // With a radius of 0.3 each wheel adds 1 / 0.09, about 11.1, to the mass being accelerated,
    // together 44.4. The slope's 1.703 is thereby reduced by 1000 / 1044.4 to about 1.631.
    const float rolling = 9.81f * std::sin(theta) * kMass / (kMass + 4.0f / (0.3f * 0.3f));
    EXPECT_NEAR(acceleration, rolling, 0.01f * rolling);
    // The loss to the wheels is already about 4.3 percent, so this 5 percent bound leaves little
    // room for further drag.
    EXPECT_NEAR(acceleration, 9.81f * std::sin(theta), 0.05f * 9.81f * std::sin(theta));
    // The rims roll with the ground: rpm of the speed over the circumference.
    EXPECT_NEAR(std::fabs(m_Wheels[0]->GetRpm()), DownhillSpeed() / 0.3f / 6.2831855f * 60.0f, 2.0f);

    // The brakes go on while the car is moving at speed, so it must first be stopped and then held
    // against the slope's pull for the rest of the four seconds.
    for (WheelCollider* wheel : m_Wheels)
        wheel->SetBrakeTorque(1e5f);
    Run(2.0f);
    Run(2.0f);
    EXPECT_LT(std::fabs(DownhillSpeed()), 0.05f);
}
