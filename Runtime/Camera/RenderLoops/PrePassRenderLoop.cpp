// The deferred path's base pass, final pass, depth textures and the stencil classes they share with the
// light pass (PrePassLighting.cpp).
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeferredSceneDepth.h"
#include "Runtime/Camera/Drawing/ImageBlits.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightingShaderParams.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/Lighting/SphericalHarmonicsLighting.h"
#include "Runtime/Camera/LightmapShaderState.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRendering.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/IntermediateRenderer.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Utilities/ColorSpace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kPrePassRenderPath = 3; // the shaders' subshader choice for the deferred path
// Bits 0 to 2 hold the class that CalculateBaseStencilRef writes, so layer bits start at 3. With
// four of them the highest is bit 6, which still lies inside the 0x7F write mask of
// BaseStencilState.
const int kFirstLayerStencilBit = 3;
const int kLayerStencilBits = 4;
const float kSqrtPiTimesTwo = 3.5449078f; // the ambient term's scale as the constant SH coefficient

// The pass's word holds its light mode in the high 16 bits and the options it requires in the low
// 16. Every required bit must be present in optionsMask: a pass that requires 1 is skipped when
// the mask is 0, while a pass that requires 0 is drawn under any mask.
bool PassIsDrawn(const ShaderPass& pass, int lightMode, UInt32 optionsMask)
{
    const UInt32 required = pass.lightModeWord & 0xFFFF;
    return int(pass.lightModeWord >> 16) == lightMode && (required & optionsMask) == required;
}

// Bit 0 stands for soft vegetation. Without quality settings the mask is 0, so passes that require
// an option are left out.
UInt32 QualityOptionsMask()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality && quality->GetCurrent().softVegetation ? 1u : 0u;
}

// Deferred base pass order: queue, lightmap, static batch (descending), material, then nearest first.
bool DeferredBaseOrder(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    // Descending order puts objects outside any static batch (index 0) after the batched ones with
    // the same queue and lightmap. Keeping a batch together lets the passes build long runs from
    // neighbouring objects.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // A missing material counts as ID 0, which keeps the comparison a consistent ordering for
    // std::sort.
    const int materialA = a.material ? a.material->GetInstanceID() : 0;
    const int materialB = b.material ? b.material->GetInstanceID() : 0;
    if (materialA != materialB)
        return materialA < materialB;
    return a.sortKey > b.sortKey;
}

// The stencil comparison passes everywhere, so depth alone decides: a visible fragment replaces
// the stencil with the object's reference, and a hidden one leaves the nearer object's value in
// place. The write mask leaves bit 7 untouched.
GfxStencilState BaseStencilState()
{
    GfxStencilState state;
    state.stencilEnable = true;
    state.readMask = 0xFF;
    state.writeMask = 0x7F;
    state.stencilFuncFront = state.stencilFuncBack = kFuncAlways;
    state.stencilFailOpFront = state.stencilFailOpBack = kStencilOpKeep;
    state.stencilZFailOpFront = state.stencilZFailOpBack = kStencilOpKeep;
    state.stencilPassOpFront = state.stencilPassOpBack = kStencilOpReplace;
    return state;
}

// Whether an object lies wholly beyond the shadow distance: its depth less its extent along the view.
// The scene's light probes when it has any, else null.
const LightProbes* SceneLightProbesForPrePass()
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0 ? probes : nullptr;
}

// The renderer when it takes its light from these probes (intermediate renderers never do), else null.
Renderer* ProbeLitRenderer(const LightProbes* probes, const BaseRenderer& renderer)
{
    // The type test has to come before the cast below, since an intermediate renderer is a
    // BaseRenderer but not a Renderer.
    if (probes == nullptr || renderer.GetRendererType() == IntermediateRenderer::kIntermediateRendererType)
        return nullptr;
    Renderer& component = static_cast<Renderer&>(const_cast<BaseRenderer&>(renderer));
    return component.GetUseLightProbes() ? &component : nullptr;
}

