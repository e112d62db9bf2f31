#include "Runtime/Misc/LoadingGraphicsHooks.h"

namespace
{
void DoNothing()
{
}
void ShiftNothing(Object&, int)
{
}
void SetNoLevelOfDetail(float, int)
{
}
bool NoSRGBReadWrite()
{
    return false;
}

const LoadingGraphicsHooks kNoGraphics = {&DoNothing,          &DoNothing,        &DoNothing, &ShiftNothing,
                                          &SetNoLevelOfDetail, &NoSRGBReadWrite};
const LoadingGraphicsHooks* s_Hooks = &kNoGraphics;
} // namespace

void SetLoadingGraphicsHooks(const LoadingGraphicsHooks* hooks)
{
    s_Hooks = hooks != nullptr ? hooks : &kNoGraphics;
}

const LoadingGraphicsHooks& GetLoadingGraphicsHooks()
{
    return *s_Hooks;
}
