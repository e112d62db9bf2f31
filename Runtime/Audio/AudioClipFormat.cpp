/*
 * Builds and reads the small byte layouts and lookup values that an audio clip's stored data
 * needs, with no state kept between calls. The WAV header is appended field by field through the
 * Put helpers, so the order of the calls is the file layout. The Ogg probe and the old-format
 * lookup check their input first and report failure through the return value. The mode computation
 * starts from flags shared by every origin, then adds those that the origin and sound type call
 * for.
 */
#include "Runtime/Audio/AudioClipFormat.h"

#include "Platform/AudioKit/AudioKit.h"

#include <cstring>

namespace
{
void PutClipU16(dynamic_array<UInt8>& out, unsigned value)
{
    out.push_back(UInt8(value));
    out.push_back(UInt8(value >> 8));
}
// Shifting the lowest byte out first gives little-endian output whatever the host's byte order:
// 44100 (0xAC44) becomes 44 AC 00 00.
void PutClipU32(dynamic_array<UInt8>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(UInt8(value >> (8 * i)));
}
void PutClipTag(dynamic_array<UInt8>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(UInt8(tag[i]));
}

bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case AudioKit::kSoundTypeAIFF:
    case AudioKit::kSoundTypeFLAC:
    case AudioKit::kSoundTypeIT:
    case AudioKit::kSoundTypeMOD:
    case AudioKit::kSoundTypeMPEG:
    case AudioKit::kSoundTypeS3M:
    case AudioKit::kSoundTypeWAV:
    case AudioKit::kSoundTypeXM:
    case AudioKit::kSoundTypeMIDI:
        return true;
    default:
        return false;
    }
}

bool NeedsAccurateTime(int type)
{
    return type == AudioKit::kSoundTypeIT || type == AudioKit::kSoundTypeMOD ||
           type == AudioKit::kSoundTypeMPEG || type == AudioKit::kSoundTypeS3M ||
           type == AudioKit::kSoundTypeXM;
}
} // namespace

dynamic_array<UInt8> MakeWavHeader(int channels, int sampleRate, int bitsPerSample, uint32_t dataSize)
{
    // Bytes of one frame across all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and at 44100 Hz
    // a byte rate of 176400.
    const unsigned blockAlign = unsigned(channels * bitsPerSample / 8);
    dynamic_array<UInt8> header(kMemAudioData);
    header.reserve(44);
    PutClipTag(header, "RIFF");
    // The RIFF size leaves out the tag and the size field itself, so it is the 44-byte header less
    // 8, plus the data.
    PutClipU32(header, dataSize + 36);
    PutClipTag(header, "WAVE");
    PutClipTag(header, "fmt ");
    PutClipU32(header, 16);
    PutClipU16(header, 1);
    PutClipU16(header, unsigned(channels));
    PutClipU32(header, uint32_t(sampleRate));
    PutClipU32(header, uint32_t(sampleRate) * blockAlign);
    PutClipU16(header, blockAlign);
    PutClipU16(header, unsigned(bitsPerSample));
    PutClipTag(header, "data");
    PutClipU32(header, dataSize);
    return header;
}

int ProbeOggChannelCount(const UInt8* data, size_t size)
{
    // The first page holds the identification header alone: version 0, "beginning of stream" set,
    // neither "continued" nor "end of stream", and a packet of type 1 named "vorbis".
    if (data == nullptr || size < 40 || std::memcmp(data, "OggS", 4) != 0 || data[4] != 0)
        return 0;
    const UInt8 headerType = data[5];
    if ((headerType & 0x2) == 0 || (headerType & 0x5) != 0)
        return 0;
    // The packet starts at byte 28, after the 27 fixed bytes of the page header and one segment
    // table entry. Type and name take 7 bytes and the version 4, which puts the channel count at
    // byte 39; hence the minimum size of 40.
    if (data[28] != 1 || std::memcmp(data + 29, "vorbis", 6) != 0)
        return 0;
    return data[39];
}

bool ConvertOldAudioFormat(int index, OldAudioFormat& out)
{
    // Indices 1 and 3 held 8-bit samples, 2 and 4 16-bit ones; 1 and 2 were mono; 5 is Ogg Vorbis.
    static const OldAudioFormat kOldFormats[] = {
        {AudioKit::kFormatNone, AudioKit::kSoundTypeUnknown, 0, 2},
        {AudioKit::kFormatPCM8, AudioKit::kSoundTypeRaw, 8, 1},
        {AudioKit::kFormatPCM16, AudioKit::kSoundTypeRaw, 16, 1},
        {AudioKit::kFormatPCM8, AudioKit::kSoundTypeRaw, 8, 2},
        {AudioKit::kFormatPCM16, AudioKit::kSoundTypeRaw, 16, 2},
        {AudioKit::kFormatPCM16, AudioKit::kSoundTypeOggVorbis, 16, 2},
    };
    // An index outside the table leaves `out` untouched. Index 0 succeeds, but yields no format
    // and an unknown type.
    if (index < 0 || index >= int(sizeof(kOldFormats) / sizeof(kOldFormats[0])))
        return false;
    out = kOldFormats[index];
    return true;
}

unsigned ComputeAudioClipMode(AudioClipOrigin origin, bool is3D, int streamMode, int type, bool scriptStream)
{
    unsigned mode = AudioKit::kModeLoopNormal | AudioKit::kModeSoftware | AudioKit::kModeMPEGSearch |
                    AudioKit::kMode3DCustomRolloff | (is3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    switch (origin)
    {
    case kClipFromDownloadOrMovie:
        mode |= AudioKit::kModeCreateStream;
        break;
    case kClipFromScript:
        mode |= AudioKit::kModeOpenUser | (scriptStream ? AudioKit::kModeCreateStream : 0u);
        break;
    case kClipFromMemory:
        mode |= AudioKit::kModeOpenMemory;
        // Only stream mode 1 keeps the data encoded: an MPEG clip becomes a compressed sample,
        // while a type outside that list, such as Ogg Vorbis, is streamed from memory. Other
        // stream modes add no creation flag here.
        if (streamMode == 1)
            mode |= IsCompressedSampleType(type) ? AudioKit::kModeCreateCompressedSample
                                                 : AudioKit::kModeCreateStream;
        break;
    case kClipFromStreamingFile:
        mode |= AudioKit::kModeCreateStream;
        break;
    }
    if (NeedsAccurateTime(type))
        mode |= AudioKit::kModeAccurateTime;
    return mode;
}
