// The animation state: wrapping, the time update with its event windows, fades, speed changes from
// event handlers, stopping, mixing transforms and the clip's notices.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Drives an animation state through chosen global times and checks its time, weight, stopping and
// the events it fires. Events reach RecordAnimationEvent, which appends the name to this list and
// then runs the optional handler, so a handler can change the state in the middle of an update.
// The dispatch function, the clip callback, the time manager and these two variables are shared by
// the process, so the fixture sets them up and resets them around each test. A test normally
// builds the clip with MakeClip, starts a state with Play and then calls Update.
std::vector<std::string> s_Fired;
// Runs after the name has been recorded, so a handler can look at s_Fired.back() to see which
// event is firing.
std::function<void(AnimationState&)> s_Handler;

bool RecordAnimationEvent(AnimationEvent& event, AnimationState& state, Zelta::Component&)
{
    s_Fired.push_back(event.functionName);
    if (s_Handler)
        s_Handler(state);
    return true;
}

class AnimationStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyClip);
        SetAnimationEventDispatch(&RecordAnimationEvent);
        s_Fired.clear();
        s_Handler = nullptr;
        m_Owner = &m_Objects.Make("Owner");
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_ClipObject = Object::Produce(ClassID(AnimationClip));
    }
    // The state goes before the clip it plays, and the manager leaves the context before it is
    // deleted, so neither is left pointing at a dead object.
    void TearDown() override
    {
        m_State.reset();
        DeleteObjectInternal(m_ClipObject);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
        SetAnimationEventDispatch(nullptr);
        AnimationClip::SetDidModifyClipCallback(nullptr);
        s_Handler = nullptr;
    }

    // The object behind this can be replaced during a test, so a reference should not be kept
    // across a deletion of m_ClipObject.
    AnimationClip& Clip() { return static_cast<AnimationClip&>(*m_ClipObject); }
    // A clip of range [0, length] with the given events (name, time).
    void MakeClip(float length, std::initializer_list<std::pair<const char*, float>> events)
    {
        AnimationCurve curve;
        curve.GetKeys().push_back(Keyframe{0, 0, 0, 0});
        curve.GetKeys().push_back(Keyframe{length, 1, 0, 0});
        // The curve is here for its two key times, which give the clip its range; no test looks at
        // the animated value.
        Clip().SetCurve("", 108, PPtr<MonoScript>(), "m_Intensity", &curve);
        for (const std::pair<const char*, float>& entry : events)
        {
            AnimationEvent event;
            event.functionName = entry.first;
            event.time = entry.second;
            Clip().AddEvent(event);
        }
    }
    // Replaces the previous state, so a reference from an earlier call is dead afterwards. The
    // state gets full weight but is not enabled here; tests that depend on that call SetEnabled
    // themselves.
    AnimationState& Play(int wrapMode, double time)
    {
        m_State = std::make_unique<AnimationState>();
        m_State->Init("State", &Clip(), 0, wrapMode, false);
        m_State->SetTime(time);
        m_State->SetWeightImmediate(1, false);
        return *m_State;
    }
    // Takes an absolute time, not a step. The first update counts from 0, so Update(0.4) followed
    // by Update(1.4) advances by 0.4 and then by 1.0. The result is true when the state stopped in
    // this update.
    bool Update(double globalTime) { return m_State->UpdateTime(globalTime, *m_Owner); }

    ScopedGameObjects m_Objects;
    Transform* m_Owner = nullptr;
    TimeManager* m_Time = nullptr;
    Object* m_ClipObject = nullptr;
    std::unique_ptr<AnimationState> m_State;
};

typedef std::vector<std::string> Names;

TEST_F(AnimationStateTest, ALoopWrapsAndFiresTheEventsUpToTheEndThenFromTheStart)
{
    MakeClip(2, {{"A", 0.2f}, {"B", 1.0f}, {"C", 1.8f}});
    AnimationState& state = Play(kWrapModeLoop, 1.5);
    EXPECT_FALSE(Update(1.0));
    EXPECT_DOUBLE_EQ(state.GetTime(), 2.5);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f);
    // The step from 1.5 to 2.5 is split at the end of the clip: 1.5 to 2 fires C, then 0 to 0.5
    // fires A. B at 1.0 is in neither part.
    EXPECT_EQ(s_Fired, (Names{"C", "A"}));
}

TEST_F(AnimationStateTest, APingPongTurnFiresForwardToTheEndThenBackward)
{
    MakeClip(2, {{"Early", 1.0f}, {"A", 1.6f}, {"B", 1.9f}});
    AnimationState& state = Play(kWrapModePingPong, 1.5);
    Update(1.0);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.5f);
    // Forward from 1.5 to 2 fires A and B; the way back from 2 to 1.5 meets them again in reverse
    // order. Early at 1.0 is never reached.
    EXPECT_EQ(s_Fired, (Names{"A", "B", "B", "A"}));
}

