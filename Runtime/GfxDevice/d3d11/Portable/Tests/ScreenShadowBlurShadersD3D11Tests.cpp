// The Direct3D 11 programs of the screen-shadow blur: DXBC containers in letter form in
// Shadow-ScreenBlur.shader, kept equal to what the builder makes of the programs below (each computes what
// the file's GLSL program computes) and accepted by vkd3d-compiler. The vertex program uses only
// "ZeltaPerDraw"; the pixel program's "$Globals": c0..c7 _BlurOffsets0..7, c8 zelta_ShadowBlurParams,
// c9 _ProjectionParams.
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderFileProgramsD3D11.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace d3d11programs;

const char* const kBlurFile = "Resources/Shadow-ScreenBlur.shader";

// The full-screen quad: position and UV.
std::string BuildBlurVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(1, 4);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("TEXCOORD", 0, 1, 2);
    b.DeclareOutput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("SV_POSITION", 0, 1, 4);
    TransformPosition(w, "v0", "r0");
    w.Op(kDXBCOpMov, "o0.xy", {"v1.xyxx"});
    w.WritePosition(1, 0);
    return w.Finish();
}

// The collected texel holds the shadow in r and the depth in g and b. Each of the eight taps adds its own
// shadow where its depth is within zelta_ShadowBlurParams.x of the pixel's, else the pixel's: the sum is
// the pixel's shadow nine times plus each such tap's difference from it. Texture 0: _MainTex.
std::string BuildBlurPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 10);
    b.DeclareTexture(0, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r0", "v0.xyxx", 0);
    w.Op(kDXBCOpMad, "r1.x", {"r0.zzzz", Literal(1.0f / 255.0f), "r0.yyyy"});
    // The disc narrows with distance: spread = 1 / (1 + zelta_ShadowBlurParams.y * depth / far plane).
    w.Op(kDXBCOpMul, "r1.y", {"c8.yyyy", "r1.xxxx"});
    w.Op(kDXBCOpRcp, "r1.z", {"c9.wwww"});
    w.Op(kDXBCOpMad, "r1.y", {"r1.yyyy", "r1.zzzz", Literal(1.0f)});
    w.Op(kDXBCOpRcp, "r1.y", {"r1.yyyy"});
    w.Op(kDXBCOpMov, "r1.z", {Literal(0.0f)});
    for (int tap = 0; tap < 8; ++tap)
    {
        const std::string offset = "c" + std::to_string(tap) + ".xyxx";
        w.Op(kDXBCOpMad, "r2.xy", {offset.c_str(), "r1.yyyy", "v0.xyxx"});
        w.Sample("r2", "r2.xyxx", 0);
        w.Op(kDXBCOpMad, "r2.y", {"r2.zzzz", Literal(1.0f / 255.0f), "r2.yyyy"});
        w.Op(kDXBCOpAdd, "r2.y", {"r2.yyyy", "-r1.xxxx"});
        w.Op(kDXBCOpMax, "r2.y", {"r2.yyyy", "-r2.yyyy"});
        w.Compare(kDXBCOpLt, "r2.y", "r2.yyyy", "c8.xxxx");
        w.Op(kDXBCOpAdd, "r2.x", {"r2.xxxx", "-r0.xxxx"});
        w.Op(kDXBCOpMad, "r1.z", {"r2.xxxx", "r2.yyyy", "r1.zzzz"});
    }
    w.Op(kDXBCOpMad, "o0.x", {"r1.zzzz", Literal(1.0f / 9.0f), "r0.xxxx"});
    w.Op(kDXBCOpMov, "o0.yzw", {"r0.yyzw"});
    return w.Finish();
}
} // namespace

TEST(ScreenShadowBlurShadersD3D11Tests, ProgramTextsAreTheBuildersContainers)
{
    ExpectProgramTexts({{kBlurFile, "vp", 0, "vs_4_0", BuildBlurVertexProgram},
                        {kBlurFile, "fp", 0, "ps_4_0", BuildBlurPixelProgram}});
}
