/*
 * Draws a list of visible objects with their shaders' forward passes, or with the vertex-lit ones
 * where there is no forward subshader. PerformRendering drives one run: it builds a light record
 * and pass entries for each object, sorts the entries, prepares the shadow maps and then draws.
 * Records, light keys and light data are parallel to the object list, so an entry's object index
 * finds all three. Light records are kept from run to run and copied instead of searched again
 * while the lights, settings and object are bitwise unchanged. While drawing, neighbouring entries
 * of equal state share one run of device state, so whatever changes that state must also end the
 * run or clear what is remembered of it.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/Lighting/SphericalHarmonicsLighting.h"
#include "Runtime/Camera/LightmapShaderState.h"
#include "Runtime/Camera/RenderLoops/ForwardPassSelection.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/QueueRenderableRunner.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderer/IntermediateRenderer.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace
{
// The render paths asked of GetBestSubShader, which answers -1 when the shader has no subshader
// for the path.
enum
{
    kForwardPathVertexLit = 0,
    kForwardPathVertexLightmapped = 1,
    kForwardPathForward = 2
};

// Put in the device before base and vertex-lit light set-up, so that no earlier object's world
// matrix is still in place then; the batch gets each object's own matrix when it is added.
const float kForwardIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Without a light manager an object is lit by nothing: no lights and zero coefficients.
void AppendUnlitLightsBlock(ForwardLightsBuffer& blocks)
{
    // The old size is where the new block starts. The resize leaves the new bytes undefined, so
    // the whole block is copied over them, with both fades at 1 for "not faded".
    const size_t offset = blocks.size();
    blocks.resize_uninitialized(offset + sizeof(ForwardLightsBlock));
    ForwardLightsBlock block;
    std::memset(&block, 0, sizeof(block));
    block.lastAddLightBlend = 1.0f;
    block.lastVertexLightBlend = 1.0f;
    std::memcpy(blocks.data() + offset, &block, sizeof(block));
}

// Picks the subshader in three steps: the index the object already carries, then the best forward
// one, then the best vertex-lit one for its lightmap state. Answers -1 when the shader is missing,
// has no parsed form or fits none of the paths; the caller then draws nothing for the object.
int ChooseForwardSubShader(const RenderObjectData& object, bool lightmapped, bool vertexLitOnly,
                           bool& outVertexFallback)
{
    // An index already carried by the object returns with this value, so only vertexLitOnly marks
    // such an object as vertex-lit.
    outVertexFallback = vertexLitOnly;
    if (object.subShaderIndex != -1)
        return object.subShaderIndex;
    const IntShader* parsed = object.shader ? object.shader->GetParsedForm() : nullptr;
    if (!parsed)
        return -1;
    const int forward = vertexLitOnly ? -1 : parsed->GetBestSubShader(kForwardPathForward);
    if (forward != -1)
        return forward;
    outVertexFallback = true;
    return parsed->GetBestSubShader(lightmapped ? kForwardPathVertexLightmapped : kForwardPathVertexLit);
}

// The key of an object whose light record is never reused (no search, or a search with probes).
void PushUnusedLightKey(dynamic_array<ForwardShaderRenderLoop::LightSearchKey>& keys)
{
    // All zero means reusable is 0 as well. A lookup happens only for keys with reusable 1, so
    // this key can never compare equal; it is pushed just to keep the keys in step with the object
    // indices.
    ForwardShaderRenderLoop::LightSearchKey key;
    std::memset(&key, 0, sizeof(key));
    keys.push_back(key);
}

void CopyFloats(float* target, const float* source, int count)
{
    for (int i = 0; i < count; ++i)
        target[i] = source[i];
}

// The vertex-lit loop's test: the renderer's lightmap entry exists and holds a lightmap.
bool HasLightmapEntry(const BaseRenderer& renderer, const LightmapSettings* lightmaps)
{
    const int index = renderer.GetLightmapIndex();
    return lightmaps != nullptr && index >= 0 && index < int(lightmaps->GetLightmaps().size()) &&
           lightmaps->GetLightmaps()[size_t(index)].m_Lightmap.GetInstanceID() != 0;
}
} // namespace

// The reference points into a growing byte buffer: appending another object's record may move it,
// so it holds only until the next append. Once BuildPassEntries is done the buffer stays put and
// the references last through drawing.
const ForwardLightsBlock& ForwardShaderRenderLoop::GetLights(int objectIndex) const
{
    return *reinterpret_cast<const ForwardLightsBlock*>(m_LightData.data() +
                                                        m_Records[objectIndex].lightsOffset);
}

// Swaps the working buffers with the cache's spares, and is called twice per run. The first call
// takes the spares to fill; at the end the filled buffers become the cache, the previous cache's
// buffers land in the members, and the second call stores those as the spares. Two sets of buffers
// thus alternate for each cache, and the old records stay readable while the new ones are written.
void ForwardShaderRenderLoop::TakeLightCacheSpares()
{
    std::swap(m_LightData, m_LightCache->spareData);
    std::swap(m_LightKeys, m_LightCache->spareKeys);
    std::swap(m_LightSearch, m_LightCache->spareLights);
}

// Records everything about the lights and settings that a search may depend on, and answers
// whether it equals what the cache was made from. The snapshot is filled even when the answer is
// no, because PerformRendering stores it as the next run's cache. A light property that starts to
// influence the search must be added here, or stale records will be reused.
bool ForwardShaderRenderLoop::SnapshotLightSearch(const LightManager& lights, const ForwardLightsQuery& query,
                                                  const LightSearchCache& cache)
{
    const VisibleLightList& visible = lights.GetVisibleLights();
    m_LightSearch.resize_uninitialized(visible.size());
    for (size_t i = 0; i < visible.size(); ++i)
    {
        LightSearchLight& s = m_LightSearch[i];
        // Records are compared as raw bytes, so each starts from zero and every field is written
        // as a 4-byte value or a pointer, flags included.
        std::memset(&s, 0, sizeof(s));
        const Light& light = *visible[i].light;
        s.light = &light;
        CopyFloats(s.bounds, visible[i].bounds.GetCenter().GetPtr(), 3);
        CopyFloats(s.bounds + 3, visible[i].bounds.GetExtent().GetPtr(), 3);
        CopyFloats(s.color, light.GetColor().GetPtr(), 4);
        s.intensity = light.GetIntensity();
        s.range = light.GetRange();
        s.cotanHalfSpotAngle = light.GetCotanHalfSpotAngle();
        CopyFloats(s.position, light.GetWorldPosition().GetPtr(), 3);
        CopyFloats(s.forward, light.GetWorldForward().GetPtr(), 3);
        CopyFloats(s.worldToLocal, light.GetWorldToLocalMatrix().GetPtr(), 16);
        s.type = light.GetType();
        s.renderMode = light.GetRenderMode();
        s.shadows = light.GetShadows();
        s.lightmapping = light.GetLightmappingForRender();
        s.cullingMask = light.GetCullingMask();
        s.validToRender = light.IsValidToRender() ? 1 : 0;
        s.hasCookie = light.HasCookie() ? 1 : 0;
        s.visible = visible[i].visible ? 1 : 0;
    }
    // Without a main light its four fields stay zero, which also differs from any frame that had
    // one.
    LightSearchFrame& frame = m_LightSearchFrame;
    std::memset(&frame, 0, sizeof(frame));
    if (const Light* main = lights.GetMainLight())
    {
        frame.mainLight = main;
        frame.mainCullingMask = main->GetCullingMask();
        frame.mainHasCookie = main->HasCookie() ? 1 : 0;
        frame.mainLightmapping = main->GetLightmappingForRender();
    }
    frame.maxAdditionalLights = query.maxAdditionalLights;
    frame.dualLightmaps = query.dualLightmaps ? 1 : 0;
    frame.colorSpace = GetActiveColorSpace();
    frame.maxVertexLights = GetGraphicsCaps().maxLights;
    CopyFloats(frame.ambient, query.ambient.GetPtr(), 4);
    frame.lightCount = int(visible.size());
    // The sizes are compared before the bytes, so the comparison never reads past the shorter
    // list, and an empty list skips it.
    return cache.valid && std::memcmp(&frame, &cache.frame, sizeof(frame)) == 0 &&
           cache.lights.size() == m_LightSearch.size() &&
           (m_LightSearch.empty() ||
            std::memcmp(m_LightSearch.data(), cache.lights.data(), sizeof(LightSearchLight) * m_LightSearch.size()) == 0);
}

// Appends one object's light record to m_LightData, copied from the last run when its key is
// unchanged and searched otherwise, and pushes the key that describes it. The cache is looked up
// by position in the object list, so an object that moved to another index is normally searched
// again. A different object at the same index may take the record, since an equal key means equal
// search input.
void ForwardShaderRenderLoop::FindObjectLights(const LightManager& lights, const TransformInfo& info, int layer,
                                               const ForwardLightsQuery& query, size_t objectIndex,
                                               bool cacheUsable)
{
    static_assert(sizeof(TransformInfo) == sizeof(float) * 30, "transform info compared bytewise: no padding");
    static_assert(offsetof(LightSearchKey, offset) == sizeof(TransformInfo) + 8, "keys compared bytewise");
    static_assert(sizeof(LightSearchLight) == 8 + 4 * 44, "light records compared bytewise: no padding");
    static_assert(sizeof(LightSearchFrame) == 8 + 4 * 12, "frame records compared bytewise: no padding");
    LightSearchKey key;
    std::memset(&key, 0, sizeof(key));
    key.info = info;
    key.layer = layer;
    // Probe lighting updates the renderer's probe cell as it searches: such objects search every run.
    key.reusable = query.lightProbes == nullptr ? 1 : 0;
    key.lightmapped = query.lightmapped ? 1 : 0;
    key.vertexLitOnly = query.vertexLitOnly ? 1 : 0;
    key.noAdditionalPass = query.noAdditionalPass ? 1 : 0;
    // The offset and size lie behind the compared bytes: a record may sit elsewhere in this run's
    // buffer and still be the same record.
    key.offset = int(m_LightData.size());
    const dynamic_array<LightSearchKey>& cachedKeys = m_LightCache->keys;
    // The list may have grown since the last run, so an index beyond the cached keys has no
    // candidate.
    const LightSearchKey* cached =
        cacheUsable && key.reusable && objectIndex < cachedKeys.size() ? &cachedKeys[objectIndex] : nullptr;
    if (cached != nullptr && std::memcmp(&key, cached, offsetof(LightSearchKey, offset)) == 0)
    {
        // Room is reserved ahead so that copying many records does not reallocate for each one.
        // With a capacity of 1000 bytes and 1200 needed, 2400 are reserved.
        const size_t needed = m_LightData.size() + size_t(cached->size);
        if (needed > m_LightData.capacity())
            m_LightData.reserve(std::max(m_LightData.capacity() * 2, needed * 2));
        m_LightData.resize_uninitialized(needed);
        // The target address is read after the resize, which may have moved the buffer. The source
        // is the cache's own buffer and is not affected.
        std::memcpy(m_LightData.data() + key.offset, m_LightCache->data.data() + cached->offset,
                    size_t(cached->size));
    }
    else
        lights.FindForwardLightsForObject(info, layer, query, m_LightData, m_LightScratch);
    // Measured from the buffer's growth, so it is right for a copied and for a searched record
    // alike.
    key.size = int(m_LightData.size()) - key.offset;
    m_LightKeys.push_back(key);
}

// Visits the objects in list order and gives each exactly one record, one light block and one
// light key, even when it draws nothing. Along the way it collects what PrepareShadowMaps needs:
// the receivers, the main shadow light with the bounds it must cover, and the additional lights'
// shadow entries. Entries are appended in object order, which lets the sort leave out the object
// index.
void ForwardShaderRenderLoop::BuildPassEntries(const RenderLoop& loop, const RenderObjects& objects,
                                               bool shadowsOn, bool vertexLitOnly)
{
    const QualitySetting* quality =
        GetQualitySettingsPtr() ? &GetQualitySettingsPtr()->GetCurrent() : nullptr;
    const LightManager* lights = GetLightManagerPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

    ForwardPassSelection selection = {};
    selection.rgbmLightmaps = GetGraphicsCaps().hasRGBMLightmaps;
    selection.optionsMask = quality && quality->softVegetation ? 1u : 0u;

    ForwardLightsQuery query = {};
    query.dualLightmaps = lightmaps && lightmaps->GetLightmapsMode() == 1;
    // Without quality settings no additional per-pixel lights are allowed.
    query.maxAdditionalLights = quality ? quality->pixelLightCount : 0;
    query.ambient = GammaToActiveColorSpace(GetRenderSettingsPtr() ? GetRenderSettingsPtr()->GetAmbientLight()
                                                                   : ColorRGBAf(0, 0, 0, 0));

    const LightProbes* probes = vertexLitOnly ? nullptr : GetLightProbes();
    // An empty probe set counts as none; otherwise objects using probes would get a key that is
    // never reusable.
    if (probes != nullptr && probes->GetCellCount() == 0)
        probes = nullptr;
    m_LightKeys.resize_uninitialized(0);
    const bool reuseLights = lights != nullptr && SnapshotLightSearch(*lights, query, *m_LightCache);
    for (size_t k = 0; k < objects.size(); ++k)
    {
        const RenderObjectData& object = objects[k];
        const BaseRenderer& renderer = *object.node->renderer;
        selection.lightmapped =
            vertexLitOnly ? HasLightmapEntry(renderer, lightmaps) : renderer.IsLightmapped();
        const int subShader =
            ChooseForwardSubShader(object, selection.lightmapped, vertexLitOnly, selection.vertexFallback);
        // Stored before the block is appended, while the buffer's size is still the offset the
        // block will get.
        m_Records.push_back(ObjectRecord{int(m_LightData.size()), subShader});
        if (subShader == -1)
        {
            // No entries are appended for this object, but its block and key must exist: skipping
            // them would shift the keys of all later objects.
            AppendUnlitLightsBlock(m_LightData);
            PushUnusedLightKey(m_LightKeys);
            continue;
        }
        const SubShader& sub = *object.shader->GetParsedForm()->GetSubShaders()[subShader];

        query.lightmapped = selection.lightmapped;
        query.vertexLitOnly = selection.vertexFallback;
        query.noAdditionalPass = !selection.vertexFallback && !sub.hasForwardAddPass;
        query.lightProbes = nullptr;
        // Intermediate renderers are not Renderer objects, so the cast below is valid only after
        // this test.
        if (probes != nullptr &&
            renderer.GetRendererType() != IntermediateRenderer::kIntermediateRendererType)
        {
            Renderer& component = static_cast<Renderer&>(const_cast<BaseRenderer&>(renderer));
            if (component.GetUseLightProbes())
            {
                query.lightProbes = probes;
                query.probePosition = component.GetLightProbeInterpolationPosition(object.node);
                query.probeCell = &component.GetLastLightProbeTetIndex();
            }
        }
        if (lights)
            FindObjectLights(*lights, *object.node, renderer.GetLayer(), query, k, reuseLights);
        else
        {
            AppendUnlitLightsBlock(m_LightData);
            PushUnusedLightKey(m_LightKeys);
        }

        // Fetched after the append, which may have moved the buffer; nothing further is appended
        // while this reference is in use.
        const ForwardLightsBlock& block = GetLights(int(k));
        if (shadowsOn && IsInShadowRange(loop.GetShadowCullData(), object.node->worldAABB))
        {
            // Noted before the test for receiving shadows, so this list holds every object in
            // shadow range and not only those that get shadowed.
            m_Receivers.push_back(UInt32(k));
            const Light* mainLight = block.mainLight;
            if (renderer.GetReceiveShadows())
            {
                // The first receiving object whose main light casts shadows settles the light for
                // the whole run. Objects with another main light neither replace it nor widen its
                // bounds.
                if (mainLight != nullptr && m_MainShadowLight == nullptr && mainLight->GetShadows() != 0)
                    m_MainShadowLight = mainLight;
                if (mainLight != nullptr && mainLight == m_MainShadowLight)
                    m_MainReceiverBounds.Encapsulate(object.node->worldAABB);
                if (sub.forwardAddShadows)
                    AddShadowEntries(block, loop.GetWorldToCameraMatrix(),
                                     loop.GetShadowCullData().shadowDistance, object.node->worldAABB);
            }
        }
        selection.addLightCount = block.addLightCount;
        AppendForwardPassEntries(int(k), sub, selection, m_PassEntries);
    }
}

// Runs the stages in a fixed order: entries need the light records, shadow maps need the lights
// and receivers found while building them, and drawing needs the maps. The light buffers are
// swapped into the cache only after drawing, because GetLights reads m_LightData until then.
void ForwardShaderRenderLoop::PerformRendering(RenderLoop& loop, const RenderObjects& objects, bool opaque,
                                               bool linear, bool vertexLitOnly, bool leftoversMode,
                                               RenderTexture* mainShadowTexture)
{
    // Opaque and transparent runs keep separate caches and sort scratch. Sharing one would let
    // each run overwrite the other's, and with different object lists hardly anything would match.
    m_LightCache = &m_LightCaches[opaque ? 1 : 0];
    TakeLightCacheSpares();
    m_Records.resize_uninitialized(0);
    m_PassEntries.resize_uninitialized(0);
    m_LightData.resize_uninitialized(0);
    m_LightScratch.resize_uninitialized(0);
    m_Receivers.resize_uninitialized(0);
    m_ShadowEntries.resize_uninitialized(0);
    m_Objects = &objects;
    m_MainShadowLight = nullptr;
    m_MainReceiverBounds.Init();
    m_MainShadowTexture = mainShadowTexture;
    m_MainShadowHandedOver = leftoversMode;

    const QualitySettings* quality = GetQualitySettingsPtr();
    const int shadowSetting = quality != nullptr ? quality->GetCurrent().shadows : 0;
    // Without quality settings shadowSetting is 0, which ends the test before quality is
    // dereferenced. Transparent and vertex-lit runs go without shadows.
    const bool shadowsOn = !vertexLitOnly && opaque && shadowSetting != 0 &&
                           quality->GetShadowDistance() > 0.0f && PlatformSupportsShadows();
    m_SoftShadows = shadowsOn && shadowSetting >= 2;

    BuildPassEntries(loop, objects, shadowsOn, vertexLitOnly);
    // With no shadow map handed over there is nothing to bind, and clearing the light keeps
    // RenderPasses from binding a main shadow or splitting runs for its casters.
    if (leftoversMode && mainShadowTexture == nullptr)
        m_MainShadowLight = nullptr;
    SortForwardPassEntries(m_PassEntries, objects, opaque, m_SortScratch[opaque ? 1 : 0]);
    m_ShadowWork = PrepareShadowMaps(loop);
    RenderPasses(loop, objects, linear);
    // This run's light records become the next run's cache; the light manager may be gone by then, in
    // which case nothing is reused.
    std::swap(m_LightData, m_LightCache->data);
    std::swap(m_LightKeys, m_LightCache->keys);
    std::swap(m_LightSearch, m_LightCache->lights);
    // The frame belongs with the lights just swapped in; SnapshotLightSearch compares both on the
    // next run of this kind.
    m_LightCache->frame = m_LightSearchFrame;
    m_LightCache->valid = GetLightManagerPtr() != nullptr;
    TakeLightCacheSpares();
    // A texture marked as handed over stays with the caller; PerformRendering sets that mark in
    // leftovers mode.
    if (m_MainShadowTexture != nullptr && !m_MainShadowHandedOver)
        GetRenderTexturePool().ReleaseTemporary(m_MainShadowTexture);
    m_MainShadowTexture = nullptr;
    // The maps are released only now, because the additive passes read them during RenderPasses.
    for (ShadowEntry& entry : m_ShadowEntries)
        if (entry.shadowMap != nullptr)
            GetRenderTexturePool().ReleaseTemporary(entry.shadowMap);
}

namespace
{
// Binds the object's lightmap (or selects the no-lightmap keywords); the vertex-lit passes read its
// tiling and offset as a texture matrix.
void BindForwardLightmaps(const LightmapSettings* lightmaps, const ForwardBatchState& state, bool vertexLit)
{
    if (lightmaps)
        ApplyLightmapShaderState(*lightmaps, state.lightmapIndex, state.lightmapST, vertexLit);
}

// Whether the base pass of `next` sets the values the base pass of `last` set: the same SH coefficients,
// main light, vertex lights and fades, bit for bit.
bool SameBaseLights(const ForwardLightsBlock& last, const ForwardLightsBlock& next)
{
    if (&last == &next)
        return true;
    // The fades and coefficients are compared as bits, so 0 and -0 count as different; that costs
    // at most one needless set-up.
    if (last.mainLight != next.mainLight || last.vertexLightCount != next.vertexLightCount ||
        std::memcmp(&last.lastAddLightBlend, &next.lastAddLightBlend, sizeof(float)) != 0 ||
        std::memcmp(&last.lastVertexLightBlend, &next.lastVertexLightBlend, sizeof(float)) != 0 ||
        std::memcmp(last.sh, next.sh, sizeof(last.sh)) != 0)
        return false;
    // Vertex lights follow the additional lights in one list, and each block skips its own count.
    // With 2 additional and 3 vertex lights, entries 2 to 4 are compared, even if the other block
    // has no additional lights and holds them at 0 to 2.
    return last.vertexLightCount <= 0 ||
           std::memcmp(last.GetLights() + last.addLightCount, next.GetLights() + next.addLightCount,
                       sizeof(Light*) * size_t(last.vertexLightCount)) == 0;
}

// The pass state a run starts with, by light mode. baseLightsInPlace: the block whose base-pass light
// values were the last set, when nothing has changed them since (else null); base passes one after
// another with the same lights set them once.
void SetupForwardRunState(GfxDevice& device, const ForwardBatchState& state, const ForwardLightsBlock& lights,
                          const LightmapSettings* lightmaps, const ForwardLightsBlock*& baseLightsInPlace)
{
    // The other modes set lights of their own or lie between two base passes, so the remembered
    // values can no longer be relied on.
    if (state.lightMode != kLightModeForwardBase)
        baseLightsInPlace = nullptr;
    switch (state.lightMode)
    {
    case kLightModeAlways:
    {
        // These passes are unlit: lights and coefficients left by an earlier pass would otherwise
        // show in them.
        device.DisableLights(0);
        const float zeroSH[kSHFloatCount] = {};
        SetSHConstants(zeroSH);
        BindForwardLightmaps(lightmaps, state, false);
        break;
    }
    case kLightModeVertex:
    case kLightModeVertexLM:
    case kLightModeVertexLMRGBM:
        device.SetWorldMatrix(kForwardIdentity);
        BindForwardLightmaps(lightmaps, state, true);
        SetupVertexLights(lights.vertexLightCount, lights.GetLights() + lights.addLightCount);
        break;
    case kLightModeForwardBase:
        device.SetWorldMatrix(kForwardIdentity);
        if (baseLightsInPlace == nullptr || !SameBaseLights(*baseLightsInPlace, lights))
            SetupForwardBaseLights(lights);
        // Remembered even when the set-up was skipped: the two blocks are then equal bit for bit,
        // so either serves for the next comparison.
        baseLightsInPlace = &lights;
        BindForwardLightmaps(lightmaps, state, false);
        break;
    default:
        break;
    }
}

} // namespace

// One additive pass per extra per-pixel light, drawn at once; the last light carries its fade.
void ForwardShaderRenderLoop::DrawForwardAddPasses(GfxDevice& device, const RenderObjectData& object,
                                                   int subShader, int passIndex,
                                                   const ForwardLightsBlock& lights,
                                                   ForwardAddLightSetups& lightSetups,
                                                   LightScissorCache& scissors,
                                                   const Camera* shadowReceiverCamera)
{
    // The scissor state is read once and put back after each non-directional light, so a light's
    // rectangle does not clip the next light or later draws.
    bool scissorWasOn = device.IsScissorEnabled();
    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    Light* const* additional = lights.GetLights();
    for (int i = 0; i < lights.addLightCount; ++i)
    {
        Light& light = *additional[i];
        // With 3 lights and a last blend of 0.4 the fades are 1, 1 and 0.4.
        const float fade = i == lights.addLightCount - 1 ? lights.lastAddLightBlend : 1.0f;
        lightSetups.Setup(light, fade);
        const bool directional = light.GetType() == kLightDirectional;
        if (!directional)
            scissors.Set(light.GetScreenRect());
        // A null camera means the object receives no shadows, so the lookup is skipped and the
        // light is drawn unshadowed.
        const ShadowEntry* shadow =
            shadowReceiverCamera != nullptr && light.GetShadows() != 0 ? FindShadowEntry(light) : nullptr;
        if (shadow != nullptr && shadow->shadowMap != nullptr)
        {
            SetupShadowReceiver(light, *shadowReceiverCamera, shadow->shadowMap, shadow->worldToShadow,
                                false);
            // The keywords must be set before SetPassWithShader, which picks the variant by them,
            // and are turned off right after it so that the next pass does not pick a shadowed
            // variant.
            SetShadowKeywords(light.GetType(), light.GetShadows(), directional, m_SoftShadows);
        }
        const ChannelAssigns* channels =
            object.material->SetPassWithShader(passIndex, object.shader, subShader);
        if (shadow != nullptr)
            SetShadowsOffKeywords();
        // A pass without channels draws nothing, but the scissor below must still be restored.
        if (channels)
        {
            // This draw bypasses the batch, so the object's matrix has to be set here.
            device.SetWorldMatrixAndType(object.node->worldMatrix.GetPtr(), int(object.node->transformType));
            object.node->renderer->Render(object.subsetIndex, *channels);
        }
        if (!directional)
        {
            if (scissorWasOn)
                device.SetScissorRect(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
            else
                device.DisableScissor();
        }
    }
}

namespace
{
// The entries run in draw order, not in the objects' order, so each entry's visible node and renderer
// are a cache miss away; waiting for them one after another was most of this loop's time. Asking for
// them some entries ahead overlaps the waits: first the node's renderer pointer, then, once that has
// arrived, the renderer itself.
void PrefetchObjectsAhead(const ForwardPassEntries& entries, size_t index, const RenderObjects& objects)
{
    // At entry 0 the node of entry 16 is requested; at entry 8 that node's renderer pointer is
    // read to request the renderer. The second step reads the node itself, so its distance must
    // stay the smaller one or it would wait for the very miss it should hide.
    const size_t kNodeDistance = 16;
    const size_t kRendererDistance = 8;
    if (index + kNodeDistance < entries.size())
        __builtin_prefetch(&objects[entries[index + kNodeDistance].objectIndex].node->renderer);
    if (index + kRendererDistance < entries.size())
        __builtin_prefetch(objects[entries[index + kRendererDistance].objectIndex].node->renderer);
}
} // namespace

// Walks the sorted entries once. Base, vertex-lit and unlit passes are queued in m_Batch and drawn
// at the next flush, while additive passes draw at once. Since queued draws use the device state
// in place when they are flushed, every change of state has to come after the flush of the run
// before it.
void ForwardShaderRenderLoop::RenderPasses(RenderLoop& loop, const RenderObjects& objects, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    const RenderTexture* target = loop.GetCamera().GetCurrentTargetTexture();
    // Converting on write applies only in linear colour space, and only if the target texture
    // allows it; rendering without a target texture counts as allowing it.
    const bool sRGBWrite = linear && (!target || target->GetSRGBReadWrite());
    const Rectf& rect = loop.GetTargetRect();
    const int viewport[4] = {int(rect.x), int(rect.y), int(rect.width), int(rect.height)};
    LightScissorCache scissors(viewport);
    ForwardAddLightSetups addLightSetups;
    RenderSettings* settings = GetRenderSettingsPtr();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

    RenderManager::QueueRenderables noRenderables;
    QueueRenderableRunner renderables(
        GetRenderManagerPtr() ? GetRenderManager().GetQueueRenderables() : noRenderables,
        loop.GetQueueStart(), loop.GetQueueEnd(), loop.GetHasReplacementShader(), &m_Batch);

    // Pass variants are picked by the global keywords: only the passes a shadow is bound for may choose a
    // variant that reads a shadow map.
    SetShadowsOffKeywords();
    device.SetViewMatrix(loop.GetWorldToCameraMatrix().GetPtr());
    device.SetSRGBWrite(sRGBWrite);

    ForwardBatchState previous = {};
    bool hasPrevious = false;
    // Additive passes, renderables, shadow set-ups and renderers' own values may change what a base pass
    // set: each clears it. Renderables and renderers' own values clear the kept additive light values too.
    const ForwardLightsBlock* baseLightsInPlace = nullptr;
    bool ownValuesDrawPending = false; // a renderer with its own values draws at the next flush
    const ChannelAssigns* runChannels = nullptr;
    for (const ForwardPassEntry& entry : m_PassEntries)
    {
        PrefetchObjectsAhead(m_PassEntries, size_t(&entry - m_PassEntries.begin()), objects);
        const RenderObjectData& object = objects[entry.objectIndex];
        const VisibleNode& node = *object.node;
        const BaseRenderer& renderer = *node.renderer;
        const ForwardLightsBlock& lights = GetLights(entry.objectIndex);
        const int subShader = m_Records[entry.objectIndex].subShaderIndex;
        // RunBefore stands first because the second operand is skipped when the first is true; the
        // other way round, a pending draw would keep the renderables due before this queue from
        // running.
        if (renderables.RunBefore(object.queue) || ownValuesDrawPending)
        {
            baseLightsInPlace = nullptr;
            addLightSetups.Clear();
        }
        ownValuesDrawPending = false;

        const bool staticallyBatched = object.staticBatchIndex != 0;
        const bool receivesMainShadow = m_ShadowWork && renderer.GetReceiveShadows() &&
                                        IsInShadowRange(loop.GetShadowCullData(), node.worldAABB);
        // Entries of a static batch all get the same neutral tiling and offset, so a renderer's
        // own values cannot split their run.
        const ForwardBatchState state = {renderer.GetRendererType(),
                                         int(node.transformType),
                                         node.invScale,
                                         node.lodFade,
                                         object.material,
                                         object.shader,
                                         subShader,
                                         entry.GetLightMode(),
                                         entry.GetPassIndex(),
                                         &lights,
                                         receivesMainShadow,
                                         object.lightmapIndex,
                                         staticallyBatched ? Vector4f(1, 1, 0, 0) : renderer.GetLightmapST()};
        const bool castsMainShadow = m_MainShadowLight != nullptr && renderer.GetCastShadows();
        // The states are compared only when nothing else breaks the run: most entries (objects with two
        // or more passes, additive passes) break it anyway.
        const bool newRun = !hasPrevious ||
                            ForwardEntryBreaksBatch(entry, staticallyBatched, false, castsMainShadow, true) ||
                            !ForwardBatchStatesEqual(state, previous);
        previous = state;
        hasPrevious = true;
        // The queued draws must go out before any of the state below changes. An additive entry
        // always starts a new run, so nothing is still queued when it draws directly.
        if (newRun)
            m_Batch.Flush();
        // A renderer's own property values reach the device when it draws: it must draw alone, neither
        // batched with the entries queued before it nor with those after it.
        if (renderer.GetCustomProperties() != nullptr)
        {
            m_Batch.Flush();
            // Forces the next entry to start a new run, whose flush draws this renderer alone.
            hasPrevious = false;
            baseLightsInPlace = nullptr;
            addLightSetups.Clear();
            ownValuesDrawPending = true;
        }

        if (settings)
            settings->ApplyAmbient();
        SetupVisibleNodeDeviceParams(device, node.lodFade, node.invScale);
        if (entry.GetLightMode() == kLightModeForwardAdd)
        {
            DrawForwardAddPasses(device, object, subShader, entry.GetPassIndex(), lights, addLightSetups,
                                 scissors, receivesMainShadow ? &loop.GetCamera() : nullptr);
            baseLightsInPlace = nullptr;
            continue;
        }
        // Only the base pass reads the main light's map, and only if the object's main light is
        // the one the map was made for; another main light would be shadowed by the wrong map.
        const bool bindsMainShadow = receivesMainShadow && entry.GetLightMode() == kLightModeForwardBase &&
                                     m_MainShadowLight != nullptr && lights.mainLight == m_MainShadowLight;
        if (newRun)
        {
            SetupForwardRunState(device, state, lights, lightmaps, baseLightsInPlace);
            if (bindsMainShadow)
            {
                // Cleared after SetupForwardRunState has stored this block, so the next run with a
                // base pass sets its lights again.
                baseLightsInPlace = nullptr;
                SetupShadowReceiver(*m_MainShadowLight, loop.GetCamera(), m_MainShadowTexture,
                                    m_MainWorldToShadow, false);
                SetShadowKeywords(m_MainShadowLight->GetType(), m_MainShadowLight->GetShadows(), true,
                                  m_SoftShadows);
            }
            // Kept for the whole run: later entries of the run are queued with these channels
            // without setting the pass again. If it is null, none of them is queued.
            runChannels = object.material->SetPassWithShader(entry.GetPassIndex(), object.shader, subShader);
            if (bindsMainShadow)
                SetShadowsOffKeywords();
        }
        if (runChannels)
            m_Batch.Add(*node.renderer, object.subsetIndex, *runChannels, node.worldMatrix,
                        int(node.transformType));
    }
    // The last run is still queued here and must be drawn before the renderables that come after
    // all entries.
    m_Batch.Flush();
    renderables.RunRemaining();
    // Leaves the device with conversion off and the camera's view matrix in place, whatever the
    // renderables set.
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix().GetPtr());
}