TEST_F(AnimationStateTest, AWindowFiresEventsAtItsEndAndTheCursorStopsAtTheNextOne)
{
    MakeClip(2, {{"A", 0.5f}, {"B", 1.0f}, {"C", 1.2f}});
    AnimationState& state = Play(kWrapModeLoop, 0.5);
    Update(0.5);
    // The window runs from 0.5 to 1.0. A, exactly at the starting time, fires as well as B at the
    // end, and the cursor then stands on C, index 2.
    EXPECT_EQ(s_Fired, (Names{"A", "B"}));
    EXPECT_EQ(state.GetEventCursor(), 2);
    EXPECT_EQ(state.GetEventCursorState(), AnimationState::kEventsArmed);
}

TEST_F(AnimationStateTest, AOnceStateStopsInTheUpdateThatPassesItsEnd)
{
    MakeClip(2, {});
    AnimationState& state = Play(kWrapModeOnce, 1.5);
    state.SetEnabled(true);
    EXPECT_FALSE(Update(0.25));
    // 1.75 + 0.75 = 2.5 passes the end at 2. Stopping disables the state and resets its time to 0,
    // so the final pose time is kept apart in the stopped wrapped time.
    EXPECT_TRUE(Update(1.0));
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetStoppedWrappedTime(), 2.0f);
    EXPECT_EQ(state.GetTime(), 0.0);

    // Backwards, the end is the range start.
    AnimationState& backwards = Play(kWrapModeOnce, 0.5);
    backwards.SetSpeed(-1);
    EXPECT_EQ(backwards.GetStopTime(), 0.0f);
    EXPECT_TRUE(Update(1.0));
}

TEST_F(AnimationStateTest, FadesRunAtTheirSpeedAndEndOnTheTarget)
{
    MakeClip(2, {});
    AnimationState& state = Play(kWrapModeLoop, 0);
    state.SetWeightImmediate(0, false);
    state.SetEnabled(true);
    state.Fade(1, 0.5f, false);
    // The speed is the weight to cover divided by the duration: 1 / 0.5 = 2 per second. After 0.2
    // seconds the weight is therefore 0.4.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 2.0f);
    Update(0.2);
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.4f);
    state.Fade(1, 2.0f, false); // a longer repeat never slows the fade
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 2.0f);
    Update(0.4);
    // At 0.4 the weight is 0.8, and another 0.2 seconds would take it to 1.2. It must end on
    // exactly 1, which also ends the fade.
    Update(0.6);
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.IsFading());
    EXPECT_TRUE(state.GetEnabled());

    state.Fade(1, 0.5f, false); // already there: ends at the next update
    EXPECT_EQ(state.GetFadeSpeed(), 100000.0f);
    Update(0.7);
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 1.0f);
}

TEST_F(AnimationStateTest, NormalizedSpeedLeavesTheStopTimeAndSpeedRecomputesIt)
{
    MakeClip(2, {});
    AnimationState& state = Play(kWrapModeOnce, 0);
    // The normalized speed is multiplied by the clip length: -0.5 * 2 = -1. The stop time stays at
    // the far end, and it takes a SetSpeed call, even with the same speed, to move it to the
    // start.
    state.SetNormalizedSpeed(-0.5f);
    EXPECT_EQ(state.GetSpeed(), -1.0f);
    EXPECT_EQ(state.GetStopTime(), 2.0f);
    state.SetSpeed(-1);
    EXPECT_EQ(state.GetStopTime(), 0.0f);
}

TEST_F(AnimationStateTest, AHandlerThatReversesTheSpeedContinuesBackwardsWithoutFiringItsEventAgain)
{
    MakeClip(2, {{"A", 0.5f}, {"Turn", 1.0f}, {"C", 1.5f}});
    AnimationState& state = Play(kWrapModeClampForever, 0.8);
    s_Handler = [](AnimationState& firing)
    {
        if (s_Fired.back() == "Turn")
            firing.SetSpeed(-firing.GetSpeed());
    };
    // The step would reach 1.2, but the reversal at 1.0 leaves the time at the event, and the
    // remaining 0.2 is not played backwards.
    Update(0.4);
    EXPECT_EQ(s_Fired, (Names{"Turn"}));
    EXPECT_FLOAT_EQ(float(state.GetTime()), 1.0f);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.0f);
    // One second back from 1.0 reaches 0 and passes A at 0.5. Turn sits right at the starting time
    // and must not fire again, or the handler would reverse the speed once more.
    Update(1.4);
    EXPECT_EQ(s_Fired, (Names{"Turn", "A"}));
}

