// The AudioClip group as scripts use it: a clip a script creates is filled by the script's reader, on
// the main thread for a sample and on the audio kit's thread for a stream.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipScriptFeed.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
class AudioBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // No OpenAL device is probed for: the manager starts on the no-sound output.
        setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
        EnsureManager(ManagerContext::kAudioManager, ClassID(AudioManager));
        if (GetAudioManager().GetSystem() == nullptr)
            GetAudioManager().AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(GetAudioManager().GetSystem(), nullptr);
    }

    static AudioClip* CreateSine(bool stream)
    {
        ScriptingBool flag = stream ? 1 : 0;
        return ResolveScriptingWrapper<AudioClip>(Invoke("AudioFixture", "CreateSine", {&flag}));
    }
    static float Sine(unsigned index)
    {
        return float(0.5 * std::sin(2.0 * 3.141592653589793 * 1000.0 * index / 48000.0));
    }
};

TEST_F(AudioBindings, AScriptReadersSineFillsAClip)
{
    AudioClip* clip = CreateSine(false);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Script Sine");
    EXPECT_EQ(clip->GetSampleCount(), 4800u);
    EXPECT_EQ(CallValue<int>("AudioFixture", "Position"), 4800);
    std::vector<float> samples(4800);
    clip->GetData(samples.data(), 4800, 0);
    for (unsigned i : {0u, 7u, 4095u, 4096u, 4799u})
        EXPECT_NEAR(samples[i], Sine(i), 1e-6f) << i;
    DestroyObjectHighLevel(clip);
}

// A request longer than the longest cached array reaches the script in pieces, each an array of its own
// length (never a longer one cut short).
TEST_F(AudioBindings, ALongRequestReachesTheReaderInPieces)
{
    AudioClip* clip = CreateSine(false);
    ASSERT_NE(clip, nullptr);
    std::vector<float> samples(5000, 9.0f);
    GetAudioClipScriptFeed()->readSamples(*clip, samples.data(), 5000);
    const std::vector<int> lengths = CallArray<int>("AudioFixture", "ReadLengths");
    ASSERT_GE(lengths.size(), 2u);
    EXPECT_EQ(std::vector<int>(lengths.end() - 2, lengths.end()), (std::vector<int>{4096, 904}));
    EXPECT_NEAR(samples[4999], Sine(4800 + 4999), 1e-6f);
    GetAudioClipScriptFeed()->setPosition(*clip, 1234);
    EXPECT_EQ(CallValue<int>("AudioFixture", "MovedTo"), 1234);
    DestroyObjectHighLevel(clip);
}

TEST_F(AudioBindings, AStreamedScriptClipIsReadOnTheKitsThread)
{
    AudioClip* clip = CreateSine(true);
    ASSERT_NE(clip, nullptr);
    for (int wait = 0; wait < 400 && CallValue<int>("AudioFixture", "Position") < 4800; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(CallValue<int>("AudioFixture", "Position"), 4800);
    DestroyObjectHighLevel(clip);
}

TEST_F(AudioBindings, AReaderThatThrowsIsLoggedAndLeavesTheSamples)
{
    const size_t mark = ScriptTestLog::Mark();
    AudioClip* clip = ResolveScriptingWrapper<AudioClip>(Invoke("AudioFixture", "CreateThrowing", {}));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(ScriptTestLog::Contains("the reader failed", mark));
    std::vector<float> samples(100, 1.0f);
    clip->GetData(samples.data(), 100, 0);
    EXPECT_EQ(samples[50], 0.0f);
    DestroyObjectHighLevel(clip);
}
} // namespace
