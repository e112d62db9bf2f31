// The audio system restarted at another output rate, as a game's script asks for it, heard on the
// loopback output: clips read from a data file, an Ogg among them, and a script's clip play again, and the
// listener's script filter runs on.

#include "Runtime/Audio/AudioListener.h"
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
    void TearDown() override
    {
        GetAudioManager().SetOutputSampleRate(48000);
        for (AudioClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        LoopbackAudioTest::TearDown();
    }

    // A mono WAV and its Ogg encoding, each a one-second 1 kHz sine at half level, as clips of a data file
    // that the asset tool writes; both decoded at load, so that their bytes go to their sounds.
    bool WriteDataFile()
    {
        const std::vector<uint8_t> wav =
            AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 1.0, 0.5, 48000), 1, 48000, 16);
        std::ofstream(m_Folder.File("tone.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), long(wav.size()));
        const std::string description = m_Folder.File("clips.txt");
        std::ofstream(description) << "object AudioClip 1 { m_Name = \"Wav Tone\" m_Type = 20 m_3D = false "
                                      "m_AudioData = file \""
                                   << m_Folder.File("tone.wav")
                                   << "\" }\n"
                                      "object AudioClip 2 { m_Name = \"Ogg Tone\" m_Type = 14 m_3D = false "
                                      "m_AudioData = file \""
                                   << m_Folder.File("tone.ogg") << "\" }\n";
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

    ScratchFolder m_Folder;
    TestPersistentManager m_Persistent;
    std::string m_Path;
    std::vector<AudioClip*> m_Clips;
};
} // namespace

TEST_F(AudioRestart, EveryClipPlaysAfterTheOutputRateChangesAndTheListenersFilterRunsOn)
{
    if (!AudioKitTest::HaveTool("oggenc"))
        GTEST_SKIP() << "oggenc is needed (build.sh installs it)";
    ASSERT_TRUE(WriteDataFile());
    AudioClip* wavClip = ReadClip(1);
    AudioClip* oggClip = ReadClip(2);
    ASSERT_TRUE(wavClip != nullptr && oggClip != nullptr);
    ASSERT_TRUE(wavClip->GetAudioData().empty() && oggClip->GetAudioData().empty());
    AudioClip* scriptClip = ResolveScriptingWrapper<AudioClip>(Invoke("AudioSourceFixture", "SineClip", {}));
    ASSERT_NE(scriptClip, nullptr);
    m_Clips.push_back(scriptClip);
    GameObject& ears = NewGameObject("Ears");
    m_Made.push_back(&ears);
    AddComponent(ears, ClassID(AudioListener));
    AddScript(ears, "ZeroLeftFilter");

    int rate = 44100;
    Invoke("AudioSourceFixture", "SetOutputSampleRate", {&rate});
    ASSERT_EQ(GetAudioManager().GetOutputSampleRate(), 44100);
    AudioSource& source = MakeSource();
    for (AudioClip* clip : {wavClip, oggClip, scriptClip})
    {
        SCOPED_TRACE(clip->GetName());
        source.SetClip(clip);
        Start(source);
        const std::vector<float> mix = Render(8820);
        // The listener's filter silences the left side; the right carries the tone at its level and pitch.
        EXPECT_EQ(AudioKitTest::Rms(mix, 0, 2205, 8820), 0.0);
        EXPECT_NEAR(AudioKitTest::Decibels(AudioKitTest::Rms(mix, 1, 2205, 8820) / (0.5 / std::sqrt(2.0))), 0.0,
                    0.5);
        EXPECT_NEAR(AudioKitTest::PeakFrequency(mix, 1, 2205, 4410, 44100), 1000.0, 2.0);
        source.Stop(true);
    }
}
