// Bindings of ZeltaEngine.Behaviour: enabling and disabling any behaviour component.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/GameCode/Behaviour.h"

#include <iterator>

namespace
{
ScriptingBool Behaviour_Get_enabled(MonoObject* self)
{
    // Written out as 1 or 0 because a managed bool crosses as a single byte.
    return ResolveSelf<Behaviour>(self).GetEnabled() ? 1 : 0;
}

void Behaviour_Set_enabled(MonoObject* self, ScriptingBool value)
{
    // Any non-zero byte from the script counts as true.
    ResolveSelf<Behaviour>(self).SetEnabled(ScriptingBoolIsTrue(value));
}

// Matched by position with the function table below, getter first in both; the assert after them
// checks only that the lengths agree.
const char* const kBehaviourBindingNames[] = {
    "ZeltaEngine.Behaviour::get_enabled",
    "ZeltaEngine.Behaviour::set_enabled",
    nullptr,
};

const void* const kBehaviourBindingFunctions[] = {
    BINDING_FUNCTION(Behaviour_Get_enabled),
    BINDING_FUNCTION(Behaviour_Set_enabled),
    nullptr,
};
static_assert(std::size(kBehaviourBindingNames) == std::size(kBehaviourBindingFunctions));
} // namespace

void Export_ZeltaEngineBehaviour()
{
    RegisterInternalCallTable(kBehaviourBindingNames, kBehaviourBindingFunctions);
}
