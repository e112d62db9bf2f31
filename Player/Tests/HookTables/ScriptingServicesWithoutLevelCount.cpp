// Linked only into a test build of the player, whose link routes every call of SetScriptingPlayerServices
// here (--wrap): the table is installed with one member left null, and the player's start-up must stop
// and name the table with the member.
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"

extern "C" void __real__Z26SetScriptingPlayerServicesRK23ScriptingPlayerServices(const ScriptingPlayerServices&);

extern "C" void __wrap__Z26SetScriptingPlayerServicesRK23ScriptingPlayerServices(
    const ScriptingPlayerServices& services)
{
    ScriptingPlayerServices withoutLevelCount = services;
    withoutLevelCount.getLevelCount = nullptr;
    __real__Z26SetScriptingPlayerServicesRK23ScriptingPlayerServices(withoutLevelCount);
}
