// The Direct3D 11 programs of the terrain's billboard trees: DXBC containers in letter form in
// BillboardTree.shader, kept equal to what the builder makes of the programs below (each computes what the
// file's GLSL program computes) and accepted by vkd3d-compiler. "$Globals" (vertex program only): c0
// _TreeBillboardCameraRight, c1 _TreeBillboardCameraUp.
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderFileProgramsD3D11.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace d3d11programs;

const char* const kBillboardTreeFile = "Resources/TerrainShaders/Trees/BillboardTree.shader";

// Inputs: position (the tree's foot), colour, UV (the cell's column, and by the sign of y the quad's top or
// bottom edge), UV1 (the corner's offsets along the camera's right and up). Outputs: UV, colour, position.
std::string BuildBillboardTreeVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 2);
    b.DeclareConstantBuffer(1, 4);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("COLOR", 0, 1, 4);
    b.DeclareInput("TEXCOORD", 0, 2, 2);
    b.DeclareInput("TEXCOORD", 1, 3, 2);
    b.DeclareOutput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("COLOR", 0, 1, 4);
    b.DeclareOutput("SV_POSITION", 0, 2, 4);
    w.Op(kDXBCOpMad, "r0.xyz", {"c0.xyzx", "v3.xxxx", "v0.xyzx"});
    w.Op(kDXBCOpMad, "r0.xyz", {"c1.xyzx", "v3.yyyy", "r0.xyzx"});
    w.Op(kDXBCOpMov, "r0.w", {"v0.wwww"});
    TransformPoint(w, "cb1", 0, "r0", "r1");
    w.Compare(kDXBCOpLt, "r2.y", Literal(0.0f), "v2.yyyy");
    w.Op(kDXBCOpMov, "r2.x", {"v2.xxxx"});
    w.Op(kDXBCOpMov, "o0.xy", {"r2.xyxx"});
    w.Op(kDXBCOpMov, "o1", {"v1"});
    w.WritePosition(2, 1);
    return w.Finish();
}

// The imposter's texel, cut out where its alpha is below one half, times the tint; opaque. Texture 0:
// _MainTex.
std::string BuildBillboardTreePixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareTexture(0, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareInput("COLOR", 0, 1, 4);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r0", "v0.xyxx", 0);
    w.DiscardWhereLess("r0.wwww", Literal(0.5f), "r1");
    w.Op(kDXBCOpMul, "o0.xyz", {"r0.xyzx", "v1.xyzx"});
    w.Op(kDXBCOpMov, "o0.w", {Literal(1.0f)});
    return w.Finish();
}
} // namespace

TEST(BillboardTreeShaderD3D11Tests, ProgramTextsAreTheBuildersContainers)
{
    ExpectProgramTexts({{kBillboardTreeFile, "vp", 0, "vs_4_0", BuildBillboardTreeVertexProgram},
                        {kBillboardTreeFile, "fp", 0, "ps_4_0", BuildBillboardTreePixelProgram}});
}
