#include "Player/ScreenManagerLinux.h"

#include "Platform/Window/WindowCursor.h"
#include "Platform/Window/WindowInput.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxResourceReload.h"
#include "Runtime/GfxDevice/opengl/GLContextSwitching.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/EngineGfxResourceReload.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

ScreenManagerLinux::ScreenManagerLinux(std::unique_ptr<DisplayBackend> backend)
    : m_Display(std::move(backend))
{
}

ScreenManagerLinux::~ScreenManagerLinux()
{
    m_Display.Release();
}

namespace
{
// The cameras' pixel rectangles and implicit aspects follow the screen's size.
void SetRenderWindowSize(int width, int height)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
}
} // namespace

bool ScreenManagerLinux::SetWindow(WindowHandle window)
{
    m_Display.SetWindow(window);
    if (window == nullptr)
        return true;
    SetCurrentSize(m_Display.GetClientWidth(), m_Display.GetClientHeight());
    // Batch mode switches no resolution: without this the cameras would keep a size of their own.
    SetRenderWindowSize(GetWidth(), GetHeight());
    return true;
}

void ScreenManagerLinux::SetFullscreen(bool fullScreen)
{
    if (fullScreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
}

bool ScreenManagerLinux::OnWindowResized(int width, int height)
{
    return SetResolutionImmediate(width, height, IsFullScreen(), GetCurrentResolution().refreshRate);
}

namespace
{
Direct3DScreenModeSwitch s_Direct3DScreenModeSwitch = nullptr;

[[noreturn]] void FailResolutionSwitch(int width, int height, bool fullScreen, int refreshRate,
                                       const char* device = "")
{
    AppendErrorMessage("Screen: %scould not switch resolution (%ix%i fs=%i hz=%i)", device, width, height,
                       fullScreen ? 1 : 0, refreshRate);
    ExitWithErrorDialog("Couldn't switch to requested monitor resolution");
}
} // namespace

void SetDirect3DScreenModeSwitch(Direct3DScreenModeSwitch modeSwitch)
{
    RecordHookTableInstalled("Direct3DScreenModeSwitch", modeSwitch != nullptr);
    s_Direct3DScreenModeSwitch = modeSwitch;
}

bool ScreenManagerLinux::SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate)
{
    const bool wasFullScreen = IsFullScreen();
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    const GfxDeviceRenderer kind = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    if (device != nullptr)
        device->SetBackBufferSize(width, height);
    switch (kind)
    {
    case kGfxRendererOpenGL:
    {
        device->AcquireThreadOwnership();
        const bool switched = m_Display.SetResolutionOpenGL(width, height, fullScreen, refreshRate);
        device->ReleaseThreadOwnership();
        if (!switched)
            FailResolutionSwitch(width, height, fullScreen, refreshRate);
        // The window's context is made anew for the new size: render textures give up their surfaces
        // before it, and textures and shaders are made again in it.
        ReloadEngineGfxResources(kReleaseRenderTextures);
        const QualitySettings* quality = GetQualitySettingsPtr();
        const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
        if (!SetupGLContextForWindow(GetWindow(), m_Display.GetClientWidth(), m_Display.GetClientHeight(),
                                     antiAliasing))
        {
            AppendErrorMessage("Screen: could not setup GL for resolution (%ix%i fs=%i hz=%i window=%p)",
                               width, height, fullScreen ? 1 : 0, refreshRate,
                               static_cast<void*>(GetWindow()));
            ExitWithErrorDialog("Couldn't setup OpenGL for the requested monitor resolution");
        }
        ReloadEngineGfxResources(kReloadTextures | kReloadShaders);
        SetCurrentSize(m_Display.GetClientWidth(), m_Display.GetClientHeight());
        break;
    }
    case kGfxRendererD3D9:
    case kGfxRendererD3D11:
    {
        // In a window: the window takes the size, the device's back buffer its client area. A Direct3D 9
        // reset fails while anything of the default pool is left: render textures give up their surfaces
        // and the device its dynamic buffers first.
        if (kind == kGfxRendererD3D9)
            ReloadEngineGfxResources(kReleaseRenderTextures);
        device->AcquireThreadOwnership();
        if (kind == kGfxRendererD3D9)
            device->ResetDynamicResources();
        m_Display.SetWindowSizeGLES(width, height);
        const bool switched = s_Direct3DScreenModeSwitch != nullptr &&
                              s_Direct3DScreenModeSwitch(GetWindow(), m_Display.GetClientWidth(),
                                                         m_Display.GetClientHeight(), refreshRate);
        device->ReleaseThreadOwnership();
        if (!switched)
            FailResolutionSwitch(width, height, fullScreen, refreshRate,
                                 kind == kGfxRendererD3D11 ? "DX11 " : "");
        SetCurrentSize(m_Display.GetClientWidth(), m_Display.GetClientHeight());
        break;
    }
    case kGfxRendererOpenGLES:
    case kGfxRendererOpenGLES20:
        device->AcquireThreadOwnership();
        m_Display.SetWindowSizeGLES(width, height);
        device->ReleaseThreadOwnership();
        SetCurrentSize(m_Display.GetClientWidth(), m_Display.GetClientHeight());
        break;
    case kGfxRendererNull:
        break;
    default:
        ErrorString("Unknown graphics device?");
        break;
    }
    if (IsFullScreen() != wasFullScreen)
    {
        SetRawInputWindow(GetWindow(), IsFullScreen());
        if (GetKeyboardFocusWindow() == GetWindow())
            ActivateRawInput();
        else
            SetKeyboardFocusWindow(GetWindow());
    }
    OnResolutionChanged(GetWidth(), GetHeight(), IsFullScreen());
    SetShowCursor(m_ShowCursor);
    return true;
}

