#include "Player/PlayerSeams.h"

#include "Platform/Window/Window.h"
#include "PlatformDependent/Linux/Clock.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Threads/Thread.h"

namespace
{
WindowHandle s_ScreenWindow = nullptr;
bool s_AllowCursorLock = true;
bool s_CursorInsideWindow = false;
bool s_ShowCursor = true;
bool s_ShouldQuit = false;
bool s_RunInBackground = false;
double s_LastFrameEndTime = 0.0;
} // namespace

namespace playerseam
{
void CreatePersistentManager(const EngineString&) {}
void DeletePersistentManager() {}
// Until the engine's own initialisation exists: the object model as the engine starts it.
bool InitializeEngineNoGraphics()
{
    RegisterAllClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    InitializeManagerContext();
    Object::CallInitializeClass();
    return true;
}
EngineString PreloadGlobalManagers(const char*)
{
    return EngineString();
}
bool InitializeEngineGraphics(bool)
{
    Object::CallPostInitializeClass();
    GameObject::InitializeMessageHandlers();
    return true;
}
EngineString LoadGlobalManagers(const char*)
{
    return EngineString();
}
void CleanupEngine()
{
    Object::CleanupAllClasses();
}

void RebuildManagerContextFromLoadedManagers() {}
bool LoadLevel(const EngineString&, const EngineString&, int, int, bool)
{
    return false;
}
void WaitForAllAsyncOperationsToComplete() {}
void UpdatePreloading() {}
bool IsLoadingLevel()
{
    return false;
}
void StopPreloadManager() {}
void DeletePreloadManager() {}
bool IsStreamLoaded(const EngineString&)
{
    return false;
}
void DestroyLevelObjects() {}
void IntegrateLoadedLevel(const EngineString&, AwakeFromLoadQueue&) {}

bool HasBuildSettings()
{
    return false;
}
int GetLevelCount()
{
    return 0;
}
EngineString GetLevelFileName(int)
{
    return EngineString();
}
EngineString GetLevelName(int)
{
    return EngineString();
}
int GetLevelIndex(const EngineString&)
{
    return -1;
}
bool GetUsesOnMouseEvents()
{
    return false;
}
bool IsContentNewerThan261f3()
{
    return false;
}
bool HasPlayerSettings()
{
    return false;
}
EngineString GetProductName()
{
    return EngineString();
}
bool GetRunInBackgroundSetting()
{
    return s_RunInBackground;
}
void SetRunInBackgroundSetting(bool value)
{
    s_RunInBackground = value;
}
bool GetResizableWindow()
{
    return false;
}
int GetVSyncCount()
{
    return 0;
}

void TimeUpdate() {}
bool TimeStepFixedTime()
{
    return false;
}
void TimeSleep(float frameRate)
{
    const double frameTime = 1.0 / frameRate;
    double now = GetTimeSinceStartup();
    const double sleepUntil = s_LastFrameEndTime + frameTime;
    if (sleepUntil - now > 0.002)
        Thread::Sleep(sleepUntil - now - 0.001);
    while ((now = GetTimeSinceStartup()) < sleepUntil)
        ;
    s_LastFrameEndTime = now;
}
void TimeResetTime() {}
void TimeSetPause(bool) {}
void TimeDidFinishLoadingLevel() {}
float GetTimeScale()
{
    return 1.0f;
}
void InputProcess() {}
void InputEndFrame() {}
void ResetInputAxes() {}
void ResetInput() {}
bool GetTextFieldInput()
{
    return false;
}
bool GetInputShouldQuit()
{
    return s_ShouldQuit;
}
void SetInputShouldQuit(bool quit)
{
    s_ShouldQuit = quit;
}

void ParseGfxDeviceOptions() {}
void ForceNullGfxDevice() {}
bool HasGfxDevice()
{
    return false;
}
bool IsGfxDeviceNull()
{
    return true;
}
bool IsGfxDeviceD3D9()
{
    return false;
}
bool IsGfxDeviceOpenGL()
{
    return false;
}
bool IsReadyToBeginFrame()
{
    return true;
}
bool IsValidState()
{
    return true;
}
bool IsInsideFrame()
{
    return false;
}
int GetPresentMode()
{
    return 0;
}
int GetMaxVSyncInterval()
{
    return 0;
}
void BeginFrameStats() {}
void BeginFrame() {}
void EndFrame() {}
void DevicePresentFrame() {}
void HandleInvalidState() {}
void DestroyGfxDevice() {}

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
