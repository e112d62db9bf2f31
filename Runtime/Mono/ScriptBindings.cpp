#include "Runtime/Mono/ScriptBindings.h"

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Mono/Coroutine.h"

void RegisterAllInternalCalls()
{
    RegisterBindingGroups();
    RegisterCoroutineInternalCalls();
}
