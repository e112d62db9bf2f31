#pragma once
// ForwardShaderRenderLoop: draws render objects pass by pass with per-object lighting. Each object's
// base pass carries the main directional light, vertex lights and spherical-harmonics ambient; one
// additive pass follows per extra per-pixel light. Shaders without a forward subshader draw their
// vertex-lit passes with fixed-function lights. In the opaque phase the main directional light's
// shadow is rendered, collected into screen space and bound to the objects that receive it.

#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"
#include "Runtime/GfxDevice/BatchRenderer.h"

class Camera;
class GfxDevice;
class Light;
class LightManager;
class ForwardAddLightSetups;
class LightScissorCache;
class RenderLoop;
class RenderTexture;

class ForwardShaderRenderLoop
{
public:
    ForwardShaderRenderLoop() = default;
    ForwardShaderRenderLoop(const ForwardShaderRenderLoop&) = delete;
    ForwardShaderRenderLoop& operator=(const ForwardShaderRenderLoop&) = delete;

    // Builds the pass list, sorts it and draws it in the render loop's current queue range. vertexLitOnly
    // draws every object through its vertex-lit subshader with fixed-function lights alone (no per-pixel
    // lights, shadows or spherical harmonics), an object lightmapped only when its lightmap entry holds
    // a lightmap. In leftovers mode (the objects the deferred loop handed back) no map is rendered for the
    // main light: its shadow is mainShadowTexture, the one the deferred loop collected (none when null),
    // which stays that loop's.
    void PerformRendering(RenderLoop& loop, const RenderObjects& objects, bool opaque, bool linear,
                          bool vertexLitOnly = false, bool leftoversMode = false,
                          RenderTexture* mainShadowTexture = nullptr);

    // The sorted pass list of the last call (for tests and statistics).
    const ForwardPassEntries& GetPassEntries() const { return m_PassEntries; }

private:
    // Per render object, index-aligned with the objects.
    struct ObjectRecord
    {
        int lightsOffset;   // byte offset of the object's light record in m_LightData
        int subShaderIndex; // -1: the object draws nothing
    };

    void BuildPassEntries(const RenderLoop& loop, const RenderObjects& objects, bool shadowsOn,
                          bool vertexLitOnly);
    void RenderPasses(RenderLoop& loop, const RenderObjects& objects, bool linear);
    const ForwardLightsBlock& GetLights(int objectIndex) const;
    // One additive pass per extra per-pixel light, drawn at once; the last light carries its fade. With
    // a camera, each light's shadow map is bound for the object.
    void DrawForwardAddPasses(GfxDevice& device, const RenderObjectData& object, int subShader, int passIndex,
                              const ForwardLightsBlock& lights, ForwardAddLightSetups& lightSetups,
                              LightScissorCache& scissors, const Camera* shadowReceiverCamera);

