// WAV and Ogg Vorbis decoding: our own WAV writer's files of every format, files made by sox and
// oggenc, and damaged data refused with a logged reason.
#include "Platform/AudioKit/SoundDecoding.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Plays a sound from its start for `frames` frames at 48 kHz and returns what was heard.
std::vector<float> PlayWhole(LoopbackKit& kit, Sound* sound, unsigned frames)
{
    Channel channel;
    EXPECT_EQ(kit->playSound(sound, false, &channel), kResultOK);
    std::vector<float> out = kit.Render(frames);
    // Without the stop, a sound longer than `frames` would still be heard in the next render on
    // the same kit.
    channel.stop();
    return out;
}

// The Ogg page checksum (polynomial 0x04C11DB7, no reflection, zero start).
uint32_t OggChecksum(const uint8_t* data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // Each byte enters at the top and is shifted out through bit 31. A single byte 0x01
        // becomes 0x01000000, reaches 0x80000000 after seven shifts, and the eighth leaves
        // 0x04C11DB7.
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Offsets of the pages of a whole Ogg stream.
std::vector<size_t> OggPages(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> pages;
    // A page is a 27-byte header whose last byte counts the segments, a table of one length byte
    // per segment, then the body. One segment of 30 bytes makes 27 + 1 + 30 = 58 bytes. The
    // condition covers just the fixed header; the table is read unchecked, so the stream must be
    // whole.
    for (size_t at = 0; at + 27 <= bytes.size();)
    {
        pages.push_back(at);
        size_t body = 0;
        for (size_t i = 0; i < bytes[at + 26]; ++i)
            body += bytes[at + 27 + i];
        at += 27 + bytes[at + 26] + body;
    }
    return pages;
}

// Sets a page's granule position and fixes its checksum.
void SetGranule(std::vector<uint8_t>& bytes, size_t page, uint64_t granule)
{
    // The granule position is 64 bits wide and stored low byte first at offset 6 of the page.
    for (int i = 0; i < 8; ++i)
        bytes[page + 6 + size_t(i)] = uint8_t(granule >> (8 * i));
    // The checksum covers the entire page, so its size is worked out from the segment table as in
    // OggPages.
    size_t size = 27 + bytes[page + 26];
    for (size_t i = 0; i < bytes[page + 26]; ++i)
        size += bytes[page + 27 + i];
    // An Ogg page's checksum is computed with its own field set to zero, so the old value has to
    // be cleared after the granule is written and before the sum is taken.
    std::memset(&bytes[page + 22], 0, 4);
    const uint32_t crc = OggChecksum(&bytes[page], size);
    for (int i = 0; i < 4; ++i)
        bytes[page + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
}

// createSound from memory must fail with `result` and log a line holding `reason`.
void ExpectRefused(LoopbackKit& kit, const std::vector<uint8_t>& bytes, Result result, const char* reason)
{
    // The capture must exist before createSound runs, or the line logged by the refusal would be
    // missed.
    LogListenerCapture log;
    CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = unsigned(bytes.size());
    // Starting from a non-null pointer proves that a failed createSound sets it to null.
    Sound* sound = reinterpret_cast<Sound*>(1);
    EXPECT_EQ(kit->createSound(reinterpret_cast<const char*>(bytes.data()), kModeOpenMemory, &info, &sound),
              result)
        << reason;
    EXPECT_EQ(sound, nullptr);
    EXPECT_TRUE(log.Contains(reason)) << "no log line holding: " << reason;
}
} // namespace

TEST(AudioKitDecoderTests, WavOfEveryFormatPlaysItsSamples)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    struct Case
    {
        int bits, tag;
        SoundFormat format;
    };
    // Tag 1 marks integer PCM and tag 3 floating point in a WAV header, so the two 32-bit cases
    // differ in the tag alone.
    for (const Case& c : {Case{8, 1, kFormatPCM8}, Case{16, 1, kFormatPCM16}, Case{24, 1, kFormatPCM24},
                          Case{32, 1, kFormatPCM32}, Case{32, 3, kFormatPCMFloat}})
    {
        // Stereo: left at +0.5, right at -0.25.
        std::vector<float> samples;
        // Different levels with opposite signs reveal swapped channels as well as a wrong sign or
        // scale.
        for (int i = 0; i < 1000; ++i)
            samples.insert(samples.end(), {0.5f, -0.25f});
        Sound* sound = SoundFromMemory(kit.Get(), MakeWav(samples, 2, kRate, c.bits, c.tag));
        ASSERT_NE(sound, nullptr) << c.bits;
        SoundType type;
        SoundFormat format;
        int channels = 0, bits = 0;
        sound->getFormat(&type, &format, &channels, &bits);
        EXPECT_EQ(type, kSoundTypeWAV);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(bits, c.bits);
        unsigned frames = 0;
        sound->getLength(&frames, kTimeUnitPCM);
        EXPECT_EQ(frames, 1000u);
        // Rendering 200 frames more than the sound holds lets the check at frame 1100 see exact
        // silence after its end.
        const std::vector<float> out = PlayWhole(kit, sound, 1200);
        // Indices 200 and 201 are the two sides of frame 100. The tolerance leaves room for one
        // 8-bit step, 1/128 or about 0.008.
        EXPECT_NEAR(out[200], 0.5f, 0.01f) << c.bits << " bits";
        EXPECT_NEAR(out[201], -0.25f, 0.01f) << c.bits << " bits";
        EXPECT_EQ(out[1100 * 2], 0.0f);
        sound->release();
    }
}

