#pragma once
// Byte-level helpers of the audio clip's stored forms: the RIFF/WAVE header put in front of old raw
// PCM data, the channel count of an Ogg Vorbis stream's first page, the mapping of old format indices
// and the kit mode a clip's sound is created with.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The 44-byte RIFF/WAVE header of `dataSize` bytes of little-endian PCM.
dynamic_array<UInt8> MakeWavHeader(int channels, int sampleRate, int bitsPerSample, uint32_t dataSize);

// The channel count of an Ogg Vorbis stream read from its identification header; 0 when `data` does
// not start with one.
int ProbeOggChannelCount(const UInt8* data, size_t size);

// The new format, type and sample bits of an old clip's format index; false for an unknown index.
struct OldAudioFormat
{
    int format;
    int type;
    int bitsPerSample;
    int channels;
};
bool ConvertOldAudioFormat(int index, OldAudioFormat& out);

// Where a clip's sound comes from, which decides its creation mode.
enum AudioClipOrigin
{
    kClipFromMemory = 0,
    kClipFromStreamingFile = 1,
    kClipFromDownloadOrMovie = 2,
    kClipFromScript = 3
};
// The kit mode of a clip's sound.
unsigned ComputeAudioClipMode(AudioClipOrigin origin, bool is3D, int streamMode, int type, bool scriptStream);
