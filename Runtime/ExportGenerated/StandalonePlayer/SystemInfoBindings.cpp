// Bindings of ZeltaEngine.SystemInfo: the machine's facts as the platform layer reads them.

#include "PlatformDependent/Linux/DeviceIdentifier.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
MonoString* SystemInfo_Get_deviceUniqueIdentifier()
{
    return ScriptingStringNew(GetDeviceUniqueIdentifier().c_str());
}

const char* const kSystemInfoBindingNames[] = {
    "ZeltaEngine.SystemInfo::get_deviceUniqueIdentifier",
    nullptr,
};

const void* const kSystemInfoBindingFunctions[] = {
    BINDING_FUNCTION(SystemInfo_Get_deviceUniqueIdentifier),
    nullptr,
};
static_assert(std::size(kSystemInfoBindingNames) == std::size(kSystemInfoBindingFunctions));
} // namespace

void RegisterSystemInfoBindings()
{
    RegisterInternalCallTable(kSystemInfoBindingNames, kSystemInfoBindingFunctions);
}