TEST(AudioKitDecoderTests, DamagedWavIsRefusedAndLogged)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // 0.1 s of mono 16-bit sound is 4800 frames, or 9600 data bytes behind a 44-byte header. The
    // offsets patched below are fixed positions in that header.
    const std::vector<uint8_t> good = MakeWav(Sine(1000, 0.1), 1, kRate, 16);
    // Patches a fresh copy each time, so that every refusal below comes from its own damage alone.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes)
    {
        std::vector<uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + long(at));
        return copy;
    };
    // The header still declares all 9600 data bytes, although half of the file is gone.
    ExpectRefused(kit, std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
                  kResultFileBad, "runs past the end");
    // The data size becomes 0xFFFFFFF0. Added to the data offset of 44 in 32 bits it would wrap
    // round to 28 and seem to fit, so the bounds check has to hold for sizes this large.
    ExpectRefused(kit, patched(40, {0xF0, 0xFF, 0xFF, 0xFF}), kResultFileBad, "runs past the end");
    // A hostile chunk ID reaches the log escaped, in a line that names where the sound came from.
    ExpectRefused(kit, patched(36, {0x1B, '[', '2', 'J', 0xF0, 0xFF, 0xFF, 0xFF}), kResultFileBad,
                  "Audio: cannot create the sound from memory data: the '\\x1B[2J' chunk of");
    // The backslash is escaped too, so a chunk ID cannot pass itself off as an escape sequence.
    // Bytes 0x7F and 0x80 are escaped as well, while the printable 'a' stays as it is.
    ExpectRefused(kit, patched(36, {'\\', 0x7F, 0x80, 'a', 0xF0, 0xFF, 0xFF, 0xFF}), kResultFileBad,
                  "the '\\x5C\\x7F\\x80a' chunk of");
    ExpectRefused(kit, patched(22, {100, 0}), kResultFileBad, "100 channels");
    ExpectRefused(kit, patched(22, {0, 0}), kResultFileBad, "0 channels");
    ExpectRefused(kit, patched(24, {0, 0, 0, 0}), kResultFileBad, "sample rate 0 Hz");
    // Mono 16-bit frames take 2 bytes, so a block align of 7 contradicts the other fields.
    ExpectRefused(kit, patched(32, {7, 0}), kResultFileBad, "block align 7");
    // Well-formed files in an encoding or sample size that is not supported give kResultFormat,
    // unlike the damaged ones, which give kResultFileBad.
    ExpectRefused(kit, patched(20, {2, 0}), kResultFormat, "encoding 2");
    ExpectRefused(kit, patched(34, {12, 0}), kResultFormat, "12 bits");
    // A chunk with an unknown ID is skipped by its size, so renaming one shows up as a missing
    // chunk and not as an unknown one.
    ExpectRefused(kit, patched(36, {'j', 'u', 'n', 'k'}), kResultFileBad, "no data chunk");
    ExpectRefused(kit, patched(12, {'j', 'u', 'n', 'k'}), kResultFileBad, "no fmt chunk");
    // A fmt chunk needs at least 16 bytes to hold the fields up to the bits per sample.
    ExpectRefused(kit, patched(16, {8, 0, 0, 0}), kResultFileBad, "fmt chunk has 8 bytes");
    // "ID3" opens the tag found at the front of many MP3 files, which earns a message of its own
    // instead of the general one expected below.
    ExpectRefused(kit, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, kResultFormat, "MPEG data is not decoded");
    ExpectRefused(kit, std::vector<uint8_t>(64, 0x55), kResultFormat, "neither WAV nor Ogg");
}

TEST(AudioKitDecoderTests, DecodersRespectTheByteLimit)
{
    const std::vector<uint8_t> wav = MakeWav(Sine(1000, 0.1), 1, kRate, 16);
    DecodedSound decoded;
    std::string error;
    // The sound needs 9600 bytes against a limit of 1000. The refusal must also leave no samples
    // behind in `decoded`.
    EXPECT_EQ(DecodeWav(wav.data(), wav.size(), 1000, decoded, error), kResultFileBad);
    EXPECT_NE(error.find("exceed the limit"), std::string::npos) << error;
    EXPECT_EQ(decoded.m_Samples.Size(), 0u);
    // The limit is inclusive: 4800 frames × 2 bytes is exactly 9600 and passes.
    EXPECT_EQ(DecodeWav(wav.data(), wav.size(), 9600, decoded, error), kResultOK);
    EXPECT_EQ(decoded.m_Frames, 4800u);
}

