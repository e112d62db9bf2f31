// The Direct3D 11 programs of the built-in "Diffuse" shader's forward and deferred passes (a pass without a
// program for the device leaves the whole subshader to the vertex-lit one) and of VertexLit's point-light
// shadow caster: DXBC containers in letter form in the .shader files, kept equal to what the builder makes
// of the programs below (each computes what the file's GLSL program of its variant computes) and accepted
// by vkd3d-compiler. Buffer 1 is "ZeltaPerDraw": glstate_matrix_mvp at 0, _Object2World at 12,
// _World2Object at 16.
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderFileProgramsD3D11.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace d3d11programs;

const char* const kDiffuseShaderFile = "Resources/Normal-Diffuse.shader";
const char* const kVertexLitShaderFile = "Resources/Normal-VertexLit.shader";

// Both forward passes: position, normal and UV in; UV (scaled and offset by c0 _MainTex_ST) and the world
// normal out. Ahead of the position: for the base pass with the screen's shadow the clip-space position
// (the pixel's place in the collected shadow), for the add pass the vector towards the light
// (c1 _WorldSpaceLightPos0; a point light's is its position, w 1) and the light coordinate (the world
// position through c6..c9 _LightMatrix0); with a spot light's depth map, also the position in the map
// (through c10..c13 _World2Shadow).
enum class ForwardPass
{
    kBase,
    kBaseScreenShadow,
    kAdd,
    kAddDepthShadow,
};

std::string BuildForwardVertexProgram(ForwardPass pass)
{
    const bool depthShadow = pass == ForwardPass::kAddDepthShadow;
    const bool add = pass == ForwardPass::kAdd || depthShadow;
    const bool extra = pass != ForwardPass::kBase;
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, depthShadow ? 14 : add ? 10 : 1);
    b.DeclareConstantBuffer(1, 20);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("NORMAL", 0, 1, 3);
    b.DeclareInput("TEXCOORD", 0, 2, 2);
    b.DeclareOutput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("TEXCOORD", 1, 1, 3);
    if (extra)
        b.DeclareOutput("TEXCOORD", 2, 2, add ? 3 : 4);
    if (add)
        b.DeclareOutput("TEXCOORD", 3, 3, 4);
    if (depthShadow)
        b.DeclareOutput("TEXCOORD", 4, 4, 4);
    const int position = depthShadow ? 5 : add ? 4 : extra ? 3 : 2;
    b.DeclareOutput("SV_POSITION", 0, position, 4);
    TransformPosition(w, "v0", "r0");
    w.Op(kDXBCOpMad, "o0.xy", {"v2.xyxx", "c0.xyxx", "c0.zwzz"});
    WorldNormal(w, "v1", "r1", "o1");
    if (pass == ForwardPass::kBaseScreenShadow)
        w.Op(kDXBCOpMov, "o2", {"r0"});
    if (add)
    {
        TransformPoint(w, "cb1", 12, "v0", "r2");
        w.Op(kDXBCOpMad, "o2.xyz", {"-r2.xyzx", "c1.wwww", "c1.xyzx"});
        TransformPoint(w, "cb0", 6, "r2", "r3");
        w.Op(kDXBCOpMov, "o3", {"r3"});
    }
    if (depthShadow)
    {
        TransformPoint(w, "cb0", 10, "r2", "r3");
        w.Op(kDXBCOpMov, "o4", {"r3"});
    }
    w.WritePosition(position, 0);
    return w.Finish();
}

