// The Direct3D 11 programs of the terrain's detail shaders (grass and detail meshes): DXBC containers in
// letter form in the .shader files, kept equal to what the builder makes of the programs below (each
// computes what the file's GLSL program computes) and accepted by vkd3d-compiler. The three shaders share
// one "$Globals" layout of 176 bytes: the vertex program's c0 _WaveAndDistance, c1 _WavingTint,
// c2 _CameraPosition, c3 _CameraRight, c4 _CameraUp, then the pixel program's c5 _LightColor0, c6.x
// _Cutoff, c7 _WorldSpaceLightPos0, c8..c10 zelta_SHAr/g/b.
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderFileProgramsD3D11.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace d3d11programs;

enum class DetailKind
{
    kWaving,    // the mesh's own normal
    kVertexLit, // the normal normalized
    kBillboard, // each vertex spread along the camera's right and up by its tangent's x and y
};

const char* const kVertexLitFile = "Resources/TerrainShaders/Details/Vertexlit.shader";
const char* const kWavingFile = "Resources/TerrainShaders/Details/WavingDoublePass.shader";
const char* const kBillboardFile = "Resources/TerrainShaders/Details/BillboardWavingDoublePass.shader";

// Inputs: position, normal, colour (alpha: 0 at the foot, 1 at the top), UV and for billboards the tangent.
// Outputs: UV, the waved and tinted colour with the distance fade in alpha, the normal, the position.
std::string BuildDetailVertexProgram(DetailKind kind)
{
    const bool billboard = kind == DetailKind::kBillboard;
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, billboard ? 5 : 3);
    b.DeclareConstantBuffer(1, 4);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("NORMAL", 0, 1, 3);
    b.DeclareInput("COLOR", 0, 2, 4);
    b.DeclareInput("TEXCOORD", 0, 3, 2);
    if (billboard)
        b.DeclareInput("TANGENT", 0, 4, 4);
    b.DeclareOutput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("COLOR", 0, 1, 4);
    b.DeclareOutput("TEXCOORD", 1, 2, 3);
    b.DeclareOutput("SV_POSITION", 0, 3, 4);
    if (billboard)
    {
        w.Op(kDXBCOpMad, "r0.xyz", {"c3.xyzx", "v4.xxxx", "v0.xyzx"});
        w.Op(kDXBCOpMad, "r0.xyz", {"c4.xyzx", "v4.yyyy", "r0.xyzx"});
    }
    else
        w.Op(kDXBCOpMov, "r0.xyz", {"v0.xyzx"});
    // The wave's phase: time * 125.7 + dot(position.xz, (1, 0.7)) * (1 + speed * 5).
    w.Op(kDXBCOpMad, "r1.x", {"r0.zzzz", Literal(0.7f), "r0.xxxx"});
    w.Op(kDXBCOpMad, "r1.y", {"c0.yyyy", Literal(5.0f), Literal(1.0f)});
    w.Op(kDXBCOpMul, "r1.x", {"r1.xxxx", "r1.yyyy"});
    w.Op(kDXBCOpMad, "r1.x", {"c0.xxxx", Literal(125.7f), "r1.xxxx"});
    w.Sine("r1.x", "r1.xxxx", "r2");
    // Swayed by wave * strength * 0.05 * colour alpha in x, half that in z.
    w.Op(kDXBCOpMul, "r1.y", {"r1.xxxx", "c0.zzzz"});
    w.Op(kDXBCOpMul, "r1.y", {"r1.yyyy", Literal(0.05f)});
    w.Op(kDXBCOpMul, "r1.y", {"r1.yyyy", "v2.wwww"});
    w.Op(kDXBCOpAdd, "r0.x", {"r0.xxxx", "r1.yyyy"});
    w.Op(kDXBCOpMad, "r0.z", {"r1.yyyy", Literal(0.5f), "r0.zzzz"});
    // Tinted towards colour * tint * 2 as the wave passes, by (wave / 2 + 1 / 2) * tint alpha * colour alpha.
    w.Op(kDXBCOpMad, "r1.z", {"r1.xxxx", Literal(0.5f), Literal(0.5f)});
    w.Op(kDXBCOpMul, "r1.z", {"r1.zzzz", "c1.wwww"});
    w.Op(kDXBCOpMul, "r1.z", {"r1.zzzz", "v2.wwww"});
    w.Op(kDXBCOpMul, "r2.xyz", {"v2.xyzx", "c1.xyzx"});
    w.Op(kDXBCOpMad, "r2.xyz", {"r2.xyzx", Literal(2.0f), "-v2.xyzx"});
    w.Op(kDXBCOpMad, "o1.xyz", {"r2.xyzx", "r1.zzzz", "v2.xyzx"});
    // Faded out towards the view distance: clamp(2 * (1 - squared distance * camera w), 0, 1).
    w.Op(kDXBCOpAdd, "r2.xyz", {"r0.xyzx", "-c2.xyzx"});
    w.Op(kDXBCOpDp3, "r2.x", {"r2.xyzx", "r2.xyzx"});
    w.Op(kDXBCOpMad, "r2.x", {"-r2.xxxx", "c2.wwww", Literal(1.0f)});
    w.Op(kDXBCOpAdd, "r2.x", {"r2.xxxx", "r2.xxxx"});
    w.Op(kDXBCOpMax, "r2.x", {"r2.xxxx", Literal(0.0f)});
    w.Op(kDXBCOpMin, "o1.w", {"r2.xxxx", Literal(1.0f)});
    TransformPosition(w, "r0", "r3");
    w.Op(kDXBCOpMov, "o0.xy", {"v3.xyxx"});
    if (kind == DetailKind::kVertexLit)
        Normalize(w, "o2", "v1", "r1.w");
    else
        w.Op(kDXBCOpMov, "o2.xyz", {"v1.xyzx"});
    w.WritePosition(3, 3);
    return w.Finish();
}

