#include "Player/PlayerSeams.h"

#include "Platform/Window/Window.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/VersionNumbers.h"

namespace
{
WindowHandle s_ScreenWindow = nullptr;
bool s_AllowCursorLock = true;
bool s_CursorInsideWindow = false;
bool s_ShowCursor = true;
} // namespace

namespace playerseam
{
bool HasBuildSettings()
{
    return GetBuildSettingsPtr() != nullptr;
}
bool GetUsesOnMouseEvents()
{
    return GetBuildSettingsPtr() != nullptr && GetBuildSettings().GetUsesOnMouseEvents();
}
bool IsContentNewerThan261f3()
{
    return GetBuildSettingsPtr() != nullptr &&
           SInt32(GetBuildSettings().GetIntVersion()) > SInt32(GetNumericVersion("2.6.1f3"));
}
bool HasPlayerSettings()
{
    return GetPlayerSettingsPtr() != nullptr;
}
EngineString GetProductName()
{
    return GetPlayerSettingsPtr() != nullptr ? EngineString(GetPlayerSettings().productName.c_str())
                                             : EngineString();
}
bool GetRunInBackgroundSetting()
{
    return GetPlayerSettingsPtr() != nullptr && GetPlayerSettings().runInBackground;
}
void SetRunInBackgroundSetting(bool value)
{
    if (GetPlayerSettingsPtr() != nullptr)
        GetPlayerSettings().runInBackground = value;
}
bool GetResizableWindow()
{
    return GetPlayerSettingsPtr() != nullptr && GetPlayerSettings().resizableWindow;
}
int GetVSyncCount()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}

void TimeUpdate()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}
bool TimeStepFixedTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}
void TimeSleep(float frameRate)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Sleep(frameRate);
    else
        Thread::Sleep(1.0 / frameRate); // no game time before the managers exist; frames stay paced
}
void TimeResetTime()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}
void TimeSetPause(bool paused)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(paused);
}
void TimeDidFinishLoadingLevel()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}
float GetTimeScale()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetTimeScale() : 1.0f;
}
void InputProcess()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputProcess();
}
void InputEndFrame()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}
void ResetInputAxes()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}
// The raw-input layer does not exist yet, so only the axes are reset.
void ResetInput()
{
    ResetInputAxes();
}
bool GetTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}
bool GetInputShouldQuit()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetShouldQuit();
}
void SetInputShouldQuit(bool quit)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(quit);
}

void ParseGfxDeviceOptions()
{
    ::ParseGfxDeviceOptions();
}
void ForceNullGfxDevice()
{
    SetForcedGfxRenderer(kGfxRendererNull);
}
bool HasGfxDevice()
{
    return IsGfxDevice();
}
bool IsGfxDeviceNull()
{
    return !IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull;
}
bool IsGfxDeviceD3D9()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererD3D9;
}
bool IsGfxDeviceOpenGL()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGL;
}
bool IsReadyToBeginFrame()
{
    return !IsGfxDevice() || GetGfxDevice().IsReadyToBeginFrame();
}
bool IsValidState()
{
    return !IsGfxDevice() || GetGfxDevice().IsValidState();
}
bool IsInsideFrame()
{
    return IsGfxDevice() && GetGfxDevice().IsInsideFrame();
}
int GetPresentMode()
{
    return IsGfxDevice() ? GetGfxDevice().GetPresentMode() : 0;
}
int GetMaxVSyncInterval()
{
    return GetGraphicsCaps().maxPresentInterval;
}
void BeginFrameStats()
{
    if (IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}
void BeginFrame()
{
    if (IsGfxDevice())
        GetGfxDevice().BeginFrame();
}
void EndFrame()
{
    if (IsGfxDevice())
        GetGfxDevice().EndFrame();
}
void DevicePresentFrame()
{
    if (IsGfxDevice())
        GetGfxDevice().PresentFrame();
}
void HandleInvalidState()
{
    if (IsGfxDevice())
        GetGfxDevice().HandleInvalidState();
}
void DestroyGfxDevice()
{
    if (IsGfxDevice())
        ::DestroyGfxDevice();
}

void ScreenSetWindow(void* window)
{
    s_ScreenWindow = static_cast<WindowHandle>(window);
}
void* ScreenGetWindow()
{
    return s_ScreenWindow;
}
bool ScreenIsFullScreen()
{
    return false;
}
void ScreenSetFullscreen(bool) {}
int ScreenGetWidth()
{
    int width = 0, height = 0;
    GetPlatformWindowClientSize(s_ScreenWindow, width, height);
    return width;
}
int ScreenGetHeight()
{
    int width = 0, height = 0;
    GetPlatformWindowClientSize(s_ScreenWindow, width, height);
    return height;
}
int ScreenGetRefreshRate()
{
    return 0;
}
bool ScreenHasFocus()
{
    return s_ScreenWindow != nullptr && GetKeyboardFocusWindow() == s_ScreenWindow;
}
bool ScreenOnWindowResized(int, int)
{
    return true;
}
void ScreenSetAllowCursorLock(bool allow)
{
    s_AllowCursorLock = allow;
}
void ScreenSetIsCursorInsideWindow(bool inside)
{
    s_CursorInsideWindow = inside;
    ScreenSetShowCursor(s_ShowCursor);
}
void ScreenSetShowCursor(bool show)
{
    s_ShowCursor = show;
}
void ScreenUpdate() {}

void UpdateSubstanceSystem() {}
void UpdateWebStreams() {}
void UpdateRendererSceneAndCaches() {}
void UpdateAudioFixed() {}
void UpdateAnimatorsPhysicsPass(int) {}
void UpdateAnimation() {}
void DispatchGUIEvents() {}
void SendMouseEvents() {}
void UpdateNavigation() {}
void UpdateAnimatorsPass(int) {}
void BeginParticleUpdate() {}
void UpdateAudioAndLegacyParticles() {}
void EndParticleUpdateAndRenderers() {}
void UpdateSkinnedMeshes() {}
void UpdateMovies() {}
void RenderCamerasAndGUI() {}
void EndOfFrameScreenshots() {}
void EndOfFrameRendererScene() {}
void IncrementGlyphCacheFrame() {}
void StopMovieTextures() {}
void SetAudioPause(bool) {}
void ShutdownRawInput() {}
void RawInputFrameUpdate(bool) {}
} // namespace playerseam
