#include "Platform/AudioKit/KitOutput.h"

#include "Platform/AudioKit/KitState.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/error.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdlib>
#include <thread>
#include <vector>

namespace AudioKit
{
namespace
{
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA and OpenAL Soft print their own diagnostics on standard error: a machine without a sound card
// gets a dozen lines of them before the engine runs silent. The engine tells that itself, so theirs are
// dropped, unless OpenAL Soft's log level is asked for in its environment variable (which then shows
// ALSA's too). Done before OpenAL Soft reads its configuration on its first call.
void QuietenSoundLibraries()
{
    static const bool quiet = []
    {
        if (std::getenv("ALSOFT_LOGLEVEL") != nullptr)
            return false;
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        snd_lib_error_set_handler(&DropAlsaMessage);
        return true;
    }();
    (void)quiet;
}

// Makes `context` current on the calling thread only, where OpenAL Soft allows it, so two systems (or
// a system and a test's loopback device) on different threads do not take each other's context.
ALCboolean MakeContextCurrent(ALCcontext* context)
{
    static const auto setThreadContext = reinterpret_cast<ALCboolean(ALC_APIENTRY*)(ALCcontext*)>(
        alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")
            ? alcGetProcAddress(nullptr, "alcSetThreadContext")
            : nullptr);
    return setThreadContext != nullptr ? setThreadContext(context) : alcMakeContextCurrent(context);
}

// ---- OpenAL source streaming (shared by the device and the loopback output) -------------------------
class ALStream : public KitOutput
{
public:
    explicit ALStream(SystemState& system) : m_System(system) {}
    ~ALStream() override { CloseAL(); }

protected:
    // Makes a context on m_Device and one source that plays stereo buffers to the speakers unchanged.
    Result OpenContext(const ALCint* attributes)
    {
        m_Context = alcCreateContext(m_Device, attributes);
        if (m_Context == nullptr || MakeContextCurrent(m_Context) == ALC_FALSE)
            return kResultOutputInit;
        m_FloatFormat = alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
        if (m_FloatFormat == 0 || m_FloatFormat == -1)
            return kResultOutputInit;
        alGenSources(1, &m_Source);
        if (alIsExtensionPresent("AL_SOFT_direct_channels"))
            alSourcei(m_Source, alGetEnumValue("AL_DIRECT_CHANNELS_SOFT"), AL_TRUE);
        alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
        return alGetError() == AL_NO_ERROR ? kResultOK : kResultOutputInit;
    }

    // Mixes `frames` into `buffer` and queues it on the source.
    void QueueMix(ALuint buffer, unsigned frames)
    {
        MixInto(buffer, frames);
        alSourceQueueBuffers(m_Source, 1, &buffer);
    }

    void MixInto(ALuint buffer, unsigned frames)
    {
        m_Block.resize(size_t(frames) * kMixChannels);
        for (unsigned done = 0; done < frames;)
        {
            const unsigned count = std::min(frames - done, m_System.m_DSPBufferLength);
            m_System.MixBlock(m_Block.data() + size_t(done) * kMixChannels, count);
            done += count;
        }
        alBufferData(buffer, m_FloatFormat, m_Block.data(), ALsizei(m_Block.size() * sizeof(float)),
                     m_System.m_SampleRate);
    }

    bool Playing() const
    {
        ALint state = 0;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    void CloseAL()
    {
        if (m_Context != nullptr)
        {
            MakeContextCurrent(m_Context);
            if (m_Source != 0)
            {
                alSourceStop(m_Source);
                alSourcei(m_Source, AL_BUFFER, 0);
                alDeleteSources(1, &m_Source);
            }
            if (!m_Buffers.empty())
                alDeleteBuffers(ALsizei(m_Buffers.size()), m_Buffers.data());
            MakeContextCurrent(nullptr);
            alcDestroyContext(m_Context);
        }
        if (m_Device != nullptr)
            alcCloseDevice(m_Device);
        m_Context = nullptr;
        m_Device = nullptr;
        m_Source = 0;
        m_Buffers.clear();
    }

    SystemState& m_System;
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    ALuint m_Source = 0;
    ALenum m_FloatFormat = 0;
    std::vector<ALuint> m_Buffers; // owned buffers (the device output's ring)
    std::vector<float> m_Block;
};

// ---- the default device, fed by a thread -------------------------------------------------------------
class OpenALDeviceOutput : public ALStream
{
public:
    explicit OpenALDeviceOutput(SystemState& system) : ALStream(system) {}
    ~OpenALDeviceOutput() override
    {
        m_Quit.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
    }

    Result Start()
    {
        QuietenSoundLibraries();
        m_Device = alcOpenDevice(nullptr);
        if (m_Device == nullptr)
            return kResultOutputInit;
        const ALCint attributes[] = {ALC_FREQUENCY, m_System.m_SampleRate, 0};
        const Result result = OpenContext(attributes);
        if (result != kResultOK)
            return result;
        m_Buffers.resize(size_t(std::max(2, m_System.m_DSPBufferCount)));
        alGenBuffers(ALsizei(m_Buffers.size()), m_Buffers.data());
        for (ALuint buffer : m_Buffers)
        {
            QueueMix(buffer, m_System.m_DSPBufferLength);
            m_Queue.push_back(buffer);
        }
        alSourcePlay(m_Source);
        MakeContextCurrent(nullptr);
        m_Thread = std::thread([this] { Run(); });
        return kResultOK;
    }

private:
    void Run()
    {
        MakeContextCurrent(m_Context);
        const auto pause = std::chrono::microseconds(
            std::max<int64_t>(1000, int64_t(m_System.m_DSPBufferLength) * 250000 / m_System.m_SampleRate));
        while (!m_Quit.load())
        {
            Refill();
            std::this_thread::sleep_for(pause);
        }
        MakeContextCurrent(nullptr);
    }

