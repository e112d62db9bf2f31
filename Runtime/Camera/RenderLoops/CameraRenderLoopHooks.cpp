/*
 * Adapts the camera's table of function pointers to the render loop code, so Camera can create,
 * run and destroy a RenderLoop without calling that code by name. Each adapter forwards to the
 * loop or to a free function, converting arguments where the two sides differ. Installing the
 * table is the one step that connects them.
 */
#include "Runtime/Camera/RenderLoops/CameraRenderLoopHooks.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/Skybox.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRendering.h"
#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Asset/Shader.h"

namespace
{
RenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    // The caller owns the loop and must give it back through DestroyCameraRenderLoop, which
    // matches this new with a delete.
    return new RenderLoop(camera);
}

void RenderCameraRenderLoop(RenderLoop& loop, int renderingPath, const VisibleNodes& nodes,
                            Shader* replacementShader, const EngineString& replacementTag)
{
    DoRenderLoop(loop, renderingPath, nodes, replacementShader, std::string(replacementTag.c_str()));
}

void DestroyCameraRenderLoop(RenderLoop* loop)
{
    delete loop;
}

void ReleaseCameraRenderLoopTextures(RenderLoop& loop)
{
    loop.ReleaseTemporaryTextures();
}

void RenderCameraSceneWithReplacement(const VisibleNodes& nodes, Shader* shader, const EngineString& tag)
{
    RenderSceneShaderReplacement(nodes, shader, std::string(tag.c_str()));
}

// The camera's depth-texture shaders: a camera goes without its depth textures silently.
Shader* FindCameraSupportedShader(const char* name)
{
    Shader* shader = FindBuiltinShader(name, nullptr);
    return shader && shader->IsSupported() ? shader : nullptr;
}

Material* FindCameraOwnSkyboxMaterial(const Camera& camera)
{
    // A missing or disabled Skybox gives null, as does one without a material, so the caller needs
    // a single test.
    const Skybox* skybox = camera.GetGameObject().QueryComponent<Skybox>();
    return skybox && skybox->GetEnabled() ? skybox->GetMaterial() : nullptr;
}

void AddCameraImageFilter(RenderLoop& loop, const ImageFilter& filter)
{
    loop.GetImageFilters().AddImageFilter(filter);
}

void RemoveCameraImageFilter(RenderLoop& loop, const ImageFilter& filter)
{
    // Only the component and the callback identify the filter to remove; its other fields play no
    // part.
    loop.GetImageFilters().RemoveImageFilter(filter.component, filter.callback);
}

bool HasAfterOpaqueCameraImageFilters(const RenderLoop& loop)
{
    return !loop.GetImageFilters().GetAfterOpaqueFilters().empty();
}

void PrepareCameraImageFilters(RenderLoop& loop, bool force, bool hdr)
{
    loop.GetImageFilters().Prepare(force, hdr);
}

RenderTexture* CameraImageFilterTarget(const RenderLoop& loop, bool useResult)
{
    const ImageFilters& filters = loop.GetImageFilters();
    return useResult ? filters.GetCurrentAfterFilters() : filters.GetTexture0();
}

void DoCameraImageFilters(RenderLoop& loop, RenderTexture* target, bool afterOpaque)
{
    loop.DoImageFilters(target, afterOpaque);
}

// The entries are matched to the hooks by position. Adding and removing a filter have the same
// signature, so swapping those two would still compile. The table has static lifetime, so the
// pointer given to Camera stays valid.
const Camera::RenderLoopHooks kCameraRenderLoopHooks = {
    &CreateCameraRenderLoop,           &RenderCameraRenderLoop,
    &DestroyCameraRenderLoop,          &ReleaseCameraRenderLoopTextures,
    &RenderCameraSceneWithReplacement, &FindCameraSupportedShader,
    &FindCameraOwnSkyboxMaterial,      &RenderSkybox,
    &AddCameraImageFilter,             &RemoveCameraImageFilter,
    &HasAfterOpaqueCameraImageFilters, &PrepareCameraImageFilters,
    &CameraImageFilterTarget,          &DoCameraImageFilters};
} // namespace

void InstallCameraRenderLoops()
{
    Camera::SetRenderLoopHooks(&kCameraRenderLoopHooks);
}
