#pragma once
// The recording kit, for tests of code above the audio kit: while installed, every public kit call is
// logged by name ("System::init", "Channel::setVolume") and the calls named with Fail return the chosen
// result instead of running. Under it the real kit runs, so a test on the no-sound output gets working
// objects from the calls it does not fail.
//
//     RecordingAudioKit::Install(); RecordingAudioKit::Fail("System::init", AudioKit::kResultOutputInit);
//     ... RecordingAudioKit::Calls() ... RecordingAudioKit::Uninstall();

#include "Platform/AudioKit/AudioKit.h"

#include <string>
#include <vector>

namespace RecordingAudioKit
{
// Starts recording with an empty log, no failing calls and no forced output.
void Install();
void Uninstall();
// From now on `call` returns `result` (kResultOK makes it run again). `times` limits how many calls
// fail; -1 fails every one.
void Fail(const std::string& call, AudioKit::Result result, int times = -1);
// From now on System::init opens `output` whatever setOutput chose, so code that picks its own output
// (the audio manager) can be rendered on the loopback device.
void ForceOutput(AudioKit::OutputType output);
// From now on the kit lists these record drivers in place of the real ones (they cannot record).
void ListRecordDrivers(const std::vector<std::string>& names);
// The calls made since Install, in order.
std::vector<std::string> Calls();
int CountOf(const std::string& call);
} // namespace RecordingAudioKit
