// The light probe group binding table: the probe positions are an editing aid the player does not
// keep, so they read as none and setting them changes nothing.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Mono/MonoManager.h"

#include <iterator>

namespace
{
MonoArray* LightProbeGroup_Get_probePositions(MonoObject*)
{
    return mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().vector3, 0);
}

void LightProbeGroup_Set_probePositions(MonoObject*, MonoArray*) {}

const char* const kLightProbeGroupBindingNames[] = {
    "ZeltaEngine.LightProbeGroup::get_probePositions",
    "ZeltaEngine.LightProbeGroup::set_probePositions",
    nullptr,
};

const void* const kLightProbeGroupBindingFunctions[] = {
    BINDING_FUNCTION(LightProbeGroup_Get_probePositions),
    BINDING_FUNCTION(LightProbeGroup_Set_probePositions),
    nullptr,
};
static_assert(std::size(kLightProbeGroupBindingNames) == std::size(kLightProbeGroupBindingFunctions));
} // namespace

void Export_ZeltaEngineLightProbeGroup()
{
    RegisterInternalCallTable(kLightProbeGroupBindingNames, kLightProbeGroupBindingFunctions);
}
