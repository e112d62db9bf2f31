// The Animation component: playing, cross-fading, queues with their clones, clips added and removed,
// settings, and the manager's order and fixed steps.

#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Animation/AnimationNetworkState.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Network/BitstreamPacker.h"

#include <gtest/gtest.h>

namespace
{
// One component on "Root" with three clips: walk loops over 2 s, jump plays once for 1 s, wave
// loops over 1 s. The ramps move x by one unit a second, so a position can be read as a time. The
// state counts in the tests start from these three.
class AnimationPlaybackTest : public AnimationComponentTest
{
protected:
    void SetUp() override
    {
        // Has to run first: m_Objects, used on the next line, comes from the base fixture.
        AnimationComponentTest::SetUp();
        m_Root = &m_Objects->Make("Root");
        m_Walk = &MakeClip("walk", kWrapModeLoop);
        AddRamp(*m_Walk, "", 2.0f);
        m_Jump = &MakeClip("jump", kWrapModeOnce);
        AddRamp(*m_Jump, "", 1.0f);
        m_Wave = &MakeClip("wave", kWrapModeLoop);
        AddRamp(*m_Wave, "", 1.0f);
        m_Animation = &MakeAnimation(*m_Root, {m_Walk, m_Jump, m_Wave});
    }
    // Dereferences the result of GetState without a check, so use it for names known to exist. The
    // reference is good as long as the state; removing or replacing the clip ends it.
    AnimationState& State(const char* name) { return *m_Animation->GetState(name); }