// The base pass: the texture times c1 _Color, lit by the object's spherical harmonics along the normal
// (c4..c10 zelta_SHAr/g/b, zelta_SHBr/g/b, zelta_SHC) and the directional light (c2 _LightColor0,
// c3 _WorldSpaceLightPos0), whose term the collected shadow (texture 1, read at the pixel's screen
// position, c11 _ProjectionParams) scales. Texture 0:
// _MainTex. The alpha is the texture's times the colour's.
std::string BuildBasePixelProgram(bool screenShadow)
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, screenShadow ? 12 : 11);
    b.DeclareTexture(0, kDXBCTexture2D);
    if (screenShadow)
        b.DeclareTexture(1, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareInput("TEXCOORD", 1, 1, 3);
    if (screenShadow)
        b.DeclareInput("TEXCOORD", 2, 2, 4);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r0", "v0.xyxx", 0);
    w.Op(kDXBCOpMul, "r0", {"r0", "c1"});
    // The harmonics: linear and constant terms on (n, 1), quadratic ones on n.xyzz * n.yzzx, and
    // zelta_SHC times (x * x - y * y).
    Normalize(w, "r1", "v1", "r1.w");
    w.Op(kDXBCOpMov, "r1.w", {Literal(1.0f)});
    w.Op(kDXBCOpDp4, "r2.x", {"c4", "r1"});
    w.Op(kDXBCOpDp4, "r2.y", {"c5", "r1"});
    w.Op(kDXBCOpDp4, "r2.z", {"c6", "r1"});
    w.Op(kDXBCOpMul, "r3", {"r1.xyzz", "r1.yzzx"});
    w.Op(kDXBCOpDp4, "r4.x", {"c7", "r3"});
    w.Op(kDXBCOpDp4, "r4.y", {"c8", "r3"});
    w.Op(kDXBCOpDp4, "r4.z", {"c9", "r3"});
    w.Op(kDXBCOpAdd, "r2.xyz", {"r2.xyzx", "r4.xyzx"});
    w.Op(kDXBCOpMul, "r4.x", {"r1.xxxx", "r1.xxxx"});
    w.Op(kDXBCOpMad, "r4.x", {"r1.yyyy", "-r1.yyyy", "r4.xxxx"});
    w.Op(kDXBCOpMad, "r2.xyz", {"c10.xyzx", "r4.xxxx", "r2.xyzx"});
    // max(0, dot(normal, normalize(light direction))) [* shadow] * 2.
    Normalize(w, "r3", "c3", "r3.w");
    w.Op(kDXBCOpDp3, "r3.x", {"r1.xyzx", "r3.xyzx"});
    w.Op(kDXBCOpMax, "r3.x", {"r3.xxxx", Literal(0.0f)});
    if (screenShadow)
    {
        SampleAtScreenPosition(w, "r4", "v2", "c11", 1);
        w.Op(kDXBCOpMul, "r3.x", {"r3.xxxx", "r4.xxxx"});
    }
    w.Op(kDXBCOpAdd, "r3.x", {"r3.xxxx", "r3.xxxx"});
    w.Op(kDXBCOpMad, "r2.xyz", {"c2.xyzx", "r3.xxxx", "r2.xyzx"});
    w.Op(kDXBCOpMul, "o0.xyz", {"r0.xyzx", "r2.xyzx"});
    w.Op(kDXBCOpMov, "o0.w", {"r0.wwww"});
    return w.Finish();
}

// The add pass: the texture times c2 _Color and c3 _LightColor0, by the diffuse term and the light's
// attenuation, added with alpha 0. Texture 0: _MainTex. The attenuation by the kind of light, from the
// light coordinate (v3, through _LightMatrix0): a point light's lookup (texture 1) at its squared length;
// a spot light's cookie (texture 1) at its projection, only ahead of the light, times the lookup
// (texture 2); a point light's cookie cube (texture 1) towards it times the lookup (texture 2); a
// directional light's cookie (texture 1) at its xy; 1 for a directional light without one. With a point
// light's cube shadow (texture 2): the nearest caster's distance over the range, read towards this point
// and decoded from its four 8-bit channels, against this point's own (its distance times
// c4.w _LightPositionRange); a caster nearer by more than 3 % leaves c5.x _LightShadowData of the light.
// With a spot light's depth map (texture 3, compared by its sampler): the map position (v4) divided by its
// w, compared once or (soft) at the four offsets c14..c17 _ShadowOffsets0..3; the share found behind a
// caster leaves c5.x.
enum class AddLight
{
    kPoint,
    kPointCubeShadow,
    kSpot,
    kPointCookie,
    kDirectional,
    kDirectionalCookie,
    kSpotDepthShadow,
    kSpotSoftDepthShadow,
};

