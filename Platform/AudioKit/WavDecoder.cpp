// RIFF/WAVE and headerless PCM decoding.
#include "Platform/AudioKit/SoundDecoding.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace AudioKit
{
namespace
{
constexpr uint16_t kWaveTagPCM = 1;
constexpr uint16_t kWaveTagFloat = 3;
// Marks a longer fmt chunk whose real encoding stands in its sub-format field; ReadFormatChunk
// replaces it with that one.
constexpr uint16_t kWaveTagExtensible = 0xFFFE;
constexpr size_t kWaveFmtSize = 16;
constexpr size_t kWaveExtensibleFmtSize = 40;

// Put together byte by byte, so neither the alignment of the data nor the byte order of the
// machine matters.
uint16_t WavU16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}
uint32_t WavU32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned first: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A chunk ID as log text: it comes from the file, so bytes that are not printable ASCII (and the
// backslash) are written as \xNN rather than reach a terminal or log viewer raw.
std::string PrintableChunkID(const uint8_t* id)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 4; ++i)
    {
        // Escaping the backslash as well keeps the text unambiguous: a real one appears as \x5C,
        // so any \x in the log was written here.
        if (id[i] >= 0x20 && id[i] <= 0x7E && id[i] != '\\')
            text += char(id[i]);
        else
            text += {'\\', 'x', kHex[id[i] >> 4], kHex[id[i] & 15]};
    }
    return text;
}

// The fmt fields that decoding uses. The average byte rate at offset 8 is skipped.
struct WavFormatChunk
{
    uint16_t m_Tag = 0;
    uint16_t m_Channels = 0;
    uint32_t m_Rate = 0;
    uint16_t m_BlockAlign = 0;
    uint16_t m_Bits = 0;
};

// Gives kFormatNone for anything the kit cannot store, such as 64-bit float or 12-bit PCM;
// DecodeWav turns that into an error.
SoundFormat FormatOfWave(uint16_t tag, uint16_t bits)
{
    if (tag == kWaveTagFloat)
        return bits == 32 ? kFormatPCMFloat : kFormatNone;
    if (tag != kWaveTagPCM)
        return kFormatNone;
    switch (bits)
    {
    case 8:
        return kFormatPCM8;
    case 16:
        return kFormatPCM16;
    case 24:
        return kFormatPCM24;
    case 32:
        return kFormatPCM32;
    }
    return kFormatNone;
}

// Sets the message and hands the result back, so that a check can fail in a single return
// statement.
Result WavFail(Result result, std::string& error, const std::string& message)
{
    error = message;
    return result;
}

// Checks the layout shared by WAV and raw samples and copies the whole frames of `bytes` into `out`.
Result StoreSamples(const uint8_t* bytes, size_t size, SoundFormat format, int channels, int frequency,
                    size_t maxBytes, DecodedSound& out, std::string& error)
{
    if (channels < 1 || channels > kMaxSoundChannels)
        return WavFail(kResultFileBad, error,
                       std::to_string(channels) + " channels (1 to " + std::to_string(kMaxSoundChannels) +
                           " allowed)");
    if (frequency < 1 || frequency > kMaxSoundFrequency)
        return WavFail(kResultFileBad, error,
                       "sample rate " + std::to_string(frequency) + " Hz is out of range");
    // Cannot be zero, which the division below needs: channels is at least 1 here, and both
    // callers have already refused formats without a bit size.
    const size_t frameBytes = size_t(channels) * size_t(BitsOfFormat(format) / 8);
    // Rounds down, so an incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames
    // of 4 bytes, and 8 bytes are copied.
    const size_t frames = size / frameBytes;
    // The product is at most size, so it cannot overflow. The second limit is there because
    // m_Frames is an unsigned int.
    if (frames * frameBytes > maxBytes || frames > 0xFFFFFFFFu)
        return WavFail(kResultFileBad, error,
                       std::to_string(frames * frameBytes) + " bytes of samples exceed the limit of " +
                           std::to_string(maxBytes));
    if (!out.m_Samples.Resize(frames * frameBytes))
        return WavFail(kResultMemory, error,
                       "no memory for " + std::to_string(frames * frameBytes) + " bytes of samples");
    // Input without a whole frame is valid and gives an empty sound; memcpy must not be given a
    // null pointer even for zero bytes.
    if (frames > 0)
        std::memcpy(out.m_Samples.Data(), bytes, frames * frameBytes);
    out.m_Format = format;
    out.m_Channels = channels;
    out.m_Bits = BitsOfFormat(format);
    out.m_Frequency = frequency;
    out.m_Frames = unsigned(frames);
    return kResultOK;
}

Result ReadFormatChunk(const uint8_t* chunk, size_t size, WavFormatChunk& format, std::string& error)
{
    // The caller has checked that the chunk lies inside the data; this check makes sure that the
    // fixed offsets read below lie inside the chunk.
    if (size < kWaveFmtSize)
        return WavFail(kResultFileBad, error,
                       "the fmt chunk has " + std::to_string(size) + " bytes (16 needed)");
    format.m_Tag = WavU16(chunk);
    format.m_Channels = WavU16(chunk + 2);
    format.m_Rate = WavU32(chunk + 4);
    format.m_BlockAlign = WavU16(chunk + 12);
    format.m_Bits = WavU16(chunk + 14);
    if (format.m_Tag == kWaveTagExtensible)
    {
        if (size < kWaveExtensibleFmtSize)
            return WavFail(kResultFileBad, error,
                           "the extensible fmt chunk has " + std::to_string(size) + " bytes (40 needed)");
        format.m_Tag = WavU16(chunk + 24); // the sub-format's first two bytes are the plain tag
    }
    return kResultOK;
}
} // namespace