    Transform* m_Root = nullptr;
    AnimationClip* m_Walk = nullptr;
    AnimationClip* m_Jump = nullptr;
    AnimationClip* m_Wave = nullptr;
    Animation* m_Animation = nullptr;
};

// jump and walk share the default layer, so starting walk disables jump and sets its weight to 0
// within the call, with no update needed. wave was moved to layer 1 and is stopped only by
// kStopAll.
TEST_F(AnimationPlaybackTest, PlayStopsTheOtherStatesOfItsLayerAtOnce)
{
    State("wave").SetLayer(1);
    m_Animation->Play("wave", Animation::kStopSameLayer);
    m_Animation->Play("jump", Animation::kStopSameLayer);
    m_Animation->Play("walk", Animation::kStopSameLayer);
    EXPECT_TRUE(State("walk").GetEnabled());
    EXPECT_EQ(State("walk").GetWeight(), 1.0f);
    EXPECT_FALSE(State("jump").GetEnabled());
    EXPECT_EQ(State("jump").GetWeight(), 0.0f);
    EXPECT_TRUE(State("wave").GetEnabled()) << "another layer keeps playing";
    m_Animation->Play("walk", Animation::kStopAll);
    EXPECT_FALSE(State("wave").GetEnabled());

    ScopedLogCatcher log;
    // The log is the sign of an unknown name here; the return value is true all the same, so a
    // caller can't use it to find out whether the state exists.
    EXPECT_TRUE(m_Animation->Play("run", Animation::kStopSameLayer));
    EXPECT_TRUE(log.Contains("The animation state run could not be played because it couldn't be found!"));
}

TEST_F(AnimationPlaybackTest, CrossFadeFadesTheLayerOverItsLength)
{
    m_Animation->Play("walk", Animation::kStopSameLayer);
    // UpdateAnimation takes the absolute time, not a step. This first call at 0 gives the fade its
    // starting point.
    m_Animation->UpdateAnimation(0.0);
    m_Animation->CrossFade("wave", 0.3f, Animation::kStopSameLayer);
    // Half of the 0.3 s fade has passed, so wave has risen to 0.5 and walk has fallen to 0.5. At
    // 0.31 s the fade is over: wave is at full weight and walk, at zero, is disabled.
    m_Animation->UpdateAnimation(0.15);
    EXPECT_NEAR(State("wave").GetWeight(), 0.5f, 1e-4f);
    EXPECT_NEAR(State("walk").GetWeight(), 0.5f, 1e-4f);
    m_Animation->UpdateAnimation(0.31);
    EXPECT_EQ(State("wave").GetWeight(), 1.0f);
    EXPECT_FALSE(State("walk").GetEnabled()) << "faded out and stopped";
}

TEST_F(AnimationPlaybackTest, QueuedPlayStartsWhenTheOnceClipEnds)
{
    m_Animation->Play("jump", Animation::kStopSameLayer);
    m_Animation->UpdateAnimation(0.0);
    // Queuing makes a separate state, which is why the count goes from 3 to 4. The clone leaves
    // the original wave state free to be played on its own while the entry waits.
    AnimationState* clone =
        m_Animation->PlayQueued("wave", Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "wave - Queued Clone");
    EXPECT_EQ(m_Animation->GetStateCount(), 4);
    m_Animation->UpdateAnimation(0.5);
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_FALSE(m_Animation->IsPlaying("wave"));
    // jump is 1 s long and plays once, so at 1.1 s it has stopped and the queue entry is due. The
    // stop and the start of the clone happen in the same update, with no pass in between where
    // nothing plays.
    m_Animation->UpdateAnimation(1.1); // jump passes its end and stops
    EXPECT_FALSE(State("jump").GetEnabled());
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_TRUE(m_Animation->IsPlaying("wave")) << "the clone plays for its parent";

    // Stopping by the parent's name reaches the clone too. It is deleted in the next update, so
    // the clone pointer must not be used after that.
    m_Animation->Stop("wave");
    m_Animation->UpdateAnimation(1.2);
    EXPECT_EQ(m_Animation->GetStateCount(), 3) << "the stopped clone is deleted";
}

// jump ends at 1 s and the fade takes 0.25 s, so the start is due from 0.75 s on. At 0.7 s there
// are 0.3 s left, too many; at 0.8 s there are 0.2 s left and the fade begins, so that it overlaps
// the end of jump.
TEST_F(AnimationPlaybackTest, CrossFadeQueuedStartsWithinItsFadeOfTheEnd)
{
    m_Animation->Play("jump", Animation::kStopSameLayer);
    m_Animation->UpdateAnimation(0.0);
    AnimationState* clone =
        m_Animation->CrossFadeQueued("wave", 0.25f, Animation::kCompleteOthers, Animation::kStopSameLayer);
    m_Animation->UpdateAnimation(0.7);
    EXPECT_FALSE(clone->GetEnabled());
    m_Animation->UpdateAnimation(0.8);
    EXPECT_TRUE(clone->GetEnabled());
}

TEST_F(AnimationPlaybackTest, QueuedPlayWaitsForALoopToStop)
{
    m_Animation->Play("walk", Animation::kStopSameLayer);
    AnimationState* clone =
        m_Animation->PlayQueued("wave", Animation::kCompleteOthers, Animation::kStopSameLayer);
    // walk loops, so no amount of time completes it: 50 s is 25 full rounds and the clone still
    // waits. An explicit stop counts as completion, and the next update starts the clone.
    for (double t : {1.0, 5.0, 50.0})
        m_Animation->UpdateAnimation(t);
    EXPECT_FALSE(clone->GetEnabled());
    State("walk").Stop();
    m_Animation->UpdateAnimation(51.0);
    EXPECT_TRUE(clone->GetEnabled());
}

TEST_F(AnimationPlaybackTest, RemovingAClipDropsTheQueueEntriesOfItsClones)
{
    m_Animation->Play("walk", Animation::kStopSameLayer);
    m_Animation->PlayQueued("wave", Animation::kCompleteOthers, Animation::kStopSameLayer);
    // Takes the wave state and its queued clone, so four states become two. The queue entry has to
    // go with them, as it refers to the clone.
    m_Animation->RemoveClip(*m_Wave);
    EXPECT_EQ(m_Animation->GetStateCount(), 2) << "the state and its clone went";
    EXPECT_EQ(m_Animation->GetClipCount(), 2);
    // With walk stopped, the condition of the queue entry would be met. An entry left behind would
    // reach for the deleted clone in the update below.
    State("walk").Stop();
    ScopedLogCatcher log;
    m_Animation->UpdateAnimation(1.0); // would start the destroyed clone
    EXPECT_FALSE(m_Animation->IsPlaying());
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AnimationPlaybackTest, RangedAddClipHoldsOnlyTheCutCurves)
{
    // Frames are turned into seconds with the clip's own sample rate: 90 / 60 = 1.5 s and 30 / 60
    // = 0.5 s. The numbers below rest on this rate of 60.
    ASSERT_EQ(m_Walk->GetSampleRate(), 60.0f);
    m_Animation->AddClip(*m_Walk, "stride", 90, 30, false); // 1.5 s to 0.5 s, either order
    AnimationState& stride = State("stride");
    AnimationClip& cut = *stride.GetClip();
    ASSERT_NE(&cut, m_Walk);
    ASSERT_EQ(cut.GetPositionCurves().size(), 1u);
    const Vector3Curve& curve = cut.GetPositionCurves()[0];
    // The cut is moved to start at 0, so 0.5 s to 1.5 s becomes 0 s to 1 s. The values are not
    // moved: the first key holds x = 0.5, which the ramp had at 0.5 s.
    EXPECT_FLOAT_EQ(curve.curve.GetRange().first, 0.0f);
    EXPECT_FLOAT_EQ(curve.curve.GetRange().second, 1.0f);
    EXPECT_FLOAT_EQ(curve.curve.GetKey(0).value.x, 0.5f);
    EXPECT_EQ(m_Animation->GetClipCount(), 4);

    // The same new name again replaces the entry and its state.
    m_Animation->AddClip(*m_Walk, "stride", 0, 60, false);
    EXPECT_EQ(m_Animation->GetClipCount(), 4);
    EXPECT_EQ(m_Animation->GetStateCount(), 4);
    // The second cut starts at frame 0, where the ramp is 0, so this value shows that the state
    // uses the new clip. The stride reference from above belongs to the replaced state and must
    // not be used here.
    EXPECT_FLOAT_EQ(State("stride").GetClip()->GetPositionCurves()[0].curve.GetKey(0).value.x, 0.0f);
    // AddClip made these two clips, not MakeClip, so the test adds them to the fixture's list
    // itself. The first one is no longer used by a state but still exists.
    m_Clips.push_back(&cut);
    m_Clips.push_back(State("stride").GetClip());
}

TEST_F(AnimationPlaybackTest, SettingsReachTheStates)
{
    ASSERT_EQ(State("jump").GetWrapMode(), kWrapModeOnce);
    m_Animation->SetWrapMode(kWrapModePingPong);
    EXPECT_EQ(State("jump").GetWrapMode(), kWrapModePingPong) << "even over the clip's own mode";
    // Setting the bounds also switches the culling type to user bounds, so a caller who wants
    // another type has to set it afterwards.
    m_Animation->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f::one));
    EXPECT_EQ(m_Animation->GetCullingType(), Animation::kBasedOnUserBounds);
    EXPECT_EQ(m_Animation->GetLocalBounds().GetCenter(), Vector3f(1, 2, 3));
    m_Animation->SyncLayer(2);
    m_Animation->SyncLayer(2);
    // Three states make 0 to 2 the valid indexes. One past the end and a negative index both give
    // null.
    EXPECT_EQ(m_Animation->GetStateAtIndex(3), nullptr);
    EXPECT_EQ(m_Animation->GetStateAtIndex(-1), nullptr);
}

