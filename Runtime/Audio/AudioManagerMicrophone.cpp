// AudioManager: recording from the kit's record drivers into a new clip.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>

namespace
{
// Starts null, which HasMicrophoneAccess reads as no access, so listing devices and recording are
// refused until SetMicrophoneAccessQuery installs a function.
std::atomic<bool (*)()> s_MicrophoneAccessQuery{nullptr};

bool HasMicrophoneAccess()
{
    // Loaded once into a local, so a null stored by another thread between the test and the call
    // cannot reach the call.
    bool (*query)() = s_MicrophoneAccessQuery.load();
    return query != nullptr && query();
}

void LogRecordFailure(const char* what, AudioKit::Result result)
{
    ErrorString(Format("%s. result=%d (%s)", what, int(result), AudioKit::ResultText(result)));
}

// Pairs the bit a driver reports with the kit format to record in and that format's sample size.
struct RecordFormat
{
    unsigned cap;
    AudioKit::SoundFormat format;
    // Size of one sample; the clip is mono, so it is also the size of one frame.
    unsigned bytes;
};
// The driver's formats in order of preference; none of them: 16-bit.
const RecordFormat kRecordFormats[] = {{AudioKit::kCapsOutputFormatPCM16, AudioKit::kFormatPCM16, 2},
                                       {AudioKit::kCapsOutputFormatPCM8, AudioKit::kFormatPCM8, 1},
                                       {AudioKit::kCapsOutputFormatPCM24, AudioKit::kFormatPCM24, 3},
                                       {AudioKit::kCapsOutputFormatPCM32, AudioKit::kFormatPCM32, 4},
                                       {AudioKit::kCapsOutputFormatPCMFloat, AudioKit::kFormatPCMFloat, 4}};
} // namespace

// Null withdraws access: later listings and starts are refused, but a recording already running is
// not stopped here.
void AudioManager::SetMicrophoneAccessQuery(bool (*hasAccess)())
{
    RecordHookTableInstalled("AudioManager::MicrophoneAccessQuery", hasAccess != nullptr);
    s_MicrophoneAccessQuery.store(hasAccess);
}

// Rebuilds the map from name to driver index that GetMicrophoneDeviceID reads, and returns the
// names in driver order. Without a system, access or a driver count, both the map and the result
// are empty.
std::vector<std::string> AudioManager::GetRecordDevices()
{
    // Cleared before the checks, so a refused call leaves no stale names behind.
    m_MicrophoneDevices.clear();
    std::vector<std::string> names;
    AudioKit::System* system = GetSystem();
    int count = 0;
    if (system == nullptr || !HasMicrophoneAccess() || system->getRecordNumDrivers(&count) != AudioKit::kResultOK)
        return names;
    for (int driver = 0; driver < count; ++driver)
    {
        char buffer[256] = {};
        system->getRecordDriverInfo(driver, buffer, sizeof(buffer));
        std::string name = buffer;
        // The number is appended to the driver's own name, not to the last attempt: three drivers
        // called "Mic" become "Mic", "Mic 1" and "Mic 2".
        for (int clash = 1; m_MicrophoneDevices.count(name) != 0; ++clash)
            name = Format("%s %i", buffer, clash).c_str();
        names.push_back(name);
        m_MicrophoneDevices[name] = driver;
    }
    return names;
}

// An empty map triggers a listing first. A name that is not found gives 0, which is also the index
// of the first driver.
int AudioManager::GetMicrophoneDeviceID(const std::string& name)
{
    if (m_MicrophoneDevices.empty())
        GetRecordDevices();
    const auto found = m_MicrophoneDevices.find(name);
    return found != m_MicrophoneDevices.end() ? found->second : 0;
}

