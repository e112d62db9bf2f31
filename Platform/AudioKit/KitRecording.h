#pragma once
// The hook every public kit call passes first. With a recorder installed (RecordingAudioKit.h) the call is
// logged by name and may be made to fail with a chosen result; without one it costs one atomic load.

#include "Platform/AudioKit/AudioKit.h"

#include <string>
#include <vector>

namespace AudioKit
{
// kResultOK to go on, else the result the call must return.
Result RecordKitCall(const char* name);
// The output `init` opens: the recorder's forced one when it has one, else `chosen`.
OutputType RecordedOutput(OutputType chosen);
// The record drivers the recorder lists in place of the real ones; false when it lists none.
bool RecordedRecordDrivers(std::vector<std::string>* names);
} // namespace AudioKit

#define AUDIOKIT_RECORD(name)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        const ::AudioKit::Result recorded = ::AudioKit::RecordKitCall(name);                                 \
        if (recorded != ::AudioKit::kResultOK)                                                               \
            return recorded;                                                                                 \
    } while (false)
