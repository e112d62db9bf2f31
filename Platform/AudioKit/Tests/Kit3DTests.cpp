// 3D: gain, pan, spread, cone and Doppler worked out by update, and the rolloff callback.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// A looping constant 3D sound at `position`, after one update, rendered for 256 frames; the levels of
// the left and right side at frame 200.
struct Heard
{
    float left, right;
};

// gtest makes a new fixture for each test, so listener, settings and callback changes on m_Kit do
// not reach other tests. Tests call Play, adjust the paused channel, then call Listen.
class AudioKit3DTests : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_Kit.InitResult(), kResultOK);
        // A constant 0.5 makes any output sample a direct reading of the gain, and looping keeps
        // the 0.1 s of data from running out.
        m_Sound = SoundFromMemory(m_Kit.Get(), MakeWav(std::vector<float>(4800, 0.5f), 1, kRate, 16),
                                  kMode3D | kModeLoopNormal);
        ASSERT_NE(m_Sound, nullptr);
    }

    // The channel is returned paused so the caller can set distances, spread, cone or mode before
    // anything is heard.
    Channel Play(const Vector& position)
    {
        Channel channel;
        EXPECT_EQ(m_Kit->playSound(m_Sound, true, &channel), kResultOK);
        EXPECT_EQ(channel.set3DAttributes(&position, nullptr), kResultOK);
        return channel;
    }

    // Updates while the channel is still paused, so its gains are in place when rendering begins.
    // The stop at the end keeps one case from being added to the next one's output.
    Heard Listen(Channel& channel)
    {
        EXPECT_EQ(m_Kit->update(), kResultOK);
        channel.setPaused(false);
        const std::vector<float> out = m_Kit.Render(256);
        channel.stop();
        // Interleaved stereo: 400 and 401 are the left and right of frame 200.
        return {out[400], out[401]};
    }

    LoopbackKit m_Kit;
    Sound* m_Sound = nullptr;
};

// Globals because a lambda passed as a plain callback cannot capture. They are read without a
// lock, which holds only while the callback runs on the testing thread. -1 is no possible distance
// and marks "not called".
float s_CallbackDistance = -1;
void* s_CallbackUserData = nullptr;
} // namespace

TEST_F(AudioKit3DTests, SourceOnTheRightIsLouderRight)
{
    Channel channel = Play({5, 0, 0});
    const Heard heard = Listen(channel);
    EXPECT_NEAR(heard.right, 0.5f * 0.2f, 1e-4f) << "min 1 / distance 5";
    // Straight to the side the pan is complete, and nothing is left on the far ear.
    EXPECT_NEAR(heard.left, 0.0f, 1e-4f);

    // The listener turned round (facing -z) hears it on the left.
    const Vector back{0, 0, -1};
    // Only the facing is given; the rest of the listener stays as it was, so the same source must
    // now give the mirrored result.
    m_Kit->set3DListenerAttributes(0, nullptr, nullptr, &back, nullptr);
    channel = Play({5, 0, 0});
    const Heard turned = Listen(channel);
    EXPECT_GT(turned.left, 0.09f);
    EXPECT_NEAR(turned.right, 0.0f, 1e-4f);
}

TEST_F(AudioKit3DTests, UnpausedChannelIsPlacedBeforeTheNextUpdate)
{
    Channel channel = Play({5, 0, 0});
    channel.setPaused(false); // no update in between
    const std::vector<float> out = m_Kit.Render(256);
    // A channel still without its 3D gain would give 0.5 here instead of 0.5 / 5 = 0.1.
    EXPECT_NEAR(out[1], 0.1f, 1e-4f) << "the first frame is already at its distance";
    EXPECT_NEAR(out[0], 0.0f, 1e-4f);
}

TEST_F(AudioKit3DTests, SpreadAndPanLevelNarrowThePan)
{
    struct Case
    {
        float spread, panLevel, left, right;
    };
    // At 45° to the right the 3D pan is sin 45° = 0.7071.
    for (const Case& c : {Case{0, 1, 1 - 0.70711f, 1}, Case{180, 1, 1, 1}, Case{90, 1, 0.5f, 1},
                          Case{0, 0, 1, 1}, Case{0, 0.5f, 1 - 0.35355f, 1}})
    {
        Channel channel = Play({1, 0, 1});
        channel.set3DMinMaxDistance(10, 100); // inside the minimum distance: full gain
        channel.set3DSpread(c.spread);
        channel.set3DPanLevel(c.panLevel);
        const Heard heard = Listen(channel);
        EXPECT_NEAR(heard.left, 0.5f * c.left, 1e-3f) << "spread " << c.spread << " pan level " << c.panLevel;
        EXPECT_NEAR(heard.right, 0.5f * c.right, 1e-3f)
            << "spread " << c.spread << " pan level " << c.panLevel;
    }
}

TEST_F(AudioKit3DTests, DefaultRolloffStopsFallingAtTheMaximumDistance)
{
    struct Case
    {
        float distance, gain;
    };
    // Gain is minimum over distance, held at 1 inside the minimum of 1 and at 1 / 4 from the
    // maximum of 4 onward, so distances 4 and 8 sound alike.
    for (const Case& c : {Case{0.5f, 1}, Case{2, 0.5f}, Case{4, 0.25f}, Case{8, 0.25f}})
    {
        Channel channel = Play({0, 0, c.distance});
        channel.set3DMinMaxDistance(1, 4);
        const Heard heard = Listen(channel);
        EXPECT_NEAR(heard.left, 0.5f * c.gain, 1e-4f) << c.distance;
        EXPECT_NEAR(heard.right, 0.5f * c.gain, 1e-4f) << c.distance;
    }
    m_Kit->set3DSettings(1, 1, 2); // rolloff scale 2 doubles the distance past the minimum
    Channel channel = Play({0, 0, 2});
    channel.set3DMinMaxDistance(1, 4);
    // At distance 2 the part past the minimum is 1, which the scale makes 2: 1 / (1 + 2) = 1/3.
    EXPECT_NEAR(Listen(channel).left, 0.5f / 3, 1e-4f);
}

