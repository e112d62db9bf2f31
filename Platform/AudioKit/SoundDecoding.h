#pragma once
// Decoders from encoded bytes to the sample data of a sound. They trust nothing in the data: every size
// and count is checked against the bytes present and the caller's limit before anything is allocated.
// On failure they return the result code and a message saying what is wrong, and the output is empty.
//
// Stored sample formats: PCM8 is signed (8-bit WAV data, unsigned in the file, is converted), the
// others little-endian as in the file; Ogg Vorbis decodes to PCM16.

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/SampleBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace AudioKit
{
// No sound may decode to more bytes than this.
constexpr size_t kMaxDecodedBytes = size_t(1) << 30;
constexpr int kMaxSoundChannels = 8;
constexpr int kMaxSoundFrequency = 768000;

struct DecodedSound
{
    SoundType m_Type = kSoundTypeUnknown;
    SoundFormat m_Format = kFormatNone;
    int m_Channels = 0;
    int m_Bits = 0;
    int m_Frequency = 0;
    unsigned m_Frames = 0;
    SampleBuffer m_Samples;
};

int BitsOfFormat(SoundFormat format);

// A RIFF/WAVE file of PCM (8, 16, 24, 32 bits) or 32-bit float samples.
Result DecodeWav(const uint8_t* data, size_t size, size_t maxBytes, DecodedSound& out, std::string& error);
// An Ogg Vorbis stream; it must be whole (it ends on a complete end-of-stream page).
Result DecodeOgg(const uint8_t* data, size_t size, size_t maxBytes, DecodedSound& out, std::string& error);
// Headerless samples as the caller describes them; a trailing partial frame is dropped.
Result DecodeRaw(const uint8_t* data, size_t size, SoundFormat format, int channels, int frequency,
                 size_t maxBytes, DecodedSound& out, std::string& error);
} // namespace AudioKit
