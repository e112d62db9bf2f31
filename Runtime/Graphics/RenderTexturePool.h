#pragma once
// The pool of temporary render textures: hands out a matching free texture or makes a new one, takes
// textures back, and destroys those left free for more than 15 frames. One process-wide pool, made at
// engine start before graphics and collected once a frame.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <list>
#include <set>

class RenderTexture;

enum
{
    kTempBufferCubemap = 1 << 0,      // a cube map instead of a 2D texture
    kTempBufferFromScript = 1 << 1,   // marked script-created; its contents are discarded on reuse
    kTempBufferTemporaryFlag = 1 << 2 // the depth surface is made with the temporary flag
};

enum
{
    kTempBufferColorSpace = 0, // sRGB when the player runs in the linear colour space
    kTempBufferLinear = 1,
    kTempBufferSRGB = 2
};

// The current camera's pixel size (for requests of width or height -1) comes through this function,
// which the camera class installs from above this layer; false means no camera is rendering.
typedef bool (*CurrentCameraPixelSizeFunction)(float& width, float& height);
void SetCurrentCameraPixelSizeFunction(CurrentCameraPixelSizeFunction function);

class RenderTexturePool
{
public:
    // Null for a cube map of other than a square power-of-two size or of width -1, and for -1 sizes
    // while no camera renders.
    RenderTexture* GetTemporary(int width, int height, int depthFormat, int format, UInt32 flags,
                                int readWrite);
    void ReleaseTemporary(RenderTexture* texture);
    // Once a frame: textures free for more than 15 collections are destroyed.
    void GarbageCollect();
    void DestroyAll();

private:
    struct FreeEntry
    {
        UInt32 releaseFrame;
        PPtr<RenderTexture> texture;
    };
    std::list<FreeEntry> m_Free; // oldest release first
    UInt32 m_FrameCounter = 0;
    std::set<PPtr<RenderTexture>> m_Used;
    int m_NameCounter = 0;
};

void InitializeRenderTexturePool();
void CleanupRenderTexturePool();
RenderTexturePool& GetRenderTexturePool();
// Null before InitializeRenderTexturePool and after CleanupRenderTexturePool.
RenderTexturePool* GetRenderTexturePoolPtr();
