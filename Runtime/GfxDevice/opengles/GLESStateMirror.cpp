/*
 * Filters redundant GL state calls through mirrors owned by the caller, which must be reset to -1
 * whenever GL's state may have changed elsewhere.
 */
#include "Runtime/GfxDevice/opengles/GLESStateMirror.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

void SetGLESCapability(unsigned capability, bool on, int& mirror)
{
    if (mirror == int(on))
        return;
    if (on)
        gGLES.glEnable(capability);
    else
        gGLES.glDisable(capability);
    mirror = int(on);
}

void ApplyGLESColorMask(int mask, int& mirror)
{
    if (mask == mirror)
        return;
    gGLES.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                      (mask & kColorWriteA) != 0);
    mirror = mask;
}

int GLESAlphaTestFunction(int function, float alphaRef, bool workaround)
{
    // With the workaround, "greater than 0.005" becomes disabled while "greater than 0.5" stays;
    // other comparisons pass through unchanged.
    return workaround && function == kFuncGreater && alphaRef <= 0.01f ? int(kFuncDisabled) : function;
}
