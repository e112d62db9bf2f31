#pragma once
// The player's frame steps that touch areas this engine has only in part, in one place, each named
// after the operation the player needs. Most do what a player without the area does, nothing; the
// camera, audio and audio-and-particle steps run the parts that exist (see PlayerSeams.cpp).
// Everything else in Player/ (settings, time and input managers, the graphics device, loading) is
// called directly.

#include "Runtime/Utilities/EngineString.h"

namespace playerseam
{
// ---- frame steps ------------------------------------------------------------------------------------------
void UpdateSubstanceSystem();
void UpdateWebStreams();
void UpdateAudioFixed();
void UpdateAnimatorsPhysicsPass(int pass);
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
