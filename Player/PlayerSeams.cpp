#include "Player/PlayerSeams.h"

#include "Platform/Window/Window.h"

namespace
{
WindowHandle s_ScreenWindow = nullptr;
bool s_AllowCursorLock = true;
bool s_CursorInsideWindow = false;
bool s_ShowCursor = true;
} // namespace

namespace playerseam
{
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
} // namespace playerseam
