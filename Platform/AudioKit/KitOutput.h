#pragma once
// Where the mix goes. Each output pulls blocks from SystemState::MixBlock:
// - OpenAL: a thread streams the mix into one OpenAL Soft source (48 kHz stereo float buffers);
// - loopback: OpenAL Soft's loopback device, rendered by the caller (System::renderLoopback);
// - no sound: a thread mixes in real time and drops the result, so channels end and the clock runs.

#include "Platform/AudioKit/AudioKit.h"

#include <memory>

namespace AudioKit
{
struct SystemState;

class KitOutput
{
public:
    virtual ~KitOutput() = default;
    // Only the loopback output renders on request.
    virtual Result Render(float* out, unsigned frames)
    {
        (void)out;
        (void)frames;
        return kResultInvalidParam;
    }
};

// Whether OpenAL Soft's default device opens (checked once per process).
bool OpenALDeviceOpens();

// Each returns null with `result` set when the device does not start.
std::unique_ptr<KitOutput> CreateOpenALOutput(SystemState& system, Result& result);
std::unique_ptr<KitOutput> CreateLoopbackOutput(SystemState& system, Result& result);
std::unique_ptr<KitOutput> CreateNoSoundOutput(SystemState& system);
} // namespace AudioKit
