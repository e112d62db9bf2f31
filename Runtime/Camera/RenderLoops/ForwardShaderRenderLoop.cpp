#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/IntermediateRenderer.h"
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
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <cstring>

namespace
{
enum
{
    kForwardPathVertexLit = 0,
    kForwardPathVertexLightmapped = 1,
    kForwardPathForward = 2
};

const float kForwardIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Without a light manager an object is lit by nothing: no lights and zero coefficients.
void AppendUnlitLightsBlock(ForwardLightsBuffer& blocks)
{
    const size_t offset = blocks.size();
    blocks.resize_uninitialized(offset + sizeof(ForwardLightsBlock));
    ForwardLightsBlock block;
    std::memset(&block, 0, sizeof(block));
    block.lastAddLightBlend = 1.0f;
    block.lastVertexLightBlend = 1.0f;
    std::memcpy(blocks.data() + offset, &block, sizeof(block));
}

int ChooseForwardSubShader(const RenderObjectData& object, bool lightmapped, bool vertexLitOnly,
                           bool& outVertexFallback)
{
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

// The vertex-lit loop's test: the renderer's lightmap entry exists and holds a lightmap.
bool HasLightmapEntry(const BaseRenderer& renderer, const LightmapSettings* lightmaps)
{
    const int index = renderer.GetLightmapIndex();
    return lightmaps != nullptr && index >= 0 && index < int(lightmaps->GetLightmaps().size()) &&
           lightmaps->GetLightmaps()[size_t(index)].m_Lightmap.GetInstanceID() != 0;
}
} // namespace

const ForwardLightsBlock& ForwardShaderRenderLoop::GetLights(int objectIndex) const
{
    return *reinterpret_cast<const ForwardLightsBlock*>(m_LightData.data() +
                                                        m_Records[objectIndex].lightsOffset);
}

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
    query.maxAdditionalLights = quality ? quality->pixelLightCount : 0;
    query.ambient = GammaToActiveColorSpace(GetRenderSettingsPtr() ? GetRenderSettingsPtr()->GetAmbientLight()
                                                                   : ColorRGBAf(0, 0, 0, 0));

