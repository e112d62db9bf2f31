// The Direct3D 11 programs of the cut-out shaders' shadow caster (Transparent/Cutout/VertexLit): DXBC
// containers in letter form, kept equal to what the builder makes of the programs below (each computes what
// the file's GLSL program computes) and accepted by vkd3d-compiler. Both programs of a pass share one
// "$Globals" of four vectors: c0 zelta_LightShadowBias (the depth caster) or _LightPositionRange (the point
// light's), c1 _MainTex_ST, c2 _Color, c3.x _Cutoff. Texture 0: _MainTex.
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderFileProgramsD3D11.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace d3d11programs;

const char* const kCutoutVertexLitFile = "Resources/AlphaTest-VertexLit.shader";

// "SHADOWS_DEPTH": the position pushed away from the light by the bias (for a clip depth of -w..w; this
// one runs 0..w, hence half), and the base texture's UV.
std::string BuildCutoutDepthCasterVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 2);
    b.DeclareConstantBuffer(1, 4);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("TEXCOORD", 0, 1, 2);
    b.DeclareOutput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("SV_POSITION", 0, 1, 4);
    TransformPosition(w, "v0", "r0");
    w.Op(kDXBCOpMul, "r1.x", {"c0.xxxx", "r0.wwww"});
    w.Op(kDXBCOpMad, "r0.z", {"r1.xxxx", Literal(0.5f), "r0.zzzz"});
    w.Op(kDXBCOpMad, "o0.xy", {"v1.xyxx", "c1.xyxx", "c1.zwzz"});
    w.WritePosition(1, 0);
    return w.Finish();
}

// "SHADOWS_CUBE": the position, the vector from the light to the vertex in world space (_Object2World at
// element 12 of buffer 1) and the base texture's UV.
std::string BuildCutoutCubeCasterVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 2);
    b.DeclareConstantBuffer(1, 16);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("TEXCOORD", 0, 1, 2);
    b.DeclareOutput("TEXCOORD", 0, 0, 3);
    b.DeclareOutput("TEXCOORD", 1, 1, 2);
    b.DeclareOutput("SV_POSITION", 0, 2, 4);
    TransformPosition(w, "v0", "r0");
    TransformPoint(w, "cb1", 12, "v0", "r1");
    w.Op(kDXBCOpAdd, "o0.xyz", {"r1.xyzx", "-c0.xyzx"});
    w.Op(kDXBCOpMad, "o1.xy", {"v1.xyxx", "c1.xyxx", "c1.zwzz"});
    w.WritePosition(2, 0);
    return w.Finish();
}

// The pixel is dropped where the texture's alpha times _Color's is below _Cutoff; the depth caster's
// colour is not read.
std::string BuildCutoutDepthCasterPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 4);
    b.DeclareTexture(0, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r0", "v0.xyxx", 0);
    w.Op(kDXBCOpMul, "r0.x", {"r0.wwww", "c2.wwww"});
    w.DiscardWhereLess("r0.xxxx", "c3.xxxx", "r1");
    w.Op(kDXBCOpMov, "o0", {Literal(0.0f)});
    return w.Finish();
}

// The same cut, then the distance over the light's range (below 1) spread over the four 8-bit channels,
// as VertexLit's point-light caster writes it.
std::string BuildCutoutCubeCasterPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 4);
    b.DeclareTexture(0, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 3);
    b.DeclareInput("TEXCOORD", 1, 1, 2);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r3", "v1.xyxx", 0);
    w.Op(kDXBCOpMul, "r3.x", {"r3.wwww", "c2.wwww"});
    w.DiscardWhereLess("r3.xxxx", "c3.xxxx", "r4");
    WriteCubeShadowDistance(w);
    return w.Finish();
}
} // namespace

TEST(CutoutShadowCasterD3D11Tests, ProgramTextsAreTheBuildersContainers)
{
    ExpectProgramTexts({
        {kCutoutVertexLitFile, "vp", 0, "vs_4_0", BuildCutoutDepthCasterVertexProgram},
        {kCutoutVertexLitFile, "fp", 0, "ps_4_0", BuildCutoutDepthCasterPixelProgram},
        {kCutoutVertexLitFile, "vp", 1, "vs_4_0", BuildCutoutCubeCasterVertexProgram},
        {kCutoutVertexLitFile, "fp", 1, "ps_4_0", BuildCutoutCubeCasterPixelProgram},
    });
}

TEST(CutoutShadowCasterD3D11Tests, APassesProgramsAgreeOnTheBuffersTheyShare)
{
    ExpectPassesAgreeOnTheBuffersTheyShare({{kCutoutVertexLitFile, 0}, {kCutoutVertexLitFile, 1}});
}
