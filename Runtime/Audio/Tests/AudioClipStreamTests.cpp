// Streams of a clip: the sound type a download's URL gives, with the refusals it logs, and the PCM
// queue a movie's decoder fills.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipStreamType.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"

#include <numeric>
#include <vector>

// Checks how a clip gets sound that is not stored in it: a type worked out from a download's URL,
// and bytes pushed into a queue. The type cases run a table of URLs through the extension, type
// and support helpers, then check the resolver that answers 0 and logs one line for each refusal.
// The queue case works on a single clip with no manager started. Its steps build on each other,
// because each expected result depends on how many bytes the earlier calls left queued.
TEST(AudioClipStreamType, TheURLsExtensionGivesTheType)
{
    struct Case
    {
        const char* url;
        // Expected in lower case and without the dot. A query string stays part of it, which is
        // why "ogg?x=1" matches no type.
        const char* extension;
        int type;
        // Kept apart from the type because MPEG is recognised and still not supported.
        bool supported;
    };
    const Case cases[] = {
        {"http://127.0.0.1/music/song.ogg", "ogg", AudioKit::kSoundTypeOggVorbis, true},
        {"http://host/a.WAV", "wav", AudioKit::kSoundTypeWAV, true},
        {"http://host/a.Mp3", "mp3", AudioKit::kSoundTypeMPEG, false},
        {"http://host/a.mp2", "mp2", AudioKit::kSoundTypeMPEG, false},
        {"http://host/a.it", "it", AudioKit::kSoundTypeIT, true},
        {"http://host/a.xm", "xm", AudioKit::kSoundTypeXM, true},
        {"http://host/a.s3m", "s3m", AudioKit::kSoundTypeS3M, true},
        {"http://host/a.mod", "mod", AudioKit::kSoundTypeMOD, true},
        {"http://host/a.ogg?x=1", "ogg?x=1", AudioKit::kSoundTypeUnknown, false},
        {"http://host.example/song", "", AudioKit::kSoundTypeUnknown, false}, // the '.' is before a '/'
        {"song", "", AudioKit::kSoundTypeUnknown, false},
        {"http://host/a.flac", "flac", AudioKit::kSoundTypeUnknown, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const std::string extension = GetURLExtension(c.url);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(GetStreamTypeFromExtension(extension), c.type);
        EXPECT_EQ(IsSupportedStreamType(extension), c.supported);
    }
}

TEST(AudioClipStreamType, UnknownAndMPEGDownloadsAreRefusedWithTheirTexts)
{
    ScopedLogCatcher log;
    EXPECT_EQ(ResolveDownloadStreamType("http://host/Song.MP3", 0), 0);
    EXPECT_TRUE(log.Contains("Streaming of 'mp3' on this platform is not supported"));
    EXPECT_EQ(ResolveDownloadStreamType("http://host/a.ogg?x=1", 0), 0);
    EXPECT_TRUE(log.Contains("Unable to determine the audio type from the URL (http://host/a.ogg?x=1) . "
                             "Please specify the type."));
    EXPECT_EQ(log.Count(), 2u);

    // A type given wins over the extension.
    EXPECT_EQ(ResolveDownloadStreamType("http://host/a.ogg?x=1", AudioKit::kSoundTypeOggVorbis),
              AudioKit::kSoundTypeOggVorbis);
    // The given type also wins when it leads to a refusal: the .ogg URL alone would resolve, but
    // MPEG is turned down and logs the third line.
    EXPECT_EQ(ResolveDownloadStreamType("http://host/a.ogg", AudioKit::kSoundTypeMPEG), 0);
    EXPECT_EQ(log.Count(), 3u);
}

TEST_F(AudioTest, TheMovieQueueHoldsAtMost65535BytesAndHandsOutWholeReads)
{
    ScopedObject object(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*object);
    std::vector<UInt8> bytes(65535);
    std::iota(bytes.begin(), bytes.end(), UInt8(0));
    EXPECT_TRUE(clip.QueueAudioData(bytes.data(), 65534));
    // With 65,534 bytes queued, two more would make 65,536. The call is refused whole, and the
    // single byte accepted next shows that nothing of it was kept.
    EXPECT_FALSE(clip.QueueAudioData(bytes.data(), 2));
    EXPECT_TRUE(clip.QueueAudioData(bytes.data() + 65534, 1));
    EXPECT_FALSE(clip.QueueAudioData(bytes.data(), 1));

    std::vector<UInt8> read(40000, 0xEE);
    EXPECT_EQ(clip.ReadQueuedAudioData(read.data(), 40000), AudioKit::kResultOK);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin()));
    // 25,535 bytes are left at the front: a larger read waits and takes nothing.
    EXPECT_EQ(clip.ReadQueuedAudioData(read.data(), 25536), AudioKit::kResultNotReady);
    EXPECT_EQ(clip.ReadQueuedAudioData(read.data(), 25535), AudioKit::kResultOK);
    // The pattern wraps every 256 bytes, so the second read starts at value 64 (40000 % 256). A
    // read that began again at the front would give 0.
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 25535, bytes.begin() + 40000));

    EXPECT_TRUE(clip.QueueAudioData(bytes.data(), 10));
    clip.ClearQueue();
    EXPECT_EQ(clip.ReadQueuedAudioData(read.data(), 1), AudioKit::kResultNotReady);
    // A full 65,535 bytes fit only if ClearQueue dropped the ten queued before it.
    EXPECT_TRUE(clip.QueueAudioData(bytes.data(), 65535));
}