// Projects the box's extents onto the view's depth axis, using the absolute third row of the
// matrix, to find the object's nearest depth. With extents (1, 2, 3), a view straight along z and
// depth 50, the nearest depth is 47: beyond a shadow distance of 40, but not beyond 48. An object
// that straddles the limit counts as near.
bool IsBeyondShadowDistance(const RenderObjectData& object, const Matrix4x4f& worldToCamera, float shadowDistance)
{
    const Vector3f& e = object.node->worldAABB.GetExtent();
    const float extent = std::fabs(worldToCamera.Get(2, 0)) * e.x + std::fabs(worldToCamera.Get(2, 1)) * e.y +
                         std::fabs(worldToCamera.Get(2, 2)) * e.z;
    return shadowDistance < object.depth - extent;
}
} // namespace

// Finds the layers that at least one light leaves out and gives the first four of them a stencil
// bit. Masks 0xFFFFFFFF and 0xFFFFFEFF intersect to 0xFFFFFEFF, so excludedLayers is 0x100 and
// layer 8 gets bit 3. With no lights nothing is excluded.
void BuildLayerStencilTable(const UInt32* cullingMasks, int count, LayerStencilTable& out)
{
    UInt32 lit = 0xFFFFFFFFu;
    // A zero mask is ignored. Intersecting with it would mark all 32 layers as excluded and spend
    // the four bits on layers 0 to 3.
    for (int i = 0; i < count; ++i)
        if (cullingMasks[i] != 0)
            lit &= cullingMasks[i];
    out.excludedLayers = ~lit;
    int nextBit = kFirstLayerStencilBit;
    for (int layer = 0; layer < 32; ++layer)
    {
        out.stencilBit[layer] = -1;
        // Bits 3 to 6 go out in layer order. A fifth excluded layer stays in excludedLayers but
        // keeps -1, and the code that builds references and read masks skips it.
        if ((out.excludedLayers & (1u << layer)) != 0 && nextBit < kFirstLayerStencilBit + kLayerStencilBits)
            out.stencilBit[layer] = SInt8(nextBit++);
    }
}

// Builds the value the base pass writes for an object. Bit 0 marks deferred geometry, bit 1 is set
// only without lightmap or probe light, bit 2 means beyond the shadow distance, and one higher bit
// may name the layer. A near, unlightmapped object on a layer with bit 3 gives 3 | 8 = 11; a far
// lightmapped one gives 1 + 4 = 5.
int CalculateBaseStencilRef(bool lightmappedOrProbeLit, bool beyondShadowDistance, int layer,
                            const LayerStencilTable& table)
{
    int ref = lightmappedOrProbeLit ? 1 : 3;
    if (beyondShadowDistance)
        ref += 4;
    if (layer >= 0 && layer < 32 && table.stencilBit[layer] >= 0)
        ref |= 1 << table.stencilBit[layer];
    return ref;
}

// Selects which stencil bits a light compares. A real-time-only light looks at bit 0 alone, so
// classes 1 and 3 both match its reference 1; other lights also look at bit 1 and can tell the two
// apart.
UInt8 CalculateLightStencilReadMask(int lightmapping, bool secondPass, UInt32 cullingMask,
                                    const LayerStencilTable& table)
{
    UInt32 mask = lightmapping == kLightmappingRealtimeOnly ? 0x01u : 0x03u;
    // Bit 2 joins the comparison so that pixels within the shadow distance can be told from those
    // beyond it.
    if (secondPass)
        mask |= 0x04u;
    // Each excluded layer that owns a bit is added to the mask, so a masked equality test against
    // a reference with that bit clear rejects its pixels. If layer 8 has bit 3, a real-time light
    // that excludes it gets mask 0x09: stencil 11 gives 9 and fails against 1, while stencil 3
    // gives 1 and passes.
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.stencilBit[layer] >= 0)
            mask |= 1u << table.stencilBit[layer];
    return UInt8(mask);
}