// r1.x *= the attenuation lookup (the texture unit) at t, the light coordinate's squared length (the
// squared distance over the squared range), read between its first and last texel centres, and 0 at or
// past the range. The device stores the lookup as a 16-bit single-channel texture: its value is in red,
// and alpha reads 1.
void MultiplyByAttenuationLookup(ProgramWriter& w, int unit)
{
    w.Op(kDXBCOpDp3, "r4.x", {"v3.xyzx", "v3.xyzx"});
    w.Compare(kDXBCOpLt, "r5.x", "r4.xxxx", Literal(1.0f));
    w.Op(kDXBCOpMad, "r4.x", {"r4.xxxx", Literal(1023.0f / 1024.0f), Literal(0.5f / 1024.0f)});
    w.Op(kDXBCOpMov, "r4.y", {Literal(0.5f)});
    w.Sample("r4", "r4.xyxx", unit);
    w.Op(kDXBCOpMul, "r4.x", {"r4.xxxx", "r5.xxxx"});
    w.Op(kDXBCOpMul, "r1.x", {"r1.xxxx", "r4.xxxx"});
}

std::string BuildAddPixelProgram(AddLight light)
{
    const bool cubeShadow = light == AddLight::kPointCubeShadow;
    const bool softDepthShadow = light == AddLight::kSpotSoftDepthShadow;
    const bool depthShadow = light == AddLight::kSpotDepthShadow || softDepthShadow;
    const bool spot = light == AddLight::kSpot || depthShadow;
    const bool lookupOnUnit2 = spot || light == AddLight::kPointCookie;
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, softDepthShadow ? 18 : cubeShadow || depthShadow ? 6 : 4);
    b.DeclareTexture(0, kDXBCTexture2D);
    if (light != AddLight::kDirectional)
        b.DeclareTexture(1, light == AddLight::kPointCookie ? kDXBCTextureCube : kDXBCTexture2D);
    if (lookupOnUnit2 || cubeShadow)
        b.DeclareTexture(2, cubeShadow ? kDXBCTextureCube : kDXBCTexture2D);
    if (depthShadow)
        b.DeclareTexture(3, kDXBCTexture2D, true);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareInput("TEXCOORD", 1, 1, 3);
    b.DeclareInput("TEXCOORD", 2, 2, 3);
    b.DeclareInput("TEXCOORD", 3, 3, 4);
    if (depthShadow)
        b.DeclareInput("TEXCOORD", 4, 4, 4);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r0", "v0.xyxx", 0);
    w.Op(kDXBCOpMul, "r0.xyz", {"r0.xyzx", "c2.xyzx"});
    w.Op(kDXBCOpMov, "r1.x", {Literal(1.0f)});
    switch (light)
    {
    case AddLight::kPoint:
    case AddLight::kPointCubeShadow:
        MultiplyByAttenuationLookup(w, 1);
        break;
    case AddLight::kSpot:
    case AddLight::kSpotDepthShadow:
    case AddLight::kSpotSoftDepthShadow:
        w.Op(kDXBCOpRcp, "r4.x", {"v3.wwww"});
        w.Op(kDXBCOpMad, "r4.xy", {"v3.xyxx", "r4.xxxx", Literal(0.5f)});
        w.Sample("r4", "r4.xyxx", 1);
        w.Compare(kDXBCOpLt, "r5.x", Literal(0.0f), "v3.zzzz");
        w.Op(kDXBCOpMul, "r1.x", {"r4.wwww", "r5.xxxx"});
        MultiplyByAttenuationLookup(w, 2);
        break;
    case AddLight::kPointCookie:
        w.Sample("r4", "v3.xyzx", 1);
        w.Op(kDXBCOpMov, "r1.x", {"r4.wwww"});
        MultiplyByAttenuationLookup(w, 2);
        break;
    case AddLight::kDirectionalCookie:
        w.Sample("r4", "v3.xyxx", 1);
        w.Op(kDXBCOpMov, "r1.x", {"r4.wwww"});
        break;
    case AddLight::kDirectional:
        break;
    }
    Normalize(w, "r2", "v1", "r2.w");
    Normalize(w, "r3", "v2", "r3.w");
    w.Op(kDXBCOpDp3, "r1.y", {"r2.xyzx", "r3.xyzx"});
    w.Op(kDXBCOpMax, "r1.y", {"r1.yyyy", Literal(0.0f)});
    w.Op(kDXBCOpMul, "r1.y", {"r1.yyyy", "r1.xxxx"});
    if (cubeShadow)
    {
        w.Op(kDXBCOpMov, "r4.xyz", {"-v2.xyzx"});
        w.Sample("r4", "r4.xyzx", 2);
        w.Op(kDXBCOpDp4, "r4.x", {"r4", Literal(1.0f, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f)});
        w.Op(kDXBCOpDp3, "r5.x", {"v2.xyzx", "v2.xyzx"});
        w.Op(kDXBCOpRsq, "r5.x", {"r5.xxxx"});
        w.Op(kDXBCOpRcp, "r5.x", {"r5.xxxx"});
        w.Op(kDXBCOpMul, "r5.x", {"r5.xxxx", "c4.wwww"});
        w.Op(kDXBCOpMul, "r5.x", {"r5.xxxx", Literal(0.97f)});
        w.Compare(kDXBCOpLt, "r5.x", "r4.xxxx", "r5.xxxx");
        // 1 + shadowed * (strength - 1).
        w.Op(kDXBCOpAdd, "r5.y", {"c5.xxxx", Literal(-1.0f)});
        w.Op(kDXBCOpMad, "r5.x", {"r5.xxxx", "r5.yyyy", Literal(1.0f)});
        w.Op(kDXBCOpMul, "r1.y", {"r1.yyyy", "r5.xxxx"});
    }
    if (depthShadow)
    {
        w.Op(kDXBCOpRcp, "r5.w", {"v4.wwww"});
        w.Op(kDXBCOpMul, "r5.xyz", {"v4.xyzx", "r5.wwww"});
        if (softDepthShadow)
        {
            w.Op(kDXBCOpMov, "r6.y", {Literal(0.0f)});
            for (const char* offset : {"c14.xyxx", "c15.xyxx", "c16.xyxx", "c17.xyxx"})
            {
                w.Op(kDXBCOpAdd, "r7.xy", {"r5.xyxx", offset});
                w.SampleCompare("r6", "r7.xyxx", 3, "r5.zzzz");
                w.Op(kDXBCOpMad, "r6.y", {"r6.xxxx", Literal(0.25f), "r6.yyyy"});
            }
        }
        else
        {
            w.SampleCompare("r6", "r5.xyxx", 3, "r5.zzzz");
            w.Op(kDXBCOpMov, "r6.y", {"r6.xxxx"});
        }
        // strength + lit * (1 - strength).
        w.Op(kDXBCOpAdd, "r6.z", {"-c5.xxxx", Literal(1.0f)});
        w.Op(kDXBCOpMad, "r6.x", {"r6.yyyy", "r6.zzzz", "c5.xxxx"});
        w.Op(kDXBCOpMul, "r1.y", {"r1.yyyy", "r6.xxxx"});
    }
    w.Op(kDXBCOpAdd, "r1.y", {"r1.yyyy", "r1.yyyy"});
    w.Op(kDXBCOpMul, "r0.xyz", {"r0.xyzx", "c3.xyzx"});
    w.Op(kDXBCOpMul, "o0.xyz", {"r0.xyzx", "r1.yyyy"});
    w.Op(kDXBCOpMov, "o0.w", {Literal(0.0f)});
    return w.Finish();
}

