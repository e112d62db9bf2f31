#pragma once
// The programs of the emulated fixed-function pipeline (FixedFunctionGLES20.h): one linked program per
// distinct key, sharing compiled vertex shaders between keys that differ only in fragment fields and the
// other way round. The caches are process-wide and last until the context is made anew.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionGLES20.h"

struct FixedFunctionProgramGLES20
{
    unsigned program = 0; // 0 when the link failed: nothing is bound and the draw goes on
    unsigned vertexShader = 0;
    unsigned fragmentShader = 0;
    GpuProgramParameters params; // the generated uniforms; built-in matrices as built-in slots
};

// The program of the key, generated, compiled and linked on first use.
FixedFunctionProgramGLES20& GetFixedFunctionProgram(const FixedFunctionStateGLES20& key);
// Deletes every cached shader and program (after a new context, and when the device goes).
void ClearFixedFunctionPrograms();
// How many programs, vertex shaders and fragment shaders the caches hold.
void GetFixedFunctionCacheSizes(int& outPrograms, int& outVertexShaders, int& outFragmentShaders);