TEST_F(AnimationPlaybackTest, ASyncedLayerKeepsFiniteTimesBesideAZeroLengthState)
{
    AnimationClip& still = MakeClip("still", kWrapModeLoop);
    // A single key at 0 gives a clip of length 0, the case in question: normalized time is time
    // divided by length, and this state can't provide one.
    AddCurve(still, "", ClassID(Transform), "m_LocalPosition.y", {{0, 1}});
    m_Animation->AddClip(still, "still", Animation::kWholeClipFirstFrame, Animation::kWholeClipLastFrame,
                         false);
    State("walk").SetLayer(2);
    State("still").SetLayer(2);
    m_Animation->SyncLayer(2);
    m_Animation->Play("walk", Animation::kStopSameLayer);
    // Blend raises the weight to 1 over 0 s and leaves walk running. Play would stop walk, and the
    // layer would have just one state to sync.
    m_Animation->Blend("still", 1.0f, 0.0f);
    ASSERT_EQ(State("still").GetLength(), 0.0f);

    m_Animation->UpdateAnimation(0.0);
    m_Animation->UpdateAnimation(0.5);

    // A state without length has no normalized time to share: the others keep theirs.
    EXPECT_NEAR(State("walk").GetTime(), 0.5, 1e-5);
    EXPECT_EQ(State("still").GetTime(), 0.0);
}