// Returns how many references were filled in. The second entry is written only when the result is
// 2, so callers must not read it otherwise. The values are meant to be paired with the mask from
// CalculateLightStencilReadMask.
int GetLightPassReferences(int lightmapping, bool dualLightmaps, int outReferences[2])
{
    if (lightmapping == kLightmappingRealtimeOnly)
    {
        outReferences[0] = 1;
        return 1;
    }
    // Under single lightmaps an auto light touches only class 3, the pixels that have neither
    // lightmap nor probe light.
    if (lightmapping == kLightmappingAuto && !dualLightmaps)
    {
        outReferences[0] = 3;
        return 1;
    }
    // Baked-only lights (and auto ones under dual lightmaps) light the near unlightmapped pixels
    // fully and fade in over the lightmapped ones.
    outReferences[0] = 3;
    outReferences[1] = 1;
    return 2;
}

// Picks the shape drawn for a light from the camera's distance to it. With range 10 and near plane
// 0.3 the reach is about 17.62, so a camera at 15 gets the full quad and one at 20 gets a volume.
// Beyond the reach, point lights use a sphere and every other non-directional type uses a cube.
LightVolume ChooseLightVolume(int lightType, float distance, float range, float projectionNear)
{
    if (lightType == kLightDirectional)
        return kLightVolumeQuad;
    // The volume must not reach the near plane: its corner lies at sqrt(3) ranges.
    const float reach = 1.7321f * range + 1.001f * projectionNear;
    if (distance <= reach)
        return kLightVolumeQuad;
    return lightType == kLightPoint ? kLightVolumeSphere : kLightVolumeCube;
}

// An index already stored on the object wins; otherwise the shader is asked for its best deferred
// subshader. A result of -1, which a missing shader also gives, sends the object to the leftovers.
// The base and final passes both ask here, so they agree on which objects are deferred.
int PrePassRenderLoop::GetDeferredSubShader(const RenderObjectData& object) const
{
    if (object.subShaderIndex != -1)
        return object.subShaderIndex;
    const IntShader* parsed = object.shader ? object.shader->GetParsedForm() : nullptr;
    return parsed ? parsed->GetBestSubShader(kPrePassRenderPath) : -1;
}

