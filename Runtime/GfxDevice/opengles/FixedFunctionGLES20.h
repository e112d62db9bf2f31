#pragma once
// The fixed-function pipeline of OpenGL ES 2.0, emulated: a pass without a program of its own is described
// by a compact key of the device's fixed-function state (lighting, colour source, texture stages with their
// combiners and coordinate generation, fog, alpha test), and GLSL ES vertex and fragment texts are generated
// for each key. The caches and programs built from them are in FixedFunctionProgramsGLES20.h.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>

struct FixedFunctionStateGLES20
{
    static const int kMaxUnits = 8;

    FixedFunctionStateGLES20();

    UInt32 colorCombiners[kMaxUnits];
    UInt32 alphaCombiners[kMaxUnits];
    bool cubeUnits[kMaxUnits];
    int texGen[kMaxUnits]; // TexGenMode: 0 none, 1 sphere map, 2 object linear, 3 eye linear, 4 and 5 cube
    int textureUnitCount = 0;
    bool lighting = false;
    bool separateSpecular = true;
    bool onlyDirectionalLights = false;
    SInt8 lightCount = 0;
    SInt8 fogMode = 0;   // 0 none, 1 linear, 2 exponential, 3 exponential squared
    SInt8 alphaTest = 0; // CompareFunction; 0 and 8 (always) test nothing, 1 (never) discards everything
    bool constantColor = false; // the vertex colour is "_glesFFColor"
    bool colorMaterialAmbientDiffuse = false;
    bool colorMaterialEmission = false;
};

// Orders of the three caches: the full key, the fields the vertex text depends on, the fields the
// fragment text depends on (units past the count take no part).
bool FixedFunctionProgramKeyLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b);
bool FixedFunctionVertexKeyLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b);
bool FixedFunctionFragmentKeyLess(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b);

std::string BuildFixedFunctionVertexShader(const FixedFunctionStateGLES20& state);
std::string BuildFixedFunctionFragmentShader(const FixedFunctionStateGLES20& state);
