#pragma once
// Draws a terrain's grass and detail objects for one camera at a time: one generated mesh per patch
// and render mode near the camera, cached while the patch stays in range, tested against the view
// distance and the frustum and queued as one-frame renderers with the mode's built-in detail material
// and the frame's waving and billboard values.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Utilities/PoolNodeAllocator.h"

#include <map>

class Camera;
class Material;
class Mesh;
class TerrainData;

struct DetailPatchCacheEntry
{
    Mesh* mesh = nullptr;     // owned; null when the patch has nothing of this mode
    bool visible = false;     // as the last Render that visited the entry found it
    bool empty = false;       // no mesh
    bool initialized = false; // the mesh has been built (or found to be none)
    int lastUsed = 0;         // the render counter of the last Render that visited the entry
    int x = 0;
    int y = 0;
};

// The node pool shared by every detail renderer's patch caches.
struct DetailPatchNodePool
{
    static inline MemoryPool* s_Pool = nullptr;
};

// Patch key (patch count * y + x) to entry, in key order.
typedef std::map<int, DetailPatchCacheEntry, std::less<int>,
                 PoolNodeAllocator<std::pair<const int, DetailPatchCacheEntry>, DetailPatchNodePool>>
    DetailPatchCache;

class DetailRenderer
{
public:
    DetailRenderer(PPtr<TerrainData> terrain, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Queues the visible patches within viewDistance for the camera; detailDensity (clamped to 0..1)
    // thins the instances of patches built from now on.
    void Render(Camera& camera, float viewDistance, int layer, float detailDensity);
    // Drops every cached mesh.
    void ReloadAllDetails();
    // Drops the cached meshes of the patches written since the terrain data last cleared their flags.
    void ReloadDirtyDetails();
    // Destroys the materials and every cached mesh.
    void Dispose();

    UInt8 GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(UInt8 index) { m_LightmapIndex = index; }
    int GetRenderCounter() const { return m_RenderCounter; }
    float GetWavingTime() const { return m_WavingTime; }
    const DetailPatchCache& GetCache(int renderMode) const
    {
        return m_PatchCaches[renderMode];
    }
    Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    // The block the last Render gave the mode's renderers.
    const MaterialPropertyBlock& GetPropertyBlock(int renderMode) const { return m_PropertyBlocks[renderMode]; }

private:
    DetailPatchCacheEntry& GetOrCreatePatch(DetailDatabase& details, int x, int y, int renderMode, float density);
    void FillPropertyBlock(int renderMode, const DetailDatabase& details, const Vector3f& localCamera,
                           float viewDistance, const Vector3f& right, const Vector3f& up);
    static void Erase(DetailPatchCache& cache, DetailPatchCache::iterator at);

    Material* m_Materials[kDetailRenderModeCount] = {};
    PPtr<TerrainData> m_Database;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    UInt8 m_LightmapIndex; // 255: none
    DetailPatchCache m_PatchCaches[kDetailRenderModeCount];
    Vector3f m_Position;
    int m_RenderCounter = 0;
    float m_WavingTime = 0.0f;
    MaterialPropertyBlock m_PropertyBlocks[kDetailRenderModeCount];
};
