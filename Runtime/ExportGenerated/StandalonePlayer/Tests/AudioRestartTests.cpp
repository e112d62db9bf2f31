// The audio system restarted at another output rate or DSP buffer, as a game's script asks for it, heard on
// the loopback output: clips read from a data file (an Ogg among them, one streamed), one of a level (not
// kept as its file's object once loaded), one made at run time and a script's clip play again, at the
// listener volume the script set, and the listener's script filter runs on.

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/Tests/AudioRestartSteps.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/AudioLoopbackTestSupport.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace
{
class AudioRestart : public LoopbackAudioTest
{
protected:
    void SetUp() override
    {
        LoopbackAudioTest::SetUp();
        GetAudioManager().GetSystem()->getDSPBufferSize(&m_BufferLength, &m_BufferCount);
    }
    void TearDown() override
    {
        GetAudioManager().SetListenerVolume(1.0f);
        GetAudioManager().SetDSPBufferSize(int(m_BufferLength), m_BufferCount);
        GetAudioManager().SetOutputSampleRate(48000);
        for (AudioClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        LoopbackAudioTest::TearDown();
    }

    // A mono WAV and its Ogg encoding, each a one-second 1 kHz sine at half level, as clips of a data file
    // that the asset tool writes: the WAV twice, the Ogg decoded at load and kept compressed (a stream).
    bool WriteDataFile()
    {
        const std::vector<uint8_t> wav =
            AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 1.0, 0.5, 48000), 1, 48000, 16);
        std::ofstream(m_Folder.File("tone.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), long(wav.size()));
        const std::string description = m_Folder.File("clips.txt");
        const std::string wavFile = "m_AudioData = file \"" + m_Folder.File("tone.wav") + "\" }\n";
        const std::string oggFile = "m_AudioData = file \"" + m_Folder.File("tone.ogg") + "\" }\n";
        std::ofstream(description)
            << "object AudioClip 1 { m_Name = \"Wav Tone\" m_Type = 20 m_3D = false " << wavFile
            << "object AudioClip 2 { m_Name = \"Ogg Tone\" m_Type = 14 m_3D = false " << oggFile
            << "object AudioClip 3 { m_Name = \"Level Tone\" m_Type = 20 m_3D = false " << wavFile
            << "object AudioClip 4 { m_Name = \"Streamed Tone\" m_Type = 14 m_3D = false m_Stream = 1 " << oggFile;
        m_Path = m_Folder.File("clips.assets");
        return std::system(("cd '" + m_Folder.Path() + "' && oggenc -Q -o tone.ogg tone.wav").c_str()) == 0 &&
               std::system(("'" + std::string(ASSET_TOOL) + "' build '" + description + "' '" + m_Path + "'")
                               .c_str()) == 0;
    }
    AudioClip* ReadClip(int pathID)
    {
        PPtr<AudioClip> clip;
        clip.SetInstanceID(m_Persistent.GetInstanceIDFromPathAndFileID(m_Path, pathID));
        AudioClip* read = clip;
        if (read != nullptr)
            m_Clips.push_back(read);
        return read;
    }

    unsigned m_BufferLength = 0;
    int m_BufferCount = 0;
    ScratchFolder m_Folder;
    TestPersistentManager m_Persistent;
    std::string m_Path;
    std::vector<AudioClip*> m_Clips;
};
} // namespace

TEST_F(AudioRestart, EveryClipPlaysAtItsLevelAndPitchAfterEachRestartAndTheListenersFilterRunsOn)
{
    if (!AudioKitTest::HaveTool("oggenc"))
        GTEST_SKIP() << "oggenc is needed (build.sh installs it)";
    ASSERT_TRUE(WriteDataFile());
    AudioClip* wavClip = ReadClip(1);
    AudioClip* oggClip = ReadClip(2);
    AudioClip* levelClip = ReadClip(3);
    AudioClip* streamedClip = ReadClip(4);
    ASSERT_TRUE(wavClip != nullptr && oggClip != nullptr && levelClip != nullptr && streamedClip != nullptr);
    ASSERT_TRUE(wavClip->GetAudioData().empty() && oggClip->GetAudioData().empty());
    ASSERT_FALSE(streamedClip->GetAudioData().empty());
    // A level's objects are loaded as this one is, then no longer stand for their file's objects.
    m_Persistent.MakeObjectUnpersistent(levelClip->GetInstanceID(), 0);
    ASSERT_FALSE(levelClip->IsPersistent());
    AudioClip* scriptClip = ResolveScriptingWrapper<AudioClip>(Invoke("AudioSourceFixture", "SineClip", {}));
    ASSERT_NE(scriptClip, nullptr);
    m_Clips.push_back(scriptClip);
    GameObject& ears = NewGameObject("Ears");
    m_Made.push_back(&ears);
    AddComponent(ears, ClassID(AudioListener));
    AddScript(ears, "ZeroLeftFilter");
    float volume = 0.5f;
    Invoke("AudioSourceFixture", "Listener", {&volume});

    AudioSource& source = MakeSource();
    for (const AudioRestartStep& restart : kAudioRestartSteps)
    {
        SCOPED_TRACE(restart.name);
        RestartAudioSystem(GetAudioManager(), restart);
        ASSERT_EQ(GetAudioManager().GetOutputSampleRate(), restart.rate);
        EXPECT_EQ(GetAudioManager().GetListenerVolume(), 0.5f);
        for (AudioClip* clip : {wavClip, oggClip, levelClip, streamedClip, m_Clip, scriptClip})
        {
            SCOPED_TRACE(clip->GetName());
            source.SetClip(clip);
            Start(source);
            const unsigned frames = unsigned(restart.rate) / 5;
            const std::vector<float> mix = Render(frames);
            // The listener's filter silences the left side; the right carries the tone at its pitch and
            // level, halved by the listener volume.
            EXPECT_EQ(AudioKitTest::Rms(mix, 0, frames / 4, frames), 0.0);
            EXPECT_NEAR(AudioKitTest::Decibels(AudioKitTest::Rms(mix, 1, frames / 4, frames) /
                                               (0.5 * 0.5 / std::sqrt(2.0))),
                        0.0, 0.5);
            EXPECT_NEAR(AudioKitTest::PeakFrequency(mix, 1, frames / 4, frames / 2, restart.rate), 1000.0, 2.0);
            source.Stop(true);
        }
    }
}
