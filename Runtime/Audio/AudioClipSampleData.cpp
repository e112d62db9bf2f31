// AudioClip: reading and writing a loaded sample's frames as floats (-1..1), through the kit's lock.
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Assembles three little-endian bytes and widens them to a signed value: FF FF FF gives
// 0x00FFFFFF, which moves up to 0xFFFFFF00 and back down to -1.
int32_t ReadSampleLE24(const UInt8* bytes)
{
    const uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
    return int32_t(value << 8) >> 8; // sign-extends bit 23
}

// Scales into an integer of the given range, truncated toward zero; values outside -1..1 saturate
// instead of overflowing the integer.
int64_t ScaleSampleToInteger(float value, double scale, int64_t low, int64_t high)
{
    const double scaled = std::trunc(double(value) * scale);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up at
    // `low` and never reaches the integer cast.
    if (!(scaled >= double(low)))
        return low;
    // The positive end needs the cap because full scale is one step too large: 1.0 * 32768 is
    // 32768, stored as 32767 for 16 bits.
    return std::min<int64_t>(int64_t(scaled), high);
}

// Converts `count` samples of the clip's format into floats; false for a format it cannot read.
bool ClipSamplesToFloats(int format, const UInt8* bytes, float* out, size_t count)
{
    // With a count of zero the loop never runs and the result is true, whatever the format and
    // even for null `bytes`. The callers rely on this when the locked range has no second piece.
    // An unsupported format fails on the first sample, before anything is written.
    for (size_t i = 0; i < count; ++i)
    {
        switch (format)
        {
        case AudioKit::kFormatPCM8:
            // Samples are signed, so -128 reads as -1.0 and 127 as about 0.992.
            out[i] = float(int8_t(bytes[i])) / 128.0f;
            break;
        case AudioKit::kFormatPCM16:
        {
            int16_t value;
            std::memcpy(&value, bytes + i * 2, 2);
            out[i] = float(value) / 32768.0f;
            break;
        }
        case AudioKit::kFormatPCM24:
            out[i] = float(ReadSampleLE24(bytes + i * 3)) / 8388608.0f;
            break;
        case AudioKit::kFormatPCM32:
        {
            int32_t value;
            std::memcpy(&value, bytes + i * 4, 4);
            out[i] = float(double(value) * (-1.0 / 2147483648.0));
            break;
        }
        case AudioKit::kFormatPCMFloat:
            // Float samples are copied as they are, so values beyond -1..1 are not limited.
            std::memcpy(out + i, bytes + i * 4, 4);
            break;
        default:
            return false;
        }
    }
    return true;
}

// Converts `count` floats into samples of the clip's format; false for a format it cannot write.
bool FloatsToClipSamples(int format, const float* in, UInt8* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        switch (format)
        {
        case AudioKit::kFormatPCM8:
            bytes[i] = UInt8(int8_t(ScaleSampleToInteger(in[i], 128.0, -128, 127)));
            break;
        case AudioKit::kFormatPCM16:
        {
            const int16_t value = int16_t(ScaleSampleToInteger(in[i], 32768.0, -32768, 32767));
            std::memcpy(bytes + i * 2, &value, 2);
            break;
        }
        case AudioKit::kFormatPCM24:
        {
            // The conversion to unsigned keeps the two's complement bits, so the low three bytes
            // are the 24-bit sample: -1 becomes FF FF FF, which ReadSampleLE24 turns back into -1.
            const uint32_t value = uint32_t(ScaleSampleToInteger(in[i], 8388608.0, -8388608, 8388607));
            bytes[i * 3] = UInt8(value);
            bytes[i * 3 + 1] = UInt8(value >> 8);
            bytes[i * 3 + 2] = UInt8(value >> 16);
            break;
        }
        case AudioKit::kFormatPCM32:
        {
            // Stored negated, the inverse of the read above.
            const int32_t value = int32_t(ScaleSampleToInteger(in[i], -2147483648.0, INT32_MIN, INT32_MAX));
            std::memcpy(bytes + i * 4, &value, 4);
            break;
        }
        case AudioKit::kFormatPCMFloat:
            std::memcpy(bytes + i * 4, in + i, 4);
            break;
        default:
            return false;
        }
    }
    return true;
}
} // namespace

