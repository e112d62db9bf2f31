#pragma once
// What must be made again on the device after it changed (its context was lost or remade, the screen
// mode switched): the bits say which resources. The resources are the textures, shaders and render
// textures of the layers above, which install the function that makes them again at start-up.

enum GfxResourceReloadFlags
{
    kReleaseRenderTextures = 1, // every render texture gives up its surfaces (made again when next used)
    kReloadShaders = 2,         // every shader is parsed again
    kReloadTextures = 4         // every texture uploads again
};

typedef void (*GfxResourceReloadFunction)(int flags);
void SetGfxResourceReloadFunction(GfxResourceReloadFunction function);

// Makes again what the bits name through the installed function; nothing without one.
void ReloadGfxResources(int flags);
