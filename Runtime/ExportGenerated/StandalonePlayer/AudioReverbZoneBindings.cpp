// Bindings of ZeltaEngine.AudioReverbZone: every setter stores, keeps the zone's ranges and hands the
// properties to the kit reverb, except the preset's, which only copies a changed preset's values. The two
// delays reach scripts as whole seconds.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"

#include <cmath>
#include <iterator>

namespace
{
float AudioReverbZone_Get_reflectionsDelay(MonoObject* self)
{
    return std::trunc(ResolveSelf<AudioReverbZone>(self).GetReflectionsDelay());
}

void AudioReverbZone_Set_reflectionsDelay(MonoObject* self, float value)
{
    AudioReverbZone& zone = ResolveSelf<AudioReverbZone>(self);
    if (AcceptAudioValue(zone, "reflectionsDelay", value))
        zone.SetReflectionsDelay(std::trunc(value));
}

// Read back as a whole number; stored and handed to the kit as given.
float AudioReverbZone_Get_reverbDelay(MonoObject* self)
{
    return std::trunc(ResolveSelf<AudioReverbZone>(self).GetReverbDelay());
}

void AudioReverbZone_Set_reverbDelay(MonoObject* self, float value)
{
    AudioReverbZone& zone = ResolveSelf<AudioReverbZone>(self);
    if (AcceptAudioValue(zone, "reverbDelay", value))
        zone.SetReverbDelay(value);
}

#define ZONE_PROPERTIES_BEFORE_DELAYS(X)                                                                     \
    X(AudioReverbZone, float, minDistance, MinDistance)                                                      \
    X(AudioReverbZone, float, maxDistance, MaxDistance)                                                      \
    X(AudioReverbZone, int, reverbPreset, ReverbPreset)                                                      \
    X(AudioReverbZone, int, room, Room)                                                                      \
    X(AudioReverbZone, int, roomHF, RoomHF)                                                                  \
    X(AudioReverbZone, int, roomLF, RoomLF)                                                                  \
    X(AudioReverbZone, float, decayTime, DecayTime)                                                          \
    X(AudioReverbZone, float, decayHFRatio, DecayHFRatio)                                                    \
    X(AudioReverbZone, int, reflections, Reflections)
#define ZONE_PROPERTIES_AFTER_DELAYS(X)                                                                      \
    X(AudioReverbZone, float, HFReference, HFReference)                                                      \
    X(AudioReverbZone, float, LFReference, LFReference)                                                      \
    X(AudioReverbZone, float, roomRolloffFactor, RoomRolloffFactor)                                          \
    X(AudioReverbZone, float, diffusion, Diffusion)                                                          \
    X(AudioReverbZone, float, density, Density)

// The names the macros put together here, written out for a search by name:
//   ZeltaEngine.AudioReverbZone::get_minDistance set_minDistance get_maxDistance set_maxDistance
//       get_reverbPreset set_reverbPreset get_room set_room get_roomHF set_roomHF get_roomLF set_roomLF
//       get_decayTime set_decayTime get_decayHFRatio set_decayHFRatio get_reflections set_reflections
//       get_HFReference set_HFReference get_LFReference set_LFReference get_roomRolloffFactor
//       set_roomRolloffFactor get_diffusion set_diffusion get_density set_density
// One row a line, as the property lists expand.
// clang-format off
const char* const kAudioReverbZoneBindingNames[] = {
    ZONE_PROPERTIES_BEFORE_DELAYS(AUDIO_PROPERTY_NAMES)
    "ZeltaEngine.AudioReverbZone::get_reflectionsDelay",
    "ZeltaEngine.AudioReverbZone::set_reflectionsDelay",
    "ZeltaEngine.AudioReverbZone::get_reverb",
    "ZeltaEngine.AudioReverbZone::set_reverb",
    "ZeltaEngine.AudioReverbZone::get_reverbDelay",
    "ZeltaEngine.AudioReverbZone::set_reverbDelay",
    ZONE_PROPERTIES_AFTER_DELAYS(AUDIO_PROPERTY_NAMES)
    nullptr,
};

const void* const kAudioReverbZoneBindingFunctions[] = {
    ZONE_PROPERTIES_BEFORE_DELAYS(AUDIO_PROPERTY_FUNCTIONS)
    BINDING_FUNCTION(AudioReverbZone_Get_reflectionsDelay),
    BINDING_FUNCTION(AudioReverbZone_Set_reflectionsDelay),
    BINDING_FUNCTION((GetAudioProperty<AudioReverbZone, int, &AudioReverbZone::GetReverb>)),
    BINDING_FUNCTION((SetAudioProperty<AudioReverbZone, int, &AudioReverbZone::SetReverb, "reverb">)),
    BINDING_FUNCTION(AudioReverbZone_Get_reverbDelay),
    BINDING_FUNCTION(AudioReverbZone_Set_reverbDelay),
    ZONE_PROPERTIES_AFTER_DELAYS(AUDIO_PROPERTY_FUNCTIONS)
    nullptr,
};
// clang-format on
static_assert(std::size(kAudioReverbZoneBindingNames) == std::size(kAudioReverbZoneBindingFunctions));
#undef ZONE_PROPERTIES_BEFORE_DELAYS
#undef ZONE_PROPERTIES_AFTER_DELAYS
} // namespace

void RegisterAudioReverbZoneBindings()
{
    RegisterInternalCallTable(kAudioReverbZoneBindingNames, kAudioReverbZoneBindingFunctions);
}
