// A movie's Vorbis sound through its audio clip: bound as the movie texture loads, played by a source
// on the kit's loopback device, heard as the tone the test encoded and sample for sample as oggdec
// decodes it; the clip's length from the movie, the channel set 2D and looping with the movie, and the
// link undone when either side goes away.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Testing/MachineOverload.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{
const int kToneRate = AudioKitTest::kRate; // the mix's rate: each mixed frame is one of the movie's
// Within the kit's first read of the movie's sound (4096 frames) the mix sounds without a gap: the test
// does not wait for the reader thread between mixes. The last frame of a read waits for the next one,
// which it is interpolated towards.
const size_t kGaplessFrames = 4000;

class MovieSoundTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        SetGfxDevice(&m_Device);
        if (m_Loopback)
            RecordingAudioKit::ForceOutput(AudioKit::kOutputLoopback);
        StartManager();
        m_ClipObject = Object::Produce(ClassID(AudioClip));
    }
    void TearDown() override
    {
        m_Objects.reset();
        if (m_Texture != nullptr)
            DeleteObjectInternal(m_Texture);
        if (m_ClipObject != nullptr)
            DeleteObjectInternal(m_ClipObject);
        SetGfxDevice(nullptr);
        AudioTest::TearDown();
    }
    AudioClip& Clip() { return static_cast<AudioClip&>(*m_ClipObject); }

    static TheoraTestMovieOptions ToneMovie(int videoStreams)
    {
        TheoraTestMovieOptions options;
        options.streams = videoStreams;
        options.frames = 16;
        options.framesPerSecond = 8;
        options.durationComment = "DURATION=2";
        options.audioChannels = 2;
        options.audioRate = kToneRate;
        options.audioSeconds = 2.0;
        return options;
    }
    void LoadMovie(const std::vector<UInt8>& movie, bool loop)
    {
        m_Movie = movie;
        m_Texture = Object::Produce<MovieTexture>();
        m_Texture->Reset();
        m_Texture->SetMovieData(m_Movie);
        m_Texture->SetMovieAudioClip(&Clip());
        m_Texture->SetLoop(loop);
        m_Texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    AudioSource& PlayClipOnASource()
    {
        GameObject& gameObject = m_Objects->Make("speaker").GetGameObject();
        AddComponents(gameObject, {"AudioSource"});
        AudioSource& source = *gameObject.QueryComponent<AudioSource>();
        source.SetClip(&Clip());
        source.Play(0.0);
        Manager().Update();
        return source;
    }
    // Steps the movie and mixes until `frames` frames have sounded (at most four seconds of mix); the
    // mix from the first sounding frame on. The kit's reader thread takes the queued sound a moment
    // after the movie hands it over, so the steps wait briefly while nothing sounds yet.
    std::vector<float> MixMovieSound(size_t frames)
    {
        std::vector<float> mix;
        size_t start = std::string::npos;
        for (int step = 0; step < 400 && (start == std::string::npos || mix.size() / 2 < start + frames); ++step)
        {
            m_Time->Update();
            m_Texture->Update();
            const std::vector<float> block = Render(480);
            mix.insert(mix.end(), block.begin(), block.end());
            if (start == std::string::npos)
            {
                const size_t first = AudioKitTest::FirstSoundingFrame(mix);
                if (first < mix.size() / 2)
                    start = first;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        if (start == std::string::npos)
            return {};
        return std::vector<float>(mix.begin() + long(start * 2), mix.end());
    }
    std::vector<float> Render(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(Manager().GetSystem()->renderLoopback(out.data(), frames), AudioKit::kResultOK);
        return out;
    }

    bool m_Loopback = true; // else the no-sound output: no device opens
    RecordingGfxDevice m_Device;
    Object* m_ClipObject = nullptr;
    MovieTexture* m_Texture = nullptr;
    std::vector<UInt8> m_Movie;
    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};
} // namespace

TEST(MovieSoundSamples, FloatSamplesAreRoundedAndClampedTo16Bits)
{
    const struct
    {
        float sample;
        SInt16 pcm;
    } cases[] = {{0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {1.5f, 32767}, {-1.5f, -32768}, {0.5f, 16384},
                 {-0.5f, -16383}};
    for (const auto& c : cases)
        EXPECT_EQ(MovieSampleToPCM16(c.sample), c.pcm) << c.sample;
}

TEST_F(MovieSoundTest, TheClipTakesTheMoviesSoundAndASourceHearsTheTone)
{
    LoadMovie(MakeTheoraTestMovie(ToneMovie(1)), false);
    EXPECT_NE(Clip().GetMovie(), nullptr);
    EXPECT_TRUE(Clip().ReadyToPlay());
    EXPECT_EQ(Clip().GetFrequency(), kToneRate);
    EXPECT_EQ(Clip().GetChannelCount(), 2);
    EXPECT_FLOAT_EQ(Clip().GetLength(), 2.0f);
    EXPECT_EQ(Clip().GetSampleCount(), unsigned(kToneRate * 2 * 2));

    AudioSource& source = PlayClipOnASource();
    ASSERT_TRUE(source.IsPlaying());
    m_Texture->Play();
    const std::vector<float> heard = MixMovieSound(kGaplessFrames);
    ASSERT_GE(heard.size(), kGaplessFrames * 2) << "the movie's sound never reached the mixer";
    EXPECT_NEAR(AudioKitTest::PeakFrequency(heard, 0, 0, kGaplessFrames), 440.0, 2.0);
    EXPECT_NEAR(AudioKitTest::Rms(heard, 1, 0, kGaplessFrames), 0.5 / std::sqrt(2.0), 0.02)
        << "2D and at full level: the tone as encoded";
    EXPECT_TRUE(m_Texture->IsPlaying());

    // Pausing the movie pauses its source's channel; stopping empties the clip's queue.
    m_Texture->Pause();
    EXPECT_FALSE(source.IsPlaying());
    m_Texture->Stop();
    std::vector<UInt8> probe(16384);
    EXPECT_EQ(Clip().ReadQueuedAudioData(probe.data(), 1), AudioKit::kResultNotReady);
}

TEST_F(MovieSoundTest, TheChannelLoopsWithTheMovieAndPlays2D)
{
    LoadMovie(MakeTheoraTestMovie(ToneMovie(0)), true);
    EXPECT_EQ(m_Texture->GetDataWidth(), 16) << "sound only: the default size";
    AudioKit::Channel channel = PlayClipOnASource().GetChannel();
    unsigned mode = 0;
    ASSERT_EQ(channel.getMode(&mode), AudioKit::kResultOK);
    EXPECT_EQ(mode & (AudioKit::kModeLoopNormal | AudioKit::kModeLoopOff), unsigned(AudioKit::kModeLoopNormal));
    EXPECT_EQ(mode & (AudioKit::kMode2D | AudioKit::kMode3D), unsigned(AudioKit::kMode2D));
    m_Texture->SetLoop(false);
    ASSERT_EQ(channel.getMode(&mode), AudioKit::kResultOK);
    EXPECT_EQ(mode & (AudioKit::kModeLoopNormal | AudioKit::kModeLoopOff), unsigned(AudioKit::kModeLoopOff));
}

TEST_F(MovieSoundTest, ThePCMIsWithinOneOfOggdec)
{
    if (!AudioKitTest::HaveTool("oggdec"))
        GTEST_SKIP() << "oggdec is needed (build.sh installs vorbis-tools)";
    LoadMovie(MakeTheoraTestMovie(ToneMovie(0)), false);
    AudioKitTest::ToolFolder folder;
    std::ofstream(folder.Path("movie.ogg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(m_Movie.data()), std::streamsize(m_Movie.size()));
    ASSERT_TRUE(folder.Run("oggdec -Q -R -b 16 -e 0 -s 1 -o movie.raw movie.ogg"));
    std::ifstream raw(folder.Path("movie.raw"), std::ios::binary);
    std::vector<SInt16> reference(size_t(kToneRate) * 2);
    raw.read(reinterpret_cast<char*>(reference.data()), std::streamsize(reference.size() * sizeof(SInt16)));
    ASSERT_EQ(size_t(raw.gcount()), reference.size() * sizeof(SInt16));

    PlayClipOnASource();
    m_Texture->Play();
    const size_t frames = kGaplessFrames;
    const std::vector<float> heard = MixMovieSound(frames);
    ASSERT_GE(heard.size(), frames * 2);
    // The tone starts at zero: the first sounding frame is the first or second of the movie's.
    const size_t offset = reference[0] == 0 && reference[1] == 0 ? 1 : 0;
    int worst = 0;
    for (size_t i = 0; i < frames * 2; ++i)
        worst = std::max(worst, std::abs(int(std::lround(heard[i] * 32768.0f)) - reference[offset * 2 + i]));
    EXPECT_LE(worst, 1);
}

TEST_F(MovieSoundTest, ThreeChannelsFillTheBufferAsFarAsWholeFramesGo)
{
    // 16,384 bytes hold no whole number of 3-channel frames: the buffer is full one sample short.
    TheoraTestMovieOptions options = ToneMovie(0);
    options.audioChannels = 3;
    LoadMovie(MakeTheoraTestMovie(options), false);
    PlayClipOnASource();
    m_Texture->Play();
    const std::vector<float> heard = MixMovieSound(2000);
    ASSERT_GE(heard.size(), size_t(2000) * 2);
    EXPECT_NEAR(AudioKitTest::PeakFrequency(heard, 0, 0, 2000), 440.0, 5.0);
}

TEST_F(MovieSoundTest, TheLinkIsUndoneWhenEitherSideGoesAway)
{
    LoadMovie(MakeTheoraTestMovie(ToneMovie(0)), false);
    ASSERT_NE(Clip().GetMovie(), nullptr);
    DeleteObjectInternal(m_Texture);
    m_Texture = nullptr;
    EXPECT_EQ(Clip().GetMovie(), nullptr);

    LoadMovie(MakeTheoraTestMovie(ToneMovie(0)), false);
    DeleteObjectInternal(m_ClipObject);
    m_ClipObject = nullptr;
    m_Texture->Play();
    m_Texture->Update(); // the movie no longer reaches the clip
    m_Texture->Stop();
}

// Data the decoder refuses never binds the clip, so the clip does not tell the movie when it goes: the
// movie must not reach it afterwards (a damaged data file's movie and clip in the scene's teardown).
TEST_F(MovieSoundTest, AClipNeverBoundCanGoBeforeItsMovie)
{
    std::vector<UInt8> refused = MakeTheoraTestMovie(ToneMovie(1));
    for (size_t i = 0; i < refused.size(); i += 7)
        refused[i] ^= 0x5A;
    {
        MoviePlayback playback;
        playback.SetAudioClip(&Clip());
        EXPECT_FALSE(playback.LoadMovieData(refused.data(), refused.size()));
        ASSERT_EQ(Clip().GetMovie(), nullptr);
        EXPECT_EQ(playback.GetAudioClip(), &Clip());
        DeleteObjectInternal(m_ClipObject);
        m_ClipObject = nullptr;
        EXPECT_EQ(playback.GetAudioClip(), nullptr);
        playback.Stop();
    } // the movie lets go of no clip
}

namespace
{
class MovieWithoutSoundDeviceTest : public MovieSoundTest
{
protected:
    MovieWithoutSoundDeviceTest() { m_Loopback = false; }
};
} // namespace

// Without a sound device the movie's sound plays on the no-sound output, which takes it in real time:
// the movie keeps to the wall clock, also after a stall between loading and playing (a level load).
// Ten red pictures, then ten blue, at 10 a second over 2 s of sound; a picture is due at its end time.
TEST_F(MovieWithoutSoundDeviceTest, PicturesShowOnTimeAndTheMovieEndsWithItsSound)
{
    TheoraTestMovieOptions options;
    options.width = 32;
    options.height = 32;
    options.frames = 20;
    options.framesPerSecond = 10;
    options.redPictures = 10;
    options.durationComment = "DURATION=2";
    options.audioChannels = 1;
    options.audioRate = 48000;
    options.audioSeconds = 2.0;
    const std::vector<UInt8> movie = MakeTheoraTestMovie(options);
    m_Time->SetCaptureFramerate(0);
    for (const int stallMs : {0, 1000})
    {
        SCOPED_TRACE(stallMs);
        LoadMovie(movie, false);
        PlayClipOnASource();
        std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
        m_Texture->Play();
        const auto start = std::chrono::steady_clock::now();
        const auto seconds = [&start]
        { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        double blueAt = -1.0, stoppedAt = -1.0;
        while (seconds() < 3.0 && stoppedAt < 0.0)
        {
            m_Time->Update();
            Manager().Update();
            UpdateVideoTextures();
            const UInt8* pixel = m_Texture->GetFrameBuffer(); // ARGB
            if (blueAt < 0.0 && m_Texture->DidUpdateThisFrame() && pixel[3] > 200 && pixel[1] < 50)
                blueAt = seconds();
            if (!m_Texture->IsPlaying())
                stoppedAt = seconds();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        EXPECT_NEAR(blueAt, 1.0, 0.2 * MachineOverload()) << "picture 10, the first blue one";
        EXPECT_NEAR(stoppedAt, 2.0, 0.3 * MachineOverload()) << "the movie ends with its 2 s of sound";
        m_Objects = std::make_unique<ScopedGameObjects>();
        DestroyObjectHighLevel(m_Texture, true);
        m_Texture = nullptr;
    }
}
