/*
 * Fills one constant table with the graphics functions that level loading calls through pointers,
 * and hands over its address. The functions look up the device, its capabilities or the
 * level-of-detail manager when called, so installing needs none of them to exist yet.
 */
#include "Runtime/Registration/LoadingGraphicsHooks.h"

#include "Runtime/Camera/Culler.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/LoadingGraphicsHooks.h"
#include "Runtime/Renderer/LODGroupManager.h"
#include "Runtime/Renderer/Renderer.h"

namespace
{
void InvalidateDeviceState()
{
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
}

void ShiftLightmapIndex(Object& object, int shift)
{
    // The cast is unchecked: callers must pass a Renderer. Index 2 with a shift of 3 becomes 5.
    BaseRenderer& renderer = static_cast<Renderer&>(object);
    const int index = renderer.GetLightmapIndexRaw();
    // 254 and 255 count as not lightmapped: they stay.
    if (index != 254 && index != 255)
        renderer.SetLightmapIndex(index + shift);
}

void SetLevelOfDetail(float bias, int maximumLevel)
{
    LODGroupManager& lod = GetLODGroupManager();
    lod.SetLODBias(bias);
    lod.SetMaximumLODLevel(maximumLevel);
}

bool HasSRGBReadWrite()
{
    return GetGraphicsCaps().hasSRGBReadWrite;
}

// Entries are matched by position, so their order must follow the struct's fields.
const LoadingGraphicsHooks kGraphicsHooks = {&FlushAllCullers,    &InvalidateDeviceState, &UpdateAllRenderers,
                                             &ShiftLightmapIndex, &SetLevelOfDetail,      &HasSRGBReadWrite};
} // namespace

void InstallLoadingGraphicsHooks()
{
    SetLoadingGraphicsHooks(&kGraphicsHooks);
}
