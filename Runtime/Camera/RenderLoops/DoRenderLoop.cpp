/*
 * Draws one camera from start to finish: lights are culled, the visible nodes become render
 * objects, then opaque objects, skybox, after-opaque image filters and transparent objects follow
 * in that order. The rendering path picks the vertex-lit, pre-pass or forward loop for the opaque
 * part; transparent objects use the vertex-lit loop on that path and the forward loop on the
 * others. All steps share the RenderLoop, which holds the shadow cull data, object lists and queue
 * range.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/Shadows.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ColorSpace.h"

namespace
{
// The camera's lights for this render: culled inline, read by the forward loop.
void StartRenderLoopLightCulling(const Camera& camera, ShadowCullData& shadowCullData)
{
    const Vector3f position = camera.GetGameObject().GetComponent<Transform>().GetPosition();
    // Filled before the light manager is looked up, so the loop's shadow record is valid for this
    // frame even without one.
    SetupShadowCullData(camera, position, shadowCullData);
    LightManager* lights = GetLightManagerPtr();
    if (!lights)
        return;
    LightCullingParameters parameters = {};
    parameters.viewPosition = position;
    parameters.viewDirection = shadowCullData.viewDirection;
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), parameters.frustumPlanes);
    parameters.farPlaneDistance = camera.GetFar();
    parameters.shadowCullData = &shadowCullData;
    // Finishing right after starting means the results are ready when this function returns, and
    // the local parameters are no longer needed.
    lights->StartLightCulling(parameters, false);
    lights->FinishLightCulling();
}
} // namespace

void DoRenderLoop(RenderLoop& loop, int renderingPath, const VisibleNodes& nodes, Shader* replacement,
                  const std::string& replacementTag)
{
    const bool vertexLit = renderingPath == kRenderPathVertexLit;
    GfxDevice& device = GetGfxDevice();
    // Remembered here and put back as the last step, so a change made while drawing does not
    // outlast this camera.
    const bool wireframe = device.GetWireframe();
    Camera& camera = loop.GetCamera();

    loop.PrepareFrame(replacement != nullptr);
    StartRenderLoopLightCulling(camera, loop.GetShadowCullData());
    loop.BuildRenderObjects(nodes, replacement, replacementTag);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    loop.SetQueueRange(0, kQueueTransparentFirst);
    PrePassRenderLoop::Result prePass = {nullptr, nullptr, nullptr, false};
    const bool deferred = renderingPath == kRenderPathPrePass;
    if (vertexLit)
        loop.GetVertexLitLoop().PerformRendering(loop, loop.GetOpaqueObjects(), true, linear);
    else if (deferred)
    {
        // Opaque objects the pre-pass loop hands back are drawn forward with its main shadow
        // texture, then added to the depth textures, which would otherwise lack them.
        RenderObjects leftovers;
        loop.GetPrePassLoop().PerformRendering(loop, loop.GetOpaqueObjects(), leftovers, prePass, linear);
        if (!leftovers.empty())
        {
            loop.GetForwardLoop().PerformRendering(loop, leftovers, true, linear, false, true,
                                                   prePass.mainShadowTexture);
            loop.UpdateDepthTextures(prePass.depthTexture, prePass.depthNormalsTexture, leftovers,
                                     prePass.separateDepth, false, true);
        }
    }
    else
        loop.GetForwardLoop().PerformRendering(loop, loop.GetOpaqueObjects(), true, linear);

    // sRGB writing is switched on around the skybox alone; the loops are told about linear space
    // through their own argument.
    device.SetSRGBWrite(linear);
    camera.RenderSkybox();
    device.SetSRGBWrite(false);

    loop.DoImageFilters(camera.GetTargetTexture(), true);

    loop.SetQueueRange(kQueueTransparentFirst, kQueueTransparentEnd);
    if (vertexLit)
        loop.GetVertexLitLoop().PerformRendering(loop, loop.GetTransparentObjects(), false, linear);
    else
        loop.GetForwardLoop().PerformRendering(loop, loop.GetTransparentObjects(), false, linear);
    // A null depth texture means the pre-pass produced none, so there is nothing to add the
    // transparent objects to.
    if (deferred && prePass.depthTexture != nullptr)
        loop.UpdateDepthTextures(prePass.depthTexture, prePass.depthNormalsTexture, loop.GetTransparentObjects(),
                                 prePass.separateDepth, false, false);

    // The culled lights are released only after the transparent pass, their last reader.
    if (LightManager* lights = GetLightManagerPtr())
        lights->EndLightCulling();
    device.SetWireframe(wireframe);
}
