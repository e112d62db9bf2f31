#pragma once
// The player's calls into areas this engine does not have yet, in one place. Each function is named
// after the operation the player needs.
// The screen manager, raw input and the frame steps of audio, animation,
// particles, GUI, camera rendering, navigation, movies and screenshots: each does what a player without
// the area does, nothing (the screen keeps only its window; resetting input resets the input manager's
// axes). Everything else in Player/ (settings, time and input managers, the graphics device, loading)
// is called directly.

#include "Runtime/Utilities/EngineString.h"

namespace playerseam
{
// ---- raw input (not built yet) ----------------------------------------------------------------------
void ResetInput(); // the raw-input layer's pending state, then the input manager's axes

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
