// The audio clip: the WAV header old raw data gets, the Ogg channel probe, sounds made from the
// stored bytes, the stream instances of a streamed clip, and the stored form.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClipFormat.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cstring>

namespace
{
// Tests the audio clip from its format helpers up to its life in a running manager. The helper
// tests compare header bytes, probe results and mode flags with worked values, and need no
// manager. The others give a clip bytes or a finished sound, then check what it reads back, which
// bytes it keeps and how its channels behave. Whether the manager runs matters: with it a clip
// turns its bytes into a sound at once, without it the bytes stay in the clip and can be stored.
// The last part writes a version 2 layout with a stand-alone class and reads it back as an
// AudioClip.
uint32_t ReadLE(const dynamic_array<UInt8>& bytes, size_t offset, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t(bytes[offset + i]) << (8 * i);
    return value;
}

// A tenth of a second at 48 kHz is 4800 values. With two channels the same values are shared
// between left and right, so there are half as many frames.
std::vector<uint8_t> ToneWav(int channels = 1, int rate = 48000)
{
    return AudioKitTest::MakeWav(AudioKitTest::Sine(1000.0, 0.1, 0.5, rate), channels, rate, 16);
}

// An Ogg page holding a Vorbis identification header that names `channels`.
std::vector<UInt8> OggIdentificationPage(int channels)
{
    // 27 bytes of page header, one segment table byte and a 30-byte packet make 58. The checksum
    // stays zero, so the probe has to accept a page without verifying it.
    std::vector<UInt8> page(58, 0);
    std::memcpy(page.data(), "OggS", 4);
    page[5] = 0x2; // beginning of stream
    page[26] = 1;  // one segment
    // The one entry of the segment table: the packet is 30 bytes long.
    page[27] = 30;
    // Packet type 1 marks the identification header; the codec name follows it.
    page[28] = 1;
    std::memcpy(page.data() + 29, "vorbis", 6);
    // The packet starts at 28; one type byte, six of name and four of version put the channel
    // count at 39.
    page[39] = UInt8(channels);
    return page;
}
} // namespace

TEST(AudioClipFormat, WavHeaderMatchesItsSampleSize)
{
    struct Case
    {
        int channels, rate, bits;
        // Both follow from the first three: 22050 Hz, 2 channels and 16 bits give a block of 2 * 2
        // = 4 bytes and 22050 * 4 = 88200 bytes a second.
        uint32_t byteRate, blockAlign;
    };
    const Case cases[] = {
        {1, 44100, 16, 88200, 2},
        {2, 22050, 16, 88200, 4},
        {2, 22050, 8, 44100, 2},
        {1, 11025, 8, 11025, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        const dynamic_array<UInt8> header = MakeWavHeader(c.channels, c.rate, c.bits, 1000);
        ASSERT_EQ(header.size(), 44u);
        EXPECT_EQ(std::memcmp(header.data(), "RIFF", 4), 0);
        // The RIFF size leaves out its own first 8 bytes: 1000 bytes of data + 44 of header - 8 =
        // 1036.
        EXPECT_EQ(ReadLE(header, 4, 4), 1036u);
        EXPECT_EQ(std::memcmp(header.data() + 8, "WAVEfmt ", 8), 0);
        // A plain PCM format chunk has 16 bytes, and format tag 1 in the next check means PCM.
        EXPECT_EQ(ReadLE(header, 16, 4), 16u);
        EXPECT_EQ(ReadLE(header, 20, 2), 1u);
        EXPECT_EQ(ReadLE(header, 22, 2), uint32_t(c.channels));
        EXPECT_EQ(ReadLE(header, 24, 4), uint32_t(c.rate));
        EXPECT_EQ(ReadLE(header, 28, 4), c.byteRate);
        EXPECT_EQ(ReadLE(header, 32, 2), c.blockAlign);
        EXPECT_EQ(ReadLE(header, 34, 2), uint32_t(c.bits));
        EXPECT_EQ(std::memcmp(header.data() + 36, "data", 4), 0);
        EXPECT_EQ(ReadLE(header, 40, 4), 1000u);
    }
}

TEST(AudioClipFormat, OggProbeReadsTheChannelCountOfAnIdentificationPage)
{
    EXPECT_EQ(ProbeOggChannelCount(OggIdentificationPage(2).data(), 58), 2);
    EXPECT_EQ(ProbeOggChannelCount(OggIdentificationPage(6).data(), 58), 6);
    // 39 bytes end just before the channel count at offset 39, so one byte more would be needed.
    EXPECT_EQ(ProbeOggChannelCount(OggIdentificationPage(1).data(), 39), 0); // too short
    EXPECT_EQ(ProbeOggChannelCount(nullptr, 0), 0);
    struct Damage
    {
        size_t offset;
        UInt8 value;
    };
    // Each entry spoils one byte of a good page. The three at offset 5 show that the flags must be
    // exactly 0x2: no start flag, a start flag with "continued", and a start flag with "end of
    // stream" are all turned down.
    const Damage damages[] = {{0, 'X'}, {4, 1}, {5, 0}, {5, 0x3}, {5, 0x6}, {28, 3}, {29, 'V'}};
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.offset);
        std::vector<UInt8> page = OggIdentificationPage(2);
        page[d.offset] = d.value;
        EXPECT_EQ(ProbeOggChannelCount(page.data(), page.size()), 0);
    }
}

