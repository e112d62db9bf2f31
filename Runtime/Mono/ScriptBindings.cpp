#include "Runtime/Mono/ScriptBindings.h"

#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/NavMesh/NavigationModule.h"

void RegisterAllInternalCalls()
{
    RegisterBindingGroups();
    RegisterCoroutineInternalCalls();
    // The modules' groups come after the engine's, in the order the modules registered.
    SetNavigationBindingsRegistration(&RegisterNavigationBindingGroups);
    RegisterAllModuleInternalCalls();
}
