// The physics group as scripts use it: queries over colliders built natively, the direction check,
// hit records naming collider wrappers, and settings.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstdio>

namespace
{
// The tests build colliders, bodies, joints, wheels and cloth natively, let managed fixture
// classes act on them through wrappers, and compare the returned strings and often the native
// state afterwards. They share a ground box whose top face starts at y = 0. Where motion matters,
// a test steps the physics manager by hand. Gravity and the ignored layer pair belong to a manager
// that outlives the test, so tear-down puts them back; further objects are destroyed by the test
// that made them.
class PhysicsBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kPhysicsManager, ClassID(PhysicsManager));
        m_Ground = &NewGameObject("Ground");
        // A box 1 high centred at -0.5 spans y from -1 to 0; its size of 4 makes it reach from -2
        // to 2 in x and z.
        m_Ground->QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        m_Box = static_cast<BoxCollider*>(AddComponent(*m_Ground, ClassID(BoxCollider)));
        m_Box->SetSize(Vector3f(4, 1, 4));
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Ground);
        // The settings test leaves gravity at -3, while the slope and car tests work out their
        // expected numbers with 9.81.
        GetPhysicsManager().SetGravity(Vector3f(0, -9.81f, 0));
        GetPhysicsManager().IgnoreLayerCollision(8, 9, false);
    }
    MonoObject* Box() { return ObjectToScriptingObject(m_Box); }

    GameObject* m_Ground = nullptr;
    BoxCollider* m_Box = nullptr;
};
} // namespace

TEST_F(PhysicsBindings, ShortDirectionsRunNoQueryLongerOnesDo)
{
    // Instance IDs are given out at run time, so the expected strings have to be put together
    // here.
    const std::string id = std::to_string(m_Box->GetInstanceID());
    // The limit lies between 1e-5 and 1e-4. Both lengths above it give the same distance of 10, so
    // the distance is in world units and does not scale with the length of the direction.
    struct Case
    {
        float length;
        std::string expected;
    } const cases[] = {
        {0.0f, "False null 0.0000 False 0"},
        {1e-5f, "False null 0.0000 False 0"},
        {1e-4f, "True " + id + " 10.0000 True 1"},
        {3.0f, "True " + id + " 10.0000 True 1"},
    };
    for (const Case& c : cases)
    {
        // Value arguments cross to the managed side by address, and c is const, so a copy is
        // needed to point to.
        float length = c.length;
        EXPECT_EQ(Call("PhysicsFixture", "RaycastDown", {&length}), c.expected) << c.length;
    }
}

TEST_F(PhysicsBindings, HitsNameTheCollidersOwnWrapperInFreshArrays)
{
    EXPECT_EQ(Call("PhysicsFixture", "RaycastAllTwice", {Box()}), "1 1 False True 0");
    EXPECT_EQ(Call("PhysicsFixture", "ColliderRaycast", {Box()}), "True True False True");
    const std::string id = std::to_string(m_Box->GetInstanceID());
    EXPECT_EQ(Call("PhysicsFixture", "Sweeps", {Box()}), "True " + id + " 9.5000 1 True False 1 True 0,0");
}

TEST_F(PhysicsBindings, SettingsReachTheManager)
{
    EXPECT_EQ(Call("PhysicsFixture", "Settings"), "0 -3 True");
    EXPECT_EQ(GetPhysicsManager().GetGravity().y, -3.0f);
    // The pair is read from the manager itself; TearDown allows 8 and 9 to collide again.
    EXPECT_TRUE(GetPhysicsManager().GetIgnoreLayerCollision(8, 9));
    EXPECT_EQ(Call("PhysicsFixture", "IgnoreNull", {Box()}), "NullReferenceException");
}

