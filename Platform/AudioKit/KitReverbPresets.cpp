// The reverb presets: 0 (off) and 1 (generic) as the kit publishes them, the rest converted from OpenAL
// Soft's EFX presets of the same names (gains to millibels as 2000 log10, diffusion and density to
// percent), which turns its generic preset into exactly preset 1.
#include "Platform/AudioKit/AudioKit.h"

#include <efx-presets.h>

#include <cmath>

namespace AudioKit
{
namespace
{
constexpr unsigned kPresetFlags = 0x33F;

// Zero and negative gains have no logarithm and become the floor of -10000. A gain of 0.5 gives
// 2000 × -0.30103, rounded to -602.
int Millibels(float gain)
{
    return gain <= 0.0f ? -10000 : int(std::lround(2000.0 * std::log10(double(gain))));
}

ReverbProperties FromEFX(const EFXEAXREVERBPROPERTIES& efx)
{
    // Value-initialised, so a field that is not assigned below reads as zero. The echo and pan
    // fields of the EFX preset are not carried over.
    ReverbProperties properties{};
    properties.instance = 0;
    properties.environment = -1;
    properties.environmentDiffusion = 1.0f;
    properties.room = Millibels(efx.flGain);
    properties.roomHF = Millibels(efx.flGainHF);
    properties.roomLF = Millibels(efx.flGainLF);
    properties.decayTime = efx.flDecayTime;
    properties.decayHFRatio = efx.flDecayHFRatio;
    properties.decayLFRatio = efx.flDecayLFRatio;
    properties.reflections = Millibels(efx.flReflectionsGain);
    properties.reflectionsDelay = efx.flReflectionsDelay;
    properties.reverb = Millibels(efx.flLateReverbGain);
    properties.reverbDelay = efx.flLateReverbDelay;
    properties.modulationTime = efx.flModulationTime;
    properties.modulationDepth = efx.flModulationDepth;
    properties.hfReference = efx.flHFReference;
    properties.lfReference = efx.flLFReference;
    // EFX keeps diffusion and density as fractions from 0 to 1, so 0.5 becomes 50 percent.
    properties.diffusion = efx.flDiffusion * 100.0f;
    properties.density = efx.flDensity * 100.0f;
    properties.flags = kPresetFlags;
    return properties;
}

// These initialisers are positional: they follow the member order of ReverbProperties, and moving
// a member there would silently shift the values here.
const ReverbProperties kOff = {0,    -1,     1.0f, -10000, -10000, 0,    1.0f, 1.0f, 1.0f,    -2602,
                               0.007f, 200, 0.011f, 0.25f, 0.0f,  5000.0f, 250.0f, 0.0f, 0.0f, kPresetFlags};
const ReverbProperties kGeneric = {0,    -1,     1.0f, -1000, -100,  0,       1.49f,  0.83f,  1.0f,   -2602,
                                   0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, kPresetFlags};

// The position is the preset's number less two: the first entry becomes preset 2. Inserting one in
// the middle renumbers all that follow.
const EFXEAXREVERBPROPERTIES kEFXPresets[] = {
    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,         EFX_REVERB_PRESET_BATHROOM,
    EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,    EFX_REVERB_PRESET_AUDITORIUM,
    EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,         EFX_REVERB_PRESET_ARENA,
    EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY, EFX_REVERB_PRESET_HALLWAY,
    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,        EFX_REVERB_PRESET_FOREST,
    EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,    EFX_REVERB_PRESET_QUARRY,
    EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,   EFX_REVERB_PRESET_SEWERPIPE,
    EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,      EFX_REVERB_PRESET_DIZZY,
    EFX_REVERB_PRESET_PSYCHOTIC,
};
// The 2 stands for kOff and kGeneric, which are not in the EFX list. Adding a preset without
// raising the count, or the reverse, stops the build.
static_assert(sizeof(kEFXPresets) / sizeof(kEFXPresets[0]) + 2 == kReverbPresetCount);

struct PresetTable
{
    ReverbProperties m_Presets[kReverbPresetCount];
    PresetTable()
    {
        m_Presets[0] = kOff;
        m_Presets[1] = kGeneric;
        for (int i = 2; i < kReverbPresetCount; ++i)
            m_Presets[i] = FromEFX(kEFXPresets[i - 2]);
    }
};
} // namespace

// An index out of range gives preset 0, the off preset, rather than an error.
const ReverbProperties& ReverbPreset(int index)
{
    // Built on the first call, which C++ makes thread-safe for a local static, and kept to the end
    // of the program, so callers may hold on to the reference.
    static const PresetTable s_Table;
    return index >= 0 && index < kReverbPresetCount ? s_Table.m_Presets[index] : s_Table.m_Presets[0];
}
} // namespace AudioKit
