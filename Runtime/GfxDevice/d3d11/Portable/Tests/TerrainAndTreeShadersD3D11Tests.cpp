// The Direct3D 11 programs of the terrain's splat shaders and the sample game's tree shaders are DXBC
// containers in letter form, written into the .shader files: each must stay what the builder makes of the
// programs below (each computes what the file's GLSL program computes), and vkd3d-compiler must take it.
// Constant buffer 0 of each program is "$Globals", with the layout the file's ConstBuffer items give; the
// per-draw matrices the device writes are in buffer 1, "ZeltaPerDraw" (glstate_matrix_mvp at element 0,
// _World2Object at 16), whose size is the same in every program: the device finds a built-in's buffer by
// its name alone.
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderFileProgramsD3D11.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace d3d11programs;

// Splat passes (first and add pass alike). Vertex constants: c0 _Control_ST, c1..c4 _Splat0_ST.._Splat3_ST
// (the first five of the pass's "$Globals", whose last five are the pixel program's);
// cb1[16] _World2Object. Outputs: control UV, splat UVs 0/1 and 2/3, world normal; with the screen's
// shadow ("SHADOWS_SCREEN") also the clip-space position, for the pixel's place in the collected shadow.
std::string BuildSplatVertexProgram(bool screenShadow)
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 5);
    b.DeclareConstantBuffer(1, 20);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("NORMAL", 0, 1, 3);
    b.DeclareInput("TEXCOORD", 0, 2, 2);
    b.DeclareOutput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("TEXCOORD", 1, 1, 4);
    b.DeclareOutput("TEXCOORD", 2, 2, 4);
    b.DeclareOutput("TEXCOORD", 3, 3, 3);
    if (screenShadow)
        b.DeclareOutput("TEXCOORD", 4, 4, 4);
    b.DeclareOutput("SV_POSITION", 0, screenShadow ? 5 : 4, 4);
    TransformPosition(w, "v0", "r0");
    w.Op(kDXBCOpMad, "o0.xy", {"v2.xyxx", "c0.xyxx", "c0.zwzz"});
    w.Op(kDXBCOpMad, "o1.xy", {"v2.xyxx", "c1.xyxx", "c1.zwzz"});
    w.Op(kDXBCOpMad, "o1.zw", {"v2.xxxy", "c2.xxxy", "c2.xxzw"});
    w.Op(kDXBCOpMad, "o2.xy", {"v2.xyxx", "c3.xyxx", "c3.zwzz"});
    w.Op(kDXBCOpMad, "o2.zw", {"v2.xxxy", "c4.xxxy", "c4.xxzw"});
    WorldNormal(w, "v1", "r1", "o3");
    if (screenShadow)
        w.Op(kDXBCOpMov, "o4", {"r0"});
    w.WritePosition(screenShadow ? 5 : 4, 0);
    return w.Finish();
}

// Pixel constants: c5 _LightColor0, c6 _WorldSpaceLightPos0, c7..c9 zelta_SHAr/g/b, after the vertex
// program's five: the device keeps one buffer per name and size for every stage, so both programs of a pass
// lay out the one "$Globals" they share, and neither overwrites the other's values. Textures: 0 _Control,
// 1..4 _Splat0.._Splat3, and with the screen's shadow 5 _ShadowMapTexture (the collected shadow, read
// where the pixel lies on the screen, c10 _ProjectionParams).
std::string BuildSplatPixelProgram(bool screenShadow)
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, screenShadow ? 11 : 10);
    for (int unit = 0; unit < (screenShadow ? 6 : 5); ++unit)
        b.DeclareTexture(unit, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareInput("TEXCOORD", 1, 1, 4);
    b.DeclareInput("TEXCOORD", 2, 2, 4);
    b.DeclareInput("TEXCOORD", 3, 3, 3);
    if (screenShadow)
        b.DeclareInput("TEXCOORD", 4, 4, 4);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    // Each channel of the control texture weighs one splat.
    w.Sample("r0", "v0.xyxx", 0);
    w.Sample("r1", "v1.xyxx", 1);
    w.Op(kDXBCOpMul, "r1.xyz", {"r1.xyzx", "r0.xxxx"});
    w.Sample("r2", "v1.zwzz", 2);
    w.Op(kDXBCOpMad, "r1.xyz", {"r2.xyzx", "r0.yyyy", "r1.xyzx"});
    w.Sample("r2", "v2.xyxx", 3);
    w.Op(kDXBCOpMad, "r1.xyz", {"r2.xyzx", "r0.zzzz", "r1.xyzx"});
    w.Sample("r2", "v2.zwzz", 4);
    w.Op(kDXBCOpMad, "r1.xyz", {"r2.xyzx", "r0.wwww", "r1.xyzx"});
    // max(0, dot(normalize(normal), normalize(light direction))).
    Normalize(w, "r3", "v3", "r3.w");
    Normalize(w, "r4", "c6", "r4.w");
    w.Op(kDXBCOpDp3, "r3.x", {"r3.xyzx", "r4.xyzx"});
    w.Op(kDXBCOpMax, "r3.x", {"r3.xxxx", Literal(0.0f)});
    if (screenShadow)
    {
        SampleAtScreenPosition(w, "r5", "v4", "c10", 5);
        w.Op(kDXBCOpMul, "r3.x", {"r3.xxxx", "r5.xxxx"});
    }
    w.Op(kDXBCOpAdd, "r3.x", {"r3.xxxx", "r3.xxxx"});
    w.Op(kDXBCOpMov, "r4.x", {"c7.wwww"});
    w.Op(kDXBCOpMov, "r4.y", {"c8.wwww"});
    w.Op(kDXBCOpMov, "r4.z", {"c9.wwww"});
    w.Op(kDXBCOpMad, "r3.xyz", {"c5.xyzx", "r3.xxxx", "r4.xyzx"});
    w.Op(kDXBCOpMul, "o0.xyz", {"r1.xyzx", "r3.xyzx"});
    w.Op(kDXBCOpMov, "o0.w", {Literal(0.0f)});
    return w.Finish();
}

