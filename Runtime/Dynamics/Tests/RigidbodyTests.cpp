// Rigid bodies and their colliders on real game objects, stepped through the physics manager: free
// fall and resting against the laws, mass distribution, the mass floor, constraints, forces and
// kinematic moves, deactivation, write-back order, interpolation and the serialized form.

#include "Runtime/BaseClasses/AnimatorRootMotion.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Builds bodies and colliders on real game objects, steps the physics manager and compares the
// resulting transforms, velocities and mass data with values worked out by hand. The helpers
// create an object, place it and attach components, and Steps runs the fixed updates, after which
// simulated poses can be read from the transforms. The manager and its scene are shared by all
// rounds of a test, so tests that loop either use a nested object scope, destroy their objects or
// keep them from meeting, and put changed manager settings back. Time-based expectations rely on
// the fixed step chosen in SetUp.
class RigidbodyTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // With this step, 50 steps make one second; the step counts and expected distances in the
        // tests depend on it.
        Time().SetFixedDeltaTime(0.02f);
    }

    TimeManager& Time() { return static_cast<TimeManager&>(*m_Time); }

    Transform& Make(const char* name, Vector3f position, Transform* father = nullptr)
    {
        Transform& transform = m_Objects.Make(name, father);
        // The position is set after parenting and in world space, so a child's position is not an
        // offset from its father.
        transform.SetPosition(position);
        return transform;
    }
    static Rigidbody& AddBody(Transform& transform)
    {
        return *static_cast<Rigidbody*>(AddComponent(transform.GetGameObject(), ClassID(Rigidbody)));
    }
    static BoxCollider& AddBox(Transform& transform, Vector3f size = Vector3f(1, 1, 1))
    {
        BoxCollider& box = *static_cast<BoxCollider*>(AddComponent(transform.GetGameObject(), ClassID(BoxCollider)));
        box.SetSize(size);
        return box;
    }
    // A static ground whose top is at height 0.
    Transform& Ground()
    {
        Transform& ground = Make("Ground", Vector3f(0, -0.5f, 0));
        AddBox(ground, Vector3f(100, 1, 100));
        return ground;
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }

    ScopedGameObjects m_Objects;
};
} // namespace

TEST_F(RigidbodyTest, FreeFallFollowsTheLaw)
{
    Transform& crate = Make("Crate", Vector3f(0, 100, 0));
    Rigidbody& body = AddBody(crate);
    AddBox(crate);
    Steps(50);
    const double t = 1.0, g = 9.81;
    EXPECT_NEAR(-body.GetVelocity().y, g * t, g * t * 0.001);
    // The distance gets a wider tolerance than the speed because each step moves the body by its
    // already updated velocity. After 50 steps that gives 9.81 * 0.02² * (50 * 51 / 2) = 5.003
    // instead of 4.905, 2% too far and within the 2.5% allowed.
    EXPECT_NEAR(100.0 - crate.GetPosition().y, 0.5 * g * t * t, 0.5 * g * t * t * 0.025);
}

