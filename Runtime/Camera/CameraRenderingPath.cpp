// Which rendering path and whether high dynamic range a camera renders with, given what it asks for,
// the player and quality settings, and what the device can do.

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/DeferredSceneDepth.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kPathShaderLevelForward = 20;  // shader model 2.0
const int kPathShaderLevelDeferred = 30; // shader model 3.0

// Zero stands both for antialiasing switched off and for missing quality settings, so without the
// manager antialiasing never holds HDR back.
int CameraPathAntiAliasing()
{
    const QualitySettings* quality =
        static_cast<const QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
    return quality ? quality->GetCurrent().antiAliasing : 0;
}

bool CameraPathSupportsHDRFormat()
{
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The device's answer is range-checked before it indexes the caps array; a negative format or
    // one past the table counts as no HDR instead of reading out of bounds.
    return format >= 0 && format < GraphicsCaps::kRenderTextureFormatCount &&
           caps.supportsRenderTextureFormat[format];
}

bool DeviceCanRenderDeferred(bool orthographic)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // One missing capability, or an orthographic camera, rules the path out entirely. There is no
    // reduced deferred mode.
    return !orthographic && caps.shaderLevel >= kPathShaderLevelDeferred && caps.hasRenderToTexture &&
           RenderTexture::IsEnabled() && caps.supportsRenderTextureFormat[kRTFormatDepth] &&
           caps.hasStencilInRenderTextures && caps.hasTwoSidedStencil && DeviceGivesDeferredSceneDepth();
}
} // namespace

// A pre-pass request degrades in steps. At shader level 30 with fragment programs but no two-sided
// stencil it becomes forward, and at level 10 it becomes vertex. Forward can drop to vertex too,
// but a request is not raised to a richer path.
int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings =
            static_cast<const PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
        path = settings ? settings->m_RenderingPath : kRenderPathForward;
    }
    if (path == kRenderPathPrePass && DeviceCanRenderDeferred(m_Orthographic))
        return kRenderPathPrePass;
    // Paths other than pre-pass and forward go back unchanged, without a capability check.
    if (path != kRenderPathPrePass && path != kRenderPathForward)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.shaderLevel >= kPathShaderLevelForward && caps.hasFragmentPrograms ? kRenderPathForward
                                                                                   : kRenderPathVertex;
}

bool Camera::CalculateUsingHDR() const
{
    // The resolved path counts here, not the requested one: with 4x antialiasing, a camera that
    // asked for pre-pass but fell back to forward loses HDR.
    return m_HDR && CameraPathSupportsHDRFormat() &&
           (CameraPathAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathPrePass);
}

void Camera::CheckHDRSupport() const
{
    // The two checks are independent, so both warnings can be logged by one call. m_HDR is not
    // consulted here.
    if (CameraPathAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        DebugStringToFile(
            "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This "
            "camera will render without HDR buffers. Disable Antialiasing in the Quality "
            "settings if you want to use HDR.",
            0, __FILE__, __LINE__, kWarning, GetInstanceID());
    if (!CameraPathSupportsHDRFormat())
        DebugStringToFile("HDR RenderTexture format is not supported on this platform. This camera will "
                          "render without HDR buffers.",
                          0, __FILE__, __LINE__, kWarning, GetInstanceID());
}
