// Script audio filters: a behaviour's OnAudioFilterRead run on the kit's mixer thread for the source on
// its game object, heard on the loopback output, and the engine calls it may not make from there.

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/AudioLoopbackTestSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class AudioFilterScripts : public LoopbackAudioTest
{
protected:
    // A source (playing the clip when asked) with the script beside it.
    AudioSource& MakeSource(const char* script, bool withClip)
    {
        AudioSource& source = LoopbackAudioTest::MakeSource();
        m_Script = &AddScript(source.GetGameObject(), script);
        if (withClip)
            source.SetClip(m_Clip);
        return source;
    }

    static size_t CountGameObjects()
    {
        std::vector<Object*> gameObjects;
        Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
        return gameObjects.size();
    }

    MonoBehaviour* m_Script = nullptr;
};
} // namespace

TEST_F(AudioFilterScripts, AFilterZeroingTheLeftChannelLeavesTheRightUntouched)
{
    AudioSource& source = MakeSource("ZeroLeftFilter", true);
    Start(source);
    std::vector<float> mix = Render(4800);
    EXPECT_EQ(AudioKitTest::Rms(mix, 0, 1200, 4800), 0.0);
    EXPECT_NEAR(AudioKitTest::Rms(mix, 1, 1200, 4800), 0.5 / std::sqrt(2.0), 0.02);

    // Disabled, its unit is bypassed: both sides play.
    m_Script->SetEnabled(false);
    mix = Render(4800);
    EXPECT_NEAR(AudioKitTest::Rms(mix, 0, 1200, 4800), 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(AudioFilterScripts, AThrowingFilterIsLoggedEachBlockAndLeavesTheBlockAsItWas)
{
    AudioSource& source = MakeSource("ThrowingFilter", true);
    Start(source);
    const size_t mark = ScriptTestLog::Mark();
    const std::vector<float> mix = Render(4096);
    EXPECT_EQ(ScriptTestLog::Count("the filter failed", mark), 4); // four blocks of 1024 frames
    EXPECT_NEAR(AudioKitTest::Rms(mix, 0, 1200, 4096), 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(AudioFilterScripts, ASourceWithoutAClipPlaysItsScriptFilter)
{
    AudioSource& source = MakeSource("SineFilter", false);
    Start(source);
    ASSERT_TRUE(source.IsPlaying());
    const std::vector<float> mix = Render(9600);
    const size_t start = AudioKitTest::FirstSoundingFrame(mix);
    ASSERT_LT(start + 4800, mix.size() / 2);
    EXPECT_NEAR(AudioKitTest::PeakFrequency(mix, 0, start, 4800), 1000.0, 2.0);

    // Destroyed while it plays: the source stops, and the mixer goes on without it.
    DestroyObjectHighLevel(m_Script);
    EXPECT_FALSE(source.IsPlaying());
    Render(2048);
}

TEST_F(AudioFilterScripts, OnlyACustomFilterPlaysWithoutAClip)
{
    AudioSource& source = MakeSource("ZeroLeftFilter", false);
    DestroyObjectHighLevel(m_Script);
    AddComponent(source.GetGameObject(), ClassID(AudioEchoFilter));
    const size_t mark = ScriptTestLog::Mark();
    source.Play(0.0);
    EXPECT_TRUE(ScriptTestLog::Contains("Only custom filters can be played. Please add a custom filter or an "
                                        "audioclip to the audiosource (Speaker).",
                                        mark));
    EXPECT_FALSE(source.IsPlaying());
}

// The mixer runs the filter holding the lock that every audio operation takes: an engine call from there
// is refused and names itself, the mix goes on, and what the call would have changed stays as it was.
TEST_F(AudioFilterScripts, EngineCallsFromTheFilterAreRefusedAndTheMixGoesOn)
{
    AudioSource& source = MakeSource("EngineCallFilter", true);
    Start(source);
    const char* const kWhy = " cannot be called from OnAudioFilterRead: the filter runs inside the audio mixer, "
                             "where engine objects and audio settings are out of reach (change them from Update).";
    const struct
    {
        const char* call;
        const char* refused;
    } cases[] = {{"Destroy", "Object.Destroy"},
                 {"Stop", "AudioSource.Stop"},
                 {"Play", "AudioSource.Play"},
                 {"volume", "AudioSource.volume"},
                 {"AddComponent", "GameObject.AddComponent"},
                 {"outputSampleRate", "AudioSettings.outputSampleRate"},
                 // Each named as the script called it, not by the engine's inner calls behind it.
                 {"Destroy(gameObject)", "Component.gameObject"},
                 {"AddComponent<T>", "GameObject.AddComponent"},
                 {"Instantiate", "Object.Instantiate"},
                 // Every call that needs the main thread, including those that take no engine object.
                 {"new GameObject", "new GameObject"},
                 {"Find", "GameObject.Find"},
                 {"FindObjectOfType", "Object.FindObjectOfType"},
                 {"LoadLevel", "Application.LoadLevel"},
                 {"transform", "Component.transform"},
                 {"Resources.Load", "Resources.Load"},
                 {"PlayerPrefs", "PlayerPrefs.SetInt"},
                 {"timeScale", "Time.timeScale"},
                 {"Random", "Random.value"},
                 {"listener volume", "AudioListener.volume"}};
    const size_t gameObjects = CountGameObjects();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        Invoke("EngineCallFilter", "Aim",
               {ObjectToScriptingObject(&source), ObjectToScriptingObject(&source.GetGameObject()),
                ScriptingStringNew(c.call)});
        const std::vector<float> mix = Render(2048);
        EXPECT_EQ(Call("EngineCallFilter", "Refusal"), std::string("ZeltaException: ") + c.refused + kWhy);
        EXPECT_NEAR(AudioKitTest::Rms(mix, 1, 1024, 2048), 0.5 / std::sqrt(2.0), 0.02);
    }
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(source.GetEnabled() && source.GetGameObject().IsActive());
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(source.GetGameObject().QueryComponent<AudioEchoFilter>(), nullptr);
    EXPECT_EQ(source.GetGameObject().GetComponent<Transform>().GetPosition(), Vector3f::zero);
    EXPECT_EQ(GetAudioManager().GetOutputSampleRate(), 48000);
    EXPECT_EQ(GetAudioManager().GetListenerVolume(), 1.0f);
    EXPECT_EQ(CountGameObjects(), gameObjects);

    Invoke("EngineCallFilter", "Aim",
           {ObjectToScriptingObject(&source), ObjectToScriptingObject(&source.GetGameObject()),
            ScriptingStringNew("allowed")});
    Render(2048);
    EXPECT_EQ(Call("EngineCallFilter", "Refusal"), "not refused");
}