    const LightProbes* probes = vertexLitOnly ? nullptr : GetLightProbes();
    if (probes != nullptr && probes->GetCellCount() == 0)
        probes = nullptr;
    for (size_t k = 0; k < objects.size(); ++k)
    {
        const RenderObjectData& object = objects[k];
        const BaseRenderer& renderer = *object.node->renderer;
        selection.lightmapped =
            vertexLitOnly ? HasLightmapEntry(renderer, lightmaps) : renderer.IsLightmapped();
        const int subShader =
            ChooseForwardSubShader(object, selection.lightmapped, vertexLitOnly, selection.vertexFallback);
        m_Records.push_back(ObjectRecord{int(m_LightData.size()), subShader});
        if (subShader == -1)
        {
            AppendUnlitLightsBlock(m_LightData);
            continue;
        }
        const SubShader& sub = *object.shader->GetParsedForm()->GetSubShaders()[subShader];

        query.lightmapped = selection.lightmapped;
        query.vertexLitOnly = selection.vertexFallback;
        query.noAdditionalPass = !selection.vertexFallback && !sub.hasForwardAddPass;
        query.lightProbes = nullptr;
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
            lights->FindForwardLightsForObject(*object.node, renderer.GetLayer(), query, m_LightData,
                                               m_LightScratch);
        else
            AppendUnlitLightsBlock(m_LightData);

        const ForwardLightsBlock& block = GetLights(int(k));
        if (shadowsOn && IsInShadowRange(loop.GetShadowCullData(), object.node->worldAABB))
        {
            m_Receivers.push_back(UInt32(k));
            const Light* mainLight = block.mainLight;
            if (renderer.GetReceiveShadows())
            {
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

void ForwardShaderRenderLoop::PerformRendering(RenderLoop& loop, const RenderObjects& objects, bool opaque,
                                               bool linear, bool vertexLitOnly, bool leftoversMode,
                                               RenderTexture* mainShadowTexture)
{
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
    const bool shadowsOn = !vertexLitOnly && opaque && shadowSetting != 0 &&
                           quality->GetShadowDistance() > 0.0f && PlatformSupportsShadows();
    m_SoftShadows = shadowsOn && shadowSetting >= 2;

    BuildPassEntries(loop, objects, shadowsOn, vertexLitOnly);
    if (leftoversMode && mainShadowTexture == nullptr)
        m_MainShadowLight = nullptr;
    SortForwardPassEntries(m_PassEntries, objects, opaque, m_SortKeys);
    m_ShadowWork = PrepareShadowMaps(loop);
    RenderPasses(loop, objects, linear);
    if (m_MainShadowTexture != nullptr && !m_MainShadowHandedOver)
        GetRenderTexturePool().ReleaseTemporary(m_MainShadowTexture);
    m_MainShadowTexture = nullptr;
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

// The pass state a run starts with, by light mode.
void SetupForwardRunState(GfxDevice& device, const ForwardBatchState& state, const ForwardLightsBlock& lights,
                          const LightmapSettings* lightmaps)
{
    switch (state.lightMode)
    {
    case kLightModeAlways:
    {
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
        SetupForwardBaseLights(lights);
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
                                                   const ForwardLightsBlock& lights, const int viewport[4],
                                                   const Camera* shadowReceiverCamera)
{
    bool scissorWasOn = device.IsScissorEnabled();
    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    Light* const* additional = lights.GetLights();
    for (int i = 0; i < lights.addLightCount; ++i)
    {
        Light& light = *additional[i];
        const float fade = i == lights.addLightCount - 1 ? lights.lastAddLightBlend : 1.0f;
        SetupForwardAddLight(light, fade);
        const bool directional = light.GetType() == kLightDirectional;
        if (!directional)
            SetLightScissorRect(light.GetScreenRect(), viewport, false);
        const ShadowEntry* shadow =
            shadowReceiverCamera != nullptr && light.GetShadows() != 0 ? FindShadowEntry(light) : nullptr;
        if (shadow != nullptr && shadow->shadowMap != nullptr)
        {
            SetupShadowReceiver(light, *shadowReceiverCamera, shadow->shadowMap, shadow->worldToShadow,
                                false);
            SetShadowKeywords(light.GetType(), light.GetShadows(), directional, m_SoftShadows);
        }
        const ChannelAssigns* channels =
            object.material->SetPassWithShader(passIndex, object.shader, subShader);
        if (shadow != nullptr)
            SetShadowsOffKeywords();
        if (channels)
        {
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

void ForwardShaderRenderLoop::RenderPasses(RenderLoop& loop, const RenderObjects& objects, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    const RenderTexture* target = loop.GetCamera().GetCurrentTargetTexture();
    const bool sRGBWrite = linear && (!target || target->GetSRGBReadWrite());
    const Rectf& rect = loop.GetTargetRect();
    const int viewport[4] = {int(rect.x), int(rect.y), int(rect.width), int(rect.height)};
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
    const ChannelAssigns* runChannels = nullptr;
    for (const ForwardPassEntry& entry : m_PassEntries)
    {
        const RenderObjectData& object = objects[entry.objectIndex];
        const VisibleNode& node = *object.node;
        const BaseRenderer& renderer = *node.renderer;
        const ForwardLightsBlock& lights = GetLights(entry.objectIndex);
        const int subShader = m_Records[entry.objectIndex].subShaderIndex;
        renderables.RunBefore(object.queue);

        const bool staticallyBatched = object.staticBatchIndex != 0;
        const bool receivesMainShadow = m_ShadowWork && renderer.GetReceiveShadows() &&
                                        IsInShadowRange(loop.GetShadowCullData(), node.worldAABB);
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
        if (newRun)
            m_Batch.Flush();
        // A renderer's own property values reach the device when it draws: it must draw alone, neither
        // batched with the entries queued before it nor with those after it.
        if (renderer.GetCustomProperties() != nullptr)
        {
            m_Batch.Flush();
            hasPrevious = false;
        }

        if (settings)
            settings->ApplyAmbient();
        SetupVisibleNodeDeviceParams(device, node.lodFade, node.invScale);
        if (entry.GetLightMode() == kLightModeForwardAdd)
        {
            DrawForwardAddPasses(device, object, subShader, entry.GetPassIndex(), lights, viewport,
                                 receivesMainShadow ? &loop.GetCamera() : nullptr);
            continue;
        }
        const bool bindsMainShadow = receivesMainShadow && entry.GetLightMode() == kLightModeForwardBase &&
                                     m_MainShadowLight != nullptr && lights.mainLight == m_MainShadowLight;
        if (newRun)
        {
            SetupForwardRunState(device, state, lights, lightmaps);
            if (bindsMainShadow)
            {
                SetupShadowReceiver(*m_MainShadowLight, loop.GetCamera(), m_MainShadowTexture,
                                    m_MainWorldToShadow, false);
                SetShadowKeywords(m_MainShadowLight->GetType(), m_MainShadowLight->GetShadows(), true,
                                  m_SoftShadows);
            }
            runChannels = object.material->SetPassWithShader(entry.GetPassIndex(), object.shader, subShader);
            if (bindsMainShadow)
                SetShadowsOffKeywords();
        }
        if (runChannels)
            m_Batch.Add(*node.renderer, object.subsetIndex, *runChannels, node.worldMatrix,
                        int(node.transformType));
    }
    m_Batch.Flush();
    renderables.RunRemaining();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix().GetPtr());
}