// Runs the deferred steps in a fixed order: base pass, leftovers' depth, depth copy, lighting,
// final pass, then the optional depth-normals texture. The base pass has to come first because it
// writes the normals, depth and stencil classes the others rely on. Objects it cannot draw are
// returned in leftovers.
void PrePassRenderLoop::PerformRendering(RenderLoop& loop, const RenderObjects& objects, RenderObjects& leftovers,
                                         Result& out, bool linear)
{
    out = Result{nullptr, nullptr, nullptr, false};
    m_Loop = &loop;
    // The caller's list is const, so a copy is sorted. Both geometry passes walk this copy through
    // m_Objects, which must stay unchanged until the final pass is done.
    m_Sorted.assign(objects.begin(), objects.end());
    std::sort(m_Sorted.begin(), m_Sorted.end(), DeferredBaseOrder);
    m_Objects = &m_Sorted;

    Camera& camera = loop.GetCamera();
    Vector4f fade, fadeCenter;
    CalculateShadowFadeParams(camera, 1.0f, fade, fadeCenter);
    // Copies all four components starting at x. The same fade value is also handed to the light
    // pass further down, so the shader constants and the light pass agree.
    std::memcpy(GetLightingVector(kLightingLightmapFade, 0), &fade.x, sizeof(float) * 4);
    std::memcpy(GetLightingVector(kLightingShadowFadeCenterAndType, 0), &fadeCenter.x, sizeof(float) * 4);

    RenderTexture* target = RenderTexture::EnsureCreated(camera.GetCurrentTargetTexture());
    if (target == nullptr)
    {
        // Nothing to draw into: the forward loop draws everything.
        leftovers.assign(objects.begin(), objects.end());
        return;
    }

    dynamic_array<UInt32> masks;
    if (const LightManager* lights = GetLightManagerPtr())
        for (const Light* light = lights->GetFirstLight(); light != nullptr; light = light->m_NextInList)
            masks.push_back(light->GetCullingMask());
    // The table must be ready before the base pass, which reads it for every object's stencil
    // reference. Read masks built from a different table would test the wrong layer bits.
    BuildLayerStencilTable(masks.data(), int(masks.size()), m_LayerTable);

    MinMaxAABB receiverBounds;
    receiverBounds.Init();
    RenderTexture* normals = RenderBasePass(target, leftovers, receiverBounds);
    if (normals == nullptr)
        return; // no room for the normals: every object went to the leftovers
    // The normals texture serves as the depth result until a separate depth copy replaces it
    // below.
    out.depthTexture = normals;

    const LightManager* lights = GetLightManagerPtr();
    const Light* mainLight = lights ? lights->GetMainLight() : nullptr;
    const bool mainLightShadows =
        mainLight != nullptr && mainLight->GetType() == kLightDirectional && mainLight->GetShadows() != 0;
    const bool depthRequested = (camera.GetDepthTextureMode() & kDepthTexModeDepth) != 0;
    // Where the light pass reads a copy of the depth, the leftovers' depth must be in it as well (the main
    // light's shadow is collected from it).
    const bool resolvesDepth = DeviceResolvesDeferredDepth();
    // Placed after the base pass, which fills leftovers, and before ResolveDepth takes its copy.
    // It is skipped when neither the main light's shadows nor the camera asks for the depth.
    if (DeviceGivesDeferredSceneDepth() && (mainLightShadows || depthRequested))
        RenderDepthForObjects(leftovers, normals, normals->GetColorSurfaceHandle(), target->GetDepthSurfaceHandle(),
                              target->GetDataWidth(), target->GetDataHeight(), depthRequested);

    // A null result, from a device that needs no copy or from a failed allocation, leaves the
    // normals texture as the depth result and separateDepth false.
    RenderTexture* sceneDepth = resolvesDepth ? ResolveDepth(target) : nullptr;
    if (sceneDepth != nullptr)
    {
        out.depthTexture = sceneDepth;
        out.separateDepth = true;
    }

    RenderTexture* lightBuffer = RenderLighting(target, normals, sceneDepth, fade, receiverBounds,
                                                out.mainShadowTexture);
    RenderFinalPass(target, lightBuffer, camera.GetUsingHDR(), linear);
    // Handed over only after the final pass has sampled it. The buffer may be null, and
    // RenderFinalPass copes with that.
    if (lightBuffer != nullptr)
        loop.AddTemporaryTexture(lightBuffer);

    if ((camera.GetDepthTextureMode() & kDepthTexModeDepthNormals) != 0)
    {
        out.depthNormalsTexture = CombineDepthNormals();
        // CombineDepthNormals leaves its own texture active, so the camera's target has to be
        // bound again.
        RenderTexture::SetActive(target);
    }
    GetGfxDevice().SetViewMatrix(loop.GetWorldToCameraMatrix().GetPtr());
}

// Copies the target's depth into a temporary texture. Null means no copy was made, and the caller
// then goes on without one.
RenderTexture* PrePassRenderLoop::ResolveDepth(RenderTexture* target)
{
    RenderTexture* depth = GetRenderTexturePool().GetTemporary(-1, -1, target->GetDepthFormat(), kRTFormatDepth, 0,
                                                               kTempBufferLinear);
    if (depth == nullptr)
        return nullptr;
    depth->SetFilterMode(kTexFilterNearest);
    if (!depth->Create())
    {
        // The loop has not been given the texture yet, so it must go back to the pool here. Once
        // AddTemporaryTexture has run, this function no longer releases it.
        GetRenderTexturePool().ReleaseTemporary(depth);
        return nullptr;
    }
    m_Loop->AddTemporaryTexture(depth);
    // The resolve call names only its destination, so the target has to be the active one first.
    RenderTexture::SetActive(target);
    GetGfxDevice().ResolveDepthIntoTexture(depth->GetColorSurfaceHandle(), depth->GetDepthSurfaceHandle());
    return depth;
}

