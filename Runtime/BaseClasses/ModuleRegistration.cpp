// The module table: at most 10 modules, each a class-registration and an internal-call callback.
#include "Runtime/BaseClasses/ModuleRegistration.h"

#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps a fixed table of module callbacks and runs them in registration order. Both entry points
// first fill an empty table through the installed default callback, so whichever runs first does
// the filling and the other finds the entries.
const int kMaxModules = 10;
ModuleRegistrationInfo s_Modules[kMaxModules];
int s_ModuleCount = 0;
ModuleRegistrationCallback s_RegisterDefaultModules = nullptr;

void RegisterDefaultModulesIfEmpty()
{
    // A single module registered beforehand is enough to suppress the defaults.
    if (s_ModuleCount == 0 && s_RegisterDefaultModules != nullptr)
        s_RegisterDefaultModules();
}
} // namespace

void SetDefaultModuleRegistration(ModuleRegistrationCallback registerDefaultModules)
{
    RecordHookTableInstalled("DefaultModuleRegistration", registerDefaultModules != nullptr);
    s_RegisterDefaultModules = registerDefaultModules;
}

void RegisterModuleInfo(ModuleRegistrationInfo& info)
{
    // Tested before the write: with 10 entries stored, index 10 would lie past the array.
    if (s_ModuleCount >= kMaxModules)
    {
        ErrorString("Too many modules registered: the module table holds 10");
        return;
    }
    // Stored by value, so the caller's info may be a local, as in RegisterModule_Navigation.
    s_Modules[s_ModuleCount++] = info;
}

void RegisterAllModuleClasses()
{
    RegisterDefaultModulesIfEmpty();
    for (int i = 0; i < s_ModuleCount; ++i)
        if (s_Modules[i].registerClassesCallback != nullptr)
            s_Modules[i].registerClassesCallback();
}

void RegisterAllModuleInternalCalls()
{
    RegisterDefaultModulesIfEmpty();
    for (int i = 0; i < s_ModuleCount; ++i)
        if (s_Modules[i].registerInternalCallsCallback != nullptr)
            s_Modules[i].registerInternalCallsCallback();
}
