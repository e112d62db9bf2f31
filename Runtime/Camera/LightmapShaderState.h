#pragma once
// The per-object lightmap state the render loops set before drawing a renderer: the lightmap keywords,
// the entry's textures on the device's built-in lightmap environments, and the tiling and offset.

#include "Runtime/Math/Vector4.h"

class LightmapSettings;

// Binds the lightmap entry at index and returns true; an index past the list (255 is "none") or an
// entry without its first lightmap selects the no-lightmap keywords, leaves the textures and vectors
// as they were and returns false. setMatrix also writes the tiling and offset as a texture matrix.
bool ApplyLightmapShaderState(const LightmapSettings& settings, int lightmapIndex,
                              const Vector4f& scaleOffset, bool setMatrix);