// Draws every deferred object's base pass into a normals texture that shares the target's depth
// surface, tagging pixels with stencil classes. Objects without a deferred subshader go to
// leftovers, and receiverBounds grows around what may receive shadows. On a null return every
// object is in leftovers and nothing has been drawn.
RenderTexture* PrePassRenderLoop::RenderBasePass(RenderTexture* target, RenderObjects& leftovers,
                                                 MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    const DeviceStencilState* stencil = device.CreateStencilState(BaseStencilState());
    Camera& camera = m_Loop->GetCamera();

    RenderTexture* normals = GetRenderTexturePool().GetTemporary(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0,
                                                                 kTempBufferLinear);
    if (normals == nullptr)
    {
        leftovers.assign(m_Objects->begin(), m_Objects->end());
        return nullptr;
    }
    normals->SetFilterMode(kTexFilterNearest);
    normals->Create();
    RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
    const bool keepDepth = camera.GetClearFlags() == Camera::kDontClear;
    RenderTexture::SetActiveBuffers(1, &color, target->GetDepthSurfaceHandle(), normals, normals->GetDataWidth(),
                                    normals->GetDataHeight(), -1, keepDepth ? 2u : 6u);
    m_Loop->AddTemporaryTexture(normals);
    const float black[4] = {0, 0, 0, 0};
    // A camera that does not clear keeps its depth, so what is already in the target still hides
    // new objects. A full clear sets the stencil to 0, a value that matches neither light
    // reference 1 nor 3.
    device.Clear(keepDepth ? kGfxClearColor : kGfxClearAll, black, 1.0f, 0);
    device.SetViewMatrix(m_Loop->GetWorldToCameraMatrix().GetPtr());

    const UInt32 options = QualityOptionsMask();
    const float shadowDistance = m_Loop->GetShadowCullData().shadowDistance;
    // Under dual lightmaps the probes' light is not kept out of the real-time lights' class.
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    // With null probes, probeLit is false for every object, so an object without a lightmap gets
    // class 3 even if probes light it in the final pass.
    const LightProbes* probes = dualLightmaps ? nullptr : SceneLightProbesForPrePass();
    leftovers.reserve(m_Objects->size() / 16);

    // These carry the current run from one object to the next. runLength counts the objects added
    // since the last flush, and previousPass -1 forces a new run at the next drawn pass.
    const RenderObjectData* previous = nullptr;
    int previousPass = -1;
    int previousRef = -1;
    int runLength = 0;
    const ChannelAssigns* runChannels = nullptr;
    for (const RenderObjectData& object : *m_Objects)
    {
        const VisibleNode& node = *object.node;
        const BaseRenderer& renderer = *node.renderer;
        const int subShader = GetDeferredSubShader(object);
        const bool beyond = IsBeyondShadowDistance(object, m_Loop->GetWorldToCameraMatrix(), shadowDistance);
        if (subShader == -1)
        {
            // A leftover is not drawn here but can still show shadows, so it widens the bounds if
            // it receives them and is not wholly beyond the shadow distance.
            if (!beyond && renderer.GetReceiveShadows())
                receiverBounds.Encapsulate(node.worldAABB);
            leftovers.push_back(object);
            continue;
        }
        // A run continues only within one static batch with matching material, shader, subshader
        // and transform. Objects with batch index 0 fail this test, so each starts a new run.
        const bool sameState =
            previous != nullptr && object.staticBatchIndex != 0 &&
            previous->staticBatchIndex == object.staticBatchIndex &&
            previous->node->transformType == node.transformType && previous->material == object.material &&
            previous->shader == object.shader && GetDeferredSubShader(*previous) == subShader &&
            std::fabs(previous->node->invScale - node.invScale) < 1e-6f &&
            std::fabs(previous->node->lodFade - node.lodFade) < 0.0625f;
        if (!sameState)
        {
            m_Batch.Flush();
            runLength = 0;
            previousPass = -1;
        }
        previous = &object;
        // Set after the flush above, so that objects waiting from an earlier run are drawn with
        // their own values first.
        SetupVisibleNodeDeviceParams(device, node.lodFade, node.invScale);
        if (renderer.GetCustomProperties() != nullptr)
        {
            m_Batch.Flush();
            runLength = 0;
            previousPass = -1;
        }

        const bool probeLit = ProbeLitRenderer(probes, renderer) != nullptr;
        const int ref =
            CalculateBaseStencilRef(renderer.IsLightmapped() || probeLit, beyond, renderer.GetLayer(), m_LayerTable);
        const std::vector<ShaderPass*>& passes = object.shader->GetParsedForm()->GetSubShaders()[subShader]->GetPasses();
        for (int i = 0; i < int(passes.size()); ++i)
        {
            if (!PassIsDrawn(*passes[i], kLightModePrepassBase, options))
                continue;
            // The stencil reference is device state shared by a whole batch, so a change ends the
            // run. Two neighbours in one static batch, one near (3) and one beyond the shadow
            // distance (7), are therefore drawn separately.
            if (i != previousPass || ref != previousRef)
            {
                m_Batch.Flush();
                runLength = 0;
            }
            // State and pass are set for the first two objects of a run; later ones reuse
            // runChannels. When the pass yields no channels nothing is added and runLength stays
            // put, so the next object sets the pass again.
            if (runLength < 2)
            {
                device.SetStencilState(stencil, ref);
                runChannels = object.material->SetPassWithShader(i, object.shader, subShader);
            }
            previousPass = i;
            previousRef = ref;
            receiverBounds.Encapsulate(node.worldAABB);
            if (runChannels)
            {
                m_Batch.Add(*node.renderer, object.subsetIndex, *runChannels, node.worldMatrix, int(node.transformType));
                ++runLength;
            }
        }
    }
    // The last run has no following object to flush it, so it would otherwise stay undrawn.
    m_Batch.Flush();
    return normals;
}

