// Recording: OpenAL Soft's capture devices as record drivers. A session's thread takes what the device
// captured (16-bit mono) and writes it into the sound at the record position, under the mixer lock.
#include "Platform/AudioKit/KitRecording.h"
#include "Platform/AudioKit/KitState.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace AudioKit
{
namespace
{
// Range recordStart accepts for a sound's own frequency, both ends included; getRecordDriverCaps
// reports the same pair for each driver in the list.
constexpr int kMinRecordFrequency = 8000;
constexpr int kMaxRecordFrequency = 192000;
constexpr ALCsizei kCaptureChunk = 1024;
constexpr auto kCapturePoll = std::chrono::milliseconds(5);
constexpr double kMaxCaptureSeconds = 10.0;

std::vector<std::string> ListCaptureDevices()
{
    // OpenAL returns the devices as one block of names, each ended by a NUL, with an empty name
    // closing the block. "Mic\0Line\0\0" gives two entries: the step of strlen + 1 lands on 'L',
    // then on the closing NUL. A null list gives no names.
    std::vector<std::string> names;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE)
        return names;
    const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    for (; list != nullptr && *list != '\0'; list += std::strlen(list) + 1)
        names.emplace_back(list);
    return names;
}

// One captured 16-bit sample in the sound's format at `frame`.
void StoreSample(SoundImpl& sound, unsigned frame, int16_t sample)
{
    // The sample goes to the start of the frame, which is the whole frame because recordStart
    // takes mono sounds only.
    uint8_t* at = sound.m_Samples.Data() + size_t(frame) * sound.FrameBytes();
    switch (sound.m_Format)
    {
    // The top byte is kept as a signed value, so -32768 is stored as -128.
    case kFormatPCM8:
        *at = uint8_t(int8_t(sample >> 8));
        break;
    case kFormatPCM16:
        std::memcpy(at, &sample, 2);
        break;
    // The sample fills the upper two bytes, low byte first: 0x1234 becomes 00 34 12, that is
    // 0x123400.
    case kFormatPCM24:
        at[0] = 0;
        std::memcpy(at + 1, &sample, 2);
        break;
    case kFormatPCM32:
    {
        // Multiplying keeps negative samples well defined where a left shift might not be, and
        // -32768 * 65536 still just fits in 32 bits.
        const int32_t value = int32_t(sample) * 65536;
        std::memcpy(at, &value, 4);
        break;
    }
    case kFormatPCMFloat:
    {
        // Gives -1.0 up to just under 1.0; 16384 becomes 0.5.
        const float value = float(sample) / 32768.0f;
        std::memcpy(at, &value, 4);
        break;
    }
    case kFormatNone:
        break;
    }
}

// Body of a session's thread. It ends when EndCapture sets m_Stop or when a sound that does not
// loop is full. In the second case the session stays in m_Captures with its device open, so its
// final position can still be read until it is stopped.
void CaptureLoop(SystemState& state, CaptureSession& session)
{
    int16_t chunk[kCaptureChunk];
    while (!session.m_Stop.load())
    {
        ALCint available = 0;
        alcGetIntegerv(session.m_Device, ALC_CAPTURE_SAMPLES, 1, &available);
        if (available <= 0)
        {
            std::this_thread::sleep_for(kCapturePoll);
            continue;
        }
        // The chunk buffer bounds each pass: 3000 waiting samples are taken as 1024, 1024 and 952.
        // The device is read before the lock is taken, so the mixer waits only for the copy into
        // the sound.
        const ALCsizei count = std::min<ALCsizei>(available, kCaptureChunk);
        alcCaptureSamples(session.m_Device, chunk, count);
        std::lock_guard<std::mutex> lock(state.m_MixLock);
        SoundImpl& sound = *session.m_Sound;
        unsigned position = session.m_Position.load();
        for (ALCsizei i = 0; i < count; ++i)
        {
            // The end is tested before a store, not after it. With 1000 frames and a chunk of
            // 1024, samples 0 to 999 are stored; sample 1000 then ends the recording or, when
            // looping, goes to frame 0. The published position can therefore equal m_Frames until
            // another sample arrives.
            if (position >= sound.m_Frames)
            {
                if (!session.m_Loop || sound.m_Frames == 0)
                {
                    session.m_Recording.store(false);
                    session.m_Position.store(position);
                    return;
                }
                position = 0;
            }
            StoreSample(sound, position++, chunk[i]);
        }
        session.m_Position.store(position);
    }
}

CaptureSession* FindCapture(SystemState& state, int driver)
{
    for (const std::unique_ptr<CaptureSession>& session : state.m_Captures)
        if (session->m_Driver == driver)
            return session.get();
    return nullptr;
}

// The thread is joined before the device is closed because it reads from that device. The caller
// must not hold m_MixLock: the thread may be waiting for it, and the join would never return.
void EndCapture(CaptureSession& session)
{
    session.m_Stop.store(true);
    if (session.m_Thread.joinable())
        session.m_Thread.join();
    alcCaptureStop(session.m_Device);
    alcCaptureCloseDevice(session.m_Device);
}
} // namespace

// Ends the sessions that write into `sound`, or all of them when it is null. After the return no
// capture thread touches that sound.
void SystemState::StopCaptures(SoundImpl* sound)
{
    for (auto it = m_Captures.begin(); it != m_Captures.end();)
    {
        if (sound != nullptr && (*it)->m_Sound != sound)
        {
            ++it;
            continue;
        }
        EndCapture(**it);
        it = m_Captures.erase(it);
    }
}

