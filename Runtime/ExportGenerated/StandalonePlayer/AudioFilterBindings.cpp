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
#include "Runtime/Utilities/LogAssert.h"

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
// which the echo's own range then bounds. A value past 64 bits saturates, as converting it is undefined;
// a NaN leaves the delay as it was, and the script is told.
void AudioEchoFilter_Set_delay(MonoObject* self, float value)
{
    AudioEchoFilter& echo = ResolveSelf<AudioEchoFilter>(self);
    if (std::isnan(value))
    {
        WarningString("Attempt to set the echo delay to NaN value from script ignored!");
        return;
    }
    constexpr float kLimit = 9.2233720368547758e18f; // 2^63
    int64_t milliseconds = 0;
    if (value >= kLimit)
        milliseconds = std::numeric_limits<int64_t>::max();
    else if (value <= -kLimit)
        milliseconds = std::numeric_limits<int64_t>::min();
    else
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

// The names the macros put together here, written out for a search by name:
//   ZeltaEngine.AudioLowPassFilter::get_cutoffFrequency set_cutoffFrequency get_lowpassResonaceQ
//       set_lowpassResonaceQ
//   ZeltaEngine.AudioHighPassFilter::get_cutoffFrequency set_cutoffFrequency get_highpassResonaceQ
//       set_highpassResonaceQ
//   ZeltaEngine.AudioDistortionFilter::get_distortionLevel set_distortionLevel
//   ZeltaEngine.AudioEchoFilter::get_decayRatio set_decayRatio get_dryMix set_dryMix get_wetMix set_wetMix
//   ZeltaEngine.AudioChorusFilter::get_dryMix set_dryMix get_wetMix1 set_wetMix1 get_wetMix2 set_wetMix2
//       get_wetMix3 set_wetMix3 get_delay set_delay get_rate set_rate get_depth set_depth get_feedback
//       set_feedback
//   ZeltaEngine.AudioReverbFilter::get_reverbPreset set_reverbPreset get_dryLevel set_dryLevel get_room
//       set_room get_roomHF set_roomHF get_roomRolloff set_roomRolloff get_decayTime set_decayTime
//       get_decayHFRatio set_decayHFRatio get_reflectionsLevel set_reflectionsLevel get_reflectionsDelay
//       set_reflectionsDelay get_reverbLevel set_reverbLevel get_reverbDelay set_reverbDelay get_diffusion
//       set_diffusion get_density set_density get_hfReference set_hfReference get_roomLF set_roomLF
//       get_lFReference set_lFReference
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
