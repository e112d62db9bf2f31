#pragma once
// The engine's resources on the device made again after the device changed, as the bits of
// GfxResourceReloadFlags name them: the function the device's reload calls
// (SetGfxResourceReloadFunction), and that the player's screen-mode switch calls directly.

// Textures first, then shaders, then render textures.
void ReloadEngineGfxResources(int flags);
