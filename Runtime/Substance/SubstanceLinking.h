#pragma once
// What the linking pass declares for each texture, shared with the asset tool's baking: the kit pixel
// format of a texture's upload format and the shuffle that makes its output from its source output.
#include "Platform/ProceduralKit/SubstanceLinkerKit.h"
#include "Runtime/Utilities/BaseTypes.h"

// 17 (DXT5) for DXT5 uploads, 7 and 11 for the two lightmap formats, 0 (RGBA8) otherwise.
UInt32 KitPixelFormat(int uploadFormat);

// The channels of a texture's output, in its upload order (ARGB when argb), taken from its source output:
// usage mode 4 inverts green, 3 puts 1 - green in the colour and red in the alpha, any other keeps the
// colour with the alpha from the source (its red for type 5) or from the alpha output when there is one.
SubstanceLinkerShuffle MakeOutputShuffle(UInt32 source, int usageMode, int type, bool hasAlphaOutput,
                                         UInt32 alphaOutput, bool argb);
