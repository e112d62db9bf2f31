#pragma once
// Which shader passes the current quality level lets draw: a pass may require quality options (soft
// vegetation) through its "RequireOptions" tag, and is skipped while the level has them off.

#include "Runtime/Utilities/BaseTypes.h"

class Material;

enum QualityOptions
{
    kQualityOptionSoftVegetation = 1 << 0
};

// The options of the current quality level (none without quality settings).
UInt32 GetActiveQualityOptions();

// Whether the pass at passIndex of the material's shader (the default shader when it has none) may be
// drawn under the current quality level; false for a pass index the active subshader lacks.
bool IsShaderPassAllowed(int passIndex, const Material& material);