TEST(AudioClipFormat, OldFormatIndicesMapToFormatTypeAndChannels)
{
    OldAudioFormat old = {};
    ASSERT_TRUE(ConvertOldAudioFormat(2, old));
    EXPECT_EQ(old.format, AudioKit::kFormatPCM16);
    EXPECT_EQ(old.type, AudioKit::kSoundTypeRaw);
    EXPECT_EQ(old.channels, 1);
    // The same struct is filled again, so a conversion has to overwrite what the one before left:
    // 16-bit mono becomes 8-bit stereo here.
    ASSERT_TRUE(ConvertOldAudioFormat(3, old));
    EXPECT_EQ(old.bitsPerSample, 8);
    EXPECT_EQ(old.channels, 2);
    ASSERT_TRUE(ConvertOldAudioFormat(5, old));
    EXPECT_EQ(old.type, AudioKit::kSoundTypeOggVorbis);
    // 6 is the first index past the known ones and -1 the first below zero; both must fail instead
    // of reaching outside the table of formats.
    EXPECT_FALSE(ConvertOldAudioFormat(6, old));
    EXPECT_FALSE(ConvertOldAudioFormat(-1, old));
}

TEST(AudioClipFormat, ModeFollowsTheOriginAndStreamSetting)
{
    using namespace AudioKit;
    // The flags every case shares, whatever the origin; each expectation adds only what its
    // arguments change.
    const unsigned base = kModeLoopNormal | kModeSoftware | kModeMPEGSearch | kMode3DCustomRolloff;
    EXPECT_EQ(ComputeAudioClipMode(kClipFromMemory, true, 0, kSoundTypeWAV, false),
              base | kMode3D | kModeOpenMemory);
    // This case and the next differ only in the type: with the same setting a WAV stays a
    // compressed sample in memory, while Ogg Vorbis becomes a stream.
    EXPECT_EQ(ComputeAudioClipMode(kClipFromMemory, false, 1, kSoundTypeWAV, false),
              base | kMode2D | kModeOpenMemory | kModeCreateCompressedSample);
    EXPECT_EQ(ComputeAudioClipMode(kClipFromMemory, false, 1, kSoundTypeOggVorbis, false),
              base | kMode2D | kModeOpenMemory | kModeCreateStream);
    // Of the cases here, only this streamed XM file expects kModeAccurateTime.
    EXPECT_EQ(ComputeAudioClipMode(kClipFromStreamingFile, true, 2, kSoundTypeXM, false),
              base | kMode3D | kModeCreateStream | kModeAccurateTime);
    // The script clip passes true last and gets kModeOpenUser beside the stream flag. The download
    // case below passes false and gets the stream flag without it.
    EXPECT_EQ(ComputeAudioClipMode(kClipFromScript, true, 0, 0, true),
              base | kMode3D | kModeOpenUser | kModeCreateStream);
    EXPECT_EQ(ComputeAudioClipMode(kClipFromDownloadOrMovie, true, 0, 0, false),
              base | kMode3D | kModeCreateStream);
}

