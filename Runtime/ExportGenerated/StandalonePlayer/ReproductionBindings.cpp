// The binding of ZeltaEngineInternal.Reproduction: a hook of internal development builds, which the
// player refuses.

#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Registers a single script method whose only effect is to raise an exception.
void Reproduction_CaptureScreenshot()
{
    RaiseZeltaException("This method only works with internal development builds.");
}

// Keeping the name registered means that a caller gets the message above, and not Mono's own error
// for an internal call it cannot find.
const char* const kReproductionBindingNames[] = {
    "ZeltaEngineInternal.Reproduction::CaptureScreenshot",
    nullptr,
};

const void* const kReproductionBindingFunctions[] = {
    BINDING_FUNCTION(Reproduction_CaptureScreenshot),
    nullptr,
};
static_assert(std::size(kReproductionBindingNames) == std::size(kReproductionBindingFunctions));
} // namespace

void RegisterReproductionBindings()
{
    RegisterInternalCallTable(kReproductionBindingNames, kReproductionBindingFunctions);
}
