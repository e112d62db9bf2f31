// The camera's side of image filters: its lists live in the render loop (reached through the hooks
// the loops install), and these tests decide whether the scene is drawn into the filters' texture or
// onto the screen and copied from there.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Graphics/RenderTexture.h"

void Camera::AddImageFilter(const ImageFilter& filter)
{
    RenderLoop* loop = GetRenderLoop();
    if (loop != nullptr && m_RenderLoopHooks->addImageFilter != nullptr)
        m_RenderLoopHooks->addImageFilter(*loop, filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    if (m_RenderLoop != nullptr && m_RenderLoopHooks->removeImageFilter != nullptr)
        m_RenderLoopHooks->removeImageFilter(*m_RenderLoop, filter);
}

// No device here renders into multisampled textures, so multisampling never asks for an intermediate
// target or a screen copy.
bool Camera::NeedsIntermediateTarget() const
{
    if (CalculateRenderingPath() == kRenderPathPrePass)
        return true;
    return m_RenderLoop != nullptr && m_RenderLoopHooks->hasAfterOpaqueImageFilters != nullptr &&
           m_RenderLoopHooks->hasAfterOpaqueImageFilters(*m_RenderLoop);
}

bool Camera::NeedsScreenCopy(bool intermediate) const
{
    if (intermediate || IsOffscreen() || m_TargetColorBuffer != nullptr)
        return false;
    return m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor;
}

void Camera::PrepareImageFilters(bool intermediate)
{
    RenderLoop* loop = GetRenderLoop();
    if (loop != nullptr && m_RenderLoopHooks->prepareImageFilters != nullptr)
        m_RenderLoopHooks->prepareImageFilters(*loop, intermediate, m_UsingHDR);
}

RenderTexture* Camera::ImageFilterSceneTarget(int renderFlags, bool intermediate) const
{
    if (!intermediate && NeedsScreenCopy(false))
        return nullptr;
    RenderTexture* texture = nullptr;
    if (m_RenderLoop != nullptr && m_RenderLoopHooks->imageFilterTarget != nullptr)
        texture = m_RenderLoopHooks->imageFilterTarget(*m_RenderLoop,
                                                       (renderFlags & kRenderFlagUseFilterResult) != 0);
    return texture != nullptr ? texture : static_cast<RenderTexture*>(m_TargetTexture);
}

void Camera::DoImageFiltersAfterEverything()
{
    if (m_RenderLoop != nullptr && m_RenderLoopHooks->doImageFilters != nullptr)
        m_RenderLoopHooks->doImageFilters(*m_RenderLoop, m_TargetTexture, false);
}
