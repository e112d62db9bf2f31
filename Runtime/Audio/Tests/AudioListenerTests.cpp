// The audio listener: which listener sources hear by, velocity from movement, and the update mode a
// rigid body chooses.

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"

namespace
{
// Checks what the manager makes of listeners: which one is active, what velocity and position they
// report, and whether the frame update or the fixed step moves them. The listener tests start the
// manager, add components through this helper, move transforms and then call Update or
// FixedUpdate, because positions and velocities are taken only in those calls. The last test needs
// no manager and feeds a table of cases to the rolloff function.
AudioListener& AddListener(GameObject& gameObject)
{
    AddComponents(gameObject, {"AudioListener"});
    return *gameObject.QueryComponent<AudioListener>();
}
} // namespace

TEST_F(AudioTest, TheListenerAddedLastIsTheActiveOne)
{
    StartManager();
    ScopedGameObjects objects;
    EXPECT_EQ(Manager().GetActiveListener(), nullptr);
    AudioListener& first = AddListener(objects.Make("first").GetGameObject());
    AudioListener& second = AddListener(objects.Make("second").GetGameObject());
    EXPECT_EQ(Manager().GetActiveListener(), &second);

    // Both feed the kit's one listener each frame, in list order, so the later one wins.
    const int before = RecordingAudioKit::CountOf("System::set3DListenerAttributes");
    Manager().Update();
    EXPECT_EQ(RecordingAudioKit::CountOf("System::set3DListenerAttributes") - before, 2);
    const std::vector<std::string> calls = RecordingAudioKit::Calls();
    // The kit's own update comes after both listeners have been sent, so it works with this
    // frame's position.
    EXPECT_EQ(calls.back(), "System::update");

    // Disabling the active listener hands the role back to the one added earlier; with none
    // enabled there is no active listener.
    second.SetEnabled(false);
    EXPECT_EQ(Manager().GetActiveListener(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Manager().GetActiveListener(), nullptr);
}

TEST_F(AudioTest, ATeleportedListenerReportsOneFrameOfVelocity)
{
    StartManager();
    // The velocity expected below rests on this rate: 10 units in one frame at 50 frames a second
    // are 500 units a second.
    ASSERT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    ScopedGameObjects objects;
    Transform& transform = objects.Make("ear");
    AudioListener& listener = AddListener(transform.GetGameObject());
    Manager().Update();
    EXPECT_EQ(listener.GetLastVelocity(), Vector3f::zero);

    transform.SetPosition(Vector3f(10, 0, 0));
    Manager().Update();
    EXPECT_EQ(listener.GetLastVelocity(), Vector3f(500, 0, 0));
    EXPECT_EQ(listener.GetLastPosition(), Vector3f(10, 0, 0));
    // The last update stored the new position, so standing still gives zero again.
    Manager().Update();
    EXPECT_EQ(listener.GetLastVelocity(), Vector3f::zero);
}

TEST_F(AudioTest, ARigidBodyUpAboveMovesTheListenerInTheFixedStep)
{
    StartManager();
    ScopedGameObjects objects;
    Transform& parent = objects.Make("body");
    // Only the parent has the body, so the child's mode has to be found by looking up the
    // hierarchy.
    AddComponents(parent.GetGameObject(), {"Rigidbody"});
    Transform& child = objects.Make("ear", &parent);
    AudioListener& listener = AddListener(child.GetGameObject());
    EXPECT_EQ(Manager().GetVelocityUpdateModeFor(child.GetGameObject()), kVelocityUpdateModeFixed);
    EXPECT_EQ(Manager().GetVelocityUpdateModeFor(objects.Make("loose").GetGameObject()),
              kVelocityUpdateModeDynamic);

    child.SetPosition(Vector3f(1, 0, 0));
    // The frame update chooses the fixed mode but leaves the position alone, which is why it still
    // reads zero; FixedUpdate then picks up the move.
    Manager().Update();
    EXPECT_EQ(listener.GetVelocityUpdateMode(), kVelocityUpdateModeFixed);
    EXPECT_EQ(listener.GetLastPosition(), Vector3f::zero);
    Manager().FixedUpdate();
    EXPECT_EQ(listener.GetLastPosition(), Vector3f(1, 0, 0));
}

TEST_F(AudioTest, DistanceRolloffByMode)
{
    struct Case
    {
        // A plain int, so that the table can also hold a mode that is neither of the two named
        // ones.
        int mode;
        float minDistance, maxDistance, scale, distance, gain;
    };
    // The logarithmic gains fit min / (min + scale × (distance - min)): at distance 4 that is 1/4
    // with scale 1 and 1 / (1 + 2 × 3) = 1/7 with scale 2. The linear ones fit (max - distance) /
    // (max - min), so 6 between 1 and 11 gives 0.5. A zero minimum gives silence, and mode 7 gives
    // full level.
    const Case cases[] = {
        {kRolloffLogarithmic, 1, 500, 1, 4, 0.25f},
        {kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f}, // inside the minimum: clamped
        {kRolloffLogarithmic, 1, 500, 2, 4, 1.0f / 7.0f},
        {kRolloffLogarithmic, 0, 500, 1, 0, 0.0f},
        {kRolloffLinear, 1, 11, 1, 6, 0.5f},
        {kRolloffLinear, 1, 11, 1, 20, 0.0f},
        {kRolloffLinear, 5, 5, 1, 100, 1.0f}, // no range: full level everywhere
        {kRolloffLinear, 5, 5, 1, 0, 1.0f},
        {7, 1, 500, 1, 100, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.distance);
        EXPECT_FLOAT_EQ(ComputeDistanceRolloff(c.mode, c.minDistance, c.maxDistance, c.scale, c.distance),
                        c.gain);
    }
}
