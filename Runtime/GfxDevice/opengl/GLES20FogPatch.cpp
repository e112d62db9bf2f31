/*
 * Adds fog to GLSL ES shader pairs by editing their source text, and computes the parameter vector
 * that the added code reads. PatchGLES20Fog first puts matching declarations at the top of both
 * texts, then has the vertex text compute a factor from gl_Position.z and the fragment text blend
 * with it. A factor of 1 means no fog and 0 means full fog. The texts are edited in place, so they
 * may already be changed when a patch returns false.
 */
#include "Runtime/GfxDevice/opengl/GLES20FogPatch.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengl/GLSLText.h"

#include <cmath>

namespace
{
// Per fog mode (1 to 3): the fog factor as one float, and as a vector with the premultiplied fog colour.
const char* const kVertexFog[4] = {
    nullptr, "  _zelta_FogVar = clamp (_zelta_FogParams.z * gl_Position.z + _zelta_FogParams.w, 0.0, 1.0);\n",
    "  float _patchFog = _zelta_FogParams.y * gl_Position.z;\n"
    "  _zelta_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
    "  float _patchFog = _zelta_FogParams.x * gl_Position.z;\n"
    "  _patchFog = _patchFog * _patchFog;\n"
    "  _zelta_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"};
// Alpha is forced to 1 after the factor is spread over the vector, so the premultiplied fog colour
// gets alpha 0 and the fragment's own alpha survives the blend. With a factor of 0.25, rgb becomes
// a quarter of the shaded colour plus three quarters of the fog colour.
const char* const kVertexFogPremultiplied[4] = {
    nullptr,
    "  _zelta_FogVar = vec4(clamp (_zelta_FogParams.z * gl_Position.z + _zelta_FogParams.w, 0.0, 1.0)); "
    "_zelta_FogVar.a = 1.0;\n"
    "  _zelta_FogColorPreMul = _zelta_FogColor * (vec4(1.0)-_zelta_FogVar);\n",
    "  float _patchFog = _zelta_FogParams.y * gl_Position.z;\n"
    "  _zelta_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _zelta_FogVar.a = 1.0;\n"
    "  _zelta_FogColorPreMul = _zelta_FogColor * (vec4(1.0)-_zelta_FogVar);\n",
    "  float _patchFog = _zelta_FogParams.x * gl_Position.z;\n"
    "  _patchFog = _patchFog * _patchFog;\n"
    "  _zelta_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _zelta_FogVar.a = 1.0;\n"
    "  _zelta_FogColorPreMul = _zelta_FogColor * (vec4(1.0)-_zelta_FogVar);\n"};

const char kPatchedOutput[] = "_patchFragColor";
const char kPatchedOutputDeclaration[] = "lowp vec4 _patchFragColor;\n";
} // namespace

bool PatchGLES20VertexFog(std::string& vertexText, bool premultiplied, int fogMode)
{
    size_t position = vertexText.find("gl_Position");
    if (position == std::string::npos || !SkipPastStatement(position, vertexText))
        return false;
    // The range check keeps the index inside the tables and away from their null entry 0; other
    // modes still count as success.
    if (fogMode >= 1 && fogMode <= 3)
        vertexText.insert(position, (premultiplied ? kVertexFogPremultiplied : kVertexFog)[fogMode]);
    return true;
}

bool PatchGLES20FragmentFog(std::string& fragmentText, bool premultiplied)
{
    std::string output = "gl_FragData[0]";
    size_t found = fragmentText.find(output);
    if (found == std::string::npos)
    {
        output = "gl_FragColor";
        found = fragmentText.find(output);
    }
    if (found == std::string::npos)
        return false;
    ReplaceAllInString(fragmentText, output, kPatchedOutput);
    // The offset found earlier still holds after the renaming, because it marks the first
    // occurrence and nothing before it changed.
    size_t statementStart = found;
    FindStatementStart(statementStart, fragmentText);
    size_t statementEnd = found;
    if (!SkipPastStatement(statementEnd, fragmentText))
        return false;
    fragmentText.insert(statementStart, kPatchedOutputDeclaration);
    // The declaration went in ahead of the statement, so its end moves by the 27 characters
    // inserted; the subtraction leaves out the terminating null.
    statementEnd += sizeof(kPatchedOutputDeclaration) - 1;
    const char* fog =
        premultiplied
            ? "  _patchFragColor = _patchFragColor * _zelta_FogVar + _zelta_FogColorPreMul; "
            : "  _patchFragColor.rgb = mix (_zelta_FogColor.rgb, _patchFragColor.rgb, _zelta_FogVar); ";
    // This runs after the renaming, so the real output name written here is not replaced.
    fragmentText.insert(statementEnd, fog + output + " = _patchFragColor;\n");
    return true;
}

bool PatchGLES20Fog(std::string& vertexText, std::string& fragmentText, int fogMode, bool premultiplied)
{
    if (premultiplied)
    {
        vertexText.insert(0, "uniform highp vec4 _zelta_FogParams;\nuniform lowp vec4 _zelta_FogColor;\n"
                             "varying lowp vec4 _zelta_FogColorPreMul;\nvarying lowp vec4 _zelta_FogVar;\n");
        fragmentText.insert(0,
                            "varying lowp vec4 _zelta_FogColorPreMul;\nvarying lowp vec4 _zelta_FogVar;\n");
    }
    else
    {
        vertexText.insert(0, "uniform highp vec4 _zelta_FogParams;\nvarying lowp float _zelta_FogVar;\n");
        fragmentText.insert(0, "uniform lowp vec4 _zelta_FogColor;\nvarying lowp float _zelta_FogVar;\n");
    }
    return PatchGLES20VertexFog(vertexText, premultiplied, fogMode) &&
           PatchGLES20FragmentFog(fragmentText, premultiplied);
}

void ComputeGLSLFogParams(int fogMode, const GfxFogParams& fog, float outParams[4])
{
    float z = 0.0f, w = 0.0f;
    const float range = fog.end - fog.start;
    // A range near zero skips the division; z and w stay 0, which gives a linear factor of 0, full
    // fog.
    if (fogMode == kFogLinear && std::fabs(range) > 0.0001f)
    {
        // With start 10 and end 110, z is -0.01 and w is 1.1, so depth 10 gives 1, depth 60 gives
        // 0.5 and depth 110 gives 0.
        z = -1.0f / range;
        w = fog.end / range;
    }
    // 1/sqrt(ln 2) and 1/ln 2 turn the patched code's exp2 into exp(-(density d)^2) and exp(-density d).
    outParams[0] = fog.density * 1.2011224f;
    // With density 0.1 at depth 10 the exponent is about 1.4427, and exp2 of its negative is about
    // 0.368, which is exp(-1).
    outParams[1] = fog.density * 1.4426950f;
    outParams[2] = z;
    outParams[3] = w;
}