// ---- the manager ----------------------------------------------------------------------------------------

TEST_F(AnimationComponentTest, ManagerAdvancesInJoiningOrderAndSkipsWhatLeaves)
{
    // Each component animates a field whose change notification logs the component's name.
    std::vector<std::string> order;
    std::map<std::string, Animation*> animations;
    std::map<std::string, AnimatedTestComponent*> fields;
    for (const char* name : {"A", "B", "C", "D"})
    {
        Transform& root = m_Objects->Make(name);
        AnimatedTestComponent& field =
            AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));
        AnimationClip& clip = MakeClip(name, kWrapModeLoop);
        // The curve drives m_Speed on the component, so sampling the animation triggers m_OnAwake.
        // The order in which names are logged is therefore the order in which the manager ran the
        // components.
        AddCurve(clip, "", ClassID(AnimatedTestComponent), "m_Speed", {{0, 0}, {1, 1}}, 1.0f);
        Animation& animation = MakeAnimation(root, {&clip});
        // The list is captured by reference because all callbacks share it, the name by value
        // because the loop variable is gone when the callback runs.
        field.m_OnAwake = [&order, name] { order.push_back(name); };
        fields[name] = &field;
        animations[name] = &animation;
    }
    // D is left out on purpose: it must not be running before A's callback starts it in the middle
    // of a pass.
    for (const char* name : {"A", "B", "C"})
        animations[name]->Play(name, Animation::kStopSameLayer);
    ASSERT_FALSE(animations["D"]->IsAddedToManager() && animations["D"]->IsPlaying());

    // Changes the manager's list while it is being walked: B, the next in line, leaves, and D
    // joins. B must be skipped without the walk losing C, and D must not run in the pass in which
    // it joined.
    fields["A"]->m_OnAwake = [&]
    {
        order.push_back("A");
        animations["B"]->SetEnabled(false);
        animations["D"]->Play("D", Animation::kStopSameLayer);
    };
    m_Manager->Update();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "C"}));
    // Goes back to plain logging; otherwise A would disable B and play D again in the second pass.
    fields["A"]->m_OnAwake = [&order] { order.push_back("A"); };
    order.clear();
    m_Manager->Update();
    // D joined the list during the pass, so it now runs between A and C.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "D", "C"}));
}