TEST_F(AnimationStateTest, AHandlerThatStopsTheSpeedPausesAtItsEventAndResumesAfterIt)
{
    MakeClip(2, {{"Pause", 1.0f}, {"B", 1.5f}});
    AnimationState& state = Play(kWrapModeClampForever, 0.8);
    s_Handler = [](AnimationState& firing)
    {
        if (s_Fired.back() == "Pause")
            firing.SetSpeed(0);
    };
    Update(0.4);
    EXPECT_EQ(state.GetEventCursorState(), AnimationState::kPausedAtEvent);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.0f);
    // At speed 0 the global time moves on by 0.6 while the state stays at 1.0, still on its event.
    Update(1.0);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.0f);
    state.SetSpeed(1);
    // The step counts from the last update at 1.0, not from the pause, so the state moves by 0.6
    // to 1.6. That passes B, and Pause does not fire a second time.
    Update(1.6);
    EXPECT_EQ(s_Fired, (Names{"Pause", "B"}));
}

TEST_F(AnimationStateTest, AZeroLengthRangeWrapsToItsStart)
{
    // Only an event at 3: the range is (3, 3).
    MakeClip(0, {});
    // Without this, the curve key at 0 would stretch the range to 0 to 3 and there would be
    // nothing degenerate to test.
    Clip().ClearCurves();
    AnimationEvent event;
    event.time = 3;
    event.functionName = "AtThree";
    Clip().AddEvent(event);
    for (int mode : {kWrapModeLoop, kWrapModePingPong})
    {
        SCOPED_TRACE(mode);
        AnimationState& state = Play(mode, 5);
        // Both modes would have to divide by a length of 0 here. Time 5, and 5.5 after the update,
        // must map to 3 and not to NaN.
        EXPECT_EQ(state.GetWrappedTime(), 3.0f);
        Update(0.5);
        EXPECT_EQ(state.GetWrappedTime(), 3.0f);
        EXPECT_FALSE(std::isnan(state.GetWrappedTime()));
    }
}

TEST_F(AnimationStateTest, MixingTransformsRestrictTheStateToTheirTransforms)
{
    MakeClip(2, {});
    AnimationState& state = Play(kWrapModeLoop, 0);
    Transform& root = m_Objects.Make("Root");
    Transform& child = m_Objects.Make("Child", &root);
    Transform& other = m_Objects.Make("Other");
    // With no mixing transforms set, the state applies to every transform; the first one added
    // turns the list into a restriction.
    EXPECT_TRUE(state.ShouldMixTransform(other));

    state.AddMixingTransform(root, false);
    state.AddMixingTransform(root, true); // stays non-recursive
    EXPECT_TRUE(state.ShouldMixTransform(root));
    EXPECT_FALSE(state.ShouldMixTransform(child));
    EXPECT_FALSE(state.ShouldMixTransform(other));

    // Adding a listed transform again does not change its recursive flag, so switching it takes a
    // removal and a new add.
    state.RemoveMixingTransform(root);
    state.AddMixingTransform(root, true);
    EXPECT_TRUE(state.ShouldMixTransform(child));
    EXPECT_TRUE(state.TakeRebindMark());

    ScopedLogCatcher log;
    state.RemoveMixingTransform(other);
    EXPECT_TRUE(log.Contains("RemoveMixingTransform couldn't find transform 'Other'"));
    // A removal that finds nothing still leaves the rebind mark set, besides logging the message.
    EXPECT_TRUE(state.TakeRebindMark());
}

TEST_F(AnimationStateTest, StatesFollowTheirClipsChangesAndDropItWhenItGoes)
{
    MakeClip(2, {});
    AnimationState& state = Play(kWrapModeLoop, 0);
    EXPECT_EQ(state.GetLength(), 2.0f);
    EXPECT_FALSE(state.GetClipHasEvents());
    AnimationEvent event;
    event.time = 4;
    // The event at 4 lies past the last curve key, so the clip's range grows from 2 to 4 and the
    // existing state has to pick up the new length.
    Clip().AddEvent(event);
    EXPECT_EQ(state.GetLength(), 4.0f);
    EXPECT_TRUE(state.GetClipHasEvents());

    DeleteObjectInternal(m_ClipObject);
    // TearDown deletes whatever m_ClipObject points to, so a new clip takes the place of the
    // deleted one. The state is not attached to it.
    m_ClipObject = Object::Produce(ClassID(AnimationClip));
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_FALSE(state.GetClipHasEvents());
    Update(1.0); // no clip: no events, no crash
}
} // namespace