void ScreenManagerLinux::OnResolutionChanged(int width, int height, bool fullScreen)
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.InvalidateState();
        // The OpenGL switch reports no buffer formats: the usual 4 bytes a pixel, no anti-aliasing.
        UpdateScreenMemoryStats(width, height, 4, 4, 4, 0);
        device.SetInvertProjectionMatrix(false);
        device.SetBackBufferSize(width, height);
    }
    SetRenderWindowSize(width, height);
    // The null device (batch mode) switches nothing: its size is the hidden window's, which must not
    // become the size the next windowed run opens at.
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNull)
        return;
    PlayerPrefs::SetInt("Screenmanager Resolution Width", width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", height);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", fullScreen ? 1 : 0);
}

ScreenManager::Resolutions ScreenManagerLinux::GetResolutions() const
{
    Resolutions resolutions;
    const std::vector<std::pair<int, int>> sizes = m_Display.GetResolutions();
    for (size_t i = 0; i < sizes.size(); ++i)
        resolutions.push_back(
            Resolution{sizes[i].first, sizes[i].second, m_Display.GetBestRefreshRate(int(i), 0)});
    return resolutions;
}

Resolution ScreenManagerLinux::GetCurrentResolution() const
{
    if (IsFullScreen())
        return Resolution{GetWidth(), GetHeight(), m_Display.GetDesktopRefresh()};
    return Resolution{m_Display.GetDesktopWidth(), m_Display.GetDesktopHeight(),
                      m_Display.GetDesktopRefresh()};
}

bool ScreenManagerLinux::HasFocus() const
{
    return GetWindow() != nullptr && GetKeyboardFocusWindow() == GetWindow();
}

void ScreenManagerLinux::SetShowCursor(bool show)
{
    m_ShowCursor = show;
    // In a window a hidden cursor is hidden only while it is over the window.
    const bool visible = show || (!IsFullScreen() && !GetHasFocus());
    if (visible == m_CursorShown)
        return;
    ShowPlatformCursor(visible);
    m_CursorShown = visible;
}

void ScreenManagerLinux::SetLockCursor(bool lock)
{
    const bool effective = lock && GetAllowCursorLock();
    if (effective == m_CursorLocked)
        return;
    m_CursorLocked = effective;
    // Relative mode holds the pointer in the window and hides it, as the one-pixel clip at the window's
    // centre does on the system the engine came from.
    SetPlatformMouseLocked(GetWindow(), effective);
    ShowPlatformCursor(!effective);
}

ScreenManagerLinux* GetPlayerScreenManager()
{
    return static_cast<ScreenManagerLinux*>(GetScreenManagerPtr());
}

namespace
{
// A stored size of 0 or below (a broken preference file) is no size: the default is used, and the
// switch stores a good one again.
int GetStoredScreenSize(const char* key, int defaultSize)
{
    const int size = PlayerPrefs::GetInt(key, defaultSize);
    return size > 0 ? size : defaultSize;
}
} // namespace

bool SwitchToStoredResolution()
{
    // The quality chosen in the selector or on the command line is stored; its anti-aliasing is part
    // of the switch.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->AwakeFromLoad(kDefaultAwakeFromLoad);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool defaultFullScreen = settings != nullptr && settings->defaultIsFullScreen;
    const bool fullScreen =
        PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", defaultFullScreen ? 1 : 0) != 0;
    const int height = GetStoredScreenSize("Screenmanager Resolution Height",
                                           settings != nullptr ? settings->defaultScreenHeight : 768);
    const int width = GetStoredScreenSize("Screenmanager Resolution Width",
                                          settings != nullptr ? settings->defaultScreenWidth : 1024);
    const bool switched = GetScreenManager().SetResolutionImmediate(width, height, fullScreen, 0);
    GetScreenManager().SetShowCursor(true);
    return switched;
}