// Both tree shaders' vertex programs: position and normal in, colour and position out; "$Globals" of the
// given size and glstate_matrix_mvp in buffer 1.
void DeclareTreeVertexProgram(DXBCBuilder& b, int globalsVectors)
{
    b.DeclareConstantBuffer(0, globalsVectors);
    b.DeclareConstantBuffer(1, 4);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("NORMAL", 0, 1, 3);
    b.DeclareOutput("COLOR", 0, 0, 4);
    b.DeclareOutput("SV_POSITION", 0, 1, 4);
}

// The sample's tree. Constants: c0 _TerrainEngineBendTree, c4 _Scale, c5 _SquashPlaneNormal,
// c6.x _SquashAmount, c7 _Color, c8 _TerrainTreeLightDirections0, c9 _TerrainTreeLightColors0. Outputs:
// the colour, the position.
std::string BuildTreeVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DeclareTreeVertexProgram(w.Builder(), 10);
    w.Op(kDXBCOpMul, "r0.xyz", {"v0.xyzx", "c4.xyzx"});
    // The higher a point, the more the wind bends it: p + (bend matrix * (p, 0) - p) * saturate(p.y / 2).
    w.Op(kDXBCOpMul, "r0.w", {"r0.yyyy", Literal(0.5f)}, true);
    w.Op(kDXBCOpMul, "r1.xyz", {"c1.xyzx", "r0.yyyy"});
    w.Op(kDXBCOpMad, "r1.xyz", {"c0.xyzx", "r0.xxxx", "r1.xyzx"});
    w.Op(kDXBCOpMad, "r1.xyz", {"c2.xyzx", "r0.zzzz", "r1.xyzx"});
    w.Op(kDXBCOpAdd, "r1.xyz", {"r1.xyzx", "-r0.xyzx"});
    w.Op(kDXBCOpMad, "r0.xyz", {"r1.xyzx", "r0.wwww", "r0.xyzx"});
    // The normal, bent by the whole matrix.
    w.Op(kDXBCOpMul, "r1.xyz", {"c1.xyzx", "v1.yyyy"});
    w.Op(kDXBCOpMad, "r1.xyz", {"c0.xyzx", "v1.xxxx", "r1.xyzx"});
    w.Op(kDXBCOpMad, "r1.xyz", {"c2.xyzx", "v1.zzzz", "r1.xyzx"});
    Normalize(w, "r1", "r1", "r1.w");
    // Squashed toward the plane: p - plane * dot(plane, p) * (1 - amount).
    w.Op(kDXBCOpDp3, "r2.x", {"c5.xyzx", "r0.xyzx"});
    w.Op(kDXBCOpMad, "r2.x", {"r2.xxxx", "c6.xxxx", "-r2.xxxx"});
    w.Op(kDXBCOpMad, "r0.xyz", {"c5.xyzx", "r2.xxxx", "r0.xyzx"});
    TransformPosition(w, "r0", "r3");
    // Colour * (0.35 + light colour * max(0, dot(normal, light direction))), opaque.
    w.Op(kDXBCOpDp3, "r1.w", {"r1.xyzx", "c8.xyzx"});
    w.Op(kDXBCOpMax, "r1.w", {"r1.wwww", Literal(0.0f)});
    w.Op(kDXBCOpMad, "r1.xyz", {"c9.xyzx", "r1.wwww", Literal(0.35f)});
    w.Op(kDXBCOpMul, "o0.xyz", {"r1.xyzx", "c7.xyzx"});
    w.Op(kDXBCOpMov, "o0.w", {Literal(1.0f)});
    w.WritePosition(1, 3);
    return w.Finish();
}

