// Live streams: the reader thread that keeps a user-created stream's ring filled ahead of its channel.
#include "Platform/AudioKit/KitLiveStream.h"

#include "Platform/AudioKit/SoundDecoding.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace AudioKit
{
namespace
{
constexpr unsigned kLiveRingBuffers = 4; // decode buffers the reader may run ahead of the channel
constexpr auto kLiveWaitPause = std::chrono::milliseconds(5);

// Runs on the sound's loader thread. m_LiveWritten and m_LiveConsumed are running totals of
// frames, not positions: their difference is what the ring still holds, and the remainder by
// m_LiveFrames gives the place in it.
void ReadLive(SystemState& system, SoundImpl& sound, PCMReadCallback read)
{
    const unsigned frameBytes = sound.FrameBytes();
    const unsigned pieceFrames = sound.m_LiveFrames / kLiveRingBuffers;
    std::vector<uint8_t> piece(size_t(pieceFrames) * frameBytes);
    while (!sound.m_StopLoading.load())
    {
        uint64_t written = 0;
        bool room = false;
        {
            std::lock_guard<std::mutex> lock(system.m_MixLock);
            written = sound.m_LiveWritten;
            // With a ring of 4096 frames and pieces of 1024, 4096 written and 1000 consumed give
            // 5120 against 5096, so the reader waits; at 1024 consumed the piece fits.
            room = written + pieceFrames <= sound.m_LiveConsumed + sound.m_LiveFrames;
        }
        // The callback runs without the lock, so a slow one does not hold up the mix. A full ring
        // is treated like a "not ready" answer and shares its pause.
        const Result result = room ? read(&sound, piece.data(), unsigned(piece.size())) : kResultNotReady;
        if (result == kResultNotReady)
        {
            std::this_thread::sleep_for(kLiveWaitPause);
            continue;
        }
        if (result != kResultOK)
        {
            ErrorString("Audio: the reader of a live stream failed (" + std::string(ResultText(result)) + ")");
            break;
        }
        // The frames past `written` are not played yet: the mixer reads only below m_LiveWritten.
        const size_t at = size_t(written % sound.m_LiveFrames) * frameBytes;
        // The copy is split where the ring ends. Writing goes in whole pieces and the ring holds
        // four, so a piece normally fits and the second copy gets zero bytes.
        const size_t first = std::min(piece.size(), sound.m_Samples.Size() - at);
        std::memcpy(sound.m_Samples.Data() + at, piece.data(), first);
        std::memcpy(sound.m_Samples.Data(), piece.data() + first, piece.size() - first);
        std::lock_guard<std::mutex> lock(system.m_MixLock);
        // Raised only after the samples are in place, so whoever sees the new total under the lock
        // finds them there.
        sound.m_LiveWritten += pieceFrames;
    }
    std::lock_guard<std::mutex> lock(system.m_MixLock);
    // Reached after a stop as well as after a failed read.
    sound.m_LiveEnded = true;
}
} // namespace

bool IsLiveStream(unsigned mode, const CreateSoundExInfo* exInfo)
{
    return (mode & kModeCreateStream) && (mode & kModeOpenUser) && exInfo != nullptr &&
           exInfo->pcmReadCallback != nullptr && exInfo->decodeBufferSize > 0;
}

Result SetUpLiveStream(SoundImpl& sound, const CreateSoundExInfo& exInfo, std::string& error)
{
    const int bits = BitsOfFormat(exInfo.format);
    // The ring is four decode buffers: at most 64 MB of samples.
    const uint64_t ringBytes = uint64_t(exInfo.decodeBufferSize) * kLiveRingBuffers * unsigned(std::max(0, exInfo.numChannels)) *
                               unsigned(bits / 8);
    // The decode buffer counts frames: 16384 of them in 16-bit stereo make a ring of 16384 × 4 × 2
    // × 2 = 262144 bytes.
    if (bits == 0 || exInfo.numChannels < 1 || exInfo.numChannels > kMaxSoundChannels ||
        exInfo.defaultFrequency < 1 || exInfo.defaultFrequency > kMaxSoundFrequency || exInfo.length == 0 ||
        ringBytes > (uint64_t(1) << 26))
    {
        error = "a live stream needs a sample format, 1 to 8 channels, a rate, a length and a decode buffer "
                "of at most 4 MB";
        return kResultInvalidParam;
    }
    // The sound's fields are filled in only after the checks and this allocation succeed.
    if (!sound.m_Samples.Resize(size_t(ringBytes)))
    {
        error = "no memory for " + std::to_string(ringBytes) + " bytes of samples";
        return kResultMemory;
    }
    sound.m_Type = kSoundTypeUser;
    sound.m_Format = exInfo.format;
    sound.m_Channels = exInfo.numChannels;
    sound.m_Bits = bits;
    sound.m_Frequency = float(exInfo.defaultFrequency);
    // The length is given in bytes: 176400 bytes of 16-bit stereo, at 4 bytes a frame, are 44100
    // frames.
    sound.m_Frames = exInfo.length / sound.FrameBytes();
    sound.m_LiveFrames = exInfo.decodeBufferSize * kLiveRingBuffers;
    return kResultOK;
}

void StartLiveStream(SystemState& system, SoundImpl& sound, PCMReadCallback read)
{
    // The thread holds references, so `system` and `sound` must outlive it: set m_StopLoading and
    // join before either goes. SetUpLiveStream must have succeeded first, since the reader divides
    // by m_LiveFrames.
    sound.m_Loader = std::thread([&system, &sound, read] { ReadLive(system, sound, read); });
}
} // namespace AudioKit
