// The camera's depth and depth-normals textures: drawn before each render that asks for them (bit 0 and
// bit 1 of depthTextureMode) with the depth shaders, set as global textures for the render's shaders,
// and given back to the temporary pool when the render ends.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderNames.h"

namespace
{
// Works out which depth textures a render needs from the camera's mode, the rendering path and the
// device, then draws the visible nodes into each with a replacement shader. UpdateDepthTextures
// makes the choice and RenderDepthTexture does the drawing, into a pooled texture kept in a member
// slot. The slots hold their textures until ReleaseDepthTextures, so the scene's own drawing has
// to fall between the two calls. The soft-particles keyword is settled on the way, because it
// depends on the same choice.
const int kDepthTextureShaderLevel = 20; // shader model 2.0

Shader* FindCameraDepthShader(const char* name)
{
    const Camera::RenderLoopHooks* hooks = Camera::GetRenderLoopHooks();
    return hooks && hooks->findSupportedShader ? hooks->findSupportedShader(name) : nullptr;
}

bool QualitySoftParticles()
{
    const QualitySettings* quality =
        static_cast<const QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
    return quality && quality->GetCurrent().softParticles;
}

void ReleaseDepthTextureSlot(RenderTexture*& slot)
{
    // The slot is nulled even when there is no pool, so a second release of the same slot does
    // nothing.
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (slot && pool)
        pool->ReleaseTemporary(slot);
    slot = nullptr;
}
} // namespace

Shader* GetCameraDepthTextureShader()
{
    return FindCameraDepthShader("Hidden/Camera-DepthTexture");
}

Shader* GetCameraDepthNormalsTextureShader()
{
    return FindCameraDepthShader("Hidden/Camera-DepthNormalTexture");
}

void Camera::UpdateDepthTextures()
{
    // Switched off first, so that the early returns below cannot leave the keyword on from the
    // camera rendered before.
    DisableShaderKeyword(g_ShaderKeywords, kKeywordSoftParticlesOn);
    const bool soft = QualitySoftParticles();
    const bool deferred = CalculateRenderingPath() == kRenderPathPrePass;
    if (soft && deferred)
        EnableShaderKeyword(g_ShaderKeywords, kKeywordSoftParticlesOn);

    const GraphicsCaps& caps = GetGraphicsCaps();
    int mode = m_DepthTextureMode;
    if (deferred)
    {
        // The deferred loop hands out its own depth buffer where the device can read it, and always
        // makes its own depth-normals texture.
        mode = caps.hasReadablePrePassDepth ? (mode & ~kDepthTexModeDepth) : (mode | kDepthTexModeDepth);
        // With both bits set (mode 3), a readable deferred depth buffer gives 3, then 2, then 0,
        // and nothing is drawn here; without one the mode ends as 1, depth alone.
        mode &= ~kDepthTexModeDepthNormals;
    }
    if (mode == 0 || !RenderTexture::IsEnabled() || caps.shaderLevel < kDepthTextureShaderLevel ||
        !caps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    // Outside the deferred path soft particles depend on the texture drawn here, so the keyword
    // waits until the device checks have passed.
    if (soft && (mode & kDepthTexModeDepth))
        EnableShaderKeyword(g_ShaderKeywords, kKeywordSoftParticlesOn);
    if (!IsValidToRender())
        return;
    if (mode & kDepthTexModeDepth)
        RenderDepthTexture(m_DepthTexture, kRTFormatDepth, GetCameraDepthTextureShader(),
                           ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), "_CameraDepthTexture");
    if (mode & kDepthTexModeDepthNormals)
        RenderDepthTexture(m_DepthNormalsTexture, kRTFormatARGB32, GetCameraDepthNormalsTextureShader(),
                           ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), "_CameraDepthNormalsTexture");
}

void Camera::RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader,
                                const ColorRGBAf& clearColor, const char* propertyName)
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    const RenderLoopHooks* hooks = GetRenderLoopHooks();
    if (!shader || !pool || !hooks || !hooks->renderSceneShaderReplacement)
        return;
    // A texture left from an earlier render goes back first; overwriting the slot would lose the
    // only pointer kept to it here.
    ReleaseDepthTextureSlot(slot);
    // Width and height -1: the pixel size of the camera being rendered.
    slot = pool->GetTemporary(-1, -1, 1, format, 0, kTempBufferLinear);
    if (!slot)
        return;
    RenderTexture::SetActive(slot, -1, 0);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, clearColor.GetPtr(), 1.0f, 0);
    // Flags of 0 load the camera's matrices and shader values but leave the slot's texture bound
    // as the target.
    SetupRender(0);
    {
        RenderingCounterScope rendering;
        hooks->renderSceneShaderReplacement(m_VisibleNodes, shader, EngineString("RenderType"));
    }
    device.SetNormalizationAndBackface(0, false);
    FastPropertyName name;
    name.SetName(propertyName);
    GetGlobalProperties().SetTexture(name, slot);
}

void Camera::ReleaseDepthTextures()
{
    ReleaseDepthTextureSlot(m_DepthTexture);
    ReleaseDepthTextureSlot(m_DepthNormalsTexture);
}
