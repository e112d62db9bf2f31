#pragma once
// Live streams: user-created streams with a decode buffer size, read as they play rather than whole.
// The reader callback fills a ring of four decode buffers ahead of the channel on the sound's loader
// thread; "not ready" makes it wait and ask again, and a channel that catches up with the reader
// waits silently. The declared length may be unknown (all bits set): a stream set to loop never ends.

#include "Platform/AudioKit/KitState.h"

#include <string>

namespace AudioKit
{
bool IsLiveStream(unsigned mode, const CreateSoundExInfo* exInfo);
// Checks the format and sizes the ring; the reading starts with StartLiveStream.
Result SetUpLiveStream(SoundImpl& sound, const CreateSoundExInfo& exInfo, std::string& error);
void StartLiveStream(SystemState& system, SoundImpl& sound, PCMReadCallback read);
} // namespace AudioKit