TEST_F(RigidbodyTest, DragIsAnUnboundedCoefficient)
{
    // Each step scales the velocity by f = exp(-drag * dt) before gravity adds g * dt: from rest,
    // v(n) = g * dt * (1 - f^n) / (1 - f), which approaches g / drag (also for a drag of 1 or more).
    const double g = 9.81, dt = 0.02;
    const int steps = 250;
    // The values lie below, at and above 1, so a drag applied as a plain factor of 1 - drag would
    // show up: it would stop the body at 1 and reverse it at 5.
    for (float drag : {0.5f, 1.0f, 5.0f})
    {
        ScopedGameObjects objects;
        Transform& crate = objects.Make("Crate", nullptr);
        crate.SetPosition(Vector3f(0, 1000, 0));
        Rigidbody& body = AddBody(crate);
        AddBox(crate);
        body.SetDrag(drag);
        Steps(steps);
        const double f = std::exp(-drag * dt);
        const double expected = g * dt * (1 - std::pow(f, steps)) / (1 - f);
        EXPECT_NEAR(-body.GetVelocity().y, expected, expected * 1e-3) << drag;
        // Only this drag is compared with g / drag. At 0.5 the speed is still 8% short of its
        // limit after 5 seconds (exp(-2.5) = 0.08), and at 5 the finite step puts the limit itself
        // about 5% above g / drag.
        if (drag == 1.0f)
        {
            EXPECT_NEAR(-body.GetVelocity().y, g / drag, g / drag * 0.02);
        }
    }
    // The angular velocity decays as exp(-angular drag * t).
    Transform& spinner = Make("Spinner", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(spinner);
    AddBox(spinner);
    body.SetUseGravity(false);
    body.SetAngularDrag(2.0f);
    body.SetAngularVelocity(Vector3f(0, 1, 0));
    // One second at an angular drag of 2 leaves exp(-2) = 0.135 of the initial spin of 1.
    Steps(50);
    EXPECT_NEAR(body.GetAngularVelocity().y, std::exp(-2.0), 1e-3);
}

TEST_F(RigidbodyTest, LoadedSettingsThatCannotBeSimulatedAreClampedAndNamed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offsets in the stored forms: a body's drag and angular drag follow its game-object handle and
    // mass; the manager's gravity comes first and its solver iteration count after five floats.
    struct Case
    {
        // The full log line expected. The flag picks the object whose stored bytes are patched,
        // the body or the manager, and the offset says where; value is used for the float fields
        // and count for the integer one.
        const char* line;
        bool body;
        size_t offset;
        float value;
        int count;
    } const cases[] = {
        {"Rigidbody drag nan cannot be simulated; it is set to 0", true, 12, nan, 0},
        {"Rigidbody angular drag nan cannot be simulated; it is set to 0.05", true, 16, nan, 0},
        {"Physics gravity (0, nan, 0) cannot be simulated; it is set to (0, -9.81, 0)", false, 4, nan, 0},
        {"Physics solver iteration count 0 is out of range; it is set to 1", false, 40, 0, 0},
        {"Physics solver iteration count 300 is out of range; it is set to 100", false, 40, 0, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ScopedGameObjects objects;
        Transform& crate = objects.Make("Crate", nullptr);
        crate.SetPosition(Vector3f(0, 100, 0));
        // Only the body cases create the body here; the manager cases add theirs after loading, so
        // every case ends up with one falling crate.
        Object& stored = c.body ? static_cast<Object&>(AddBody(crate)) : *m_Manager;
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(stored, &data);
        // Offset 40 is the only integer field among the cases, so it selects which member is
        // copied. Both are 4 bytes wide, and the rest of the stored form stays as written.
        if (c.offset == 40)
            std::memcpy(data.data() + c.offset, &c.count, 4);
        else
            std::memcpy(data.data() + c.offset, &c.value, 4);
        // Opened after the objects are made, so that the count below covers just the load and the
        // steps that follow it.
        ScopedLogCatcher log;
        // The same order as a real load: read the fields, check them, then awake. The log and the
        // fall are looked at only after all three.
        ReadObjectFromVector(&stored, data);
        stored.CheckConsistency();
        stored.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(log.Contains(c.line));
        if (!c.body)
            AddBody(crate);
        AddBox(crate);
        Steps(50);
        // The crate must fall as under normal settings, about 4.9 in one second. A NaN left in
        // drag or gravity would spread into the position, and a comparison with NaN fails.
        EXPECT_NEAR(100.0f - crate.GetPosition().y, 0.5f * 9.81f, 0.2f);
        // One line in total: the bad value is named once and not again on each step.
        EXPECT_EQ(log.Count(), 1u);
        // The manager outlives the round, so its gravity and iteration count are reset before the
        // next case patches its data.
        Manager().SetGravity(Vector3f(0, -9.81f, 0));
        Manager().SetSolverIterationCount(6);
    }
}

TEST_F(RigidbodyTest, CrateComesToRestOnTheGround)
{
    // A floor of no thickness (a zero edge) holds as well as a solid one.
    for (float thickness : {1.0f, 0.0f})
    {
        ScopedLogCatcher log;
        ScopedGameObjects objects;
        Transform& ground = objects.Make("Ground", nullptr);
        // Shifting the floor down by half its thickness puts its top at height 0 in both rounds,
        // so the crate is expected at 0.5 either way.
        ground.SetPosition(Vector3f(0, -0.5f * thickness, 0));
        AddBox(ground, Vector3f(100, thickness, 100));
        Transform& crate = objects.Make("Crate", nullptr);
        crate.SetPosition(Vector3f(0, 3, 0));
        Rigidbody& body = AddBody(crate);
        AddBox(crate);
        // Six seconds: the fall of 2.5 takes about 0.7, and the rest is time to settle and fall
        // asleep.
        Steps(300);
        EXPECT_NEAR(crate.GetPosition().y, 0.5f, 0.01f) << thickness;
        EXPECT_TRUE(body.IsSleeping()) << thickness;
        EXPECT_EQ(log.Count(), 0u) << thickness;
    }
}

TEST_F(RigidbodyTest, MassDistributionFollowsSolidShapesOnly)
{
    Transform& object = Make("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(object);
    body.SetMass(3.0f);
    EXPECT_EQ(body.GetMass(), 3.0f);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 0, 0));
    // Without any shape the body reports its centre at the origin and an inertia of 1 on each
    // axis, whatever the mass.
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 1, 1));

    Transform& child = Make("Trigger", Vector3f(5, 0, 0), &object);
    BoxCollider& trigger = AddBox(child);
    // A trigger belongs to the body but adds no mass: 5 to the side, it would otherwise pull the
    // centre of mass along x.
    trigger.SetIsTrigger(true);
    body.UpdateMassDistribution();
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 0, 0));
    EXPECT_EQ(trigger.GetRigidbody(), &body);

    BoxCollider& box = AddBox(object, Vector3f(1, 2, 4));
    box.SetCenter(Vector3f(0, 1, 0));
    EXPECT_NEAR(body.GetCenterOfMass().y, 1.0f, 1e-5f);
    // A solid box has m * (b² + c²) / 12 about each axis: 3 * (4 + 16) / 12 = 5 for x and 3 * (1 +
    // 4) / 12 = 1.25 for z. The inertia is taken about the centre of mass; about the body's
    // origin, 1 below, x would be 3 * 1² higher, at 8.
    EXPECT_NEAR(body.GetInertiaTensor().x, 3.0f * (4 + 16) / 12, 1e-4f);
    EXPECT_NEAR(body.GetInertiaTensor().z, 3.0f * (1 + 4) / 12, 1e-4f);
    // Set by hand, the distribution stays: the mass alone changes.
    body.SetInertiaTensor(Vector3f(2, 2, 2));
    body.SetMass(6.0f);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(2, 2, 2));
    EXPECT_EQ(body.GetMass(), 6.0f);
}

