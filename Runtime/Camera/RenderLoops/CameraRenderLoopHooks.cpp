#include "Runtime/Camera/RenderLoops/CameraRenderLoopHooks.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

namespace
{
RenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void RenderCameraRenderLoop(RenderLoop& loop, int renderingPath, const VisibleNodes& nodes, Shader* replacementShader,
                            const EngineString& replacementTag)
{
    DoRenderLoop(loop, renderingPath, nodes, replacementShader, std::string(replacementTag.c_str()));
}

void DestroyCameraRenderLoop(RenderLoop* loop)
{
    delete loop;
}

const Camera::RenderLoopHooks kCameraRenderLoopHooks = {&CreateCameraRenderLoop, &RenderCameraRenderLoop,
                                                       &DestroyCameraRenderLoop};
} // namespace

void InstallCameraRenderLoops()
{
    Camera::SetRenderLoopHooks(&kCameraRenderLoopHooks);
}