TEST_F(PhysicsBindings, ConstantForceIsTypedAndStoresItsVectors)
{
    // The body comes first, because the constant force acts through it.
    AddComponent(*m_Ground, ClassID(Rigidbody));
    ConstantForce& force = *static_cast<ConstantForce*>(AddComponent(*m_Ground, ClassID(ConstantForce)));
    // The 7 is written natively and read by the script, while the torque of 2 is written by the
    // script and read natively below, so one call covers both directions.
    force.SetForce(Vector3f(0, 7, 0));
    EXPECT_EQ(Call("PhysicsFixture", "SetTorque", {ObjectToScriptingObject(m_Ground)}), "ConstantForce 2 7");
    EXPECT_EQ(force.GetRelativeTorque().y, 2.0f);
}

TEST_F(PhysicsBindings, BodySweepsCheckTheDirectionFirst)
{
    GameObject& falling = NewGameObject("Falling");
    falling.QueryComponent<Transform>()->SetPosition(Vector3f(0, 5, 0));
    AddComponent(falling, ClassID(BoxCollider));
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(falling, ClassID(Rigidbody)));
    EXPECT_EQ(Call("PhysicsFixture", "Sweep", {ObjectToScriptingObject(&body)}), "True False True 0 True");
    EXPECT_TRUE(body.GetUseConeFriction());
    // A destroyed body with a zero direction answers no hit without raising.
    MonoObject* wrapper = ObjectToScriptingObject(&body);
    // Destroying the game object takes the body with it and leaves the wrapper with nothing native
    // behind it. An answer without an exception therefore shows that the zero direction is checked
    // before the body is looked up.
    DestroyObjectHighLevel(&falling);
    EXPECT_EQ(Call("PhysicsFixture", "ZeroSweep", {wrapper}), "False 0");
}

TEST_F(PhysicsBindings, ControllerHitsReachTheScriptAndAHandlerCanEndTheMove)
{
    GameObject& wall = NewGameObject("Wall");
    wall.QueryComponent<Transform>()->SetPosition(Vector3f(2, 1, 0));
    BoxCollider& wallBox = *static_cast<BoxCollider*>(AddComponent(wall, ClassID(BoxCollider)));
    GameObject& walker = NewGameObject("Walker");
    // With the default height of 2 the capsule's foot is at 1.1 - 1 = 0.1, clear of the ground, so
    // the sideways move meets only the wall and a single record is expected.
    walker.QueryComponent<Transform>()->SetPosition(Vector3f(0, 1.1f, 0));
    CharacterController& controller =
        *static_cast<CharacterController*>(AddComponent(walker, ClassID(CharacterController)));
    AddScript(walker, "ControllerHitRecorder");
    bool disable = false;
    // Take hands the flag to the recorder and empties its records as it returns them. The same
    // call before the second move is why that move again gives one record and not two.
    Call("ControllerHitRecorder", "Take", {&disable});

    controller.Move(Vector3f(3, 0, 0));
    const std::string wallID = std::to_string(wallBox.GetInstanceID());
    EXPECT_EQ(Call("ControllerHitRecorder", "Take", {&disable}), wallID + " True -1.00 1.00;");
    const float stoppedAt = walker.QueryComponent<Transform>()->GetPosition().x;
    // The default unit box puts the wall's near face at x = 2 - 0.5 = 1.5, so the walker's centre
    // has to stop short of that instead of reaching 3.
    EXPECT_LT(stoppedAt, 1.5f);

    // Disabled from its own hit message: the move ends and nothing more is written.
    disable = true;
    Call("ControllerHitRecorder", "Take", {&disable});
    walker.QueryComponent<Transform>()->SetPosition(Vector3f(0, 1.1f, 0));
    controller.Move(Vector3f(3, 0, 0));
    EXPECT_EQ(Call("ControllerHitRecorder", "Take", {&disable}), wallID + " True -1.00 1.00;");
    // Disabling the controller in the middle of its move has released its shape, so the rest of
    // the move must not touch it.
    EXPECT_EQ(controller.GetShapeIfExists(), nullptr);
    // Compared exactly: the position was set to x = 0 just before the move, and the interrupted
    // move must not write any result over it.
    EXPECT_EQ(walker.QueryComponent<Transform>()->GetPosition().x, 0.0f);
    DestroyObjectHighLevel(&walker);
    DestroyObjectHighLevel(&wall);
}

