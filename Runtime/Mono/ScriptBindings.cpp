#include "Runtime/Mono/ScriptBindings.h"

#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/NavMesh/NavigationModule.h"

void RegisterAllInternalCalls()
{
    RegisterBindingGroups();
    // The modules' groups come after the engine's, in the order the modules registered. The player
    // starts the managed domain before it registers the classes, so the modules may be registered here
    // first.
    SetNavigationBindingsRegistration(&RegisterNavigationBindingGroups);
    SetDefaultModuleRegistration(&RegisterModule_Navigation);
    RegisterAllModuleInternalCalls();
}