// All three shaders: the atlas's colour cut out where its alpha times the fade is below _Cutoff, times the
// vertex colour, lit by the directional light on the normal and the ambient; opaque. Texture 0: _MainTex.
std::string BuildDetailPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 11);
    b.DeclareTexture(0, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareInput("COLOR", 0, 1, 4);
    b.DeclareInput("TEXCOORD", 1, 2, 3);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r0", "v0.xyxx", 0);
    w.Op(kDXBCOpMul, "r1.x", {"r0.wwww", "v1.wwww"});
    w.DiscardWhereLess("r1.xxxx", "c6.xxxx", "r1");
    // max(0, dot(normalize(normal), normalize(light direction))) * 2.
    Normalize(w, "r2", "v2", "r2.w");
    Normalize(w, "r3", "c7", "r3.w");
    w.Op(kDXBCOpDp3, "r2.x", {"r2.xyzx", "r3.xyzx"});
    w.Op(kDXBCOpMax, "r2.x", {"r2.xxxx", Literal(0.0f)});
    w.Op(kDXBCOpAdd, "r2.x", {"r2.xxxx", "r2.xxxx"});
    w.Op(kDXBCOpMov, "r3.x", {"c8.wwww"});
    w.Op(kDXBCOpMov, "r3.y", {"c9.wwww"});
    w.Op(kDXBCOpMov, "r3.z", {"c10.wwww"});
    w.Op(kDXBCOpMad, "r3.xyz", {"c5.xyzx", "r2.xxxx", "r3.xyzx"});
    w.Op(kDXBCOpMul, "r0.xyz", {"r0.xyzx", "v1.xyzx"});
    w.Op(kDXBCOpMul, "o0.xyz", {"r0.xyzx", "r3.xyzx"});
    w.Op(kDXBCOpMov, "o0.w", {Literal(1.0f)});
    return w.Finish();
}
} // namespace

TEST(TerrainDetailShadersD3D11Tests, ProgramTextsAreTheBuildersContainers)
{
    std::vector<ProgramCase> cases;
    for (const auto& shader :
         {std::pair{kWavingFile, DetailKind::kWaving}, std::pair{kVertexLitFile, DetailKind::kVertexLit},
          std::pair{kBillboardFile, DetailKind::kBillboard}})
    {
        const DetailKind kind = shader.second;
        cases.push_back({shader.first, "vp", 0, "vs_4_0", [kind] { return BuildDetailVertexProgram(kind); }});
        cases.push_back({shader.first, "fp", 0, "ps_4_0", BuildDetailPixelProgram});
    }
    ExpectProgramTexts(cases);
}

TEST(TerrainDetailShadersD3D11Tests, APassesProgramsAgreeOnTheBuffersTheyShare)
{
    ExpectPassesAgreeOnTheBuffersTheyShare({{kWavingFile, 0}, {kVertexLitFile, 0}, {kBillboardFile, 0}});
}
