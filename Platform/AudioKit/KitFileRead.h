#pragma once
// Reading a sound's bytes through the caller's file callbacks (CreateSoundExInfo::fileUserOpen …).

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace AudioKit
{
// Whether the extended info names the open, read and close callbacks.
bool HasFileCallbacks(const CreateSoundExInfo* info);

// Opens, reads to the end and closes. With `waitForData` a "not ready" answer is asked again every few
// milliseconds until the bytes come or `stop` is set; without, it fails the read. At most
// kMaxDecodedBytes are read.
Result ReadThroughCallbacks(const char* name, const CreateSoundExInfo& info, bool waitForData,
                            const std::atomic<bool>& stop, std::vector<uint8_t>& bytes, std::string& error);
} // namespace AudioKit
