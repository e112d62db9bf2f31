#pragma once
// What must be made again on the device after it changed (its context was lost or remade, the screen
// mode switched): the bits say which resources.

enum GfxResourceReloadFlags
{
    kReleaseRenderTextures = 1, // every render texture gives up its surfaces (made again when next used)
    kReloadShaders = 2,         // every shader is parsed again
    kReloadTextures = 4         // every texture uploads again
};

// Textures first, then shaders, then render textures.
void ReloadGfxResources(int flags);
