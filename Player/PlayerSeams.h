#pragma once
// The player's frame steps that touch areas this engine has only in part, in one place, each named
// after the operation the player needs. Most do what a player without the area does, nothing; the
// camera step runs the parts that exist (see PlayerSeams.cpp; Player/README.md names the area that
// replaces each seam). Everything else in Player/ (settings, time, input and
// audio managers, the graphics device, loading) is called directly.

#include "Runtime/Utilities/EngineString.h"

namespace playerseam
{
// ---- frame steps ------------------------------------------------------------------------------------------
void UpdateNavigation();
void RenderCamerasAndGUI();
void IncrementGlyphCacheFrame();
} // namespace playerseam
