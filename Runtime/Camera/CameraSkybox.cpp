// The skybox a camera draws: its own Skybox component's material, else the scene's, drawn between
// the opaque and transparent phases of a render that clears with the skybox, or on request.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
void DrawCameraSkybox(Material* material, const Camera& camera)
{
    const Camera::RenderLoopHooks* hooks = Camera::GetRenderLoopHooks();
    if (hooks && hooks->renderSkybox)
        hooks->renderSkybox(material, camera);
}
} // namespace

Material* Camera::GetSkyboxMaterial() const
{
    const RenderLoopHooks* hooks = GetRenderLoopHooks();
    if (hooks && hooks->findCameraSkyboxMaterial)
        if (Material* own = hooks->findCameraSkyboxMaterial(*this))
            return own;
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings ? static_cast<Material*>(settings->GetSkyboxMaterial()) : nullptr;
}

void Camera::RenderSkybox() const
{
    if (m_ClearFlags != kSkybox)
        return;
    if (Material* material = GetSkyboxMaterial())
        DrawCameraSkybox(material, *this);
}

void ClearWithSkybox(bool clearDepth, const Camera* camera)
{
    Material* material = camera ? camera->GetSkyboxMaterial() : nullptr;
    if (!material)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(camera->GetProjectionMatrix().GetPtr());
    device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    if (clearDepth)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
    }
    DrawCameraSkybox(material, *camera);
}
