#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderTexture.h"

RenderTexture* RenderLoop::GrabImageFilterSource(bool useCurrentTarget, bool intermediate)
{
    if (!m_ImageFilters.HasFilters() || !m_Camera.NeedsScreenCopy(intermediate))
        return nullptr;
    RenderTexture* texture =
        useCurrentTarget ? m_ImageFilters.GetTexture0() : m_ImageFilters.GetTargetTexture(intermediate, true);
    if (texture == nullptr)
        return nullptr;
    const RectInt pixels = RectfToRectInt(m_Camera.GetPixelRect(false));
    texture->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
    texture->CorrectVerticalTexelSize(false);
    return texture;
}

void RenderLoop::DoImageFilters(RenderTexture* target, bool afterOpaque)
{
    const bool intermediate = m_Camera.NeedsIntermediateTarget();
    GrabImageFilterSource(afterOpaque, intermediate);
    const bool copied = m_ImageFilters.HasFilters() && m_Camera.NeedsScreenCopy(intermediate);
    // The camera's rectangle in its target texture: what the filters leave there lands in that part.
    const RectInt targetRect = RectfToRectInt(m_Camera.GetPixelRect(false));
    m_ImageFilters.DoRender(target, intermediate, afterOpaque, copied, m_Camera.GetUsingHDR(),
                            target != nullptr ? &targetRect : nullptr);
    if (!afterOpaque || m_ImageFilters.GetAfterOpaqueFilters().empty())
        return;
    // The transparent objects go on in what the filters wrote, with the camera's matrices and values
    // again (a filter may have rendered with others).
    m_Camera.SetupRender(kRenderFlagUseFilterResult);
    if (!copied)
        m_Camera.SetCurrentTargetTexture(m_ImageFilters.GetTargetTexture(intermediate, false));
}
