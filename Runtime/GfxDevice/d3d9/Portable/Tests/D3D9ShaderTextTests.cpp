/*
 * Checks the scans and fog patches of shader assembly text by comparing results with whole
 * expected strings, so a change of one space or line end in the generated code fails.
 * CountConstantRegisters finds the first constant register that is free. PatchPixelShaderFog is
 * told which two registers hold the fog colour and the fog parameters, and
 * ComputeD3D9PixelFogConstants works out their values. PatchVertexShaderFog writes the depth to
 * output 9, which the patched pixel program reads as input 9. Both patches edit the string in
 * place and report by their return value whether the program can be used with fog.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderFog.h"
#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// A vertex program as the shader compiler writes it, and a pixel program that reads a texture.
const char* const kVertexProgram = "vs_3_0\n"
                                   "dcl_position v0\n"
                                   "dcl_position o0\n"
                                   "dcl_texcoord0 o1.xy\n"
                                   "dp4 o0.x, v0, c0\n"
                                   "dp4 o0.y, v0, c1\n"
                                   "dp4 o0.z, v0, c2\n"
                                   "dp4 o0.w, v0, c3\n"
                                   "mov o1.xy, v0\n";
// Its one write to oC0 is the last line, and no input above v0 is declared, so the pixel patch can
// redirect the write to r30 and take v9 for fog.
const char* const kPixelProgram = "ps_3_0\n"
                                  "dcl_texcoord0 v0.xy\n"
                                  "dcl_2d s0\n"
                                  "texld r0, v0, s0\n"
                                  "mul oC0, r0, c0\n";
} // namespace

TEST(D3D9ShaderText, ShaderModelAndRefusalByVersionLineAndLevel)
{
    // A 3.0 text at level 20 is refused in both kinds and still counts as shader model 3, but the
    // reported model differs: 2 for a vertex program, 3 for a pixel program. Text that matches no
    // known version line falls back to model 2.
    const struct
    {
        const char* text;
        bool vertex;
        int level, model;
        bool sm3, refused;
    } kCases[] = {
        {"vs_1_1\nmov oPos, v0", true, 30, 1, false, false},
        {"vs_2_0\n", true, 30, 2, false, false},
        {"vs_3_0\n", true, 30, 3, true, false},
        {"vs_3_0\n", true, 20, 2, true, true}, // refused without a message
        {"vs_3", true, 30, 2, false, false},   // shorter than a version
        {"ps_2_0\n", false, 20, 2, false, false},
        {"ps_3_0\n", false, 30, 3, true, false},
        {"ps_3_0\n", false, 20, 3, true, true},
        {"vs_3_0\n", false, 30, 2, false, false}, // a pixel program is not vertex text
        {"", true, 30, 2, false, false},
    };
    for (const auto& c : kCases)
    {
        const D3D9ShaderTextKind kind = ClassifyD3D9ShaderText(c.text, c.vertex, c.level);
        EXPECT_EQ(c.model, kind.shaderModel) << c.text << " level " << c.level;
        EXPECT_EQ(c.sm3, kind.isShaderModel3) << c.text;
        EXPECT_EQ(c.refused, kind.refused) << c.text << " level " << c.level;
    }
}

TEST(D3D9ShaderText, FirstFreeConstantRegisterCoversParametersBuiltinsAndDefs)
{
    // Registers 0 to 5 from parameters and "def c7": fog goes to c8 (colour) and c9 (parameters).
    GpuProgramParameters params;
    // One vector takes one register and the 4x4 matrix takes four, so these fill c0, then c1 to
    // c4, then c5, and the first free one is 6.
    params.AddVectorParam(0, 4, "_Color", -1);
    params.AddMatrixParam(1, "_Object2Light", 4, 4, -1);
    params.AddVectorParam(5, 4, "_Tint", -1);
    EXPECT_EQ(6, CountConstantRegisters(params, ""));
    // The result follows the highest register, not the last def read: the later c2 must not pull
    // it back below c7.
    EXPECT_EQ(8, CountConstantRegisters(params, "ps_3_0\ndef c7, 1, 0, 0, 1\ndef c2, 0, 0, 0, 0\n"));

    // A built-in matrix takes four registers; "defi"/"defb" and a def without a number name none.
    GpuProgramParameters builtins;
    builtins.AddMatrixParam(10, "glstate_matrix_mvp", 4, 4, -1);
    EXPECT_EQ(14, CountConstantRegisters(builtins, "defi i0, 1, 0, 0, 0\ndef cx\ndef c"));
    EXPECT_EQ(0, CountConstantRegisters(GpuProgramParameters(), ""));

    // Numbers no device has saturate instead of overflowing.
    EXPECT_EQ(1000001, CountConstantRegisters(GpuProgramParameters(), "def c99999999999999999999999"));
    // The cap holds for parameter indices as well as for numbers in the text: adding one to
    // 2147483647 would overflow an int. The register is held at 1000000, which makes the next free
    // one 1000001.
    GpuProgramParameters huge;
    huge.AddVectorParam(2147483647, 4, "_Far", -1);
    EXPECT_EQ(1000001, CountConstantRegisters(huge, ""));
}

TEST(D3D9ShaderText, HighestDeclaredRegisterOfALetter)
{
    // The result is the highest number, not the last one: v8 comes before v2 and still wins, and
    // vPos, which has no number, is passed over. -1 means that no numbered register of that letter
    // is declared, which keeps it apart from register 0.
    const struct
    {
        const char* text;
        char letter;
        int highest;
    } kCases[] = {
        {kVertexProgram, 'o', 1},
        {kVertexProgram, 'v', 0},
        {kPixelProgram, 'v', 0},
        {"ps_3_0\ndcl_texcoord7 v8.xy\ndcl vPos.xy\ndcl_color v2", 'v', 8},
        {"vs_3_0\ndcl_fog o12\n", 'o', 12},
        {"dcl_2d s3", 'v', -1},
        {"dcl_texcoord0", 'v', -1}, // ends inside the keyword
        {"dcl_texcoord0   ", 'v', -1},
        {"dcl_texcoord0 v", 'v', -1}, // ends at the letter
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.highest, FindHighestDeclaredRegister(c.text, c.letter)) << c.text;
}

TEST(D3D9ShaderText, AssemblyErrorText)
{
    // The percent sign in the shader name must come out as it went in, so the name must not be
    // treated as a format string. The assembly follows in full, line breaks included.
    EXPECT_EQ(
        "Shader error in 'Custom/50%': D3D shader assembly failed with: (3): error X5587: bad\n"
        "Shader Assembly: vs_3_0\nmov o9, r0.xyzw.z",
        FormatD3DShaderAssemblyError("Custom/50%", "(3): error X5587: bad", "vs_3_0\nmov o9, r0.xyzw.z"));
}

TEST(D3D9ShaderFog, VertexFogCopiesThePositionZWrite)
{
    // The patch declares o9 right after the version line, then repeats the instruction that writes
    // the position's z with o9 as its target. "dp4 o0.z, v0, c2" gains "dp4 o9, v0, c2", while a
    // move of the whole register has to pick the component itself, so "mov o0, r0" gains "mov o9,
    // r0.z". Inserted lines end in LF alone even in CR LF text, and the CR must not get between
    // the source and its ".z".
    const struct
    {
        const char* what;
        std::string text;
        // True means the text may be used, not that it changed: a vs_2_0 program returns true as
        // it was. The patched text is compared only when this is true, so the refused cases leave
        // it empty.
        bool ok;
        std::string patched;
    } kCases[] = {
        {"z written alone", kVertexProgram, true,
         "vs_3_0\ndcl_fog o9\ndcl_position v0\ndcl_position o0\ndcl_texcoord0 o1.xy\ndp4 o0.x, v0, c0\n"
         "dp4 o0.y, v0, c1\ndp4 o0.z, v0, c2\ndp4 o9, v0, c2\ndp4 o0.w, v0, c3\nmov o1.xy, v0\n"},
        {"whole-register move", "vs_3_0\ndcl_position o0\nmov o0, r0\n", true,
         "vs_3_0\ndcl_fog o9\ndcl_position o0\nmov o0, r0\nmov o9, r0.z\n"},
        // A swizzled source gets a second swizzle, which the assembler refuses: that mode draws fog-less.
        {"swizzled move", "vs_3_0\ndcl_position o0\nmov o0, r0.xyzw\n", true,
         "vs_3_0\ndcl_fog o9\ndcl_position o0\nmov o0, r0.xyzw\nmov o9, r0.xyzw.z\n"},
        {"last line without its end", "vs_3_0\nmov o0, r0", true,
         "vs_3_0\ndcl_fog o9\nmov o0, r0\nmov o9, r0.z\n"},
        {"CR LF lines", "vs_3_0\r\nmov o0, r0\r\nmov o1, v1\r\n", true,
         "vs_3_0\r\ndcl_fog o9\nmov o0, r0\r\nmov o9, r0.z\nmov o1, v1\r\n"},
        {"other models untouched", "vs_2_0\ndp4 oPos.z, v0, c2\n", true, "vs_2_0\ndp4 oPos.z, v0, c2\n"},
        {"output 9 declared", "vs_3_0\ndcl_texcoord3 o9.x\nmov o0, r0\n", false, ""},
        {"no position write", "vs_3_0\ndcl_position o0\nmov o1, r0\n", false, ""},
        {"version line only", "vs_3_0\n", false, ""},
        {"no line after the first", "vs_3_0 mov o0, r0", false, ""},
    };
    for (const auto& c : kCases)
    {
        std::string text = c.text;
        EXPECT_EQ(c.ok, PatchVertexShaderFog(text)) << c.what;
        if (c.ok)
        {
            EXPECT_EQ(c.patched, text) << c.what;
        }
    }
}

TEST(D3D9ShaderFog, PixelFogBlendsTheColourByMode)
{
    // Common to all modes: the v9 declaration follows the version line, and the colour goes to r30
    // instead of oC0, so that the appended tail can still read and blend it.
    const std::string body = "ps_3_0\ndcl_fog v9.x\ndcl_texcoord0 v0.xy\ndcl_2d s0\ntexld r0, v0, s0\n"
                             "mul r30, r0, c0\n";
    // r31.x is the share of the program's own colour: lrp yields r30 at 1 and the fog colour c8 at
    // 0. It writes rgb alone, so alpha passes through. Each mode reads its own part of c9: x for
    // squared exponential, y for exponential, z and w for linear. The disabled mode still goes
    // through r30 but adds no blend.
    const struct
    {
        int mode;
        std::string tail;
    } kCases[] = {
        {kFogExp2, "mul r31.x, c9.x, v9.x\nmul r31.x, r31.x, r31.x\nexp_sat r31.x, -r31.x\n"
                   "lrp r30.rgb, r31.x, r30, c8\nmov oC0, r30\n"},
        {kFogExp,
         "mul r31.x, c9.y, v9.x\nexp_sat r31.x, -r31.x\nlrp r30.rgb, r31.x, r30, c8\nmov oC0, r30\n"},
        {kFogLinear, "mad_sat r31.x, c9.z, v9.x, c9.w\nlrp r30.rgb, r31.x, r30, c8\nmov oC0, r30\n"},
        {kFogDisabled, "mov oC0, r30\n"},
    };
    for (const auto& c : kCases)
    {
        std::string text = kPixelProgram;
        ASSERT_TRUE(PatchPixelShaderFog(text, c.mode, 8, 9)) << c.mode;
        EXPECT_EQ(body + c.tail, text) << c.mode;
    }

    // The last line has no line end, so the patch must add one before the tail; otherwise "c0" and
    // "mad_sat" would run together into one line.
    std::string unterminated = "ps_3_0\nmov oC0, c0";
    ASSERT_TRUE(PatchPixelShaderFog(unterminated, kFogLinear, 1, 2));
    EXPECT_EQ(
        "ps_3_0\ndcl_fog v9.x\nmov r30, c0\nmad_sat r31.x, c2.z, v9.x, c2.w\nlrp r30.rgb, r31.x, r30, c1\n"
        "mov oC0, r30\n",
        unterminated);

    // Input 9 has to be free for the fog depth: a declared v9 refuses the patch, while v8 is still
    // allowed. A version line with no code after it is refused too, since there is no colour write
    // to redirect.
    const struct
    {
        const char* text;
        bool ok;
    } kRefused[] = {
        {"ps_3_0\ndcl_fog v9.x\nmov oC0, c0\n", false}, // input 9 declared: no fog variant
        {"ps_3_0\ndcl_texcoord7 v8\nmov oC0, c0\n", true},
        {"ps_3_0\n", false},
        {"ps_2_0\nmov oC0, c0\n", true}, // other models untouched
    };
    for (const auto& c : kRefused)
    {
        std::string text = c.text;
        EXPECT_EQ(c.ok, PatchPixelShaderFog(text, kFogExp, 1, 2)) << c.text;
    }
    // The table above checks just the return value; this shows that the 2.0 text itself stays the
    // same.
    std::string sm2 = "ps_2_0\nmov oC0, c0\n";
    PatchPixelShaderFog(sm2, kFogExp, 1, 2);
    EXPECT_EQ("ps_2_0\nmov oC0, c0\n", sm2);
}

TEST(D3D9ShaderFog, EveryCutOfAProgramIsScannedAndPatchedWithinIt)
{
    // Each prefix sits in a buffer of exactly its size: a scan past its end is a sanitizer error.
    for (const std::string& program : {std::string(kVertexProgram) + "def c12, 0, 0, 0, 0\n",
                                       std::string(kPixelProgram) + "def c3, 1, 1, 1, 1\n"})
        for (size_t size = 0; size <= program.size(); ++size)
        {
            // A string would put a terminator after the text and hide a read one past the end.
            // Size 0 still gets one byte to allocate, but the view over it is empty.
            std::unique_ptr<char[]> exact(new char[size == 0 ? 1 : size]);
            program.copy(exact.get(), size);
            const std::string_view text(exact.get(), size);
            CountConstantRegisters(GpuProgramParameters(), text);
            FindHighestDeclaredRegister(text, 'v');
            FindHighestDeclaredRegister(text, 'o');
            // Each patch changes its string, so each needs its own copy. Both run on both
            // programs, which also sends them text of the wrong kind.
            std::string vertex(text), pixel(text);
            PatchVertexShaderFog(vertex);
            // Registers 13 and 14 lie just above c12, the highest one that either program defines.
            PatchPixelShaderFog(pixel, kFogExp2, 13, 14);
        }
}

TEST(D3D9ShaderFog, PixelFogConstants)
{
    GfxFogParams fog{};
    fog.color[0] = 0.25f;
    fog.color[3] = 1.0f;
    fog.start = 10.0f;
    fog.end = 20.0f;
    fog.density = 0.5f;
    float color[4], params[4];
    // The exponential factors are filled in linear mode too. With start 10 and end 20, z is -1 /
    // (20 - 10) = -0.1 and w is 20 / (20 - 10) = 2.
    ComputeD3D9PixelFogConstants(fog, kFogLinear, color, params);
    EXPECT_EQ(0.25f, color[0]);
    EXPECT_EQ(1.0f, color[3]);
    EXPECT_FLOAT_EQ(0.5f * 1.2011224f, params[0]);
    EXPECT_FLOAT_EQ(0.5f * 1.4426950f, params[1]);
    EXPECT_FLOAT_EQ(-0.1f, params[2]);
    EXPECT_FLOAT_EQ(2.0f, params[3]);
    // The patched code's factors: (end - depth) / (end - start) at depth 15.
    EXPECT_FLOAT_EQ(0.5f, params[2] * 15.0f + params[3]);

    // Outside linear mode z and w are zero, while x and y keep the density scaled for a base-2
    // exponent: y is density / ln 2, and x is density / sqrt(ln 2) because the shader squares it.
    ComputeD3D9PixelFogConstants(fog, kFogExp, color, params);
    EXPECT_EQ(0.0f, params[2]);
    EXPECT_EQ(0.0f, params[3]);
    // exp(-density × depth) through the base-2 exponent.
    EXPECT_NEAR(std::exp(-0.5f * 3.0f), std::exp2(-params[1] * 3.0f), 1e-6f);
    EXPECT_NEAR(std::exp(-(0.5f * 3.0f) * (0.5f * 3.0f)), std::exp2(-(params[0] * 3.0f) * (params[0] * 3.0f)),
                1e-6f);

    // Dividing by this distance would give huge factors, so z and w become zero instead. The
    // linear code then computes a factor of 0 at every depth, which is the plain fog colour.
    fog.end = fog.start + 0.00005f; // start and end not apart
    ComputeD3D9PixelFogConstants(fog, kFogLinear, color, params);
    EXPECT_EQ(0.0f, params[2]);
    EXPECT_EQ(0.0f, params[3]);
}