TEST_F(RigidbodyTest, MassNeverReachesTheKitBelowTheFloor)
{
    Transform& object = Make("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(object);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero, negative, not a number, and positive but too small. NaN needs its own case because
    // every ordered comparison with it is false, so a test of the form mass < floor would let it
    // through.
    for (float mass : {0.0f, -1.0f, nan, 1e-9f})
    {
        ScopedLogCatcher log;
        body.SetMass(mass);
        EXPECT_EQ(body.GetMass(), 1e-7f) << mass;
        EXPECT_EQ(log.Count(), 0u);
    }
    // Loaded data goes through the same floor.
    Transform& other = Make("Other", Vector3f(0, 0, 0));
    Rigidbody& loaded = AddBody(other);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(loaded, &data);
    const float zero = 0.0f;
    std::memcpy(data.data() + 8, &zero, 4); // after the game-object handle
    ReadObjectFromVector(&loaded, data);
    loaded.CheckConsistency();
    loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(loaded.GetMass(), 1e-7f);
}

TEST_F(RigidbodyTest, ConstraintsKeepTheSixFreezeBits)
{
    Transform& object = Make("Body", Vector3f(0, 10, 0));
    Rigidbody& body = AddBody(object);
    body.SetConstraints(255);
    // 255 & 126 = 126: the freeze flags are the bits from 2 to 64, and the bits 1 and 128 are
    // dropped.
    EXPECT_EQ(body.GetConstraints(), 126);
    EXPECT_TRUE(body.GetFreezeRotation());
    body.SetConstraints(16 | 32);
    // Freeze rotation counts as set only with all three rotation bits, 16 + 32 + 64 = 112; two of
    // them are not enough.
    EXPECT_FALSE(body.GetFreezeRotation());
    body.SetConstraints(4); // no fall
    body.SetFreezeRotation(true);
    // Freezing the rotation adds its three bits and keeps the position bit 4 that was there.
    EXPECT_EQ(body.GetConstraints(), 4 | 112);
    Steps(10);
    // Gravity is on for these steps, so only the frozen y axis holds the body at 10.
    EXPECT_NEAR(object.GetPosition().y, 10.0f, 1e-5f);
}

TEST_F(RigidbodyTest, ForcesChangeVelocityAndKinematicBodiesIgnoreThem)
{
    Transform& object = Make("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(object);
    AddBox(object);
    body.SetUseGravity(false);
    body.SetMass(2.0f);
    body.AddForce(Vector3f(4, 0, 0), kKitImpulse);
    body.AddRelativeForce(Vector3f(0, 0, 1), kKitVelocityChange);
    Steps(1);
    // An impulse is divided by the mass, 4 / 2 = 2, while a velocity change is taken as it is, so
    // z gains the full 1. The body is not rotated, so its own z axis is the world's.
    EXPECT_NEAR(body.GetVelocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body.GetVelocity().z, 1.0f, 1e-4f);

    body.SetIsKinematic(true);
    // Read after the switch to kinematic. The body was moving at that moment, so the exact
    // comparison below also shows that the old velocity no longer carries it.
    const Vector3f before = body.GetPosition();
    body.AddForce(Vector3f(100, 0, 0), kKitImpulse);
    body.AddTorque(Vector3f(100, 0, 0), kKitImpulse);
    body.AddExplosionForce(1000, Vector3f(1, 0, 0), 5, 0, kKitImpulse);
    body.AddForceAtPosition(Vector3f(100, 0, 0), Vector3f(0, 1, 0), kKitImpulse);
    Steps(5);
    EXPECT_EQ(body.GetPosition(), before);
}

TEST_F(RigidbodyTest, ExplosionPushesAwayWithFalloff)
{
    struct Case
    {
        const char* label;
        Vector3f explosion;
        float radius, upwards;
        Vector3f expectedDirection;
        // Falloff is measured from the nearest point of the box, not from its centre. In the third
        // case the explosion at x -2.5 is 2 from the face at -0.5, so with a radius of 4 the share
        // is 1 - 2 / 4 = 0.5; from the centre it would be 0.375. In the last case the distance of
        // 20 exceeds the radius and nothing is left.
        float expectedShare; // of the full force
    } const cases[] = {
        {"inside the bounds: full force", Vector3f(0.2f, 0, 0), 10, 0, Vector3f(0, 1, 0), 1.0f},
        {"radius at most 1e-5: full force at any distance", Vector3f(-10.5f, 0, 0), 1e-6f, 0, Vector3f(1, 0, 0), 1.0f},
        {"half the radius away", Vector3f(-2.5f, 0, 0), 4, 0, Vector3f(1, 0, 0), 0.5f},
        {"out of reach", Vector3f(-20.5f, 0, 0), 4, 0, Vector3f(1, 0, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Transform& object = Make("Body", Vector3f(0, 0, 0));
        Rigidbody& body = AddBody(object);
        AddBox(object);
        body.SetUseGravity(false);
        // A velocity change ignores the mass, so after one step the speed equals the force times
        // the share: 10, 5 or 0.
        body.AddExplosionForce(10.0f, c.explosion, c.radius, c.upwards, kKitVelocityChange);
        Steps(1);
        const Vector3f v = body.GetVelocity();
        EXPECT_NEAR(Magnitude(v), 10.0f * c.expectedShare, 0.05f);
        // With no push the velocity is zero and has no direction to divide out.
        if (c.expectedShare > 0.0f)
        {
            EXPECT_NEAR(Dot(v / Magnitude(v), c.expectedDirection), 1.0f, 0.01f);
        }
        // Each case puts its box at the origin, so the old one has to go before the next is made,
        // or the two would overlap and push each other.
        DestroyObjectHighLevel(&object.GetGameObject(), true);
    }
}

TEST_F(RigidbodyTest, KinematicMovePushesADynamicBox)
{
    Ground();
    Transform& pusherObject = Make("Pusher", Vector3f(-2, 0.5f, 0));
    Rigidbody& pusher = AddBody(pusherObject);
    AddBox(pusherObject);
    pusher.SetIsKinematic(true);
    Transform& boxObject = Make("Box", Vector3f(0, 0.5f, 0));
    AddBody(boxObject);
    AddBox(boxObject);
    for (int i = 1; i <= 100; ++i)
    {
        // A new target is given before every step, 0.03 further on, which is 1.5 per second. The
        // faces start 1 apart, so they meet at about step 34. The pusher ends with its centre at 1
        // and its front face at 1.5, and the box has to be ahead of that.
        pusher.MovePosition(Vector3f(-2 + 0.03f * float(i), 0.5f, 0));
        Steps(1);
    }
    EXPECT_GT(boxObject.GetPosition().x, 1.5f);
}

TEST_F(RigidbodyTest, DeactivationParksTheBodyWithItsVelocity)
{
    Transform& object = Make("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(object);
    AddBox(object);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(3, 0, 0));
    // Taking the object out of play removes the actor from the scene, so the steps below cannot
    // move it, but the component and its velocity survive until it is activated again.
    object.GetGameObject().Deactivate();
    EXPECT_FALSE(body.IsActorInMainScene());
    EXPECT_EQ(GetPhysicsScene()->GetActorCount(), 0);
    Steps(10);
    object.GetGameObject().Activate();
    EXPECT_TRUE(body.IsActorInMainScene());
    EXPECT_NEAR(body.GetVelocity().x, 3.0f, 1e-5f);
    // The collider came back on the body (the body broadcast the rebuild).
    EXPECT_EQ(object.GetGameObject().QueryComponent<BoxCollider>()->GetRigidbody(), &body);
    EXPECT_EQ(body.GetActor()->GetShapeCount(), 1);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStatic)
{
    Transform& object = Make("Body", Vector3f(0, 3, 0));
    Rigidbody& body = AddBody(object);
    BoxCollider& box = AddBox(object);
    EXPECT_EQ(box.GetRigidbody(), &body);
    // Only the component is destroyed. The object and its box stay, and the box gets a new shape
    // on a static actor of its own, which is the one actor counted below.
    DestroyObjectHighLevel(&body);
    ASSERT_NE(box.GetShapeIfExists(), nullptr);
    EXPECT_EQ(box.GetRigidbody(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetStaticShapeCount(), 1);
    EXPECT_EQ(GetPhysicsScene()->GetActorCount(), 1);
    Steps(10);
    // Ten steps with gravity leave it at exactly 3: a static shape does not fall.
    EXPECT_EQ(object.GetPosition().y, 3.0f);
}

TEST_F(RigidbodyTest, ColliderOnAChildJoinsTheParentsBody)
{
    Transform& parent = Make("Parent", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(parent);
    Transform& child = Make("Child", Vector3f(0, 2, 0), &parent);
    BoxCollider& box = AddBox(child);
    EXPECT_EQ(box.GetRigidbody(), &body);
    // The child's offset counts in the body's space: its box is the only shape, so the centre of
    // mass lies at the box, 2 above the parent.
    EXPECT_NEAR(body.GetCenterOfMass().y, 2.0f, 1e-5f);

    box.SetEnabled(false);
    // Disabling destroys the shape and does not just mute it; enabling builds it again on the same
    // body.
    EXPECT_EQ(box.GetShapeIfExists(), nullptr);
    EXPECT_EQ(body.GetActor()->GetShapeCount(), 0);
    box.SetEnabled(true);
    EXPECT_EQ(body.GetActor()->GetShapeCount(), 1);

    // A static collider owns its actor; disabling releases it.
    Transform& wall = Make("Wall", Vector3f(5, 0, 0));
    BoxCollider& wallBox = AddBox(wall);
    EXPECT_EQ(wallBox.GetRigidbody(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetStaticShapeCount(), 1);
    wallBox.SetEnabled(false);
    EXPECT_EQ(GetPhysicsScene()->GetStaticShapeCount(), 0);
}

TEST_F(RigidbodyTest, BoxesOnIgnoredLayersPassThroughEachOther)
{
    for (bool ignore : {true, false})
    {
        SCOPED_TRACE(ignore);
        // The layer pair is switched before the boxes exist. The second round passes false, which
        // also leaves the manager with the pair colliding again.
        Manager().IgnoreLayerCollision(8, 9, ignore);
        Transform& lower = Make("Lower", Vector3f(0, 0, 0));
        lower.GetGameObject().SetLayer(8);
        AddBox(lower);
        Transform& upper = Make("Upper", Vector3f(0, 2, 0));
        upper.GetGameObject().SetLayer(9);
        AddBody(upper);
        AddBox(upper);
        Steps(100);
        // In two seconds an unhindered box falls almost 20, far below 0. If the layers collide, it
        // lands on the lower box with its centre near 1. One comparison thus serves both rounds.
        EXPECT_EQ(upper.GetPosition().y < 0.0f, ignore);
        DestroyObjectHighLevel(&upper.GetGameObject(), true);
        DestroyObjectHighLevel(&lower.GetGameObject(), true);
    }
}

TEST_F(RigidbodyTest, WriteBackGoesParentFirstAndSkipsSleepers)
{
    // A chain 70 deep: the deepest body is filed in the last list, with the depth error.
    ScopedLogCatcher log;
    Transform* father = nullptr;
    Transform* deepest = nullptr;
    // Each link becomes the father of the next, so the loop makes 71 objects and the last has 70
    // ancestors.
    for (int depth = 0; depth <= 70; ++depth)
    {
        deepest = &Make("Link", Vector3f(0, 0, 0), father);
        father = deepest;
    }
    Rigidbody& deep = AddBody(*deepest);
    deep.SetUseGravity(false);
    EXPECT_TRUE(log.Contains("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));

    Transform& sleeper = Make("Sleeper", Vector3f(0, 5, 0));
    Rigidbody& sleeping = AddBody(sleeper);
    // Gravity stays on for this body, so an unchanged height after the step shows that a sleeper
    // is neither moved nor written back.
    sleeping.Sleep();
    deep.SetVelocity(Vector3f(1, 0, 0));
    Steps(1);
    // One step at a speed of 1 covers 0.02, so the body in the last list is still written back
    // despite the logged error.
    EXPECT_NEAR(deepest->GetPosition().x, 0.02f, 1e-5f);
    EXPECT_EQ(sleeper.GetPosition().y, 5.0f);
}

TEST_F(RigidbodyTest, InterpolationAndExtrapolationShowComputedPoses)
{
    Transform& object = Make("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(object);
    AddBox(object);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(1, 0, 0));
    body.SetInterpolation(1);
    Steps(1); // the pose before: x 0, after: x 0.02
    // Half a step after the fixed step (t = 0.5); time itself is the time manager's.
    const float dt = float(Time().GetCurTime()) - float(Time().GetFixedTime());
    const float t = std::min(std::max(dt / 0.02f, 0.0f), 1.0f);
    Manager().DynamicUpdate();
    // Mode 1 blends the last two fixed poses, 0 and 0.02, so the object is shown at or behind the
    // simulated pose.
    EXPECT_NEAR(object.GetPosition().x, 0.02f * t, 1e-5f);

    body.SetInterpolation(2);
    Manager().DynamicUpdate();
    // Mode 2 starts from the latest pose and goes on at the current velocity: 0.01 past the step
    // would give 0.02 + 0.01 = 0.03.
    EXPECT_NEAR(object.GetPosition().x, 0.02f + 1.0f * dt, 1e-5f);

    // Teleported: left alone until the next fixed step.
    body.SetInterpolation(1);
    // A fresh step gives the body two poses to blend again, so without the teleport the next
    // dynamic update would overwrite the transform.
    Steps(1);
    body.SetPosition(Vector3f(7, 0, 0));
    object.SetPosition(Vector3f(3, 0, 0));
    Manager().DynamicUpdate();
    // Compared exactly: neither the blended pose nor the body's own 7 may replace the position set
    // on the transform.
    EXPECT_EQ(object.GetPosition().x, 3.0f);
}

TEST_F(RigidbodyTest, SerializedFormAndTheOldFreezeRotation)
{
    Transform& object = Make("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddBody(object);
    TypeTree tree;
    GenerateTypeTree(body, tree);
    // The size of 31 is the sum of the fields without padding: 8 for the handle, 12 for three
    // floats, 3 for the single bytes and 8 for two integers.
    Rows expected{Row(0, "Base", "Rigidbody", 31, 0x8000, 2)};
    AppendComponentFields(expected);
    for (const char* name : {"m_Mass", "m_Drag", "m_AngularDrag"})
        expected.push_back(Row(1, name, "float", 4, 0x800));
    expected.push_back(Row(1, "m_UseGravity", "bool", 1, 0x800));
    expected.push_back(Row(1, "m_IsKinematic", "bool", 1, 0));
    expected.push_back(Row(1, "m_Interpolate", "UInt8", 1, 0x4000));
    expected.push_back(Row(1, "m_Constraints", "int", 4, 0x400001));
    expected.push_back(Row(1, "m_CollisionDetection", "int", 4, 0));
    EXPECT_EQ(FlattenTree(tree), expected);

    // Version 1 stored a freeze-rotation flag in place of the constraints.
    TypeTree stored = tree;
    // The current tree is turned into a description of the older layout, and the reader is given
    // that description along with the data.
    stored.m_Version = 1;
    for (TypeTree& field : stored.m_Children)
        if (field.m_Name == "m_Constraints")
        {
            field.m_Name = "m_FreezeRotation";
            field.m_Type = "bool";
            field.m_ByteSize = 1;
            field.m_MetaFlag = 0x4000;
        }
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(body, &data);
    // Component handle (8), three floats, three bytes, padding: then the flag and its padding.
    data[24] = 1;
    data[25] = data[26] = data[27] = 0;
    Transform& other = Make("Other", Vector3f(0, 0, 0));
    Rigidbody& loaded = AddBody(other);
    SafeReadObject(loaded, stored, data, 0);
    loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The old flag becomes the three rotation bits, 16 + 32 + 64 = 112, with no position bit set.
    EXPECT_EQ(loaded.GetConstraints(), 112);
}

TEST_F(RigidbodyTest, TransformMessagesAreSwitchedForWholeClasses)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    const int message = kOnTransformChanged.messageID;
    for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider), ClassID(CapsuleCollider)})
        EXPECT_TRUE(handler.HasMessageCallback(classID, message)) << classID;
    // The switch acts on the message handler, by class and not by object, so it holds for every
    // collider of these classes until it is turned back on.
    Manager().SetTransformMessageEnabled(false);
    for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider), ClassID(CapsuleCollider)})
        EXPECT_FALSE(handler.HasMessageCallback(classID, message)) << classID;
    EXPECT_TRUE(handler.HasMessageCallback(ClassID(Rigidbody), message));
    EXPECT_FALSE(handler.HasMessageCallback(ClassID(Skybox), message)); // never had one, gets none
    // Must come before the body below is made, because its check needs colliders that receive the
    // message again.
    Manager().SetTransformMessageEnabled(true);
    EXPECT_TRUE(handler.HasMessageCallback(ClassID(BoxCollider), message));

    // A collider moved by its body's write-back keeps its place in the body.
    Transform& object = Make("Body", Vector3f(0, 5, 0));
    Rigidbody& body = AddBody(object);
    BoxCollider& box = AddBox(object);
    // Each step writes the falling pose to the transform, which sends the message to the box on
    // the same object. Had the box taken that for a move of its own, it could have left the body
    // or shifted its centre of mass.
    Steps(5);
    EXPECT_EQ(box.GetRigidbody(), &body);
    EXPECT_LT(object.GetPosition().y, 5.0f);
    EXPECT_NEAR(body.GetCenterOfMass().y, 0.0f, 1e-5f);
}

namespace
{
// An animator's root motion: a kinematic body is placed by it, a dynamic one driven towards it by its
// velocity (with gravity weight 1 its vertical speed stays physics' own); both mark the motion handled.
TEST_F(RigidbodyTest, AnimatorRootMotionPlacesAKinematicBodyAndDrivesADynamicOne)
{
    // A quaternion holds the sine and cosine of half the angle, hence 0.25 for a turn of 0.5.
    const Quaternionf turn(0, std::sin(0.25f), 0, std::cos(0.25f)); // half a radian about y
    for (bool kinematic : {true, false})
    {
        SCOPED_TRACE(kinematic);
        Transform& transform = Make(kinematic ? "Kinematic" : "Dynamic", Vector3f(1, 2, 3));
        AddBox(transform);
        Rigidbody& body = AddBody(transform);
        body.SetIsKinematic(kinematic);
        body.SetVelocity(Vector3f(0, -4, 0));
        // The position delta, the rotation delta, the gravity weight and the handled flag, which
        // starts as false. The message carries a pointer to this local, so the receiver's change
        // to the flag can be seen here.
        AnimatorRootMotion motion{Vector3f(0.5f, 0.25f, 0), turn, 1.0f, false};
        MessageData data;
        data.SetPointer(&motion, kMessageDataAnimatorRootMotion);
        transform.GetGameObject().SendMessageAny(kOnAnimatorMoveBuiltin, data);
        EXPECT_TRUE(motion.handled);
        if (kinematic)
        {
            // The delta is added to the start: (1, 2, 3) + (0.5, 0.25, 0) = (1.5, 2.25, 3). No
            // step has run, so the body is placed at once.
            EXPECT_TRUE(CompareApproximately(body.GetPosition(), Vector3f(1.5f, 2.25f, 3), 1e-5f));
            EXPECT_TRUE(CompareApproximately(body.GetRotation(), turn, 1e-5f));
        }
        else
        {
            const Vector3f velocity = body.GetVelocity();
            const float inverseDelta = Time().GetInvDeltaTime();
            // The dynamic body gets the speed that covers the delta in one frame: 0.5 over a delta
            // time of 0.02 would be 25. The vertical delta of 0.25 is ignored at gravity weight 1,
            // so y keeps its -4.
            EXPECT_NEAR(velocity.x, 0.5f * inverseDelta, 1e-4f);
            EXPECT_NEAR(velocity.y, -4.0f, 1e-4f);
            EXPECT_NEAR(velocity.z, 0.0f, 1e-4f);
        }
        // Handled motion is left alone by a second receiver.
        const Vector3f before = body.GetPosition();
        // The same data is sent again with the flag now true. Without that check the kinematic
        // body would advance by the delta a second time.
        transform.GetGameObject().SendMessageAny(kOnAnimatorMoveBuiltin, data);
        EXPECT_EQ(body.GetPosition(), before);
    }
}
} // namespace
