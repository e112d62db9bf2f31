/*
 * Decides from the renderer type and device caps whether scene depth is readable directly or
 * through a copy.
 */
#include "Runtime/Camera/DeferredSceneDepth.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

bool DeviceResolvesDeferredDepth()
{
    return GetGfxDevice().GetRenderer() == kGfxRendererOpenGL;
}

bool DeviceGivesDeferredSceneDepth()
{
    return GetGraphicsCaps().hasReadableDepthStencil || DeviceResolvesDeferredDepth();
}