// Draws the deferred objects a second time, into the camera's target, combining the light buffer
// with lightmaps, probes and ambient light. It walks the same sorted list as the base pass and
// skips the leftovers.
void PrePassRenderLoop::RenderFinalPass(RenderTexture* target, RenderTexture* lightBuffer, bool hdr, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(target);
    // Conversion to sRGB on write is wanted only in linear colour space, without HDR, and for a
    // target that supports it. It is switched off again at the end so later drawing does not
    // inherit it.
    device.SetSRGBWrite(!hdr && linear && (target == nullptr || target->GetSRGBReadWrite()));
    ShaderPropertySheet& globals = GetGlobalProperties();
    // Without a light buffer a constant texture takes its place, black under HDR and white
    // otherwise. The same flag sets the shader keyword below, and the two must stay in step.
    if (lightBuffer != nullptr)
        globals.SetTexture(kPropLightBuffer, lightBuffer);
    else
        globals.SetTexture(kPropLightBuffer, hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture());
    const int hdrKeyword = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    if (hdr)
        EnableShaderKeyword(g_ShaderKeywords, hdrKeyword);
    else
        DisableShaderKeyword(g_ShaderKeywords, hdrKeyword);

    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient =
        GammaToActiveColorSpace(settings ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 0));
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // Probes are used here under dual lightmaps too, unlike in the base pass, where they only
    // affect the stencil class.
    const LightProbes* probes = SceneLightProbesForPrePass();
    const UInt32 options = QualityOptionsMask();
    device.SetViewMatrix(m_Loop->GetWorldToCameraMatrix().GetPtr());

    const RenderObjectData* previous = nullptr;
    int previousPass = -1;
    int runLength = 0;
    const ChannelAssigns* runChannels = nullptr;
    for (const RenderObjectData& object : *m_Objects)
    {
        const int subShader = GetDeferredSubShader(object);
        if (subShader == -1)
            continue;
        const VisibleNode& node = *object.node;
        const BaseRenderer& renderer = *node.renderer;
        const bool staticallyBatched = object.staticBatchIndex != 0;
        // Statically batched objects use the identity scale and offset in place of their own, so
        // differing renderer values do not split a run. previousST follows the same rule, which
        // keeps the comparison like for like.
        const Vector4f lightmapST = staticallyBatched ? Vector4f(1, 1, 0, 0) : renderer.GetLightmapST();
        const Vector4f previousST = previous == nullptr ? Vector4f(0, 0, 0, 0)
                                    : previous->staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0)
                                                                       : previous->node->renderer->GetLightmapST();
        // Lightmap index and scale-offset must match as well, because the lightmap state is
        // applied per run and not per object.
        const bool sameState =
            previous != nullptr && staticallyBatched && previous->node->transformType == node.transformType &&
            previous->material == object.material && previous->shader == object.shader &&
            GetDeferredSubShader(*previous) == subShader && previous->lightmapIndex == object.lightmapIndex &&
            previousST == lightmapST && std::fabs(previous->node->invScale - node.invScale) < 1e-6f &&
            std::fabs(previous->node->lodFade - node.lodFade) < 1e-6f;
        if (!sameState)
        {
            m_Batch.Flush();
            runLength = 0;
            previousPass = -1;
        }
        previous = &object;
        SetupVisibleNodeDeviceParams(device, node.lodFade, node.invScale);
        if (renderer.GetCustomProperties() != nullptr)
        {
            m_Batch.Flush();
            runLength = 0;
            previousPass = -1;
        }
        const std::vector<ShaderPass*>& passes = object.shader->GetParsedForm()->GetSubShaders()[subShader]->GetPasses();
        for (int i = 0; i < int(passes.size()); ++i)
        {
            if (!PassIsDrawn(*passes[i], kLightModePrepassFinal, options))
                continue;
            if (i != previousPass)
            {
                m_Batch.Flush();
                runLength = 0;
            }
            if (runLength < 2)
            {
                if (lightmaps)
                    ApplyLightmapShaderState(*lightmaps, object.lightmapIndex, lightmapST, false);
                // Nine coefficients for each of three colour channels, zeroed so that an object
                // without probe light gets the ambient term alone.
                float sh[27] = {};
                if (Renderer* probeLit = ProbeLitRenderer(probes, renderer))
                {
                    float weights[4], hullParameter = 0.0f;
                    int hint = -1;
                    probes->GetInterpolatedLightProbe(probeLit->GetLightProbeInterpolationPosition(object.node),
                                                      &probeLit->GetLastLightProbeTetIndex(), sh, hint, weights,
                                                      hullParameter);
                }
                // The constant SH basis function is 1 / (2 * sqrt(pi)), about 0.2821, so scaling
                // by its inverse makes it evaluate back to the ambient colour: 0.2 * 3.5449 =
                // 0.709, and 0.709 * 0.2821 = 0.2. The first three floats are the constant terms
                // of red, green and blue.
                sh[0] += ambient.r * kSqrtPiTimesTwo;
                sh[1] += ambient.g * kSqrtPiTimesTwo;
                sh[2] += ambient.b * kSqrtPiTimesTwo;
                SetSHConstants(sh);
                runChannels = object.material->SetPassWithShader(i, object.shader, subShader);
            }
            previousPass = i;
            if (runChannels)
            {
                m_Batch.Add(*node.renderer, object.subsetIndex, *runChannels, node.worldMatrix, int(node.transformType));
                ++runLength;
            }
        }
    }
    m_Batch.Flush();
    device.SetSRGBWrite(false);
}

// Renders the combined texture with a material that is created once and kept for later calls. If
// the shader is not found the material stays null, so the next call looks it up again. A null
// return also covers a failed allocation, and in both cases the global texture property is left as
// it was.
RenderTexture* PrePassRenderLoop::CombineDepthNormals()
{
    static Material* s_Combine = nullptr;
    if (s_Combine == nullptr)
    {
        Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-CombineDepthNormals.shader");
        if (shader == nullptr)
            return nullptr;
        s_Combine = Material::CreateMaterial(shader, Object::kHideAndDontSave);
    }
    RenderTexture* combined =
        GetRenderTexturePool().GetTemporary(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kTempBufferLinear);
    if (combined == nullptr)
        return nullptr;
    RenderTexture::SetActive(combined);
    const float flatNormal[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GetGfxDevice().Clear(kGfxClearColor, flatNormal, 1.0f, 0);
    GraphicsBlit(nullptr, combined, s_Combine, 0, true);
    m_Loop->AddTemporaryTexture(combined);
    GetGlobalProperties().SetTexture(kPropCameraDepthNormalsTexture, combined);
    return combined;
}
