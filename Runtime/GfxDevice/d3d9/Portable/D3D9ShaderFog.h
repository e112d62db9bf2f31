#pragma once
// Fog for shader-model 3.0 programs, which have no fixed-function fog: the device patches a program's
// assembly text into a variant per fog mode. The vertex variant writes its clip-space z to the fog output
// o9; the pixel variant reads it from input v9.x, computes the fog factor in r31 with the hardware's
// base-2 exponent, and blends its colour (moved to r30) towards the fog colour. Texts of other shader
// models are left as they are. The texts come from assets: the patches stay inside them.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <string>

// Adds the fog output to a "vs_3_0" text. False when the text declares output 9 or above already, has
// no second line to declare it in, or writes no position z this can copy.
bool PatchVertexShaderFog(std::string& text);

// Adds the fog of fogMode to a "ps_3_0" text, reading the fog colour from constant colorRegister and
// the fog parameters (ComputeD3D9PixelFogConstants) from paramsRegister. False when the text declares
// input 9 or above already or has no second line to declare the fog input in.
bool PatchPixelShaderFog(std::string& text, int fogMode, int colorRegister, int paramsRegister);

// The two constants a patched pixel program reads: the fog colour, and density / sqrt(ln 2) in x,
// density / ln 2 in y and, for linear fog, -1 / (end - start) and end / (end - start) in z and w (0 when
// start and end are not apart).
void ComputeD3D9PixelFogConstants(const GfxFogParams& fog, int fogMode, float outColor[4],
                                  float outParams[4]);
