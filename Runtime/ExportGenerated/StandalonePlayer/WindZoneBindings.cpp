// Bindings of ZeltaEngine.WindZone, whose properties are the zone's stored fields as they are (a change
// takes effect at the next wind query), and of ZeltaEngine.Tree, which keeps no tree data.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/WindZone.h"

#include <iterator>

namespace
{
// X(Value, scriptName, Method): one property, stored by WindZone::SetMethod, read by GetMethod.
#define WIND_ZONE_PROPERTIES(X)                                                                              \
    X(int, mode, Mode)                                                                                       \
    X(float, radius, Radius)                                                                                 \
    X(float, windMain, WindMain)                                                                             \
    X(float, windTurbulence, WindTurbulence)                                                                 \
    X(float, windPulseMagnitude, WindPulseMagnitude)                                                         \
    X(float, windPulseFrequency, WindPulseFrequency)

#define WIND_ZONE_ACCESSORS(Value, name, Method)                                                             \
    Value WindZone_Get_##name(MonoObject* self)                                                              \
    {                                                                                                        \
        return ResolveSelf<WindZone>(self).Get##Method();                                                    \
    }                                                                                                        \
    void WindZone_Set_##name(MonoObject* self, Value value)                                                  \
    {                                                                                                        \
        ResolveSelf<WindZone>(self).Set##Method(value);                                                      \
    }
#define WIND_ZONE_NAMES(Value, name, Method)                                                                 \
    "ZeltaEngine.WindZone::get_" #name, "ZeltaEngine.WindZone::set_" #name,
#define WIND_ZONE_FUNCTIONS(Value, name, Method)                                                             \
    BINDING_FUNCTION(WindZone_Get_##name), BINDING_FUNCTION(WindZone_Set_##name),

WIND_ZONE_PROPERTIES(WIND_ZONE_ACCESSORS)

// The names the macros put together here, written out for a search by name:
//   ZeltaEngine.WindZone::get_mode set_mode get_radius set_radius get_windMain set_windMain
//       get_windTurbulence set_windTurbulence get_windPulseMagnitude set_windPulseMagnitude
//       get_windPulseFrequency set_windPulseFrequency
const char* const kWindZoneBindingNames[] = {WIND_ZONE_PROPERTIES(WIND_ZONE_NAMES) nullptr};
const void* const kWindZoneBindingFunctions[] = {WIND_ZONE_PROPERTIES(WIND_ZONE_FUNCTIONS) nullptr};
static_assert(std::size(kWindZoneBindingNames) == std::size(kWindZoneBindingFunctions));

MonoObject* Tree_Get_data(MonoObject*)
{
    return nullptr;
}

// Resolved so that a destroyed tree still raises; the value is dropped.
void Tree_Set_data(MonoObject* self, MonoObject*)
{
    ResolveSelf<Tree>(self);
}

const char* const kTreeBindingNames[] = {
    "ZeltaEngine.Tree::get_data",
    "ZeltaEngine.Tree::set_data",
    nullptr,
};

const void* const kTreeBindingFunctions[] = {
    BINDING_FUNCTION(Tree_Get_data),
    BINDING_FUNCTION(Tree_Set_data),
    nullptr,
};
static_assert(std::size(kTreeBindingNames) == std::size(kTreeBindingFunctions));
} // namespace

void RegisterWindZoneBindings()
{
    RegisterInternalCallTable(kWindZoneBindingNames, kWindZoneBindingFunctions);
}

void RegisterTreeBindings()
{
    RegisterInternalCallTable(kTreeBindingNames, kTreeBindingFunctions);
}
