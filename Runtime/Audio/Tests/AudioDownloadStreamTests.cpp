// The file callbacks of a clip streamed from a download, over a download whose received bytes and
// progress the test sets, and clips bound to such downloads.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownloadStream.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Network/WWW.h"

#include <numeric>
#include <vector>

namespace
{
// Tests clips fed by a download without using a network. A fake download gives out whatever bytes,
// progress and URL the test has set, so a half-finished transfer can be held still and examined.
// The first tests call the open, read, seek and close callbacks directly, and the later ones bind
// a clip to the download and let the kit call them. Both sides share the download's owner clip,
// its reference count and its lock count, which the tests check to see that everything taken is
// given back.
class PartialDownload : public WWW
{
public:
    PartialDownload() : WWW(false, 0, 0) {}
    ~PartialDownload() override = default;

    std::vector<UInt8> m_Received;
    float m_Progress = 0.0f;

    // Partial and complete data are the same buffer here; only m_Progress tells whether the
    // download has finished.
    const UInt8* GetData() override { return m_Received.data(); }
    const UInt8* GetPartialData() override { return m_Received.data(); }
    size_t GetSize() override { return m_Received.size(); }
    size_t GetPartialSize() override { return m_Received.size(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override { ++m_Locks; }
    void UnlockPartialData() override { --m_Locks; }
    void Cancel() override {}
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return 1.0f; }
    EngineString GetError() override { return EngineString(); }
    const char* GetUrl() override { return m_Url; }
    void BlockUntilDone() override {}
    int GetType() override { return kWWWTypeTransfer; }
    bool IsDownloadingDone() override { return m_Progress >= 1.0f; }

    int m_Locks = 0; // held locks; 0 after every callback
    const char* m_Url = "http://127.0.0.1/tone.ogg";
    // Starts at 1 for the creator. The tests keep their downloads on the stack and never release
    // that one, so a clip may only give back what it took.
    int References() const { return m_RefCount; }
};

// The callbacks get the download's address where a file name would go. The cast to WWW comes
// first, so that the address is the one of the base object they work with.
const char* AsName(PartialDownload& download)
{
    return reinterpret_cast<const char*>(static_cast<WWW*>(&download));
}
} // namespace

TEST_F(AudioTest, ADownloadStreamReadsWhatHasArrivedAndEstimatesTheRest)
{
    PartialDownload download;
    unsigned size = 0;
    void* handle = nullptr;
    EXPECT_EQ(AudioDownloadOpen(nullptr, &size, &handle, nullptr), AudioKit::kResultInvalidParam);
    // Nothing has arrived yet, so there is no size to estimate and the open has to be tried again
    // later.
    EXPECT_EQ(AudioDownloadOpen(AsName(download), &size, &handle, nullptr), AudioKit::kResultNotReady);
    EXPECT_EQ(download.m_Locks, 0);

    download.m_Received.resize(1000);
    std::iota(download.m_Received.begin(), download.m_Received.end(), UInt8(0));
    download.m_Progress = 0.5f;
    ASSERT_EQ(AudioDownloadOpen(AsName(download), &size, &handle, nullptr), AudioKit::kResultOK);
    // 1000 bytes at a progress of 0.5 give an estimate of 1000 / 0.5 = 2000.
    EXPECT_EQ(size, 2000u);

    std::vector<UInt8> buffer(600);
    unsigned read = 0;
    EXPECT_EQ(AudioDownloadRead(handle, buffer.data(), 600, &read, nullptr), AudioKit::kResultOK);
    EXPECT_EQ(read, 600u);
    // Only 400 of the 1000 bytes are left. The read hands them out and reports the end of the
    // file, although the download is only half done.
    EXPECT_EQ(AudioDownloadRead(handle, buffer.data(), 600, &read, nullptr), AudioKit::kResultFileEOF);
    EXPECT_EQ(read, 400u);
    // The second read goes on at byte 600, whose value in the pattern is 600 % 256 = 88.
    EXPECT_EQ(buffer[0], UInt8(600 % 256));
    EXPECT_EQ(download.m_Locks, 0);

    // A clip that waits for the whole file seeks within the estimate; one playing as it arrives does not.
    EXPECT_EQ(AudioDownloadSeek(handle, 2001, nullptr), AudioKit::kResultFileCouldNotSeek);
    // 1500 lies inside the estimate but beyond the 1000 bytes received. The seek succeeds, and the
    // read after it has to wait.
    EXPECT_EQ(AudioDownloadSeek(handle, 1500, nullptr), AudioKit::kResultOK);
    EXPECT_EQ(AudioDownloadRead(handle, buffer.data(), 10, &read, nullptr), AudioKit::kResultNotReady);
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    clip.SetStreamWhileDownloading(true);
    // The seek callback finds the setting through the download's owner, so the clip takes effect
    // only once it is set here.
    download.SetOwnerClip(&clip);
    // Even the start is refused: a clip playing as the bytes arrive cannot go back.
    EXPECT_EQ(AudioDownloadSeek(handle, 0, nullptr), AudioKit::kResultFileCouldNotSeek);
    // The clip was declared after the download and is destroyed first, so the download must not go
    // on pointing to it.
    download.SetOwnerClip(nullptr);

    EXPECT_EQ(AudioDownloadRead(nullptr, buffer.data(), 10, &read, nullptr), AudioKit::kResultInvalidParam);
    EXPECT_EQ(AudioDownloadSeek(nullptr, 0, nullptr), AudioKit::kResultInvalidParam);
    EXPECT_EQ(AudioDownloadClose(nullptr, nullptr), AudioKit::kResultInvalidParam);
    EXPECT_EQ(AudioDownloadClose(handle, nullptr), AudioKit::kResultOK);
}

TEST_F(AudioTest, ADownloadWithoutProgressEstimatesWhatHasArrived)
{
    PartialDownload download;
    download.m_Received.resize(300);
    unsigned size = 0;
    void* handle = nullptr;
    ASSERT_EQ(AudioDownloadOpen(AsName(download), &size, &handle, nullptr), AudioKit::kResultOK);
    // Progress is still 0, which cannot be divided by, so the size is just the 300 bytes received.
    EXPECT_EQ(size, 300u);
    EXPECT_EQ(AudioDownloadClose(handle, nullptr), AudioKit::kResultOK);
}

// A clip waiting for the whole file has no sound while the bytes arrive, and becomes ready to play once
// they are all there; it holds the download (owner and one reference) until it goes.
TEST_F(AudioTest, AClipOnADownloadIsReadyToPlayOnceTheFileHasArrived)
{
    StartManager();
    const std::vector<uint8_t> wav = AudioKitTest::MakeWav(AudioKitTest::Sine(1000, 0.1), 1, 48000, 16);
    PartialDownload download;
    download.m_Url = "http://127.0.0.1/tone.wav";
    download.m_Received.assign(wav.begin(), wav.begin() + long(wav.size() / 2));
    download.m_Progress = 0.5f;
    {
        ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
        AudioClip& clip = static_cast<AudioClip&>(*clipObject);
        ASSERT_TRUE(clip.InitStream(&download, nullptr, false, 0));
        EXPECT_EQ(download.GetOwnerClip(), &clip);
        // One reference is the test's own and one the clip's.
        EXPECT_EQ(download.References(), 2);
        EXPECT_EQ(clip.GetType(), AudioKit::kSoundTypeWAV);
        EXPECT_FALSE(clip.ReadyToPlay());
        EXPECT_FALSE(clip.IsLoaded());

        download.m_Received = std::vector<UInt8>(wav.begin(), wav.end());
        download.m_Progress = 1.0f;
        // Nothing runs between the arrival of the bytes and this call, so asking whether the clip
        // is ready is what makes its sound.
        EXPECT_TRUE(clip.ReadyToPlay());
        EXPECT_TRUE(SoundIsSetNotToLoop(clip.GetSound()));
        EXPECT_EQ(clip.GetSampleCount(), 4800u);
        EXPECT_EQ(clip.GetFrequency(), 48000);
        bool paused = false;
        EXPECT_EQ(clip.CreateChannel().getPaused(&paused), AudioKit::kResultOK);
        EXPECT_EQ(download.m_Locks, 0);
    }
    // The clip is gone at the end of the block, and has cleared the owner and given back its
    // reference.
    EXPECT_EQ(download.GetOwnerClip(), nullptr);
    EXPECT_EQ(download.References(), 1);
}

// Streamed as it arrives: a sound at once, and each play makes a new one that reads from the start.
TEST_F(AudioTest, AClipStreamingWhileDownloadingPlaysANewSoundEachTime)
{
    StartManager();
    const std::vector<uint8_t> wav = AudioKitTest::MakeWav(AudioKitTest::Sine(1000, 0.1), 1, 48000, 16);
    PartialDownload download;
    download.m_Url = "http://127.0.0.1/tone.wav";
    download.m_Received.assign(wav.begin(), wav.end());
    // All the bytes are there, but the download counts as unfinished, so the clip has to start
    // without waiting for its end.
    download.m_Progress = 0.5f;
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    ASSERT_TRUE(clip.InitStream(&download, nullptr, true, 0));
    EXPECT_TRUE(clip.ReadyToPlay());
    // InitStream made this sound; asking ReadyToPlay added none.
    EXPECT_EQ(RecordingAudioKit::CountOf("System::createSound"), 1);
    bool paused = false;
    EXPECT_EQ(clip.CreateChannel().getPaused(&paused), AudioKit::kResultOK);
    // The play made a second sound. In this mode a seek back to the start is refused, so a used
    // sound could not be played again.
    EXPECT_EQ(RecordingAudioKit::CountOf("System::createSound"), 2);
    // These sounds are not kept among the stream instances, which are there for idle ones to be
    // used again.
    EXPECT_EQ(clip.GetStreamInstanceCount(), 0u);
}

// A download whose type cannot be told or streamed is refused and left alone.
TEST_F(AudioTest, AClipRefusesADownloadOfAnUnknownOrMPEGType)
{
    StartManager();
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    // The first URL has no extension at all; the second has a known type that is not supported.
    // Both must end the same way.
    for (const char* url : {"http://127.0.0.1/song", "http://127.0.0.1/Song.MP3"})
    {
        PartialDownload download;
        download.m_Url = url;
        ScopedLogCatcher log;
        EXPECT_FALSE(clip.InitStream(&download, nullptr, false, 0)) << url;
        EXPECT_EQ(download.GetOwnerClip(), nullptr);
        EXPECT_EQ(download.References(), 1);
        EXPECT_EQ(clip.GetDownload(), nullptr);
        // With no download bound there is nothing to wait for, so the clip counts as ready.
        EXPECT_TRUE(clip.ReadyToPlay());
    }
}
