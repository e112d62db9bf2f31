#include "Player/PlayerSeams.h"


namespace playerseam
{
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
void EndOfFrameRendererScene() {}
void IncrementGlyphCacheFrame() {}
void StopMovieTextures() {}
void SetAudioPause(bool) {}
} // namespace playerseam
