#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"

namespace
{
ScriptingPlayerServices s_ScriptingPlayerServices;
} // namespace

void SetScriptingPlayerServices(const ScriptingPlayerServices& services)
{
    s_ScriptingPlayerServices = services;
}

const ScriptingPlayerServices& GetScriptingPlayerServices()
{
    return s_ScriptingPlayerServices;
}
