/*
 * Calls the reload or release of each kind of device resource whose bit is set in flags; the other
 * kinds are left alone.
 */
#include "Runtime/Shaders/EngineGfxResourceReload.h"

#include "Runtime/GfxDevice/GfxResourceReload.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Asset/Shader.h"

void ReloadEngineGfxResources(int flags)
{
    if (flags & kReloadTextures)
        Texture::ReloadAllTextures();
    if (flags & kReloadShaders)
        ReloadAllShaders();
    if (flags & kReleaseRenderTextures)
        RenderTexture::ReleaseAll();
}
