#include "Runtime/Mono/ScriptBindings.h"

#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/NavMesh/NavigationModule.h"

void RegisterAllInternalCalls()
{
    RegisterBindingGroups();
    // The modules' groups come after the engine's, in the order the modules registered.
    SetNavigationBindingsRegistration(&RegisterNavigationBindingGroups);
    RegisterAllModuleInternalCalls();
}