TEST_F(AudioTest, AClipDecodedOnLoadReadsItsFormatAndDropsItsBytes)
{
    // The manager has to run before InitWithData, since the sound is made inside that call.
    StartManager();
    ScopedObject object(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*object);
    const std::vector<uint8_t> wav = ToneWav(2, 44100);
    // Type and format are given as 0, so the values checked below come from the decoded sound and
    // not from the arguments.
    ASSERT_TRUE(clip.InitWithData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, 0, 0));
    EXPECT_TRUE(clip.IsLoaded());
    EXPECT_EQ(clip.GetType(), AudioKit::kSoundTypeWAV);
    EXPECT_EQ(clip.GetFormat(), AudioKit::kFormatPCM16);
    EXPECT_EQ(clip.GetChannelCount(), 2);
    EXPECT_EQ(clip.GetBitsPerSample(), 16);
    EXPECT_EQ(clip.GetFrequency(), 44100);
    EXPECT_FALSE(clip.Is3D());
    EXPECT_EQ(clip.GetSampleCount(), 2205u); // the tone's 4410 values as stereo frames
    // 2205 frames at 44100 Hz last 0.05 seconds: half the tone's length, as its values are split
    // over two channels.
    EXPECT_NEAR(clip.GetLength(), 0.05f, 0.001f);
    EXPECT_TRUE(clip.GetAudioData().empty());
    EXPECT_TRUE(SoundIsSetNotToLoop(clip.GetSound()));
    bool paused = false;
    // A new channel comes back paused, so nothing is heard until the caller unpauses it.
    AudioKit::Channel channel = clip.CreateChannel();
    ASSERT_EQ(channel.getPaused(&paused), AudioKit::kResultOK);
    EXPECT_TRUE(paused);
}

TEST_F(AudioTest, AClipTakesASoundMadeElsewhereAndReadsItsFormat)
{
    StartManager();
    ScopedObject object(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*object);
    const std::vector<uint8_t> wav = ToneWav(1, 22050);
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // A pointer to memory carries no size, so the kit has to be told how many bytes the WAV has.
    info.length = unsigned(wav.size());
    AudioKit::Sound* sound = Manager().CreateSound(reinterpret_cast<const char*>(wav.data()),
                                                   AudioKit::kModeOpenMemory | AudioKit::kMode3D, &info);
    ASSERT_NE(sound, nullptr);

    ASSERT_TRUE(clip.InitWithSound(sound));
    EXPECT_TRUE(clip.IsLoaded());
    EXPECT_EQ(clip.GetSound(), sound);
    EXPECT_EQ(clip.GetType(), AudioKit::kSoundTypeWAV);
    EXPECT_EQ(clip.GetFormat(), AudioKit::kFormatPCM16);
    EXPECT_EQ(clip.GetChannelCount(), 1);
    EXPECT_EQ(clip.GetFrequency(), 22050);
    // Taken from the kMode3D flag the sound was made with; the clip itself was told nothing about
    // 3D.
    EXPECT_TRUE(clip.Is3D());
    void* userData = nullptr;
    ASSERT_EQ(sound->getUserData(&userData), AudioKit::kResultOK);
    // The user data leads from a sound back to its clip, so taking over a sound made elsewhere has
    // to set it.
    EXPECT_EQ(userData, &clip);
    bool paused = false;
    AudioKit::Channel channel = clip.CreateChannel();
    ASSERT_EQ(channel.getPaused(&paused), AudioKit::kResultOK);
    EXPECT_TRUE(paused);

    // No sound: the clip lets go of the one it had and plays nothing.
    EXPECT_FALSE(clip.InitWithSound(nullptr));
    EXPECT_EQ(clip.GetSound(), nullptr);
    // Without a sound CreateChannel still returns a Channel object. It refers to nothing, so calls
    // on it answer with an invalid handle.
    EXPECT_EQ(clip.CreateChannel().getPaused(&paused), AudioKit::kResultInvalidHandle);
}

TEST_F(AudioTest, CutDataLeavesTheClipUnloadedWithTheKitsError)
{
    StartManager();
    ScopedObject object(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*object);
    std::vector<uint8_t> wav = ToneWav();
    // Thirty bytes are less than a plain WAV's 44-byte header. The data still begins as a WAV,
    // which is why the error below is kResultFileBad and not the kResultFormat of unknown bytes.
    wav.resize(30);
    EXPECT_FALSE(clip.InitWithData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, 0, 0));
    EXPECT_FALSE(clip.IsLoaded());
    EXPECT_EQ(Manager().GetLastError(), AudioKit::kResultFileBad);
    bool paused = false;
    EXPECT_EQ(clip.CreateChannel().getPaused(&paused), AudioKit::kResultInvalidHandle);
}

