#pragma once
// Audio bindings heard as a game would: the audio manager restarted on OpenAL Soft's loopback device
// (48 kHz stereo, rendered on demand by the test), a one-second 1 kHz sine clip at half level, and game
// objects with sources made for the test and destroyed after it.

#include "Platform/AudioKit/RecordingAudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

#include <cstdlib>

class LoopbackAudioTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
        EnsureManager(ManagerContext::kAudioManager, ClassID(AudioManager));
        RecordingAudioKit::Install();
        RecordingAudioKit::ForceOutput(AudioKit::kOutputLoopback);
        GetAudioManager().ReloadAudioSystem();
        ASSERT_NE(GetAudioManager().GetSystem(), nullptr);
        m_Clip = Object::Produce<AudioClip>();
        const std::vector<uint8_t> wav =
            AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 1.0, 0.5, 48000), 1, 48000, 16);
        m_Clip->InitWithData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, 0, 0);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Made)
            DestroyObjectHighLevel(gameObject);
        DestroyObjectHighLevel(m_Clip);
        RecordingAudioKit::Uninstall();
        GetAudioManager().ReloadAudioSystem();
        BindingTest::TearDown();
    }

    // A game object of the test with a source, destroyed after the test.
    AudioSource& MakeSource(const char* name = "Speaker")
    {
        GameObject& gameObject = NewGameObject(name);
        m_Made.push_back(&gameObject);
        AddComponent(gameObject, ClassID(AudioSource));
        return *gameObject.QueryComponent<AudioSource>();
    }
    static std::vector<float> Render(unsigned frames)
    {
        std::vector<float> mix(size_t(frames) * 2);
        EXPECT_EQ(GetAudioManager().GetSystem()->renderLoopback(mix.data(), frames), AudioKit::kResultOK);
        return mix;
    }
    // The manager's next update starts what was played.
    static void Start(AudioSource& source)
    {
        source.Play(0.0);
        GetAudioManager().Update();
    }

    AudioClip* m_Clip = nullptr;
    std::vector<GameObject*> m_Made;
};
