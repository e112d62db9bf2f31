// Bindings of ZeltaEngine.LayerMask: the names of the 32 layers.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Any index outside 0-31 logs "Layer index out of bounds" and names no layer.
MonoString* LayerMask_LayerToName(int layer)
{
    return ScriptingStringNew(LayerToString(UInt32(layer)).c_str());
}

int LayerMask_NameToLayer(MonoString* name)
{
    return StringToLayer(ScriptingStringToCpp(name));
}

const char* const kLayerMaskBindingNames[] = {
    "ZeltaEngine.LayerMask::LayerToName",
    "ZeltaEngine.LayerMask::NameToLayer",
    nullptr,
};

const void* const kLayerMaskBindingFunctions[] = {
    BINDING_FUNCTION(LayerMask_LayerToName),
    BINDING_FUNCTION(LayerMask_NameToLayer),
    nullptr,
};
static_assert(std::size(kLayerMaskBindingNames) == std::size(kLayerMaskBindingFunctions));
} // namespace

void RegisterLayerMaskBindings()
{
    RegisterInternalCallTable(kLayerMaskBindingNames, kLayerMaskBindingFunctions);
}