// The deferred path's first pass: the world normal (buffer 1 only). Output: the normal, the position.
std::string BuildPrePassNormalVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(1, 20);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("NORMAL", 0, 1, 3);
    b.DeclareOutput("TEXCOORD", 0, 0, 3);
    b.DeclareOutput("SV_POSITION", 0, 1, 4);
    TransformPosition(w, "v0", "r0");
    WorldNormal(w, "v1", "r1", "o0");
    w.WritePosition(1, 0);
    return w.Finish();
}

// The normal into 0..1 for the light pass; no specular power.
std::string BuildPrePassNormalPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareInput("TEXCOORD", 0, 0, 3);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    Normalize(w, "r0", "v0", "r0.w");
    w.Op(kDXBCOpMad, "o0.xyz", {"r0.xyzx", Literal(0.5f), Literal(0.5f)});
    w.Op(kDXBCOpMov, "o0.w", {Literal(0.0f)});
    return w.Finish();
}

// The deferred path's material pass: UV (c0 _MainTex_ST) and the clip-space position out.
std::string BuildPrePassFinalVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 1);
    b.DeclareConstantBuffer(1, 4);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareInput("TEXCOORD", 0, 1, 2);
    b.DeclareOutput("TEXCOORD", 0, 0, 2);
    b.DeclareOutput("TEXCOORD", 1, 1, 4);
    b.DeclareOutput("SV_POSITION", 0, 2, 4);
    TransformPosition(w, "v0", "r0");
    w.Op(kDXBCOpMad, "o0.xy", {"v1.xyxx", "c0.xyxx", "c0.zwzz"});
    w.Op(kDXBCOpMov, "o1", {"r0"});
    w.WritePosition(2, 0);
    return w.Finish();
}