// The tree's picture in the imposter texture. Constants: c0 _Color.
std::string BuildTreeImposterVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DeclareTreeVertexProgram(w.Builder(), 1);
    TransformPosition(w, "v0", "r0");
    // Lit from above: colour * (0.6 + 0.4 * max(0, normalize(normal).y)), opaque.
    w.Op(kDXBCOpDp3, "r1.x", {"v1.xyzx", "v1.xyzx"});
    w.Op(kDXBCOpRsq, "r1.x", {"r1.xxxx"});
    w.Op(kDXBCOpMul, "r1.x", {"r1.xxxx", "v1.yyyy"});
    w.Op(kDXBCOpMax, "r1.x", {"r1.xxxx", Literal(0.0f)});
    w.Op(kDXBCOpMad, "r1.x", {"r1.xxxx", Literal(0.4f), Literal(0.6f)});
    w.Op(kDXBCOpMul, "o0.xyz", {"r1.xxxx", "c0.xyzx"});
    w.Op(kDXBCOpMov, "o0.w", {Literal(1.0f)});
    w.WritePosition(1, 0);
    return w.Finish();
}

// Both tree shaders: the interpolated colour.
std::string BuildColourPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    w.Builder().DeclareInput("COLOR", 0, 0, 4);
    w.Builder().DeclareOutput("SV_Target", 0, 0, 4);
    w.Op(kDXBCOpMov, "o0", {"v0"});
    return w.Finish();
}

// VertexLit's shadow caster ("SHADOWS_DEPTH"): the position, pushed away from the light by the bias
// (c0 zelta_LightShadowBias; the bias is for a clip depth of -w..w, this one runs 0..w, hence half).
std::string BuildShadowCasterVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 1);
    b.DeclareConstantBuffer(1, 4);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareOutput("SV_POSITION", 0, 0, 4);
    TransformPosition(w, "v0", "r0");
    w.Op(kDXBCOpMul, "r1.x", {"c0.xxxx", "r0.wwww"});
    w.Op(kDXBCOpMad, "r0.z", {"r1.xxxx", Literal(0.5f), "r0.zzzz"});
    w.WritePosition(0, 0);
    return w.Finish();
}

// The caster's colour is not read: only its depth counts.
std::string BuildShadowCasterPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    w.Builder().DeclareOutput("SV_Target", 0, 0, 4);
    w.Op(kDXBCOpMov, "o0", {Literal(0.0f)});
    return w.Finish();
}

// VertexLit's shadow collector ("SHADOWS_DEPTH"): world position and view depth out. Buffer 1:
// glstate_matrix_mvp at 0, glstate_matrix_modelview0 at 4, _Object2World at 12.
std::string BuildShadowCollectorVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(1, 16);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareOutput("TEXCOORD", 0, 0, 4);
    b.DeclareOutput("TEXCOORD", 1, 1, 1);
    b.DeclareOutput("SV_POSITION", 0, 2, 4);
    TransformPosition(w, "v0", "r0");
    TransformPoint(w, "cb1", 12, "v0", "r1");
    w.Op(kDXBCOpMov, "o0", {"r1"});
    TransformPoint(w, "cb1", 4, "v0", "r1");
    w.Op(kDXBCOpMov, "o1.x", {"-r1.zzzz"});
    w.WritePosition(2, 0);
    return w.Finish();
}

