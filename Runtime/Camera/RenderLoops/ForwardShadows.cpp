// The forward loop's shadows: rendering the maps of the lights that shadow visible objects, collecting
// the main directional light's shadows into a screen-sized texture, and binding a shadow to receivers.
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ScreenShadowBlur.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

namespace
{
void SetShadowVector(LightingVector which, const Vector4f& value, int offset = 0)
{
    std::memcpy(GetLightingVector(which, offset), &value.x, sizeof(float) * 4);
}

// Whether the camera draws into the whole of the texture it renders into now.
bool CoversWholeTarget(const Camera& camera, const RenderTexture& target)
{
    const RectInt rect = RectfToRectInt(camera.GetRenderRectangle());
    return rect.x == 0 && rect.y == 0 && rect.width == target.GetDataWidth() &&
           rect.height == target.GetDataHeight();
}

// True when b, drawn right after a, needs no new application of the collector pass: the same material,
// shader and subshader, and the same per-object values (fade and scale) the pass reads.
bool SharesCollectorPass(const RenderObjectData& a, int aSubShader, const RenderObjectData& b, int bSubShader)
{
    return a.material == b.material && a.shader == b.shader && aSubShader == bSubShader &&
           a.node->lodFade == b.node->lodFade && a.node->invScale == b.node->invScale;
}
} // namespace

void SetupShadowReceiver(const Light& light, const Camera& camera, RenderTexture* shadowTexture,
                         const Matrix4x4f& worldToShadow, bool zeroFade)
{
    std::memcpy(GetWorldToShadowMatrixParam(0), worldToShadow.GetPtr(), sizeof(float) * 16);
    GetGlobalProperties().SetTexture(kPropShadowMapTexture, shadowTexture);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f p = light.GetGameObject().GetComponent<Transform>().GetPosition();
        SetShadowVector(kLightingLightPositionRange, Vector4f(p.x, p.y, p.z, 1.0f / light.GetRange()));
    }
    Vector4f fade, fadeCenter;
    CalculateShadowFadeParams(camera, light.GetShadowSettings().m_Strength, fade, fadeCenter);
    SetShadowVector(kLightingLightmapFade, fade);
    if (zeroFade)
    {
        fade.z = 0.0f;
        fade.w = 0.0f;
    }
    SetShadowVector(kLightingLightShadowData, fade);
    SetShadowVector(kLightingShadowFadeCenterAndType, fadeCenter);
    const float h = 0.5f / float(shadowTexture->GetDataWidth());
    const float v = 0.5f / float(shadowTexture->GetDataHeight());
    SetShadowVector(kLightingShadowOffsets0, Vector4f(-h, -v, 0, 0), 0);
    SetShadowVector(kLightingShadowOffsets0, Vector4f(h, -v, 0, 0), 1);
    SetShadowVector(kLightingShadowOffsets0, Vector4f(-h, v, 0, 0), 2);
    SetShadowVector(kLightingShadowOffsets0, Vector4f(h, v, 0, 0), 3);
}

RenderTexture* ForwardShaderRenderLoop::RenderLightShadowMap(RenderLoop& loop, ShadowCullData& cullData,
                                                             const Light& light, Matrix4x4f& outWorldToShadow,
                                                             const MinMaxAABB& receiverBounds,
                                                             bool softShadows, bool dualLightmaps)
{
    SetShadowKeywords(light.GetType(), light.GetShadows(), false, softShadows);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(loop.GetWorldToCameraMatrix().GetPtr());
    Matrix4x4f cascades[kMaxShadowCascades];
    RenderTexture* map = RenderShadowMap(cullData, receiverBounds, !dualLightmaps, light, cascades);
    outWorldToShadow = cascades[0];
    if (GetGraphicsCaps().hasShadowCollectorPass && map != nullptr && light.GetType() == kLightDirectional)
    {
        SetShadowKeywords(kLightDirectional, light.GetShadows(), false, softShadows);
        return CollectShadows(loop, map, light, cascades, cullData.splitDistances, cullData.cascadeSpheres,
                              dualLightmaps);
    }
    SetShadowsOffKeywords();
    return map;
}