Result System::getRecordNumDrivers(int* count)
{
    AUDIOKIT_RECORD("System::getRecordNumDrivers");
    if (count == nullptr)
        return kResultInvalidParam;
    // The stored list is what driver indices refer to in the other record calls, so a new count
    // can change which device an index names.
    if (!RecordedRecordDrivers(&m_State->m_RecordDrivers))
        m_State->m_RecordDrivers = ListCaptureDevices();
    *count = int(m_State->m_RecordDrivers.size());
    return kResultOK;
}

Result System::getRecordDriverInfo(int driver, char* name, int nameLength)
{
    AUDIOKIT_RECORD("System::getRecordDriverInfo");
    if (name == nullptr || nameLength <= 0 || driver < 0 || size_t(driver) >= m_State->m_RecordDrivers.size())
        return kResultInvalidParam;
    const std::string& found = m_State->m_RecordDrivers[size_t(driver)];
    // One byte is kept for the terminator, so a longer name is cut: "Built-in" with a nameLength
    // of 4 gives "Bui".
    const size_t length = std::min(found.size(), size_t(nameLength) - 1);
    std::memcpy(name, found.data(), length);
    name[length] = '\0';
    return kResultOK;
}

Result System::getRecordDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency)
{
    AUDIOKIT_RECORD("System::getRecordDriverCaps");
    if (driver < 0 || size_t(driver) >= m_State->m_RecordDrivers.size())
        return kResultInvalidParam;
    // OpenAL Soft converts the device's format and rate to what is asked.
    if (caps != nullptr)
        *caps = kCapsOutputFormatPCM16;
    if (minFrequency != nullptr)
        *minFrequency = kMinRecordFrequency;
    if (maxFrequency != nullptr)
        *maxFrequency = kMaxRecordFrequency;
    return kResultOK;
}

Result System::recordStart(int driver, Sound* sound, bool loop)
{
    AUDIOKIT_RECORD("System::recordStart");
    SystemState& state = *m_State;
    if (!state.m_Initialized)
        return kResultUninitialized;
    if (sound == nullptr || driver < 0 || size_t(driver) >= state.m_RecordDrivers.size())
        return kResultInvalidParam;
    SoundImpl* target = Impl(sound);
    if (target->m_Channels != 1 || target->m_Frequency < kMinRecordFrequency ||
        target->m_Frequency > kMaxRecordFrequency || target->m_Frames == 0)
        return kResultFormat;
    // One session per driver: the running one is ended before the device is opened again. If a
    // later step fails, the earlier recording has already stopped.
    if (CaptureSession* running = FindCapture(state, driver))
    {
        EndCapture(*running);
        state.m_Captures.erase(std::find_if(state.m_Captures.begin(), state.m_Captures.end(),
                                            [running](const auto& session) { return session.get() == running; }));
    }
    // OpenAL Soft holds up to the whole sound (at most kMaxCaptureSeconds), so a burst of input is kept.
    const ALCsizei held = ALCsizei(std::min<double>(std::max<double>(target->m_Frames, target->m_Frequency / 2),
                                                   target->m_Frequency * kMaxCaptureSeconds));
    // `held` is at least half a second and at most ten. At 44100 Hz a 1000-frame sound gets 22050
    // samples and a 20-second sound gets 441000.
    ALCdevice* device = alcCaptureOpenDevice(state.m_RecordDrivers[size_t(driver)].c_str(),
                                             ALCuint(target->m_Frequency), AL_FORMAT_MONO16, held);
    if (device == nullptr)
        return kResultOutputInit;
    auto session = std::make_unique<CaptureSession>();
    session->m_Driver = driver;
    session->m_Sound = target;
    session->m_Loop = loop;
    session->m_Device = device;
    alcCaptureStart(device);
    // The thread refers to the session itself, which stays at the same address when its unique_ptr
    // moves into m_Captures or the vector grows.
    CaptureSession& started = *session;
    session->m_Thread = std::thread([&state, &started] { CaptureLoop(state, started); });
    state.m_Captures.push_back(std::move(session));
    return kResultOK;
}

// Stopping a driver that has no session is not an error.
Result System::recordStop(int driver)
{
    AUDIOKIT_RECORD("System::recordStop");
    for (auto it = m_State->m_Captures.begin(); it != m_State->m_Captures.end(); ++it)
        if ((*it)->m_Driver == driver)
        {
            EndCapture(**it);
            m_State->m_Captures.erase(it);
            return kResultOK;
        }
    return kResultOK;
}

Result System::isRecording(int driver, bool* recording)
{
    AUDIOKIT_RECORD("System::isRecording");
    if (recording == nullptr)
        return kResultInvalidParam;
    // A session whose sound filled up is still found here, but its m_Recording is false.
    const CaptureSession* session = FindCapture(*m_State, driver);
    *recording = session != nullptr && session->m_Recording.load();
    return kResultOK;
}

Result System::getRecordPosition(int driver, unsigned* position)
{
    AUDIOKIT_RECORD("System::getRecordPosition");
    if (position == nullptr)
        return kResultInvalidParam;
    const CaptureSession* session = FindCapture(*m_State, driver);
    *position = session != nullptr ? session->m_Position.load() : 0u;
    return kResultOK;
}
} // namespace AudioKit
