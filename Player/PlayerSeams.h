#pragma once
// The player's calls into other areas that must work whether or not the area's object exists, in one
// place. Each function is named after the operation the player needs.
// - The graphics device: forwarded to the device when it exists (the quit paths run after it is gone);
//   otherwise the neutral answer given below.
// - The screen manager, raw input and the frame steps of areas this engine does not have yet (audio, physics
//   scene steps, animation, particles, GUI, camera rendering, navigation, movies, screenshots, raw
//   input): they do what a player without the area does, nothing; the screen keeps only its window.
// Everything else in Player/ calls the areas directly.

#include "Runtime/Utilities/EngineString.h"

namespace playerseam
{
// ---- raw input (not built yet) ----------------------------------------------------------------------
void ResetInput(); // the raw-input layer's pending state, then the input manager's axes

// ---- graphics device ---------------------------------------------------------------------------------
void ParseGfxDeviceOptions();
void ForceNullGfxDevice(); // batch mode
bool HasGfxDevice();
bool IsGfxDeviceNull();   // kGfxRendererNull or no device
bool IsGfxDeviceD3D9();   // kGfxRendererD3D9
bool IsGfxDeviceOpenGL(); // kGfxRendererOpenGL
bool IsReadyToBeginFrame();
bool IsValidState();
bool IsInsideFrame();
int GetPresentMode();
int GetMaxVSyncInterval(); // the largest present interval the device supports (0, 1 or 2)
void BeginFrameStats();
void BeginFrame();
void EndFrame();
void DevicePresentFrame();
void HandleInvalidState();
void DestroyGfxDevice();

// ---- screen (no screen manager yet) ---------------------------------------------------------------------
// The screen's window and size (the window's client size; never full screen).
void ScreenSetWindow(void* window);
void* ScreenGetWindow();
bool ScreenIsFullScreen();
void ScreenSetFullscreen(bool fullScreen);
int ScreenGetWidth();
int ScreenGetHeight();
int ScreenGetRefreshRate();
bool ScreenHasFocus();
bool ScreenOnWindowResized(int width, int height);
void ScreenSetAllowCursorLock(bool allow);
void ScreenSetIsCursorInsideWindow(bool inside);
void ScreenSetShowCursor(bool show);
void ScreenUpdate();

// ---- frame steps of areas this player does not have yet (each does nothing) ---------------------------
void UpdateSubstanceSystem();
void UpdateWebStreams();
void UpdateRendererSceneAndCaches();
void UpdateAudioFixed();
void UpdateAnimatorsPhysicsPass(int pass);
void UpdateAnimation();
void DispatchGUIEvents();
void SendMouseEvents();
void UpdateNavigation();
void UpdateAnimatorsPass(int pass);
void BeginParticleUpdate();
void UpdateAudioAndLegacyParticles();
void EndParticleUpdateAndRenderers();
void UpdateSkinnedMeshes();
void UpdateMovies();
void RenderCamerasAndGUI();
void EndOfFrameScreenshots();
void EndOfFrameRendererScene();
void IncrementGlyphCacheFrame();
void StopMovieTextures();
void SetAudioPause(bool paused);
void ShutdownRawInput();
void RawInputFrameUpdate(bool paused);
} // namespace playerseam
