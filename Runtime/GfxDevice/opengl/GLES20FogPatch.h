#pragma once
// The fog patch of OpenGL ES 2.0 programs, whose vertex and fragment stages come as two texts: the vertex
// stage computes the fog factor from the clip-space depth, the fragment stage blends its output with the
// fog colour. Premultiplied programs get the fog colour already scaled by the vertex stage.

#include <string>

struct GfxFogParams;

// Inserts the fog factor of the mode (1 linear, 2 exponential, 3 exponential squared; any other mode
// inserts nothing) after the statement that writes gl_Position; false when there is none.
bool PatchGLES20VertexFog(std::string& vertexText, bool premultiplied, int fogMode);
// Renames the fragment output (gl_FragData[0], else gl_FragColor) to a local it declares, and writes the
// fogged local to the output after the first statement that used it; false without an output.
bool PatchGLES20FragmentFog(std::string& fragmentText, bool premultiplied);
// Declares the fog uniforms and varyings in both texts, then patches the vertex text and, only when
// that worked, the fragment text. True when the last patch run worked.
bool PatchGLES20Fog(std::string& vertexText, std::string& fragmentText, int fogMode, bool premultiplied);

// The values of "_zelta_FogParams" the patched code reads: density scaled for exp2 in x (squared mode) and
// y (exponential mode), and for linear fog -1 / (end - start) and end / (end - start) in z and w (0 for
// other modes or a range of almost nothing).
void ComputeGLSLFogParams(int fogMode, const GfxFogParams& fog, float outParams[4]);