// Needs a system, and a length and frequency of at least 1, which StartRecording checks. The
// caller gets null on failure, after the error has been logged.
AudioKit::Sound* AudioManager::CreateRecordingSound(int device, int lengthSeconds, int frequency)
{
    unsigned caps = 0;
    if (const AudioKit::Result result = m_System->getRecordDriverCaps(device, &caps, nullptr, nullptr);
        result != AudioKit::kResultOK)
    {
        LogRecordFailure("Failed to get record driver caps", result);
        return nullptr;
    }
    RecordFormat chosen = kRecordFormats[0];
    // The first match in table order wins, whatever its sample size: a driver offering PCM8 and
    // PCM24 records in PCM8.
    for (const RecordFormat& format : kRecordFormats)
        if (caps & format.cap)
        {
            chosen = format;
            break;
        }
    // Computed in 64 bits: a length past what the kit's 32-bit length holds is refused, not wrapped.
    const uint64_t bytes = uint64_t(chosen.bytes) * uint64_t(lengthSeconds) * uint64_t(frequency);
    // Ten seconds of PCM16 at 44100 Hz take 2 * 10 * 44100 = 882000 bytes. At that rate 48695
    // seconds still fit in 32 bits and 48696 do not.
    if (bytes > UINT32_MAX)
    {
        LogRecordFailure("Failed to create sound clip for recording", AudioKit::kResultInvalidParam);
        return nullptr;
    }
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.numChannels = 1;
    info.defaultFrequency = frequency;
    info.format = chosen.format;
    info.length = unsigned(bytes);
    AudioKit::Sound* sound = nullptr;
    if (const AudioKit::Result result = m_System->createSound(
            nullptr, AudioKit::kMode2D | AudioKit::kModeSoftware | AudioKit::kModeOpenUser, &info, &sound);
        result != AudioKit::kResultOK)
    {
        LogRecordFailure("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return sound;
}

// Returns the instance ID of the new clip, or 0 when the recording could not be started.
int AudioManager::StartRecording(int device, bool loop, int lengthSeconds, int frequency)
{
    if (GetSystem() == nullptr || !HasMicrophoneAccess())
        return 0;
    // A negative value must not get further: the size computation converts it to unsigned 64 bits,
    // where it becomes huge.
    if (lengthSeconds < 1)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (frequency < 1)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return 0;
    }
    AudioKit::Sound* sound = CreateRecordingSound(device, lengthSeconds, frequency);
    if (sound == nullptr)
        return 0;
    if (const AudioKit::Result result = m_System->recordStart(device, sound, loop); result != AudioKit::kResultOK)
    {
        LogRecordFailure("Starting Microphone failed", result);
        return 0;
    }
    // The clip is produced only once the driver is recording, so the failure returns above leave
    // no clip object.
    AudioClip* clip = Object::Produce<AudioClip>();
    clip->Reset();
    clip->InitWithSound(sound);
    clip->SetName("Microphone");
    return clip->GetInstanceID();
}

// Asks for no microphone access, so a recording can still be stopped after access is withdrawn.
// True means that there was a system to ask.
bool AudioManager::EndRecording(int device)
{
    if (GetSystem() == nullptr)
        return false;
    m_System->recordStop(device);
    return true;
}

// A missing system or a failed query counts as not recording.
bool AudioManager::IsRecording(int device)
{
    bool recording = false;
    return GetSystem() != nullptr && m_System->isRecording(device, &recording) == AudioKit::kResultOK && recording;
}

unsigned AudioManager::GetRecordPosition(int device)
{
    unsigned position = 0;
    if (GetSystem() != nullptr)
        m_System->getRecordPosition(device, &position);
    return position;
}

// Without a system the caller's two values are left untouched, so they should be initialised
// before the call. The format bits are read into a local and dropped.
void AudioManager::GetRecordDeviceCaps(int device, int* minFrequency, int* maxFrequency)
{
    if (GetSystem() == nullptr)
        return;
    unsigned caps = 0;
    if (const AudioKit::Result result = m_System->getRecordDriverCaps(device, &caps, minFrequency, maxFrequency);
        result != AudioKit::kResultOK)
        LogRecordFailure("Failed to get record driver caps", result);
}
