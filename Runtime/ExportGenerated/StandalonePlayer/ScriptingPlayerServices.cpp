#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
ScriptingPlayerServices s_ScriptingPlayerServices;
} // namespace

void SetScriptingPlayerServices(const ScriptingPlayerServices& services)
{
    RecordHookTableInstalled("ScriptingPlayerServices", services.dontDestroyOnLoad != nullptr);
    s_ScriptingPlayerServices = services;
}

const ScriptingPlayerServices& GetScriptingPlayerServices()
{
    return s_ScriptingPlayerServices;
}