// The table is indexed by the enum value, so its order must follow SoundFormat from kFormatNone to
// kFormatPCMFloat. Zero means "no usable format", also for values outside that range.
int BitsOfFormat(SoundFormat format)
{
    static const int kBits[] = {0, 8, 16, 24, 32, 32};
    return format >= kFormatNone && format <= kFormatPCMFloat ? kBits[format] : 0;
}

// Walks the chunks once, noting the first fmt and the first data chunk in whichever order they
// come, and only then checks the encoding and copies. Until StoreSamples runs, the samples are
// just a pointer into the caller's data.
Result DecodeWav(const uint8_t* data, size_t size, size_t maxBytes, DecodedSound& out, std::string& error)
{
    out = DecodedSound();
    // The size test comes first: it protects both comparisons and lets the walk start at 12 with
    // size - at not below zero. The RIFF size in bytes 4 to 7 is not looked at.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return WavFail(kResultFormat, error, "not a RIFF/WAVE file");

    WavFormatChunk format;
    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    // Fewer than 8 bytes cannot hold a chunk header, so such a tail is ignored.
    while (size - at >= 8)
    {
        const uint8_t* header = data + at;
        const size_t chunkSize = WavU32(header + 4);
        const size_t left = size - at - 8;
        // Compared with what is left instead of adding to at, so a huge size cannot wrap around. A
        // chunk at 36 that claims 1000 bytes of a 500-byte input has 456 left and is refused.
        if (chunkSize > left)
            return WavFail(kResultFileBad, error,
                           "the '" + PrintableChunkID(header) + "' chunk of " + std::to_string(chunkSize) +
                               " bytes runs past the end of the data (" + std::to_string(left) +
                               " bytes left): the file is cut or its sizes are wrong");
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat)
        {
            const Result result = ReadFormatChunk(header + 8, chunkSize, format, error);
            if (result != kResultOK)
                return result;
            haveFormat = true;
        }
        else if (std::memcmp(header, "data", 4) == 0 && samples == nullptr)
        {
            samples = header + 8;
            sampleBytes = chunkSize;
        }
        // A 5-byte chunk at 12 puts the next header at 12 + 8 + 5 + 1 = 26.
        at += 8 + chunkSize + (chunkSize & 1); // chunks are padded to an even size
        // A last chunk of odd size may lack its padding byte, which puts at one past size; the
        // unsigned size - at in the loop condition would then wrap to a huge number.
        if (at > size)
            break;
    }
    if (!haveFormat)
        return WavFail(kResultFileBad, error, "no fmt chunk");
    if (samples == nullptr)
        return WavFail(kResultFileBad, error, "no data chunk");
    // Looked up after the walk, because the data chunk may come before the fmt chunk.
    const SoundFormat sampleFormat = FormatOfWave(format.m_Tag, format.m_Bits);
    if (sampleFormat == kFormatNone)
        return WavFail(kResultFormat, error,
                       "encoding " + std::to_string(format.m_Tag) + " with " + std::to_string(format.m_Bits) +
                           " bits is not decoded (PCM of 8, 16, 24 or 32 bits and 32-bit float are)");
    // StoreSamples computes the frame size from channels and bits, so a file with padded frames
    // would be cut at the wrong places. Zero channels with a zero block align pass here and are
    // refused there.
    if (size_t(format.m_BlockAlign) != size_t(format.m_Channels) * format.m_Bits / 8)
        return WavFail(kResultFileBad, error,
                       "block align " + std::to_string(format.m_BlockAlign) + " does not match " +
                           std::to_string(format.m_Channels) + " channels of " +
                           std::to_string(format.m_Bits) + " bits");
    // The rate is clamped before the cast: a value above 0x7FFFFFFF would otherwise turn negative
    // as an int.
    const Result result =
        StoreSamples(samples, sampleBytes, sampleFormat, format.m_Channels,
                     int(std::min<uint32_t>(format.m_Rate, 0x7FFFFFFF)), maxBytes, out, error);
    if (result != kResultOK)
        return result;
    // 8-bit WAV samples are unsigned; the kit stores 8-bit samples signed.
    if (sampleFormat == kFormatPCM8)
        for (size_t i = 0; i < out.m_Samples.Size(); ++i)
            out.m_Samples.Data()[i] ^= 0x80;
    // Set last, so a failed decode does not leave the WAV type in out.
    out.m_Type = kSoundTypeWAV;
    return kResultOK;
}

Result DecodeRaw(const uint8_t* data, size_t size, SoundFormat format, int channels, int frequency,
                 size_t maxBytes, DecodedSound& out, std::string& error)
{
    out = DecodedSound();
    // Covers kFormatNone and values outside the enum, and keeps StoreSamples from dividing by a
    // frame size of zero.
    if (BitsOfFormat(format) == 0)
        return WavFail(kResultFormat, error, "raw samples need a sample format");
    // The bytes are taken as they stand: 8-bit raw samples are expected to be signed already, so
    // there is no sign flip as in DecodeWav.
    const Result result = StoreSamples(data, size, format, channels, frequency, maxBytes, out, error);
    if (result == kResultOK)
        out.m_Type = kSoundTypeRaw;
    return result;
}
} // namespace AudioKit
