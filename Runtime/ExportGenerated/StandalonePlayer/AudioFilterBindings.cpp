// Bindings of the built-in filters' settings: a setter stores the value and hands the filter's settings to
// its kit effect at once.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace
{
// The echo's delay crosses as a float of whole milliseconds.
float AudioEchoFilter_Get_delay(MonoObject* self)
{
    return float(ResolveSelf<AudioEchoFilter>(self).GetDelay());
}

// Truncated toward zero to 64 bits, of which the low 32 are kept: a negative delay wraps to a long one,
// which the echo's own range then bounds. A NaN is 0 and a value past 64 bits saturates, as converting
// either is undefined.
void AudioEchoFilter_Set_delay(MonoObject* self, float value)
{
    AudioEchoFilter& echo = ResolveSelf<AudioEchoFilter>(self);
    constexpr float kLimit = 9.2233720368547758e18f; // 2^63
    int64_t milliseconds = 0;
    if (value >= kLimit)
        milliseconds = std::numeric_limits<int64_t>::max();
    else if (value <= -kLimit)
        milliseconds = std::numeric_limits<int64_t>::min();
    else if (!std::isnan(value))
        milliseconds = int64_t(value);
    echo.SetDelay(unsigned(uint64_t(milliseconds)));
}

#define FILTER_PROPERTIES_BEFORE_ECHO_DELAY(X)                                                               \
    X(AudioLowPassFilter, float, cutoffFrequency, CutoffFrequency)                                           \
    X(AudioLowPassFilter, float, lowpassResonaceQ, LowpassResonanceQ)                                        \
    X(AudioHighPassFilter, float, cutoffFrequency, CutoffFrequency)                                          \
    X(AudioHighPassFilter, float, highpassResonaceQ, HighpassResonanceQ)                                     \
    X(AudioDistortionFilter, float, distortionLevel, DistortionLevel)
#define FILTER_PROPERTIES_AFTER_ECHO_DELAY(X)                                                                \
    X(AudioEchoFilter, float, decayRatio, DecayRatio)                                                        \
    X(AudioEchoFilter, float, dryMix, DryMix)                                                                \
    X(AudioEchoFilter, float, wetMix, WetMix)                                                                \
    X(AudioChorusFilter, float, dryMix, DryMix)                                                              \
    X(AudioChorusFilter, float, wetMix1, WetMix1)                                                            \
    X(AudioChorusFilter, float, wetMix2, WetMix2)                                                            \
    X(AudioChorusFilter, float, wetMix3, WetMix3)                                                            \
    X(AudioChorusFilter, float, delay, Delay)                                                                \
    X(AudioChorusFilter, float, rate, Rate)                                                                  \
    X(AudioChorusFilter, float, depth, Depth)                                                                \
    X(AudioChorusFilter, float, feedback, Feedback)                                                          \
    X(AudioReverbFilter, int, reverbPreset, ReverbPreset)                                                    \
    X(AudioReverbFilter, float, dryLevel, DryLevel)                                                          \
    X(AudioReverbFilter, float, room, Room)                                                                  \
    X(AudioReverbFilter, float, roomHF, RoomHF)                                                              \
    X(AudioReverbFilter, float, roomRolloff, RoomRolloff)                                                    \
    X(AudioReverbFilter, float, decayTime, DecayTime)                                                        \
    X(AudioReverbFilter, float, decayHFRatio, DecayHFRatio)                                                  \
    X(AudioReverbFilter, float, reflectionsLevel, ReflectionsLevel)                                          \
    X(AudioReverbFilter, float, reflectionsDelay, ReflectionsDelay)                                          \
    X(AudioReverbFilter, float, reverbLevel, ReverbLevel)                                                    \
    X(AudioReverbFilter, float, reverbDelay, ReverbDelay)                                                    \
    X(AudioReverbFilter, float, diffusion, Diffusion)                                                        \
    X(AudioReverbFilter, float, density, Density)                                                            \
    X(AudioReverbFilter, float, hfReference, HFReference)                                                    \
    X(AudioReverbFilter, float, roomLF, RoomLF)                                                              \
    X(AudioReverbFilter, float, lFReference, LFReference)

// One row a line, as the property lists expand.
// clang-format off
const char* const kAudioFilterBindingNames[] = {
    FILTER_PROPERTIES_BEFORE_ECHO_DELAY(AUDIO_PROPERTY_NAMES)
    "ZeltaEngine.AudioEchoFilter::get_delay",
    "ZeltaEngine.AudioEchoFilter::set_delay",
    FILTER_PROPERTIES_AFTER_ECHO_DELAY(AUDIO_PROPERTY_NAMES)
    nullptr,
};

const void* const kAudioFilterBindingFunctions[] = {
    FILTER_PROPERTIES_BEFORE_ECHO_DELAY(AUDIO_PROPERTY_FUNCTIONS)
    BINDING_FUNCTION(AudioEchoFilter_Get_delay),
    BINDING_FUNCTION(AudioEchoFilter_Set_delay),
    FILTER_PROPERTIES_AFTER_ECHO_DELAY(AUDIO_PROPERTY_FUNCTIONS)
    nullptr,
};
// clang-format on
static_assert(std::size(kAudioFilterBindingNames) == std::size(kAudioFilterBindingFunctions));
#undef FILTER_PROPERTIES_BEFORE_ECHO_DELAY
#undef FILTER_PROPERTIES_AFTER_ECHO_DELAY
} // namespace

void RegisterAudioFilterBindings()
{
    RegisterInternalCallTable(kAudioFilterBindingNames, kAudioFilterBindingFunctions);
}