// The texture times c1 _Color over the light buffer (texture 1, read at the pixel's screen position, c5
// _ProjectionParams) and the ambient light (the constant terms of c2..c4 zelta_SHAr/g/b). Without HDR the
// buffer holds 2^-light.
std::string BuildPrePassFinalPixelProgram(bool hdr)
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 6);
    b.DeclareTexture(0, kDXBCTexture2D);
    b.DeclareTexture(1, kDXBCTexture2D);
    b.DeclareInput("TEXCOORD", 0, 0, 2);
    b.DeclareInput("TEXCOORD", 1, 1, 4);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    w.Sample("r0", "v0.xyxx", 0);
    w.Op(kDXBCOpMul, "r0", {"r0", "c1"});
    SampleAtScreenPosition(w, "r1", "v1", "c5", 1);
    if (!hdr)
    {
        // Level 9's log takes one component at a time.
        w.Op(kDXBCOpLog, "r2.x", {"r1.xxxx"});
        w.Op(kDXBCOpLog, "r2.y", {"r1.yyyy"});
        w.Op(kDXBCOpLog, "r2.z", {"r1.zzzz"});
    }
    w.Op(kDXBCOpMov, "r3.x", {"c2.wwww"});
    w.Op(kDXBCOpMov, "r3.y", {"c3.wwww"});
    w.Op(kDXBCOpMov, "r3.z", {"c4.wwww"});
    w.Op(kDXBCOpAdd, "r3.xyz", {"r3.xyzx", hdr ? "r1.xyzx" : "-r2.xyzx"});
    w.Op(kDXBCOpMul, "o0.xyz", {"r0.xyzx", "r3.xyzx"});
    w.Op(kDXBCOpMov, "o0.w", {"r0.wwww"});
    return w.Finish();
}

// VertexLit's point-light caster ("SHADOWS_CUBE"): the position, and the vector from the light
// (c0 _LightPositionRange) to the vertex in world space.
std::string BuildCubeCasterVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 1);
    b.DeclareConstantBuffer(1, 16);
    b.DeclareInput("POSITION", 0, 0, 4);
    b.DeclareOutput("TEXCOORD", 0, 0, 3);
    b.DeclareOutput("SV_POSITION", 0, 1, 4);
    TransformPosition(w, "v0", "r0");
    TransformPoint(w, "cb1", 12, "v0", "r1");
    w.Op(kDXBCOpAdd, "o0.xyz", {"r1.xyzx", "-c0.xyzx"});
    w.WritePosition(1, 0);
    return w.Finish();
}

// Its distance from the light, as the point light's shadow map holds it.
std::string BuildCubeCasterPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    DXBCBuilder& b = w.Builder();
    b.DeclareConstantBuffer(0, 1);
    b.DeclareInput("TEXCOORD", 0, 0, 3);
    b.DeclareOutput("SV_Target", 0, 0, 4);
    WriteCubeShadowDistance(w);
    return w.Finish();
}
} // namespace

