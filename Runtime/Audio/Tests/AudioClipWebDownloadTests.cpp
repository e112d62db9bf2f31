// A clip on a real web download: an Ogg tone served on 127.0.0.1, fetched by WWW, bound with
// InitStream and played on a source, with the manager's kit rendered on the loopback device.

#include "Platform/AudioKit/RecordingAudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Network/Tests/WebFixtureServer.h"
#include "Runtime/Network/WWW.h"

#include <fstream>

namespace
{
// Plays a generated tone through the whole path from a local web server to the mixed output. The
// tone is encoded by an external tool, served, downloaded and bound to a clip, and a source then
// plays that clip into a loopback device. The test reads the mix back and looks for the tone by
// frequency and level, so a break anywhere along the path shows up. The output has to be forced
// before the manager starts, and the download has to finish before the clip can play.
const double kWebToneFrequency = 1000.0;
const double kWebToneAmplitude = 0.5;

// tone.ogg in `folder`: a quarter second of the 1 kHz tone at half level, 48 kHz mono, by oggenc.
bool MakeWebTone(const AudioKitTest::ToolFolder& folder)
{
    const std::vector<uint8_t> wav = AudioKitTest::MakeWav(
        AudioKitTest::Sine(kWebToneFrequency, 0.25, kWebToneAmplitude, AudioKitTest::kRate), 1,
        AudioKitTest::kRate, 16);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before oggenc opens it.
    std::ofstream(folder.Path("tone.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    return folder.Run("oggenc -Q -o tone.ogg tone.wav");
}
} // namespace

TEST_F(AudioTest, AnOggServedOnTheLoopbackAddressPlaysThroughWWW)
{
    if (!AudioKitTest::HaveTool("oggenc"))
        GTEST_SKIP() << "oggenc is needed (build.sh installs it)";
    AudioKitTest::ToolFolder folder;
    ASSERT_TRUE(MakeWebTone(folder));
    WebFixtureServer server(folder.Folder());
    ASSERT_NE(server.GetPort(), 0);

    // Has to come before StartManager, so that the kit opens on the loopback device renderLoopback
    // reads from.
    RecordingAudioKit::ForceOutput(AudioKit::kOutputLoopback);
    StartManager();
    AudioKit::System* system = Manager().GetSystem();
    ASSERT_NE(system, nullptr);

    WWW* download = WWW::Create(server.Url("/file/tone.ogg").c_str(), nullptr, -1, WWWHeaders(), false, 0, 0);
    ASSERT_NE(download, nullptr);
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    ASSERT_TRUE(clip.InitStream(download, nullptr, false, 0));
    download->Release(); // the clip holds its own reference
    // The clip was bound without streaming while downloading, so it is not ready before the whole
    // file is there.
    download->BlockUntilDone();
    ASSERT_EQ(download->GetError(), "");
    ASSERT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(clip.GetType(), AudioKit::kSoundTypeOggVorbis);
    EXPECT_EQ(clip.GetFrequency(), AudioKitTest::kRate);

    ScopedGameObjects objects;
    GameObject& gameObject = objects.Make("speaker").GetGameObject();
    AddComponents(gameObject, {"AudioSource"});
    AudioSource& source = *gameObject.QueryComponent<AudioSource>();
    source.SetClip(&clip);
    source.Play(0.0);
    Manager().Update();
    ASSERT_TRUE(source.IsPlaying());

    // 9600 frames, or 0.2 seconds: shorter than the 0.25-second tone, so the tone cannot end
    // inside the rendered part.
    const unsigned frames = AudioKitTest::kRate / 5;
    std::vector<float> mix(size_t(frames) * 2);
    ASSERT_EQ(system->renderLoopback(mix.data(), frames), AudioKit::kResultOK);
    const size_t start = AudioKitTest::FirstSoundingFrame(mix);
    // The checks below need 4800 frames from the first sounding one, so the tone has to begin in
    // the first half of the mix.
    ASSERT_LT(start + AudioKitTest::kRate / 10, size_t(frames)) << "the tone did not reach the mixer";
    EXPECT_NEAR(AudioKitTest::PeakFrequency(mix, 0, start, AudioKitTest::kRate / 10), kWebToneFrequency, 2.0);
    // A sine of amplitude 0.5 has an RMS of about 0.35. The limit of 0.0625 leaves room for the
    // level lost on the way through the mixer.
    EXPECT_GT(AudioKitTest::Rms(mix, 0, start, start + AudioKitTest::kRate / 10), kWebToneAmplitude / 8);
    source.Stop();
}