    // Mixes a new block into each buffer the source has played. A source seen playing after a buffer
    // was queued plays that buffer. One that ran dry (this thread came late on a loaded machine) has
    // stopped and counts every queued buffer as processed; played again as it is, it would start over
    // from the first buffer still queued and play old blocks twice, and a buffer that could then not
    // be unqueued would lose the block mixed for it: both cut the sound, and the DSP clock would run
    // ahead of what is heard. So it is started again on a queue laid anew.
    void Refill()
    {
        if (!Playing())
        {
            Restart(0);
            return;
        }
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        size_t unheard = 0;
        for (; processed > 0; --processed)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_Source, 1, &buffer);
            if (alGetError() != AL_NO_ERROR)
                break;
            m_Queue.pop_front();
            QueueMix(buffer, m_System.m_DSPBufferLength);
            m_Queue.push_back(buffer);
            unheard = Playing() ? 0 : unheard + 1;
        }
        if (unheard > 0)
            Restart(unheard);
    }

    // Starts the stopped source again. It played every queued buffer but the last `unheard`, queued
    // after it was last seen playing: those play first, then new blocks in the others.
    void Restart(size_t unheard)
    {
        alSourcei(m_Source, AL_BUFFER, 0);
        const size_t played = m_Queue.size() - std::min(unheard, m_Queue.size());
        std::deque<ALuint> order(m_Queue.begin() + long(played), m_Queue.end());
        for (auto buffer = m_Queue.begin(); buffer != m_Queue.begin() + long(played); ++buffer)
        {
            order.push_back(*buffer);
            MixInto(*buffer, m_System.m_DSPBufferLength);
        }
        m_Queue = order;
        for (ALuint buffer : m_Queue)
            alSourceQueueBuffers(m_Source, 1, &buffer);
        alSourcePlay(m_Source);
    }

    std::deque<ALuint> m_Queue; // the buffers on the source, in the order it plays them

    std::atomic<bool> m_Quit{false};
    std::thread m_Thread;
};

// ---- the loopback device, rendered on request ------------------------------------------------------------
class LoopbackOutput : public ALStream
{
public:
    explicit LoopbackOutput(SystemState& system) : ALStream(system) {}

    Result Start()
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return kResultOutputInit;
        m_OpenDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_RenderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (m_OpenDevice == nullptr || m_RenderSamples == nullptr)
            return kResultOutputInit;
        m_Device = m_OpenDevice(nullptr);
        if (m_Device == nullptr)
            return kResultOutputInit;
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     m_System.m_SampleRate,
                                     0};
        return OpenContext(attributes);
    }

    Result Render(float* out, unsigned frames) override
    {
        MakeContextCurrent(m_Context);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        QueueMix(buffer, frames);
        if (!Playing())
            alSourcePlay(m_Source);
        m_RenderSamples(m_Device, out, ALCsizei(frames));
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed)
        {
            ALuint done = 0;
            alSourceUnqueueBuffers(m_Source, 1, &done);
            alDeleteBuffers(1, &done);
        }
        return alGetError() == AL_NO_ERROR ? kResultOK : kResultOutputInit;
    }

private:
    LPALCLOOPBACKOPENDEVICESOFT m_OpenDevice = nullptr;
    LPALCRENDERSAMPLESSOFT m_RenderSamples = nullptr;
};

// ---- no sound: mixes in real time into nothing
// -------------------------------------------------------------
class NoSoundOutput : public KitOutput
{
public:
    explicit NoSoundOutput(SystemState& system) : m_System(system)
    {
        m_Thread = std::thread([this] { Run(); });
    }
    ~NoSoundOutput() override
    {
        m_Quit.store(true);
        m_Thread.join();
    }

private:
    void Run()
    {
        std::vector<float> block(size_t(m_System.m_DSPBufferLength) * kMixChannels);
        const auto start = std::chrono::steady_clock::now();
        uint64_t mixed = 0;
        while (!m_Quit.load())
        {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const uint64_t due = uint64_t(seconds * m_System.m_SampleRate);
            while (mixed + m_System.m_DSPBufferLength <= due && !m_Quit.load())
            {
                m_System.MixBlock(block.data(), m_System.m_DSPBufferLength);
                mixed += m_System.m_DSPBufferLength;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    SystemState& m_System;
    std::atomic<bool> m_Quit{false};
    std::thread m_Thread;
};
} // namespace

bool OpenALDeviceOpens()
{
    static const bool opens = []
    {
        QuietenSoundLibraries();
        ALCdevice* device = alcOpenDevice(nullptr);
        if (device == nullptr)
            return false;
        alcCloseDevice(device);
        return true;
    }();
    return opens;
}

namespace
{
template <typename Output> std::unique_ptr<KitOutput> StartOutput(SystemState& system, Result& result)
{
    auto output = std::make_unique<Output>(system);
    result = output->Start();
    if (result != kResultOK)
        return nullptr;
    return output;
}
} // namespace

std::unique_ptr<KitOutput> CreateOpenALOutput(SystemState& system, Result& result)
{
    return StartOutput<OpenALDeviceOutput>(system, result);
}

std::unique_ptr<KitOutput> CreateLoopbackOutput(SystemState& system, Result& result)
{
    return StartOutput<LoopbackOutput>(system, result);
}

std::unique_ptr<KitOutput> CreateNoSoundOutput(SystemState& system)
{
    return std::make_unique<NoSoundOutput>(system);
}
} // namespace AudioKit