// The nth "d3d11 " subprogram counts from the first block of the program's type through the rest of the
// file, the other type's blocks included: the base pass's come first (no shadow, then the screen's shadow),
// the add pass's after them (point, point with its cube shadow, spot, point cookie, directional,
// directional cookie, spot with its depth map, soft), then the deferred passes' (the material pass's
// without HDR, then with it).
TEST(DiffuseShaderD3D11Tests, ProgramTextsAreTheBuildersContainers)
{
    ExpectProgramTexts({
        {kDiffuseShaderFile, "vp", 0, "vs_4_0", [] { return BuildForwardVertexProgram(ForwardPass::kBase); }},
        {kDiffuseShaderFile, "vp", 1, "vs_4_0",
         [] { return BuildForwardVertexProgram(ForwardPass::kBaseScreenShadow); }},
        {kDiffuseShaderFile, "fp", 0, "ps_4_0", [] { return BuildBasePixelProgram(false); }},
        {kDiffuseShaderFile, "fp", 1, "ps_4_0", [] { return BuildBasePixelProgram(true); }},
        {kDiffuseShaderFile, "vp", 4, "vs_4_0", [] { return BuildForwardVertexProgram(ForwardPass::kAdd); }},
        {kDiffuseShaderFile, "vp", 5, "vs_4_0", [] { return BuildForwardVertexProgram(ForwardPass::kAdd); }},
        {kDiffuseShaderFile, "vp", 6, "vs_4_0", [] { return BuildForwardVertexProgram(ForwardPass::kAdd); }},
        {kDiffuseShaderFile, "vp", 7, "vs_4_0", [] { return BuildForwardVertexProgram(ForwardPass::kAdd); }},
        {kDiffuseShaderFile, "vp", 8, "vs_4_0", [] { return BuildForwardVertexProgram(ForwardPass::kAdd); }},
        {kDiffuseShaderFile, "vp", 9, "vs_4_0", [] { return BuildForwardVertexProgram(ForwardPass::kAdd); }},
        {kDiffuseShaderFile, "vp", 10, "vs_4_0",
         [] { return BuildForwardVertexProgram(ForwardPass::kAddDepthShadow); }},
        {kDiffuseShaderFile, "vp", 11, "vs_4_0",
         [] { return BuildForwardVertexProgram(ForwardPass::kAddDepthShadow); }},
        {kDiffuseShaderFile, "fp", 10, "ps_4_0", [] { return BuildAddPixelProgram(AddLight::kPoint); }},
        {kDiffuseShaderFile, "fp", 11, "ps_4_0",
         [] { return BuildAddPixelProgram(AddLight::kPointCubeShadow); }},
        {kDiffuseShaderFile, "fp", 12, "ps_4_0", [] { return BuildAddPixelProgram(AddLight::kSpot); }},
        {kDiffuseShaderFile, "fp", 13, "ps_4_0", [] { return BuildAddPixelProgram(AddLight::kPointCookie); }},
        {kDiffuseShaderFile, "fp", 14, "ps_4_0", [] { return BuildAddPixelProgram(AddLight::kDirectional); }},
        {kDiffuseShaderFile, "fp", 15, "ps_4_0",
         [] { return BuildAddPixelProgram(AddLight::kDirectionalCookie); }},
        {kDiffuseShaderFile, "fp", 16, "ps_4_0",
         [] { return BuildAddPixelProgram(AddLight::kSpotDepthShadow); }},
        {kDiffuseShaderFile, "fp", 17, "ps_4_0",
         [] { return BuildAddPixelProgram(AddLight::kSpotSoftDepthShadow); }},
        {kDiffuseShaderFile, "vp", 20, "vs_4_0", BuildPrePassNormalVertexProgram},
        {kDiffuseShaderFile, "fp", 19, "ps_4_0", BuildPrePassNormalPixelProgram},
        {kDiffuseShaderFile, "vp", 22, "vs_4_0", BuildPrePassFinalVertexProgram},
        {kDiffuseShaderFile, "vp", 23, "vs_4_0", BuildPrePassFinalVertexProgram},
        {kDiffuseShaderFile, "fp", 22, "ps_4_0", [] { return BuildPrePassFinalPixelProgram(false); }},
        {kDiffuseShaderFile, "fp", 23, "ps_4_0", [] { return BuildPrePassFinalPixelProgram(true); }},
        {kVertexLitShaderFile, "vp", 1, "vs_4_0", BuildCubeCasterVertexProgram},
        {kVertexLitShaderFile, "fp", 1, "ps_4_0", BuildCubeCasterPixelProgram},
    });
}

TEST(DiffuseShaderD3D11Tests, APassesProgramsAgreeOnTheBuffersTheyShare)
{
    ExpectPassesAgreeOnTheBuffersTheyShare({{kDiffuseShaderFile, 0},
                                            {kDiffuseShaderFile, 1},
                                            {kDiffuseShaderFile, 4, 10},
                                            {kDiffuseShaderFile, 5, 11},
                                            {kDiffuseShaderFile, 6, 12},
                                            {kDiffuseShaderFile, 7, 13},
                                            {kDiffuseShaderFile, 8, 14},
                                            {kDiffuseShaderFile, 9, 15},
                                            {kDiffuseShaderFile, 10, 16},
                                            {kDiffuseShaderFile, 11, 17},
                                            {kDiffuseShaderFile, 22},
                                            {kDiffuseShaderFile, 23}});
}