RenderTexture* ForwardShaderRenderLoop::CollectShadows(RenderLoop& loop, RenderTexture* shadowMap,
                                                       const Light& light,
                                                       const Matrix4x4f cascades[kMaxShadowCascades],
                                                       const float splitDistances[5],
                                                       const Vector4f cascadeSpheres[kMaxShadowCascades],
                                                       bool dualLightmaps)
{
    const RenderObjects& objects = *m_Objects;
    std::sort(m_Receivers.begin(), m_Receivers.end(),
              [&objects](UInt32 a, UInt32 b) { return objects[a].sortKey > objects[b].sortKey; });

    Camera& camera = loop.GetCamera();
    // Created only when it has no surfaces yet: creating it again would drop what the camera cleared
    // and drew into it, and the depth buffer the collection is to test against.
    RenderTexture* target = RenderTexture::EnsureCreated(camera.GetCurrentTargetTexture());
    // The collected texture holds the camera's rectangle and is read over the whole of it, so the
    // target's depth buffer serves only when that rectangle is the whole target; for a part of it the
    // collection keeps a depth buffer of its own, as on the screen.
    const bool useTargetDepth = target != nullptr && target->GetDepthFormat() != kDepthFormatNone &&
                                CoversWholeTarget(camera, *target);
    RenderTexturePool& pool = GetRenderTexturePool();
    RenderTexture* collected =
        pool.GetTemporary(-1, -1, useTargetDepth ? 0 : kDepthFormat24, kRTFormatARGB32, 0, kTempBufferLinear);
    if (collected == nullptr)
    {
        pool.ReleaseTemporary(shadowMap);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    if (useTargetDepth)
    {
        collected->Create();
        RenderSurfaceHandle color = collected->GetColorSurfaceHandle();
        RenderTexture::SetActiveBuffers(1, &color, target->GetDepthSurfaceHandle(), collected,
                                        target->GetDataWidth(), target->GetDataHeight(), -1, 0);
    }
    else
        RenderTexture::SetActive(collected);
    // White is "no shadow": receivers without a collector pass read it.
    const float unshadowed[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    device.Clear(useTargetDepth ? kGfxClearColor : kGfxClearAll, unshadowed, 1.0f, 0);
    camera.SetupRender(0);

    SetupShadowReceiver(light, camera, shadowMap, cascades[0], dualLightmaps);
    SetCascadedShadowShaderParams(cascades, splitDistances, cascadeSpheres);
    light.SetLightColorAndTexture(1.0f);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix().GetPtr());

    // Receivers in a row with the same material, subshader and per-object values share one application
    // of the collector pass: applying it again would only set the same program, values and textures once
    // more, and a software driver takes that as a new state to copy for the next draw. A renderer's own
    // values change them, so the receiver after it applies the pass again.
    const RenderObjectData* applied = nullptr;
    int appliedSubShader = -1;
    const ChannelAssigns* channels = nullptr;
    for (UInt32 index : m_Receivers)
    {
        const RenderObjectData& object = objects[index];
        const int subShader = m_Records[index].subShaderIndex;
        if (object.shader == nullptr || object.shader->GetShadowCollectorPass(subShader) == nullptr)
            continue;
        const VisibleNode& node = *object.node;
        if (applied == nullptr || !SharesCollectorPass(*applied, appliedSubShader, object, subShader))
        {
            SetupVisibleNodeDeviceParams(device, node.lodFade, node.invScale);
            channels = object.material->SetShadowCollectorPass(subShader);
            applied = &object;
            appliedSubShader = subShader;
        }
        if (channels == nullptr)
            continue;
        device.SetWorldMatrixAndType(node.worldMatrix.GetPtr(), int(node.transformType));
        node.renderer->Render(object.subsetIndex, *channels);
        if (node.renderer->GetCustomProperties() != nullptr)
            applied = nullptr;
    }
    pool.ReleaseTemporary(shadowMap);
    if (light.GetShadows() == 2 && m_SoftShadows)
    {
        const ShadowSettings& settings = light.GetShadowSettings();
        return BlurScreenShadowMap(collected, camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
    }
    return collected;
}

void ForwardShaderRenderLoop::AddShadowEntries(const ForwardLightsBlock& lights,
                                               const Matrix4x4f& worldToCamera, float shadowDistance,
                                               const AABB& worldBounds)
{
    Light* const* additional = lights.GetLights();
    for (int i = 0; i < lights.addLightCount; ++i)
    {
        const Light& light = *additional[i];
        if (light.GetShadows() == 0)
            continue;
        ShadowEntry* existing = const_cast<ShadowEntry*>(FindShadowEntry(light));
        if (existing != nullptr)
        {
            existing->receiverBounds.Encapsulate(worldBounds);
            continue;
        }
        if (light.GetType() != kLightDirectional)
        {
            const Vector3f position = light.GetGameObject().GetComponent<Transform>().GetPosition();
            const float viewZ = worldToCamera.MultiplyPoint3(position).z;
            // The whole light lies beyond the shadow distance.
            if (shadowDistance < -viewZ - light.GetRange())
                continue;
        }
        ShadowEntry entry;
        entry.receiverBounds = MinMaxAABB(worldBounds);
        entry.light = &light;
        entry.shadowMap = nullptr;
        m_ShadowEntries.push_back(entry);
    }
}

const ForwardShaderRenderLoop::ShadowEntry* ForwardShaderRenderLoop::FindShadowEntry(const Light& light) const
{
    for (const ShadowEntry& entry : m_ShadowEntries)
        if (entry.light == &light)
            return &entry;
    return nullptr;
}

bool ForwardShaderRenderLoop::PrepareShadowMaps(RenderLoop& loop)
{
    if (m_MainShadowLight == nullptr && m_ShadowEntries.empty())
        return false;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward();
    ShadowCullData cullData = loop.GetShadowCullData();
    const Vector3f grow(0.01f, 0.01f, 0.01f);
    if (m_MainShadowLight != nullptr && !m_MainShadowHandedOver)
    {
        m_MainReceiverBounds.m_Min -= grow;
        m_MainReceiverBounds.m_Max += grow;
        m_MainShadowTexture = RenderLightShadowMap(loop, cullData, *m_MainShadowLight, m_MainWorldToShadow,
                                                   m_MainReceiverBounds, m_SoftShadows, dualLightmaps);
        if (m_MainShadowTexture == nullptr)
            m_MainShadowLight = nullptr;
    }
    for (ShadowEntry& entry : m_ShadowEntries)
    {
        entry.receiverBounds.m_Min -= grow;
        entry.receiverBounds.m_Max += grow;
        entry.shadowMap = RenderLightShadowMap(loop, cullData, *entry.light, entry.worldToShadow,
                                               entry.receiverBounds, m_SoftShadows, false);
    }
    // The shadow work drew elsewhere: back to the camera's target and view.
    loop.GetCamera().SetupRender(kRenderFlagSetRenderTarget);
    SetShadowsOffKeywords();
    return true;
}
