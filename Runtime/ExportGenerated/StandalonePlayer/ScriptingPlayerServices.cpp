/*
 * Holds the one table of player operations that the runtime calls without depending on the player.
 * The player passes in a filled table, whose members are first recorded by name and which is then
 * copied into a file-local static; bindings read it back by reference. Until that happens the
 * function pointers are null, so the setter has to run before any operation can do real work.
 */
#include "Runtime/ExportGenerated/StandalonePlayer/ScriptingPlayerServices.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
ScriptingPlayerServices s_ScriptingPlayerServices;
} // namespace

// Replaces the table as a whole: a member left null in the new one also clears the operation
// installed earlier.
void SetScriptingPlayerServices(const ScriptingPlayerServices& services)
{
    // A function pointer added to the struct needs its line here too, since the list is written by
    // hand.
    RecordHookTableMembers("ScriptingPlayerServices", &services,
                           {HOOK_TABLE_MEMBER(dontDestroyOnLoad),
                            HOOK_TABLE_MEMBER(resolveLevelPaths),
                            HOOK_TABLE_MEMBER(getLoadedLevelIndex),
                            HOOK_TABLE_MEMBER(getLoadedLevelName),
                            HOOK_TABLE_MEMBER(getLevelCount),
                            HOOK_TABLE_MEMBER(isLoadingLevel),
                            HOOK_TABLE_MEMBER(canStreamedLevelBeLoaded),
                            HOOK_TABLE_MEMBER(queueScreenshot),
                            HOOK_TABLE_MEMBER(getRunInBackground),
                            HOOK_TABLE_MEMBER(setRunInBackground),
                            HOOK_TABLE_MEMBER(createPrimitive),
                            HOOK_TABLE_MEMBER(sampleAnimation),
                            HOOK_TABLE_MEMBER(getTargetFrameRate),
                            HOOK_TABLE_MEMBER(setTargetFrameRate),
                            HOOK_TABLE_MEMBER(getDataPath),
                            HOOK_TABLE_MEMBER(getStreamingAssetsPath),
                            HOOK_TABLE_MEMBER(getPersistentDataPath),
                            HOOK_TABLE_MEMBER(getTemporaryCachePath),
                            HOOK_TABLE_MEMBER(requestUserAuthorization),
                            HOOK_TABLE_MEMBER(hasUserAuthorization),
                            HOOK_TABLE_MEMBER(replyToUserAuthorizationRequest),
                            HOOK_TABLE_MEMBER(getUserAuthorizationRequestMode)});
    // Copied by value, so the caller's struct may be a temporary.
    s_ScriptingPlayerServices = services;
}

// The reference is to the static itself, so one kept by a caller shows later installations as
// well.
const ScriptingPlayerServices& GetScriptingPlayerServices()
{
    return s_ScriptingPlayerServices;
}