TEST(AudioKitDecoderTests, TrackerAndMPEGTypesFailWithTheFormatError)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    const std::vector<uint8_t> bytes(256, 1);
    for (SoundType type : {kSoundTypeIT, kSoundTypeMOD, kSoundTypeS3M, kSoundTypeXM, kSoundTypeMPEG})
    {
        CreateSoundExInfo info{};
        info.cbsize = sizeof(info);
        info.length = unsigned(bytes.size());
        // The suggested type is all that changes from one pass to the next.
        info.suggestedSoundType = type;
        Sound* sound = nullptr;
        EXPECT_EQ(
            kit->createSound(reinterpret_cast<const char*>(bytes.data()), kModeOpenMemory, &info, &sound),
            kResultFormat)
            << type;
    }
}

TEST(AudioKitDecoderTests, SoxAndOggencFilesPlayAtTheirPitchAndLevel)
{
    if (!HaveTool("sox") || !HaveTool("oggenc"))
        GTEST_SKIP() << "sox and oggenc are needed (build.sh installs them)";
    ToolFolder folder;
    // -D: no dither, so the level is exactly what was asked for.
    ASSERT_TRUE(folder.Run("sox -D -n -r 48000 -c 1 -b 16 s16.wav synth 0.5 sine 1000 vol 0.5"));
    // The files differ in rate, width and channel count, so a mistake in resampling or sample
    // conversion would show as a wrong pitch or level.
    ASSERT_TRUE(folder.Run("sox -D -n -r 44100 -c 2 -b 24 s24.wav synth 0.5 sine 1000 vol 0.5"));
    ASSERT_TRUE(
        folder.Run("sox -D -n -r 22050 -c 1 -b 8 -e unsigned-integer u8.wav synth 0.5 sine 1000 vol 0.5"));
    ASSERT_TRUE(
        folder.Run("sox -D -n -r 48000 -c 2 -b 32 -e floating-point f32.wav synth 0.5 sine 1000 vol 0.5"));
    ASSERT_TRUE(folder.Run("oggenc -Q -o mono.ogg s16.wav"));
    ASSERT_TRUE(folder.Run("oggenc -Q -o stereo.ogg s24.wav"));

    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // The RMS of a sine is its amplitude divided by √2, here about 0.354.
    const double expectedRms = 0.5 / std::sqrt(2.0);
    for (const char* name : {"s16.wav", "s24.wav", "u8.wav", "f32.wav", "mono.ogg", "stereo.ogg"})
    {
        Sound* sound = nullptr;
        ASSERT_EQ(kit->createSound(folder.Path(name).c_str(), kModeDefault, nullptr, &sound), kResultOK)
            << name;
        unsigned milliseconds = 0;
        sound->getLength(&milliseconds, kTimeUnitMS);
        // Two milliseconds of tolerance allow for rounding when a frame count is turned into time.
        EXPECT_NEAR(milliseconds, 500, 2) << name;
        // One second is rendered for a sound of half a second, so the second half has to be
        // silent.
        const std::vector<float> out = PlayWhole(kit, sound, kRate);
        // Measuring starts 2400 frames (50 ms) in, to keep clear of the onset. Pitch is taken from
        // the left side and level from the right, so both are covered.
        EXPECT_NEAR(PeakFrequency(out, 0, 2400, 9600), 1000.0, 1.0) << name;
        EXPECT_NEAR(Decibels(Rms(out, 1, 2400, 21600) / expectedRms), 0.0, 0.5) << name;
        // The 100 frames after the nominal end are left out, as resampling and the rounded length
        // may let the tail run slightly over.
        EXPECT_LT(Rms(out, 0, kRate / 2 + 100, kRate), 1e-6) << name;
        sound->release();
    }
}