TEST_F(PhysicsBindings, HingeSettingsRoundTripAndADeadConnectedBodyReadsNull)
{
    GameObject& door = NewGameObject("Door");
    AddComponent(door, ClassID(BoxCollider));
    AddComponent(door, ClassID(Rigidbody));
    HingeJoint& hinge = *static_cast<HingeJoint*>(AddComponent(door, ClassID(HingeJoint)));
    GameObject& frame = NewGameObject("Frame");
    frame.QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0));
    Rigidbody& other = *static_cast<Rigidbody*>(AddComponent(frame, ClassID(Rigidbody)));
    EXPECT_EQ(
        Call("PhysicsFixture", "Hinge", {ObjectToScriptingObject(&door), ObjectToScriptingObject(&other)}),
        "HingeJoint True 90 -30 True Infinity");
    EXPECT_EQ(hinge.GetMotor().freeSpin, 1);
    EXPECT_EQ(hinge.GetLimits().max, -30.0f);
    EXPECT_EQ(hinge.GetConnectedBody().GetInstanceID(), other.GetInstanceID());
    // Only the body is destroyed, not its game object, so the joint still holds a reference to
    // something that is gone. The script must read that as null; the frame is destroyed separately
    // below.
    DestroyObjectHighLevel(&other);
    EXPECT_EQ(Call("PhysicsFixture", "ConnectedBody", {ObjectToScriptingObject(&hinge)}), "null");
    DestroyObjectHighLevel(&frame);
    DestroyObjectHighLevel(&door);
}

TEST_F(PhysicsBindings, MaterialTwiceGivesOneInstanceNamedOnce)
{
    PhysicMaterial* shared = Object::Produce<PhysicMaterial>();
    shared->Reset();
    shared->SetName("Ice");
    shared->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Box->SetMaterial(shared);
    EXPECT_EQ(Call("PhysicsFixture", "Material", {Box()}), "True Ice (Instance) True 0.5");
    // Asking for the material through the script has given the collider its own copy. Both asks
    // get that same copy, which is why "(Instance)" is appended only once.
    EXPECT_NE(m_Box->GetMaterial().Get(), shared);
    // The copy is reached only through the collider here, so it is destroyed by way of it, apart
    // from the shared original.
    DestroyObjectHighLevel(m_Box->GetMaterial().Get());
    DestroyObjectHighLevel(shared);
}

