/*
 * Keeps one process-wide log of audio kit calls and a table of scripted failures, both behind a
 * single mutex. The AudioKit functions are the kit's side: they test an atomic flag first and
 * return at once, without the lock, while no recorder is installed. The RecordingAudioKit
 * functions are the test's side and fill or read the same state. Install wipes what was set
 * before, so failures, a forced output and a driver list must be set after it.
 */
#include "Platform/AudioKit/RecordingAudioKit.h"

#include "Platform/AudioKit/KitRecording.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace
{
struct FailingCall
{
    AudioKit::Result m_Result;
    int m_TimesLeft; // -1: every call
};

struct Recorder
{
    std::mutex m_Lock;
    std::vector<std::string> m_Calls;
    std::map<std::string, FailingCall> m_Failing;
    bool m_OutputForced = false;
    AudioKit::OutputType m_ForcedOutput = AudioKit::kOutputAutoDetect;
    bool m_RecordDriversSet = false;
    std::vector<std::string> m_RecordDrivers;
};

Recorder s_Recorder;
std::atomic<bool> s_RecorderInstalled{false};
} // namespace

namespace AudioKit
{
Result RecordKitCall(const char* name)
{
    if (!s_RecorderInstalled.load(std::memory_order_acquire))
        return kResultOK;
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    // Logged before the failure lookup, so calls made to fail are counted too.
    s_Recorder.m_Calls.emplace_back(name);
    auto failing = s_Recorder.m_Failing.find(name);
    // A spent entry stays in the map at 0. Fail with times 2 gives the result twice, then
    // kResultOK.
    if (failing == s_Recorder.m_Failing.end() || failing->second.m_TimesLeft == 0)
        return kResultOK;
    if (failing->second.m_TimesLeft > 0)
        --failing->second.m_TimesLeft;
    return failing->second.m_Result;
}

OutputType RecordedOutput(OutputType chosen)
{
    if (!s_RecorderInstalled.load(std::memory_order_acquire))
        return chosen;
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    return s_Recorder.m_OutputForced ? s_Recorder.m_ForcedOutput : chosen;
}
// False leaves `names` untouched. An empty list that was set still returns true, because the flag
// is kept apart from the vector.
bool RecordedRecordDrivers(std::vector<std::string>* names)
{
    if (!s_RecorderInstalled.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    if (!s_Recorder.m_RecordDriversSet)
        return false;
    *names = s_Recorder.m_RecordDrivers;
    return true;
}
} // namespace AudioKit

namespace RecordingAudioKit
{
void Install()
{
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    s_Recorder.m_Calls.clear();
    s_Recorder.m_Failing.clear();
    s_Recorder.m_OutputForced = false;
    s_Recorder.m_RecordDriversSet = false;
    s_Recorder.m_RecordDrivers.clear();
    // Raised last: the release pairs with the acquire loads above, so a thread that sees the flag
    // also sees the cleared state.
    s_RecorderInstalled.store(true, std::memory_order_release);
}

void Uninstall()
{
    // The log survives, so Calls and CountOf still answer until the next Install.
    s_RecorderInstalled.store(false, std::memory_order_release);
}

void ListRecordDrivers(const std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    s_Recorder.m_RecordDriversSet = true;
    s_Recorder.m_RecordDrivers = names;
}

void Fail(const std::string& call, AudioKit::Result result, int times)
{
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    if (result == AudioKit::kResultOK)
        s_Recorder.m_Failing.erase(call);
    else
        s_Recorder.m_Failing[call] = FailingCall{result, times};
}

void ForceOutput(AudioKit::OutputType output)
{
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    s_Recorder.m_OutputForced = true;
    s_Recorder.m_ForcedOutput = output;
}

std::vector<std::string> Calls()
{
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    return s_Recorder.m_Calls;
}

int CountOf(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_Recorder.m_Lock);
    return static_cast<int>(std::count(s_Recorder.m_Calls.begin(), s_Recorder.m_Calls.end(), call));
}
} // namespace RecordingAudioKit