    // ---- Shadows (ForwardShadows.cpp) ----------------------------------------------------------------
    // One per additional light that casts shadows on at least one receiving object.
    struct ShadowEntry
    {
        Matrix4x4f worldToShadow;
        MinMaxAABB receiverBounds;
        const Light* light;
        RenderTexture* shadowMap;
    };
    // Registers the object's additional lights that cast shadows (within the shadow distance).
    void AddShadowEntries(const ForwardLightsBlock& lights, const Matrix4x4f& worldToCamera,
                          float shadowDistance, const AABB& worldBounds);
    // The main light's screen-space shadow and every entry's map; false when there was no shadow work.
    bool PrepareShadowMaps(RenderLoop& loop);
    const ShadowEntry* FindShadowEntry(const Light& light) const;
    // The light's shadow map, or for a directional light its shadows collected into screen space.
    RenderTexture* RenderLightShadowMap(RenderLoop& loop, ShadowCullData& cullData, const Light& light,
                                        Matrix4x4f& outWorldToShadow, const MinMaxAABB& receiverBounds,
                                        bool softShadows, bool dualLightmaps);
    // Draws the receivers' shadow-collector passes into a screen-sized texture; gives the map back.
    RenderTexture* CollectShadows(RenderLoop& loop, RenderTexture* shadowMap, const Light& light,
                                  const Matrix4x4f cascades[kMaxShadowCascades],
                                  const float splitDistances[5],
                                  const Vector4f cascadeSpheres[kMaxShadowCascades], bool dualLightmaps);

public:
    // ---- The light search of the previous run, reused per object ------------------------------------
    // The search is a function of the object's transform, its query and the lights it could see. When
    // none of them changed since the previous run of the same kind (opaque or not), the object's light
    // record is copied from that run instead of searched again.
    struct LightSearchLight // what the search reads of one visible light; compared bytewise
    {
        const Light* light;
        float bounds[6];
        float color[4];
        float intensity, range, cotanHalfSpotAngle;
        float position[3], forward[3];
        float worldToLocal[16];
        int type, renderMode, shadows, lightmapping;
        UInt32 cullingMask;
        int validToRender, hasCookie, visible;
        int padding; // zero: the record has no unset bytes
    };
    struct LightSearchFrame // the lights and the settings every object's search shares
    {
        const Light* mainLight;
        UInt32 mainCullingMask;
        int mainHasCookie, mainLightmapping;
        int maxAdditionalLights, dualLightmaps, colorSpace, maxVertexLights;
        float ambient[4];
        int lightCount;
    };
    struct LightSearchKey // one object's inputs; compared bytewise
    {
        TransformInfo info;
        int layer;
        UInt8 reusable, lightmapped, vertexLitOnly, noAdditionalPass;
        int offset, size; // not compared: where the object's record lies in the run's light data
    };
    struct LightSearchCache
    {
        dynamic_array<LightSearchLight> lights;
        LightSearchFrame frame;
        bool valid = false;
        dynamic_array<LightSearchKey> keys; // per render object of the run
        ForwardLightsBuffer data;
        // The buffers the next run of this kind writes into, kept here so that each kind keeps its own
        // capacity: the runs of the other kind do not shrink them.
        dynamic_array<LightSearchLight> spareLights;
        dynamic_array<LightSearchKey> spareKeys;
        ForwardLightsBuffer spareData;
    };

private:
    // Swaps this run's buffers with the cache's spares: at the start the run takes them, at the end it
    // gives back the previous run's records (now spare) and keeps the buffers it started with.
    void TakeLightCacheSpares();
    // Fills m_LightSearch with this run's lights; true when they equal the cache's.
    bool SnapshotLightSearch(const LightManager& lights, const ForwardLightsQuery& query,
                             const LightSearchCache& cache);
    // The object's light record: copied from the cache when its key matches, else searched.
    void FindObjectLights(const LightManager& lights, const TransformInfo& info, int layer,
                          const ForwardLightsQuery& query, size_t objectIndex, bool cacheUsable);

    LightSearchCache m_LightCaches[2]; // transparent, opaque
    LightSearchCache* m_LightCache = nullptr; // this run's
    dynamic_array<LightSearchLight> m_LightSearch;
    LightSearchFrame m_LightSearchFrame;
    dynamic_array<LightSearchKey> m_LightKeys;

    dynamic_array<ObjectRecord> m_Records;
    ForwardPassEntries m_PassEntries;
    ForwardPassSortScratch m_SortScratch[2]; // transparent, opaque; kept between frames
    ForwardLightsBuffer m_LightData; // one light record per object; may move while it grows
    LightForObjectArray m_LightScratch;
    BatchRenderer m_Batch; // the current run's entries; flushed before the pass state changes

    // This run's shadows.
    const RenderObjects* m_Objects = nullptr;
    dynamic_array<UInt32> m_Receivers; // objects inside the shadow range
    dynamic_array<ShadowEntry> m_ShadowEntries;
    bool m_ShadowWork = false;
    const Light* m_MainShadowLight = nullptr;
    MinMaxAABB m_MainReceiverBounds;
    Matrix4x4f m_MainWorldToShadow;
    RenderTexture* m_MainShadowTexture = nullptr;
    bool m_MainShadowHandedOver = false;
    bool m_SoftShadows = false;
};
