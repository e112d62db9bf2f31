/*
 * Keeps a pointer to the current table of graphics calls, which starts out as a table of functions
 * that do nothing. Callers can therefore call through the returned reference without testing for
 * null.
 */
#include "Runtime/Misc/LoadingGraphicsHooks.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
void SkipGraphicsStep() {}
void SkipLightmapShift(Object&, int) {}
void SkipLevelOfDetail(float, int) {}
bool NoSRGBReadWrite()
{
    return false;
}

// The entries must follow the member order of LoadingGraphicsHooks.
const LoadingGraphicsHooks kNoGraphics = {&SkipGraphicsStep,  &SkipGraphicsStep,  &SkipGraphicsStep,
                                          &SkipLightmapShift, &SkipLevelOfDetail, &NoSRGBReadWrite};
const LoadingGraphicsHooks* s_Hooks = &kNoGraphics;
} // namespace

void SetLoadingGraphicsHooks(const LoadingGraphicsHooks* hooks)
{
    RecordHookTableMembers("LoadingGraphicsHooks", hooks,
                           {HOOK_TABLE_MEMBER(flushAllCullers), HOOK_TABLE_MEMBER(invalidateDeviceState),
                            HOOK_TABLE_MEMBER(updateAllRenderers), HOOK_TABLE_MEMBER(shiftLightmapIndex),
                            HOOK_TABLE_MEMBER(setLevelOfDetail), HOOK_TABLE_MEMBER(hasSRGBReadWrite)});
    // Null brings the empty table back. Only the pointer is kept, so an installed table must
    // outlive its use.
    s_Hooks = hooks != nullptr ? hooks : &kNoGraphics;
}

const LoadingGraphicsHooks& GetLoadingGraphicsHooks()
{
    return *s_Hooks;
}