// A damaged file's clip may store a type and a format that are no sound type or format, beside bytes
// that are no sound either: the clip stays unloaded with the kit's error, as with a known type (the
// undefined-behaviour sanitizer caught the conversion of the stored numbers).
TEST_F(AudioTest, AStoredTypeAndFormatOutOfRangeAreNoSoundTypeAndFormat)
{
    StartManager();
    ScopedObject object(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*object);
    const std::vector<uint8_t> bytes(64, 0x5A);
    EXPECT_FALSE(clip.InitWithData(bytes.data(), bytes.size(), false, false, AudioClip::kDecompressOnLoad,
                                   1701736276, -7));
    EXPECT_FALSE(clip.IsLoaded());
    // These bytes match no format at all, unlike the cut WAV above, and the stored type must not
    // change that answer.
    EXPECT_EQ(Manager().GetLastError(), AudioKit::kResultFormat);
}

TEST_F(AudioTest, AStreamedClipKeepsOneSoundPerPlayerAndReusesAnIdleOne)
{
    StartManager();
    ScopedObject object(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*object);
    const std::vector<uint8_t> wav = ToneWav();
    // Kept compressed, a stored Ogg type streams; the kit reads the bytes by their content.
    ASSERT_TRUE(clip.InitWithData(wav.data(), wav.size(), true, false, AudioClip::kCompressedInMemory,
                                  AudioKit::kSoundTypeOggVorbis, 0));
    EXPECT_FALSE(clip.GetAudioData().empty()); // a stream reads the clip's bytes as it plays
    // InitWithData already made one instance. The first channel below takes it, so three channels
    // bring the count to three and not four.
    EXPECT_EQ(clip.GetStreamInstanceCount(), 1u);

    // All three are still paused, but a channel that waits to start holds its sound, so none of
    // them may be shared.
    AudioKit::Channel channels[3] = {clip.CreateChannel(), clip.CreateChannel(), clip.CreateChannel()};
    EXPECT_EQ(clip.GetStreamInstanceCount(), 3u);
    AudioKit::Sound* sounds[3] = {};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(channels[i].getCurrentSound(&sounds[i]), AudioKit::kResultOK);
    EXPECT_NE(sounds[0], sounds[1]);
    EXPECT_NE(sounds[1], sounds[2]);

    // The players start; then one ends.
    for (AudioKit::Channel& channel : channels)
        channel.setPaused(false);
    channels[1].stop();
    AudioKit::Channel fourth = clip.CreateChannel();
    AudioKit::Sound* reused = nullptr;
    ASSERT_EQ(fourth.getCurrentSound(&reused), AudioKit::kResultOK);
    // Stopping the second channel left its sound idle. The fourth player takes that one, and the
    // count stays at three.
    EXPECT_EQ(reused, sounds[1]);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 3u);
}

TEST_F(AudioTest, ClipStoredFormRoundTrips)
{
    ScopedObject object(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*object);
    const std::vector<uint8_t> wav = ToneWav();
    // No manager started: the bytes stay in the clip.
    clip.InitWithData(wav.data(), wav.size(), false, true, AudioClip::kCompressedInMemory,
                      AudioKit::kSoundTypeWAV, AudioKit::kFormatPCM16);
    TypeTree tree;
    GenerateTypeTree(clip, tree);
    // The version of the current layout. The reader tells older data by a lower number, such as
    // the 2 of OldAudioClipLayout below.
    EXPECT_EQ(tree.m_Version, 4);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(clip, &data);

    ScopedObject readObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& read = static_cast<AudioClip&>(*readObject);
    SafeReadObject(read, tree, data, 0);
    // No manager runs here, so type and format can only come from the stored fields.
    EXPECT_EQ(read.GetType(), AudioKit::kSoundTypeWAV);
    EXPECT_EQ(read.GetFormat(), AudioKit::kFormatPCM16);
    EXPECT_FALSE(read.Is3D());
    EXPECT_EQ(read.GetStreamMode(), AudioClip::kCompressedInMemory);
    ASSERT_EQ(read.GetAudioData().size(), wav.size());
    EXPECT_EQ(std::memcmp(read.GetAudioData().data(), wav.data(), wav.size()), 0);
}