TEST_F(AudioKit3DTests, RolloffCallbackGivesTheGainOnTheCallingThread)
{
    m_Kit->set3DRolloffCallback(
        [](Channel* channel, float distance)
        {
            s_CallbackDistance = distance;
            channel->getUserData(&s_CallbackUserData); // the kit is not locked while the callback runs
            // 7 is out of range on purpose: the kit has to bring it down to 1, so the near case is
            // heard at the full 0.5.
            return distance > 10 ? 0.25f : 7.0f;
        });
    int owner = 0;
    for (float distance : {20.0f, 3.0f})
    {
        Channel channel = Play({0, 0, distance});
        channel.setUserData(&owner);
        // The callback is set on the kit, but a channel takes part only with this mode.
        channel.setMode(kMode3DCustomRolloff);
        const Heard heard = Listen(channel);
        // Exact comparison works because the source lies on the z axis, where the distance is the
        // coordinate itself.
        EXPECT_EQ(s_CallbackDistance, distance);
        EXPECT_EQ(s_CallbackUserData, &owner);
        EXPECT_NEAR(heard.left, distance > 10 ? 0.125f : 0.5f, 1e-4f) << "the gain is kept within 0..1";
    }
    // Without the custom rolloff mode the kit's own curve applies.
    s_CallbackDistance = -1;
    Channel channel = Play({0, 0, 2});
    EXPECT_NEAR(Listen(channel).left, 0.25f, 1e-4f);
    // The callback is still registered, so the untouched -1 shows that it was passed over.
    EXPECT_EQ(s_CallbackDistance, -1);
}

TEST_F(AudioKit3DTests, ConeLowersTheLevelBehindTheSource)
{
    struct Case
    {
        Vector facing;
        float gain;
    };
    // The source at (0, 0, 1) with a 90° inside and 180° outside cone, outside volume 0.2.
    for (const Case& c : {Case{{0, 0, -1}, 1}, Case{{0, 0, 1}, 0.2f}, Case{{1, 0, -1}, 1},
                          Case{{1, 0, 0}, 0.2f}, Case{{1, 0, -0.41421f}, 0.6f}})
    {
        Channel channel = Play({0, 0, 1});
        channel.set3DConeSettings(90, 180, 0.2f);
        channel.set3DConeOrientation(&c.facing);
        EXPECT_NEAR(Listen(channel).left, 0.5f * c.gain, 2e-3f) << c.facing.x << " " << c.facing.z;
    }
    Channel channel = Play({0, 0, 1});
    // An inside angle wider than the outside one is refused.
    EXPECT_EQ(channel.set3DConeSettings(180, 90, 0.5f), kResultInvalidParam);
}

TEST_F(AudioKit3DTests, DopplerRaisesThePitchOfAnApproachingSource)
{
    Sound* tone = SoundFromMemory(m_Kit.Get(), MakeWav(Sine(1000, 1.0), 1, kRate, 16), kMode3D);
    struct Case
    {
        float sourceVelocity, listenerVelocity, dopplerLevel, pitch;
    };
    // The source at z = 10 moving along z; the listener at the origin.
    for (const Case& c : {Case{-34, 0, 1, 340.0f / 306}, Case{34, 0, 1, 340.0f / 374},
                          Case{0, 34, 1, 374.0f / 340}, Case{-34, 0, 0, 1}, Case{-34, 0, 2, 340.0f / 272}})
    {
        Channel channel;
        ASSERT_EQ(m_Kit->playSound(tone, true, &channel), kResultOK);
        const Vector position{0, 0, 10};
        const Vector velocity{0, 0, c.sourceVelocity};
        const Vector listenerVelocity{0, 0, c.listenerVelocity};
        channel.set3DAttributes(&position, &velocity);
        // The source at 10 is inside the minimum distance, so the tone keeps its full level.
        channel.set3DMinMaxDistance(20, 100);
        channel.set3DDopplerLevel(c.dopplerLevel);
        // Set in every case, since the listener belongs to the kit and would otherwise keep the
        // last case's velocity.
        m_Kit->set3DListenerAttributes(0, nullptr, &listenerVelocity, nullptr, nullptr);
        // Before unpausing, so that all 9600 frames have one pitch and the peak is not smeared.
        m_Kit->update();
        channel.setPaused(false);
        const std::vector<float> out = m_Kit.Render(9600);
        channel.stop();
        EXPECT_NEAR(PeakFrequency(out, 0, 0, 9600), 1000.0 * c.pitch, 2.0)
            << c.sourceVelocity << " " << c.listenerVelocity;
    }
}

TEST_F(AudioKit3DTests, TwoDimensionalChannelsIgnoreTheirPosition)
{
    Channel channel = Play({100, 0, 0});
    // Switched after the position was set: as a 3D source it would be on the right alone and far
    // quieter, so equal full sides show that the position is ignored.
    channel.setMode(kMode2D);
    const Heard heard = Listen(channel);
    EXPECT_NEAR(heard.left, 0.5f, 1e-4f);
    EXPECT_NEAR(heard.right, 0.5f, 1e-4f);
}