// The collector's shadow term. Constants: c0..c15 _World2Shadow.._World2Shadow3, c16 _LightSplitsNear,
// c17 _LightSplitsFar, c18..c21 zelta_ShadowSplitSpheres0..3, c22 zelta_ShadowSplitSqRadii,
// c23 _LightShadowData, c24 zelta_ShadowFadeCenterAndType, c25 _ProjectionParams. Texture 0: the shadow
// map, through the device's comparison sampler.
std::string BuildShadowCollectorPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 26);
    b.DeclareTexture(0, kDXBCTexture2D, true);
    b.DeclareInput("TEXCOORD", 0, 0, 4);
    b.DeclareInput("TEXCOORD", 1, 1, 1);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    // The stable fit's cascade: the first sphere that holds the point.
    for (int i = 0; i < 4; ++i)
    {
        const std::string centre = "-c" + std::to_string(18 + i) + ".xyzx";
        const std::string lane = std::string("r1.") + "xyzw"[i];
        w.Op(kDXBCOpAdd, "r0.xyz", {"v0.xyzx", centre.c_str()});
        w.Op(kDXBCOpDp3, lane.c_str(), {"r0.xyzx", "r0.xyzx"});
    }
    w.Compare(kDXBCOpLt, "r2", "r1", "c22");
    w.Op(kDXBCOpMov, "r3.x", {"r2.xxxx"});
    w.Op(kDXBCOpMax, "r0.x", {"r2.xxxx", "r2.yyyy"});
    w.Op(kDXBCOpMad, "r3.y", {"r2.yyyy", "-r2.xxxx", "r2.yyyy"});
    w.Op(kDXBCOpMad, "r3.z", {"r2.zzzz", "-r0.xxxx", "r2.zzzz"});
    w.Op(kDXBCOpMax, "r0.x", {"r0.xxxx", "r2.zzzz"});
    w.Op(kDXBCOpMad, "r3.w", {"r2.wwww", "-r0.xxxx", "r2.wwww"});
    // Its fade distance: from the fade centre.
    w.Op(kDXBCOpAdd, "r0.xyz", {"v0.xyzx", "-c24.xyzx"});
    w.Op(kDXBCOpDp3, "r0.x", {"r0.xyzx", "r0.xyzx"});
    w.Op(kDXBCOpRsq, "r0.x", {"r0.xxxx"});
    w.Op(kDXBCOpRcp, "r0.x", {"r0.xxxx"});
    // Otherwise the cascade whose split range holds the view depth, which is also the fade distance.
    w.Compare(kDXBCOpGe, "r4", "v1.xxxx", "c16");
    w.Compare(kDXBCOpLt, "r5", "v1.xxxx", "c17");
    w.Op(kDXBCOpMul, "r4", {"r4", "r5"});
    w.Compare(kDXBCOpLt, "r5.x", Literal(0.5f), "c24.wwww");
    w.Op(kDXBCOpAdd, "r3", {"r3", "-r4"});
    w.Op(kDXBCOpMad, "r3", {"r3", "r5.xxxx", "r4"});
    w.Op(kDXBCOpAdd, "r0.x", {"r0.xxxx", "-v1.xxxx"});
    w.Op(kDXBCOpMad, "r0.x", {"r0.xxxx", "r5.xxxx", "v1.xxxx"});
    // The map coordinate: the cascades' matrices, weighted.
    for (int i = 0; i < 4; ++i)
    {
        TransformPoint(w, "c", 4 * i, "v0", "r1");
        const std::string weight = std::string("r3.") + std::string(4, "xyzw"[i]);
        if (i == 0)
            w.Op(kDXBCOpMul, "r2.xyz", {"r1.xyzx", weight.c_str()});
        else
            w.Op(kDXBCOpMad, "r2.xyz", {"r1.xyzx", weight.c_str(), "r2.xyzx"});
    }
    w.SampleCompare("r1", "r2.xyxx", 0, "r2.zzzz");
    // Lit: 1; shadowed: the light's shadow strength; faded out towards the shadow distance.
    w.Op(kDXBCOpAdd, "r1.y", {"-c23.xxxx", Literal(1.0f)});
    w.Op(kDXBCOpMad, "r1.x", {"r1.xxxx", "r1.yyyy", "c23.xxxx"});
    w.Op(kDXBCOpMad, "r0.x", {"r0.xxxx", "c23.zzzz", "c23.wwww"}, true);
    w.Op(kDXBCOpAdd, "o0.x", {"r1.xxxx", "r0.xxxx"}, true);
    // The view depth over the far plane in g and b, for the soft shadows' blur.
    w.Op(kDXBCOpMul, "r0.x", {"v1.xxxx", "c25.wwww"});
    w.Op(kDXBCOpMul, "r0.xy", {"r0.xxxx", Literal(1.0f, 255.0f, 0.0f, 0.0f)});
    w.Op(kDXBCOpFrc, "r0.xy", {"r0.xyxx"});
    w.Op(kDXBCOpMad, "o0.y", {"r0.yyyy", Literal(-1.0f / 255.0f), "r0.xxxx"});
    w.Op(kDXBCOpMov, "o0.z", {"r0.yyyy"});
    w.Op(kDXBCOpMov, "o0.w", {Literal(0.0f)});
    return w.Finish();
}
} // namespace

