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

const LoadingGraphicsHooks kNoGraphics = {&SkipGraphicsStep,  &SkipGraphicsStep,  &SkipGraphicsStep,
                                          &SkipLightmapShift, &SkipLevelOfDetail, &NoSRGBReadWrite};
const LoadingGraphicsHooks* s_Hooks = &kNoGraphics;
} // namespace

void SetLoadingGraphicsHooks(const LoadingGraphicsHooks* hooks)
{
    RecordHookTableInstalled("LoadingGraphicsHooks", hooks != nullptr);
    s_Hooks = hooks != nullptr ? hooks : &kNoGraphics;
}

const LoadingGraphicsHooks& GetLoadingGraphicsHooks()
{
    return *s_Hooks;
}
