// libFuzzer target for the audio kit's decoders: arbitrary bytes given to the WAV parser or to the Ogg
// page walk and Vorbis decoder must end in a result code at worst, never in a crash, a hang or an
// allocation past the limit given.
//
// Input: one selector byte (bit 0 clear: WAV, set: Ogg Vorbis), then the file's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes seeds there: WAV files of every sample
// format and, when sox and oggenc are installed, a short Ogg Vorbis file.

#include "Platform/AudioKit/SoundDecoding.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
constexpr size_t kFuzzDecodeLimit = size_t(16) << 20;

void AppendLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A seed: the selector byte, then a WAV of a short ramp.
std::vector<uint8_t> WavSeed(int channels, int bits, int tag)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 64 * channels; ++i)
    {
        const float value = float(i % 32) / 32.0f - 0.5f;
        if (tag == 3)
        {
            uint32_t raw;
            std::memcpy(&raw, &value, 4);
            AppendLE(data, raw, 4);
        }
        else
            AppendLE(data, uint32_t(int32_t(std::ldexp(double(value), bits - 1)) + (bits == 8 ? 128 : 0)),
                     bits / 8);
    }
    std::vector<uint8_t> file = {0};
    const char* header = "RIFF";
    file.insert(file.end(), header, header + 4);
    AppendLE(file, uint32_t(36 + data.size()), 4);
    for (const char* tag4 : {"WAVE", "fmt "})
        file.insert(file.end(), tag4, tag4 + 4);
    AppendLE(file, 16, 4);
    AppendLE(file, uint32_t(tag), 2);
    AppendLE(file, uint32_t(channels), 2);
    AppendLE(file, 22050, 4);
    AppendLE(file, uint32_t(22050 * channels * bits / 8), 4);
    AppendLE(file, uint32_t(channels * bits / 8), 2);
    AppendLE(file, uint32_t(bits), 2);
    const char* dataTag = "data";
    file.insert(file.end(), dataTag, dataTag + 4);
    AppendLE(file, uint32_t(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

void WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteSeeds(const std::string& folder)
{
    struct Layout
    {
        int channels, bits, tag;
    };
    int index = 0;
    for (const Layout& layout :
         {Layout{1, 8, 1}, Layout{2, 16, 1}, Layout{1, 24, 1}, Layout{2, 32, 1}, Layout{1, 32, 3}})
        WriteSeed(folder + "/wav-" + std::to_string(index++),
                  WavSeed(layout.channels, layout.bits, layout.tag));
    const std::string ogg = folder + "/tone.ogg";
    if (std::system(("sox -n -r 8000 -c 1 -b 16 '" + folder +
                     "/tone.wav' synth 0.05 sine 440 >/dev/null 2>&1 && oggenc -Q -o '" + ogg + "' '" +
                     folder + "/tone.wav' >/dev/null 2>&1")
                        .c_str()) != 0)
        return;
    std::ifstream file(ogg, std::ios::binary);
    std::vector<uint8_t> seed = {1};
    seed.insert(seed.end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    WriteSeed(folder + "/ogg-0", seed);
    std::remove(ogg.c_str());
    std::remove((folder + "/tone.wav").c_str());
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    AudioKit::DecodedSound decoded;
    std::string error;
    if (data[0] & 1)
        AudioKit::DecodeOgg(data + 1, size - 1, kFuzzDecodeLimit, decoded, error);
    else
        AudioKit::DecodeWav(data + 1, size - 1, kFuzzDecodeLimit, decoded, error);
    return 0;
}

const FuzzTargetRegistration s_Registration("AudioDecodeFuzzer", InitializeTarget, TestOneInput);
} // namespace
