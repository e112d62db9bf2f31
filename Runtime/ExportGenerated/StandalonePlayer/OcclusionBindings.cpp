// Bindings of ZeltaEngine.OcclusionArea (its box, without further effect) and ZeltaEngine.OcclusionPortal
// (its open flag, passed on to the renderer scene's culling).

#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// The box vector crosses through an out pointer rather than as a return value, with the caller
// supplying the storage for it.
void OcclusionArea_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<OcclusionArea>(self).GetCenter();
}

void OcclusionArea_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
{
    ResolveSelf<OcclusionArea>(self).SetCenter(*value);
}

void OcclusionArea_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    *value = ResolveSelf<OcclusionArea>(self).GetSize();
}

void OcclusionArea_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    ResolveSelf<OcclusionArea>(self).SetSize(*value);
}

ScriptingBool OcclusionPortal_Get_open(MonoObject* self)
{
    // The engine's bool is spelled out as 1 or 0 for the ScriptingBool; the setter goes the other
    // way through ScriptingBoolIsTrue.
    return ResolveSelf<OcclusionPortal>(self).GetOpen() ? 1 : 0;
}

void OcclusionPortal_Set_open(MonoObject* self, ScriptingBool open)
{
    ResolveSelf<OcclusionPortal>(self).SetOpen(ScriptingBoolIsTrue(open));
}

// Entry i here belongs to entry i of kOcclusionBindingFunctions: index 4, counting from 0, is
// get_open and must meet OcclusionPortal_Get_open. Both tables end in nullptr, and the registering
// call passes no count.
const char* const kOcclusionBindingNames[] = {
    "ZeltaEngine.OcclusionArea::INTERNAL_get_center",
    "ZeltaEngine.OcclusionArea::INTERNAL_set_center",
    "ZeltaEngine.OcclusionArea::INTERNAL_get_size",
    "ZeltaEngine.OcclusionArea::INTERNAL_set_size",
    "ZeltaEngine.OcclusionPortal::get_open",
    "ZeltaEngine.OcclusionPortal::set_open",
    nullptr,
};

const void* const kOcclusionBindingFunctions[] = {
    BINDING_FUNCTION(OcclusionArea_CUSTOM_INTERNAL_get_center),
    BINDING_FUNCTION(OcclusionArea_CUSTOM_INTERNAL_set_center),
    BINDING_FUNCTION(OcclusionArea_CUSTOM_INTERNAL_get_size),
    BINDING_FUNCTION(OcclusionArea_CUSTOM_INTERNAL_set_size),
    BINDING_FUNCTION(OcclusionPortal_Get_open),
    BINDING_FUNCTION(OcclusionPortal_Set_open),
    nullptr,
};
// Only the lengths are compared, 7 against 7 with the terminators. Two entries swapped in one
// table would still compile and would bind a script call to the wrong function.
static_assert(std::size(kOcclusionBindingNames) == std::size(kOcclusionBindingFunctions));
} // namespace

void RegisterOcclusionBindings()
{
    RegisterInternalCallTable(kOcclusionBindingNames, kOcclusionBindingFunctions);
}