TEST_F(AudioTest, ARestartRebuildsTheSoundOfEveryClipThatCanBeMadeAgain)
{
    ScratchFolder folder;
    const std::string path = folder.File("clips.assets");
    const std::vector<uint8_t> wav = ToneWav();
    {
        // Stored before the kit starts, the clip still holds its bytes.
        ScopedObject stored(Object::Produce(ClassID(AudioClip)));
        // No manager runs yet, so the bytes are not given away to a sound and go into the file
        // whole.
        static_cast<AudioClip&>(*stored).InitWithData(wav.data(), wav.size(), true, false,
                                                      AudioClip::kDecompressOnLoad, 0, 0);
        FixtureFile file;
        file.Add(1, *stored);
        ASSERT_TRUE(file.Write(path));
    }
    TestPersistentManager persistent;
    // Started before the clip is loaded, so that loading makes the sound and the clip gives up its
    // bytes, as checked below.
    StartManager();
    PPtr<AudioClip> fromFile;
    fromFile.SetInstanceID(persistent.GetInstanceIDFromPathAndFileID(path, 1));
    // Turning the PPtr into a pointer is what loads the clip from the file.
    ASSERT_NE(static_cast<AudioClip*>(fromFile), nullptr);
    EXPECT_TRUE(fromFile->GetAudioData().empty());
    ScopedObject kept(Object::Produce(ClassID(AudioClip)));
    ScopedObject decoded(Object::Produce(ClassID(AudioClip)));
    AudioClip& streamed = static_cast<AudioClip&>(*kept);
    AudioClip& sample = static_cast<AudioClip&>(*decoded);
    // The three clips differ in where a rebuild can get its data: this one still holds its bytes,
    // the next holds none and has no file, and the loaded one has a file to read from.
    ASSERT_TRUE(streamed.InitWithData(wav.data(), wav.size(), true, false, AudioClip::kCompressedInMemory,
                                      AudioKit::kSoundTypeOggVorbis, 0));
    ASSERT_TRUE(sample.InitWithData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, 0, 0));
    sample.SetName("Made");

    ScopedLogCatcher log;
    // Changing the output rate restarts the audio system, and the sounds made before it are lost
    // with the old one.
    Manager().SetOutputSampleRate(44100);
    ASSERT_NE(streamed.GetSound(), nullptr);
    // Still the 4800 frames of the 48 kHz source. A sound converted to the new output rate would
    // have 4410.
    EXPECT_EQ(streamed.GetSampleCount(), 4800u);
    bool paused = false;
    EXPECT_EQ(streamed.CreateChannel().getPaused(&paused), AudioKit::kResultOK);
    // The clip of a data file that gave its bytes to its sound reads them again from its file.
    ASSERT_NE(fromFile->GetSound(), nullptr);
    EXPECT_EQ(fromFile->GetSampleCount(), 4800u);
    EXPECT_EQ(fromFile->CreateChannel().getPaused(&paused), AudioKit::kResultOK);
    // One made at run time, whose bytes went to its sound, is made again from the samples kept across
    // the restart; as is one of a level, which is not kept as an object of its file once loaded.
    ASSERT_NE(sample.GetSound(), nullptr);
    EXPECT_EQ(sample.GetSampleCount(), 4800u);
    EXPECT_EQ(sample.GetFrequency(), 48000);
    EXPECT_EQ(sample.CreateChannel().getPaused(&paused), AudioKit::kResultOK);
    // Cuts the clip's tie to its file, so the second restart cannot read the bytes again and has
    // to use the kept samples.
    persistent.MakeObjectUnpersistent(fromFile.GetInstanceID(), 0);
    ASSERT_FALSE(fromFile->IsPersistent());
    // A new buffer size restarts the system just as a new output rate does.
    Manager().SetDSPBufferSize(512, 4);
    ASSERT_NE(fromFile->GetSound(), nullptr);
    EXPECT_EQ(fromFile->GetSampleCount(), 4800u);
    EXPECT_FALSE(log.Contains("was lost when the audio system restarted"));
    // No ScopedObject owns the loaded clip, and it no longer belongs to a file, so the test
    // deletes it itself.
    DeleteObjectInternal(fromFile);
}

// ==== An old clip's stored layout (version 2), for reading old files through their type tree ============
enum
{
    CLASS_OldAudioClipLayout = 7 // an ID the player leaves free
};

