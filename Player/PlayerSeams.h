#pragma once
// The player's calls into areas this engine does not have yet, in one place. Each function is named
// after the operation the player needs.
// The frame steps of audio, animation,
// particles, GUI, camera rendering, navigation, movies and screenshots: each does what a player without
// the area does, nothing. Everything else in Player/ (settings, time and input managers, the graphics device, loading)
// is called directly.

#include "Runtime/Utilities/EngineString.h"

namespace playerseam
{
// ---- frame steps of areas this player does not have yet (each does nothing) ---------------------------
void UpdateSubstanceSystem();
void UpdateWebStreams();
void UpdateAudioFixed();
void UpdateAnimatorsPhysicsPass(int pass);
void UpdateAnimation();
void DispatchGUIEvents();
void SendMouseEvents();
void UpdateNavigation();
void UpdateAnimatorsPass(int pass);
void BeginParticleUpdate();
void UpdateAudioAndLegacyParticles();
void EndParticleUpdate();
void UpdateSkinnedMeshes();
void UpdateMovies();
void RenderCamerasAndGUI();
void IncrementGlyphCacheFrame();
void StopMovieTextures();
void SetAudioPause(bool paused);
} // namespace playerseam