// The clip's sample memory for `frames` frames from `offsetFrames`, in up to two pieces (the second
// wraps to the clip's start); false, with the error logged, when there is none to use.
bool AudioClip::LockSampleData(unsigned offsetFrames, unsigned frames, SampleDataLock& locked)
{
    const unsigned total = GetSampleCount();
    // An empty request ends here without an error. An empty clip takes this way too, since both
    // callers first cut the frame count to the clip's length.
    if (frames == 0)
        return false;
    if (offsetFrames >= total)
    {
        ErrorStringObject(Format("Sample offset %u is outside the AudioClip %s of %u samples", offsetFrames,
                                 GetName(), total),
                          GetInstanceID());
        return false;
    }
    // The kit locks by bytes, not frames. For 16-bit stereo a frame is 4 bytes, so 500 frames from
    // frame 1000 lock 2000 bytes at byte 4000.
    const unsigned frameBytes = unsigned(m_BitsPerSample / 8) * unsigned(m_Channels);
    const AudioKit::Result result =
        m_Sound->lock(offsetFrames * frameBytes, frames * frameBytes, &locked.piece1, &locked.piece2,
                      &locked.bytes1, &locked.bytes2);
    if (result != AudioKit::kResultOK)
    {
        ErrorStringObject(AudioKit::ResultText(result), GetInstanceID());
        return false;
    }
    // Counts are per channel value, because the converters walk interleaved samples. In a 16-bit
    // stereo clip of 1000 frames, 200 frames from 900 on wrap into two pieces of 400 bytes, or 200
    // samples each.
    const size_t sampleBytes = size_t(m_BitsPerSample / 8);
    locked.samples1 = locked.bytes1 / sampleBytes;
    locked.samples2 = locked.piece2 != nullptr ? locked.bytes2 / sampleBytes : 0;
    return true;
}

bool AudioClip::HasSampleMemory(const char* streamError) const
{
    // A clip without a sound is turned away silently; only a stream logs the caller's message.
    if (m_Sound == nullptr)
        return false;
    unsigned mode = 0;
    if (m_Sound->getMode(&mode) == AudioKit::kResultOK && IsStreamMode(mode))
    {
        ErrorStringObject(streamError, GetInstanceID());
        return false;
    }
    return true;
}

// Writes into the sound's own memory and leaves m_AudioData alone, so a sound made afresh from
// those bytes does not carry the change. `data` must hold one float per channel for each frame, up
// to the clip's length.
void AudioClip::SetData(const float* data, unsigned frames, unsigned offsetFrames)
{
    if (!HasSampleMemory("Cannot set data on streamed sample"))
        return;
    const unsigned total = GetSampleCount();
    if (frames > total)
    {
        DebugStringToFile(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(),
                                 int(frames - total)),
                          0, __FILE__, __LINE__, kWarning, GetInstanceID());
        // Cutting to the clip's length keeps a wrapped range from covering the same frames twice.
        frames = total;
    }
    SampleDataLock locked;
    if (!LockSampleData(offsetFrames, frames, locked))
        return;
    // The second piece continues in `data` where the first one stopped. If the first conversion
    // fails the second is skipped, so the error is logged once.
    if (!FloatsToClipSamples(m_Format, data, static_cast<UInt8*>(locked.piece1), locked.samples1) ||
        !FloatsToClipSamples(m_Format, data + locked.samples1, static_cast<UInt8*>(locked.piece2),
                             locked.samples2))
        ErrorStringObject("Conversion to this format NOT supported", GetInstanceID());
    // Reached after a failed conversion as well, since every successful lock has to be paired with
    // an unlock.
    m_Sound->unlock(locked.piece1, locked.piece2, locked.bytes1, locked.bytes2);
}

// Mirrors SetData, with the conversion running from the locked memory into `data`. When a check or
// the lock fails, the caller's buffer is left as it was.
void AudioClip::GetData(float* data, unsigned frames, unsigned offsetFrames)
{
    if (!HasSampleMemory("Cannot get data from streamed sample"))
        return;
    const unsigned total = GetSampleCount();
    if (frames > total)
    {
        DebugStringToFile(
            Format("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), int(total)), 0, __FILE__,
            __LINE__, kWarning, GetInstanceID());
        // Floats in the caller's buffer beyond the clip's length are not written, so they keep
        // their earlier values.
        frames = total;
    }
    SampleDataLock locked;
    if (!LockSampleData(offsetFrames, frames, locked))
        return;
    if (!ClipSamplesToFloats(m_Format, static_cast<const UInt8*>(locked.piece1), data, locked.samples1) ||
        !ClipSamplesToFloats(m_Format, static_cast<const UInt8*>(locked.piece2), data + locked.samples1,
                             locked.samples2))
        ErrorStringObject("Conversion from this format NOT supported", GetInstanceID());
    // The pieces belong to the kit and are handed back with the same pointers and byte counts that
    // the lock returned.
    m_Sound->unlock(locked.piece1, locked.piece2, locked.bytes1, locked.bytes2);
}