TEST(TerrainAndTreeShadersD3D11Tests, SplatProgramTextsAreTheBuildersContainers)
{
    std::vector<ProgramCase> cases;
    for (const char* file :
         {"Resources/TerrainShaders/Splats/FirstPass.shader", "Resources/TerrainShaders/Splats/AddPass.shader"})
    {
        for (int shadow = 0; shadow < 2; ++shadow)
        {
            cases.push_back({file, "vp", shadow, "vs_4_0", [shadow] { return BuildSplatVertexProgram(shadow); }});
            cases.push_back({file, "fp", shadow, "ps_4_0", [shadow] { return BuildSplatPixelProgram(shadow); }});
        }
    }
    ExpectProgramTexts(cases);
}

TEST(TerrainAndTreeShadersD3D11Tests, TreeProgramTextsAreTheBuildersContainers)
{
    ExpectProgramTexts({
        {"SampleGame/Shaders/Tree.shader", "vp", 0, "vs_4_0", BuildTreeVertexProgram},
        {"SampleGame/Shaders/Tree.shader", "fp", 0, "ps_4_0", BuildColourPixelProgram},
        {"SampleGame/Shaders/TreeImposter.shader", "vp", 0, "vs_4_0", BuildTreeImposterVertexProgram},
        {"SampleGame/Shaders/TreeImposter.shader", "fp", 0, "ps_4_0", BuildColourPixelProgram},
    });
}

TEST(TerrainAndTreeShadersD3D11Tests, VertexLitShadowProgramTextsAreTheBuildersContainers)
{
    ExpectProgramTexts({
        {"Resources/Normal-VertexLit.shader", "vp", 0, "vs_4_0", BuildShadowCasterVertexProgram},
        {"Resources/Normal-VertexLit.shader", "fp", 0, "ps_4_0", BuildShadowCasterPixelProgram},
        {"Resources/Normal-VertexLit.shader", "vp", 4, "vs_4_0", BuildShadowCollectorVertexProgram},
        {"Resources/Normal-VertexLit.shader", "fp", 3, "ps_4_0", BuildShadowCollectorPixelProgram},
    });
}

// The pixel program's light colour overwrote the vertex program's "_Control_ST" when both laid their five
// vectors from offset 0 of the one "$Globals" of the splat passes.
TEST(TerrainAndTreeShadersD3D11Tests, APassesProgramsAgreeOnTheBuffersTheyShare)
{
    ExpectPassesAgreeOnTheBuffersTheyShare({
        {"Resources/TerrainShaders/Splats/FirstPass.shader", 0},
        {"Resources/TerrainShaders/Splats/FirstPass.shader", 1},
        {"Resources/TerrainShaders/Splats/AddPass.shader", 0},
        {"Resources/TerrainShaders/Splats/AddPass.shader", 1},
        {"SampleGame/Shaders/Tree.shader", 0},
        {"SampleGame/Shaders/TreeImposter.shader", 0},
        {"Resources/Normal-VertexLit.shader", 0},
        {"Resources/Normal-VertexLit.shader", 1},
    });
}

// The collector's cascade matrices are read as c[n]: each column must name its own element, or every
// map coordinate comes from c0 and the collector reads the map's clear depth at one corner.
TEST(TerrainAndTreeShadersD3D11Tests, BracketedConstantElementNamesItsOwnRegister)
{
    const struct
    {
        const char* text;
        char letter;
        int index;
        const char* components;
    } cases[] = {{"c[13]", 'c', 13, "xyzw"}, {"c[2].xy", 'c', 2, "xy"}, {"c22", 'c', 22, "xyzw"},
                 {"cb1[12].z", 'c', (1 << 16) | 12, "z"}};
    for (const auto& c : cases)
    {
        const ProgramOperand operand(c.text);
        EXPECT_EQ(c.letter, operand.letter) << c.text;
        EXPECT_EQ(c.index, operand.index) << c.text;
        EXPECT_STREQ(c.components, operand.components) << c.text;
    }
}