// A box on a 30-degree slope, both sharing a material a script made: it slides at
// g (sin 30 - mu cos 30) with a little friction and stays put with much.
TEST_F(PhysicsBindings, AScriptMadeMaterialSetsHowABoxSlidesDownASlope)
{
    const float slope = 30.0f * float(M_PI) / 180.0f;
    const Quaternionf tilt = EulerToQuaternion(Vector3f(0, 0, slope));
    // The sliding box covers about 0.5 * 3.2 * 2 * 2 = 6.4 m in the two simulated seconds. The
    // ground's usual half length of 2 would be too short; 20 is ample.
    m_Box->SetSize(Vector3f(40, 1, 4));
    m_Ground->QueryComponent<Transform>()->SetRotation(tilt);
    // Down the slope, along its top face.
    const Vector3f down(-std::cos(slope), -std::sin(slope), 0);
    // A box holds on a slope when the friction is at least its tangent, here tan 30 = 0.577. So
    // 0.2 must slide and 1.0 must hold.
    for (float friction : {0.2f, 1.0f})
    {
        GameObject& slider = NewGameObject("Slider");
        Transform& transform = *slider.QueryComponent<Transform>();
        transform.SetRotation(tilt);
        // Resting on the top face, 0.5 m above the ground's centre along its normal.
        const Vector3f normal(-std::sin(slope), std::cos(slope), 0);
        // 0.751 is the ground's half height of 0.5, the slider's half height of 0.25 and a gap of
        // 0.001. The gap keeps the boxes from starting in overlap, which the solver would push
        // apart and so add speed.
        transform.SetPosition(Vector3f(0, -0.5f, 0) + normal * 0.751f);
        BoxCollider& collider = *static_cast<BoxCollider*>(AddComponent(slider, ClassID(BoxCollider)));
        collider.SetSize(Vector3f(0.5f, 0.5f, 0.5f));
        Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(slider, ClassID(Rigidbody)));
        EXPECT_EQ(Call("PhysicsFixture", "ShareNewMaterial",
                       {ObjectToScriptingObject(&collider), Box(), &friction}),
                  "Slope True 1 0.7 0.6 Minimum Maximum True");

        const Vector3f start = body.GetPosition();
        // These 25 steps of 0.02 s let the box close its gap and settle. The speed gain is then
        // measured only over the 75 steps that follow, which is 1.5 s.
        for (int i = 0; i < 25; ++i)
            GetPhysicsManager().FixedUpdate();
        const float speedAtHalfSecond = Dot(body.GetVelocity(), down);
        for (int i = 0; i < 75; ++i)
            GetPhysicsManager().FixedUpdate();
        const float travelled = Dot(body.GetPosition() - start, down);
        if (friction < 0.5f)
        {
            // For 0.2 this is 9.81 * (0.5 - 0.2 * 0.866), about 3.21 m/s², so the speed should
            // grow by about 4.81 m/s in 1.5 s, give or take a tenth.
            const float expected = 9.81f * (std::sin(slope) - friction * std::cos(slope));
            EXPECT_NEAR(Dot(body.GetVelocity(), down) - speedAtHalfSecond, expected * 1.5f,
                        expected * 1.5f * 0.1f);
        }
        else
        {
            EXPECT_LT(std::fabs(travelled), 0.01f);
        }
        // Fetched while the collider still exists, since nothing else here points to the material.
        // The ground shares it, so its reference is cleared before the material is destroyed.
        PhysicMaterial* made = collider.GetMaterial().Get();
        DestroyObjectHighLevel(&slider);
        m_Box->SetMaterial(PPtr<PhysicMaterial>());
        DestroyObjectHighLevel(made);
    }
}

TEST_F(PhysicsBindings, WheelDriveValuesAndSettingsRoundTrip)
{
    GameObject& car = NewGameObject("Car");
    car.QueryComponent<Transform>()->SetPosition(Vector3f(0, 5, 0));
    // The body is added before the wheel, which needs one to attach to.
    AddComponent(car, ClassID(Rigidbody));
    WheelCollider& wheel = *static_cast<WheelCollider*>(AddComponent(car, ClassID(WheelCollider)));
    // Airborne: no ground hit, and the script's record keeps what it held.
    EXPECT_EQ(Call("WheelFixture", "Drive", {ObjectToScriptingObject(&wheel)}),
              "30.00 120 40 1E-05 4500 0.8 2 1 -0.25 False False 0 7");
    // Native reads show that the values landed in the right fields of the spring and friction
    // records, which a round trip through the script alone would not prove.
    EXPECT_EQ(wheel.GetSuspensionSpring().spring, 35000.0f);
    EXPECT_EQ(wheel.GetSidewaysFriction().extremumSlip, 0.4f);
    DestroyObjectHighLevel(&car);
}

TEST_F(PhysicsBindings, CharacterJointLimitsCrossFieldByField)
{
    GameObject& limb = NewGameObject("Limb");
    AddComponent(limb, ClassID(Rigidbody));
    CharacterJoint& joint = *static_cast<CharacterJoint*>(AddComponent(limb, ClassID(CharacterJoint)));
    EXPECT_EQ(Call("CharacterJointFixture", "Limits", {ObjectToScriptingObject(&joint)}), "50 2 3 0.5 50 7 1");
    // The fields carry different values, so two that were swapped on the way in would show here. A
    // script reading back through the same swap would not notice it.
    EXPECT_EQ(joint.GetLowTwistLimit().bounciness, 0.5f);
    EXPECT_EQ(joint.GetLowTwistLimit().spring, 2.0f);
    EXPECT_EQ(joint.GetRotationDrive().maximumForce, 7.0f);
    DestroyObjectHighLevel(&limb);
}

