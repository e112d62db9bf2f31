// Linked only into a test build of the player, whose link routes every call of
// SetUnloadUnusedAssetsScriptingFunctions here (--wrap): the unload pass's script side is then installed
// by nothing, and the player's start-up must stop and name the table.
#include "Runtime/Misc/UnloadUnusedAssets.h"

extern "C" void __wrap__Z39SetUnloadUnusedAssetsScriptingFunctionsPK36UnloadUnusedAssetsScriptingFunctions(
    const UnloadUnusedAssetsScriptingFunctions*)
{
}