TEST_F(AnimationComponentTest, PhysicsAnimationsAdvanceInFixedStepsOnly)
{
    Transform& root = m_Objects->Make("Root");
    AnimatedTestComponent& field =
        AddTestComponent<AnimatedTestComponent>(root, ClassID(AnimatedTestComponent));
    AnimationClip& clip = MakeClip("clip", kWrapModeLoop);
    AddCurve(clip, "", ClassID(AnimatedTestComponent), "m_Speed", {{0, 0}, {1, 1}}, 1.0f);
    Animation& animation = MakeAnimation(root, {&clip});
    animation.SetAnimatePhysics(true);
    animation.Play("clip", Animation::kStopSameLayer);
    // Setting up and playing may already have written the field, so the checks compare with this
    // count and not with 0.
    const int before = field.m_Awakes;
    m_Manager->Update();
    EXPECT_EQ(field.m_Awakes, before) << "not in the per-frame update";
    // Update looks at whether the time manager is in a fixed step. The same call that did nothing
    // above now samples the clip once. The ASSERT is there because without a step taken the last
    // check would mean nothing.
    ASSERT_TRUE(m_Time->StepFixedTime());
    m_Manager->Update();
    EXPECT_EQ(field.m_Awakes, before + 1);
}

TEST_F(AnimationComponentTest, CulledComponentCatchesUpWhenARendererBecomesVisible)
{
    Transform& root = m_Objects->Make("Root");
    TestRenderer& renderer = MakeRenderer(*m_Objects, "Body", &root);
    AnimationClip& clip = MakeClip("clip", kWrapModeLoop);
    // The curve animates the child "Body", whose renderer is also the one that decides whether the
    // component on the root is visible.
    AddRamp(clip, "Body", 10.0f);
    Animation& animation = MakeAnimation(root, {&clip});
    animation.SetCullingType(Animation::kBasedOnRenderers);
    animation.Play("clip", Animation::kStopSameLayer);
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsAddedToManager() && animation.IsPlaying() && animation.IsVisible());

    m_Manager->Update();
    Transform& body = renderer.GetGameObject().GetComponent<Transform>();
    EXPECT_EQ(body.GetLocalPosition().x, 0.0f) << "culled: neither advanced nor sampled";
    // The renderer's notification alone makes the component catch up, with no manager update in
    // between. The clock has not moved since Play, so the ramp is sampled at its start, where x is
    // 0.
    renderer.BecameVisible();
    EXPECT_TRUE(animation.IsVisible());
    EXPECT_FLOAT_EQ(body.GetLocalPosition().x, 0.0f) << "caught up at the current time";
    renderer.BecameInvisible();
    EXPECT_FALSE(animation.IsVisible());
}
} // namespace

TEST_F(AnimationPlaybackTest, NetworkStateCarriesEveryStatesFlagWeightAndTime)
{
    // The mirror gets the same clips in the same order, so both sides have matching states for the
    // values in the stream.
    Animation& mirror = MakeAnimation(m_Objects->Make("Mirror"), {m_Walk, m_Jump, m_Wave});
    m_Animation->Play("walk", Animation::kStopSameLayer);
    State("walk").SetTime(0.75);
    // wave is given a weight without being enabled. Finding 0.5 on the mirror shows that states
    // which aren't playing are sent as well.
    State("wave").SetWeight(0.5f);

    BitStream stream;
    BitstreamPacker writer(stream, false);
    const NetworkMessageInfo info;
    ASSERT_TRUE(SerializeAnimationNetworkState(*m_Animation, writer, info));
    // One function serves both directions; the packer's flag, false for writing and true for
    // reading, decides which. The reader is made after the writing is done, on the same stream.
    BitstreamPacker reader(stream, true);
    ASSERT_TRUE(SerializeAnimationNetworkState(mirror, reader, info));
    EXPECT_TRUE(reader.HasReadNoErrors());
    EXPECT_TRUE(mirror.GetState("walk")->GetEnabled());
    EXPECT_FALSE(mirror.GetState("jump")->GetEnabled());
    EXPECT_NEAR(mirror.GetState("walk")->GetTime(), 0.75, 1e-6);
    EXPECT_EQ(mirror.GetState("wave")->GetWeight(), 0.5f);
    // Not an animation: left to the next kind.
    EXPECT_FALSE(SerializeAnimationNetworkState(*m_Root, writer, info));
}