TEST_F(PhysicsBindings, ConfigurableJointSettingsCrossFieldByField)
{
    GameObject& box = NewGameObject("Box");
    AddComponent(box, ClassID(Rigidbody));
    ConfigurableJoint& joint = *static_cast<ConfigurableJoint*>(AddComponent(box, ClassID(ConfigurableJoint)));
    // 3.402823E+38 is the largest float as managed code prints it.
    EXPECT_EQ(Call("ConfigurableJointFixture", "Settings", {ObjectToScriptingObject(&joint)}),
              "Limited Locked XAndYZ 0.5 2 3 0.25 3 3.402823E+38 2 PointDistance 10 True False 1");
    // The native side keeps the motion as a number; 1 is what the script reads as Limited.
    EXPECT_EQ(joint.GetXMotion(), 1);
    EXPECT_EQ(joint.GetLinearLimit().bounciness, 0.25f);
    EXPECT_EQ(joint.GetLinearLimit().spring, 2.0f);
    EXPECT_EQ(joint.GetXDrive().positionSpring, 100.0f);
    // A w of 2 is not a unit quaternion, so this also shows that the rotation is stored as written
    // and not normalised.
    EXPECT_EQ(joint.GetTargetRotation().w, 2.0f);
    EXPECT_TRUE(joint.GetSwapBodies());
    EXPECT_NE(joint.GetKitJoint(), nullptr); // rebuilt, swapped, with the changes
    DestroyObjectHighLevel(&box);
}

