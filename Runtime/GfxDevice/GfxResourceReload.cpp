/*
 * Holds one installed callback and passes reload flags on to it, so callers here need no knowledge
 * of the layers above.
 */
#include "Runtime/GfxDevice/GfxResourceReload.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
GfxResourceReloadFunction s_ReloadFunction = nullptr;
} // namespace

void SetGfxResourceReloadFunction(GfxResourceReloadFunction function)
{
    RecordHookTableInstalled("GfxResourceReloadFunction", function != nullptr);
    s_ReloadFunction = function;
}

void ReloadGfxResources(int flags)
{
    if (s_ReloadFunction != nullptr)
        s_ReloadFunction(flags);
}