// Stands in for a clip as version 2 stored it. It is written with its own type tree, and an
// AudioClip then reads those bytes through that tree, which makes the clip take its conversion
// path for old data.
class OldAudioClipLayout : public NamedObject
{
    REGISTER_DERIVED_CLASS(OldAudioClipLayout, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    OldAudioClipLayout(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Data(kMemAudioData)
    {
    }

    // An old format index, as ConvertOldAudioFormat takes it, and not one of the kit's format
    // values.
    SInt32 m_Format = 0;
    SInt32 m_Frequency = 0;
    // Bare samples without a header; the clip that reads them adds the WAV header.
    dynamic_array<UInt8> m_Data;
    bool m_DecompressOnLoad = true;
};
IMPLEMENT_CLASS(OldAudioClipLayout)

template <class TransferFunction> void OldAudioClipLayout::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The reading clip finds fields by these names, so the strings have to stay as old files have
    // them, whatever the members are called.
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_Frequency, "m_Frequency");
    UInt32 size = UInt32(m_Data.size());
    transfer.Transfer(size, "m_Size");
    // The size is stored twice, as m_Size and again as the count in front of the raw bytes. On
    // reading, this second transfer sets the size used below.
    transfer.TransferTypeless(&size, "audio data");
    if (transfer.IsReading())
        m_Data.resize_uninitialized(size);
    // On reading, the buffer must already have its size, as the bytes go straight to the pointer.
    transfer.TransferTypelessData(size, m_Data.data());
    transfer.Transfer(m_DecompressOnLoad, "m_DecompressOnLoad");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(OldAudioClipLayout)

namespace
{
void RecordAudioClipTestClasses()
{
    // Without this registration Object::Produce could not make the class from its ID.
    RegisterClass_OldAudioClipLayout();
}
} // namespace
RECORD_TEST_CLASSES(RecordAudioClipTestClasses);

TEST_F(AudioTest, AnOldRawClipBecomesAWavClip)
{
    struct Case
    {
        int index, channels, bits;
        // The old layout has no 3D field; in these cases the mono clips come out 3D and the stereo
        // one does not.
        bool is3D;
    };
    const Case cases[] = {{2, 1, 16, true}, {4, 2, 16, false}, {1, 1, 8, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        ScopedObject oldObject(Object::Produce(CLASS_OldAudioClipLayout));
        OldAudioClipLayout& old = static_cast<OldAudioClipLayout&>(*oldObject);
        old.m_Format = c.index;
        old.m_Frequency = 22050;
        // Four bytes make two 16-bit mono frames, one 16-bit stereo frame or four 8-bit mono
        // frames, so they suit all three cases.
        const UInt8 samples[] = {0x00, 0x10, 0x80, 0xFF};
        old.m_Data.assign(samples, samples + 4);
        TypeTree tree;
        GenerateTypeTree(old, tree);
        dynamic_array<UInt8> data(kMemDynamicArray);
        WriteObjectToVector(old, &data);

        ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
        AudioClip& clip = static_cast<AudioClip&>(*clipObject);
        SafeReadObject(clip, tree, data, 0);
        EXPECT_EQ(clip.GetType(), AudioKit::kSoundTypeWAV);
        EXPECT_EQ(clip.GetChannelCount(), c.channels);
        EXPECT_EQ(clip.GetBitsPerSample(), c.bits);
        EXPECT_EQ(clip.Is3D(), c.is3D);
        const dynamic_array<UInt8>& wav = clip.GetAudioData();
        // 44 bytes of new header and the 4 sample bytes.
        ASSERT_EQ(wav.size(), 48u);
        EXPECT_EQ(ReadLE(wav, 22, 2), uint32_t(c.channels));
        EXPECT_EQ(ReadLE(wav, 24, 4), 22050u);
        // For 16-bit stereo: 2 * 16 / 8 = 4 bytes a frame, so 88200 bytes a second.
        EXPECT_EQ(ReadLE(wav, 28, 4), 22050u * uint32_t(c.channels * c.bits / 8));
        EXPECT_EQ(ReadLE(wav, 34, 2), uint32_t(c.bits));
        // 8-bit samples turn from signed to the WAV's unsigned form.
        EXPECT_EQ(wav[44], c.bits == 8 ? 0x80 : 0x00);

        // The kit reads the wrapped clip.
        StartManager();
        // Reading only fills the fields; waking the clip makes the sound. That is why the bytes
        // could still be checked above on later passes, when the manager already runs.
        clip.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(clip.IsLoaded());
        EXPECT_EQ(clip.GetFrequency(), 22050);
    }
}