// A 1,000 kg car on four wheels (radius 0.3, travel 0.3, springs of 35,000) on a wide ground, as
// scripts read and drive it.
TEST_F(PhysicsBindings, ACarRestsAndDrivesOnItsWheelsAsScriptsSeeIt)
{
    // Wide enough that the car is still on the ground after two seconds of driving.
    m_Box->SetSize(Vector3f(200, 1, 200));
    GameObject& car = NewGameObject("Car");
    Transform& carTransform = *car.QueryComponent<Transform>();
    // A fully extended wheel reaches 0.3 + 0.3 = 0.6 below its hub, so from 0.55 the wheels touch
    // at once, while the underside of the body, at 0.55 - 0.1 = 0.45, stays clear.
    carTransform.SetPosition(Vector3f(0, 0.55f, 0));
    static_cast<BoxCollider*>(AddComponent(car, ClassID(BoxCollider)))->SetSize(Vector3f(1.6f, 0.2f, 3.0f));
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(car, ClassID(Rigidbody)));
    body.SetMass(1000.0f);
    std::vector<MonoObject*> wheels;
    // The order matters below: wheels 0 and 1 are the rear pair at z = -1.3, which gets the
    // torque, and 2 and 3 are the front pair, which rolls freely.
    for (Vector3f corner : {Vector3f(-0.8f, 0, -1.3f), Vector3f(0.8f, 0, -1.3f), Vector3f(-0.8f, 0, 1.3f),
                            Vector3f(0.8f, 0, 1.3f)})
    {
        GameObject& hub = NewGameObject("Hub");
        // The hub joins the car before it is placed, so that the corner counts from the car's
        // centre, and before the wheel is added, so that the wheel finds the car's body above it.
        hub.QueryComponent<Transform>()->SetParent(&carTransform);
        hub.QueryComponent<Transform>()->SetLocalPosition(corner);
        WheelCollider& wheel = *static_cast<WheelCollider*>(AddComponent(hub, ClassID(WheelCollider)));
        wheel.SetRadius(0.3f);
        wheel.SetSuspensionDistance(0.3f);
        JointSpring spring;
        spring.spring = 35000.0f;
        spring.damper = 4000.0f;
        wheel.SetSuspensionSpring(spring);
        wheels.push_back(ObjectToScriptingObject(&wheel));
    }
    const auto run = [](float seconds) {
        // Adding 0.5 rounds to the nearest step count, so a quotient just under 150 for 3 s does
        // not lose a step to truncation.
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i)
            GetPhysicsManager().FixedUpdate();
    };

    // At rest each wheel carries a quarter of the weight, touching the ground's top.
    run(3.0f);
    std::string contacts = Call("WheelCarFixture", "Contacts", {wheels[0], wheels[1], wheels[2], wheels[3], Box()});
    for (int i = 0; i < 4; ++i)
    {
        // Each wheel's record ends in a semicolon. A pass reads the record at the front and erases
        // it with its semicolon, so the next wheel's record moves to the front.
        const size_t end = contacts.find(';');
        ASSERT_NE(end, std::string::npos) << contacts;
        // The width of 7 in the format leaves room for the terminating zero in these arrays of 8.
        char grounded[8] = {}, isGrounded[8] = {}, named[8] = {};
        // The heights start at values that would fail the checks below, so a number that was never
        // filled in cannot pass.
        float force = 0.0f, pointY = 1.0f, normalY = 0.0f;
        ASSERT_EQ(std::sscanf(contacts.substr(0, end).c_str(), "%7s %7s %f %f %f %7s", grounded, isGrounded, &force,
                              &pointY, &normalY, named),
                  6)
            << contacts;
        EXPECT_STREQ(grounded, "True");
        EXPECT_STREQ(isGrounded, "True");
        // A quarter of the weight is 1000 * 9.81 / 4 = 2452.5 N, and 5 percent allows about 123 N
        // either way.
        EXPECT_NEAR(force, 1000.0f * 9.81f / 4.0f, 0.05f * 1000.0f * 9.81f / 4.0f);
        EXPECT_NEAR(pointY, 0.0f, 1e-3f);
        EXPECT_NEAR(normalY, 1.0f, 1e-3f);
        EXPECT_STREQ(named, "True");
        contacts.erase(0, end + 1);
    }

    // Torque on the rear wheels drives the car along its length; the driven rims turn with its speed.
    float torque = 400.0f;
    Invoke("WheelCarFixture", "Drive", {wheels[0], wheels[1], &torque});
    run(2.0f);
    const Vector3f velocity = body.GetVelocity();
    // Only the size of the speed is checked, so the test does not depend on which way along z a
    // positive torque drives. The next line keeps sideways drift under a twentieth of it.
    EXPECT_GT(std::fabs(velocity.z), 1.0f);
    EXPECT_LT(std::fabs(velocity.x), 0.05f * std::fabs(velocity.z));
    float rpm = 0.0f, slip = 0.0f;
    ASSERT_EQ(std::sscanf(Call("WheelCarFixture", "Spin", {wheels[0]}).c_str(), "%f %f", &rpm, &slip), 2);
    // Speed over radius gives radians per second, over 2 pi turns per second, and times 60 turns
    // per minute. At 3 m/s that is 10 rad/s, or about 95.5 rpm. The tenth of tolerance leaves room
    // for slip.
    EXPECT_NEAR(std::fabs(rpm), std::fabs(velocity.z) / 0.3f / 6.2831855f * 60.0f,
                0.1f * std::fabs(velocity.z) / 0.3f / 6.2831855f * 60.0f);
    // The driven tyre's rim runs ahead of the ground; a free one only lags by what the car gained in
    // a step.
    const float drivenSlip = slip;
    // A positive product means that slip and spin have the same sign, whichever way the car went.
    EXPECT_GT(drivenSlip * rpm, 0.0f);
    ASSERT_EQ(std::sscanf(Call("WheelCarFixture", "Spin", {wheels[2]}).c_str(), "%f %f", &rpm, &slip), 2);
    EXPECT_GT(std::fabs(drivenSlip), 10.0f * std::fabs(slip));
    DestroyObjectHighLevel(&car);
}

// Cloth settings cross both ways; a cloth without a simulation has an empty (not null) vertex array and a
// simulated one a vertex per particle; null colliders pass through; a coefficient array of the wrong
// length is refused with the message and the old coefficients kept.
TEST_F(PhysicsBindings, AScriptGivesAMeshColliderItsMesh)
{
    Mesh* cube = Object::Produce<Mesh>();
    cube->Reset();
    cube->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    BuildPrimitiveMesh(kPrimitiveMeshCube, *cube);
    GameObject& block = NewGameObject("Block");
    block.QueryComponent<Transform>()->SetPosition(Vector3f(0, 2, 0));
    auto* collider = static_cast<MeshCollider*>(AddComponent(block, ClassID(MeshCollider)));
    // The cube reaches 0.5 above its centre, so with the block at y = 2 its top is at 2.5, the
    // height in the expected string.
    EXPECT_EQ(Call("PhysicsFixture", "MeshColliderMesh",
                   {ObjectToScriptingObject(collider), ObjectToScriptingObject(cube)}),
              "True True True 2.5 True");
    // Instance ID 0 is an empty reference: the script has taken the mesh away again by the end of
    // its call.
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), 0);
    DestroyObjectHighLevel(&block);
    DestroyObjectHighLevel(cube);
}