TEST(AudioKitDecoderTests, DamagedOggIsRefusedAndLogged)
{
    if (!HaveTool("sox") || !HaveTool("oggenc"))
        GTEST_SKIP() << "sox and oggenc are needed (build.sh installs them)";
    ToolFolder folder;
    // Ten seconds of tone spread the stream over several pages, which the cuts and patches below
    // depend on.
    ASSERT_TRUE(folder.Run(
        "sox -n -r 48000 -c 1 -b 16 tone.wav synth 10 sine 440 && oggenc -Q -o tone.ogg tone.wav"));
    const std::vector<uint8_t> good = ReadBytes(folder.Path("tone.ogg"));
    const std::vector<size_t> pages = OggPages(good);
    ASSERT_GE(pages.size(), 3u);

    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // Cut inside a page, and cut on a page boundary before the end-of-stream page.
    ExpectRefused(kit, std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() * 2 / 3)),
                  kResultFileBad, "the stream is cut");
    // The cut falls exactly where the last page starts, so all remaining pages are intact and only
    // the missing end-of-stream page can give the damage away.
    ExpectRefused(kit, std::vector<uint8_t>(good.begin(), good.begin() + long(pages.back())), kResultFileBad,
                  "end-of-stream page");
    // A last page claiming 2^40 samples declares more than any sound may hold.
    std::vector<uint8_t> oversized = good;
    // The last page's granule position states the length of the stream, so changing it alters the
    // declared length and leaves the audio data alone.
    SetGranule(oversized, pages.back(), uint64_t(1) << 40);
    ExpectRefused(kit, oversized, kResultFileBad, "more than the limit");
    // A length within the limit that the stream does not hold.
    SetGranule(oversized, pages.back(), 200000000);
    // The tone holds about 480000 frames, so a claim of 200000000 is found out when the stream
    // ends early.
    ExpectRefused(kit, oversized, kResultFileBad, "the stream ends after");
    // A damaged page, and damaged headers behind a checksum that matches.
    std::vector<uint8_t> damaged = good;
    // The first page has one segment, so its body starts at 27 + 1 = 28; the channel count is byte
    // 11 of the identification header, which gives 39.
    damaged[pages[0] + 39] = 0; // the channel count of the identification header
    ExpectRefused(kit, damaged, kResultFileBad, "the stream is damaged");
    // Called for its side effect: the granule of a header page is 0 already, but the checksum is
    // made to match the changed byte. The damage then gets past the page check and has to be
    // caught when the headers are parsed.
    SetGranule(damaged, pages[0], 0);
    ExpectRefused(kit, damaged, kResultFileBad, "Vorbis headers are damaged");

    // The untouched stream must still load, which shows that the refusals above were due to the
    // damage.
    Sound* sound = SoundFromMemory(kit.Get(), good);
    ASSERT_NE(sound, nullptr);
    SoundType type;
    SoundFormat format;
    sound->getFormat(&type, &format, nullptr, nullptr);
    EXPECT_EQ(type, kSoundTypeOggVorbis);
    EXPECT_EQ(format, kFormatPCM16);
}

TEST(AudioKitDecoderTests, RawAndUserCreatedSounds)
{
    LoopbackKit kit;
    ASSERT_EQ(kit.InitResult(), kResultOK);
    // 960 samples make 480 stereo frames, and 8192 / 32768 is the 0.25 expected below.
    const std::vector<int16_t> raw(960, 8192);
    CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    // The length is given in bytes, two for each 16-bit sample. Raw data has no header, so
    // channels, rate and format must come from `info` as well.
    info.length = unsigned(raw.size() * 2);
    info.numChannels = 2;
    info.defaultFrequency = 24000;
    info.format = kFormatPCM16;
    Sound* sound = nullptr;
    ASSERT_EQ(kit->createSound(reinterpret_cast<const char*>(raw.data()), kModeOpenMemory | kModeOpenRaw,
                               &info, &sound),
              kResultOK);
    unsigned frames = 0;
    sound->getLength(&frames, kTimeUnitPCM);
    EXPECT_EQ(frames, 480u);
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 24000.0f);
    // The samples are constant, so resampling from 24 kHz to the output rate must leave the level
    // as it was.
    EXPECT_NEAR(PlayWhole(kit, sound, 64)[20], 0.25f, 1e-4f);

    // A user-created sound filled by its reader callback.
    info.length = 4800 * 4;
    // `info` still describes the raw sound, so channel count, rate and format are all replaced.
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    info.format = kFormatPCMFloat;
    // The callback gets its length in bytes, hence the division by 4 for floats.
    info.pcmReadCallback = [](Sound*, void* data, unsigned length)
    {
        for (unsigned i = 0; i < length / 4; ++i)
            static_cast<float*>(data)[i] = -0.125f;
        return kResultOK;
    };
    ASSERT_EQ(kit->createSound("user", kModeOpenUser, &info, &sound), kResultOK);
    SoundType type;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, kSoundTypeUser);
    // Index 21 is a right-hand sample, so the mono sound must be heard on that side at its full
    // level.
    EXPECT_NEAR(PlayWhole(kit, sound, 64)[21], -0.125f, 1e-6f);
    // A user-created sound has no file to supply a channel count, so zero channels is refused as a
    // bad parameter, not as a bad file.
    info.numChannels = 0;
    EXPECT_EQ(kit->createSound("user", kModeOpenUser, &info, &sound), kResultInvalidParam);
}