TEST_F(PhysicsBindings, ClothSettingsCrossAndWrongCoefficientCountsAreRefused)
{
    GameObject& flag = NewGameObject("Flag");
    auto* cloth = static_cast<InteractiveCloth*>(AddComponent(flag, ClassID(InteractiveCloth)));
    // Called before the cloth has a mesh, so there is no simulation behind it yet.
    EXPECT_EQ(Call("ClothFixture", "Interactive", {ObjectToScriptingObject(cloth), Box()}),
              "0 0.05 2 0.5 False True False");
    EXPECT_EQ(cloth->GetExternalAcceleration().z, 3.0f);
    EXPECT_FALSE(cloth->GetUseGravity());

    Mesh* plane = Object::Produce<Mesh>();
    plane->Reset();
    plane->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    BuildPrimitiveMesh(kPrimitiveMeshPlane, *plane);
    flag.QueryComponent<Transform>()->SetPosition(Vector3f(0, 3, 0));
    cloth->SetMesh(plane);
    // The plane is a grid of 11 by 11 points, so 121 vertices with one particle each. The 3.00 is
    // the object's height, as the vertices come back in world space; the object is therefore moved
    // before the mesh is set.
    EXPECT_EQ(Call("ClothFixture", "Vertices", {ObjectToScriptingObject(cloth)}), "121 121 3.00");

    auto* renderer = static_cast<ClothRenderer*>(AddComponent(flag, ClassID(ClothRenderer)));
    EXPECT_EQ(Call("ClothFixture", "Renderer", {ObjectToScriptingObject(renderer)}), "True False");
    EXPECT_FALSE(renderer->GetPauseWhenNotVisible());
    DestroyObjectHighLevel(&flag);
    DestroyObjectHighLevel(plane);

    // A skinned cloth of one triangle: a coefficient per vertex.
    Mesh* triangle = Object::Produce<Mesh>();
    triangle->Reset();
    triangle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const Vector3f corners[3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const Vector3f up[3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    const UInt32 indices[3] = {0, 1, 2};
    triangle->SetVertices(corners, 3);
    triangle->SetNormals(up, 3);
    triangle->SetIndices(indices, 3, 0, kPrimitiveTriangles);
    GameObject& cape = NewGameObject("Cape");
    auto* skin = static_cast<SkinnedMeshRenderer*>(AddComponent(cape, ClassID(SkinnedMeshRenderer)));
    skin->SetMesh(triangle);
    auto* skinned = static_cast<SkinnedCloth*>(AddComponent(cape, ClassID(SkinnedCloth)));
    // An assertion that ends the test, because the coefficients are indexed below.
    ASSERT_EQ(skinned->GetCoefficients().size(), 3u);
    // Has to exist before the call, since the refusal is reported through the log and not as an
    // exception.
    ScopedLogCatcher log;
    EXPECT_EQ(Call("ClothFixture", "Coefficients", {ObjectToScriptingObject(skinned)}), "3 0.25 0.125 True");
    EXPECT_TRUE(log.Contains("Number of coefficients must match number of vertices!"));
    EXPECT_EQ(skinned->GetCoefficients()[1].maxDistance, 0.25f);
    // The second vertex took the script's 0.25 and the first still has its 0.05, so the refused
    // array has not overwritten either.
    EXPECT_EQ(skinned->GetCoefficients()[0].maxDistance, 0.05f);
    DestroyObjectHighLevel(&cape);
    DestroyObjectHighLevel(triangle);
}
