/*
 * Checks the Program blocks of a pass: which slot a program type fills, which sub-programs are
 * kept for a renderer, and how their parameters are recorded. ParsePass puts the given text into a
 * one-pass shader, parses it and keeps the shader with its messages; PassOf then fetches the pass.
 * Mistakes inside a program are mostly reported without losing the shader, so the tests look at
 * both. A null shader stands for a rejected text.
 */
#include "External/prismal/Library/PrismalParser.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ProgramParse
{
    std::unique_ptr<ParserShader> shader;
    std::string messages;
};

ProgramParse ParsePass(const std::string& passBody, PrismalPlatform platform = PrismalPlatform())
{
    std::string text = "Shader \"S\" { SubShader { Pass { " + passBody + " } } }";
    ShaderErrorList errors;
    PrismalParser parser(text.data(), text.size(), platform, errors);
    parser.Parse();
    ProgramParse outcome;
    outcome.shader = parser.TakeShader();
    for (const ShaderError& error : errors.GetErrors())
        outcome.messages += std::to_string(error.line) + (error.warning ? " W " : " E ") + error.message + "\n";
    return outcome;
}

// Needs a shader that is not null; the reference lasts as long as the outcome.
const ParserPass& PassOf(const ProgramParse& outcome)
{
    return *outcome.shader->subShaders.at(0)->passes.at(0);
}
} // namespace

TEST(PrismalProgramBlocks, ProgramTypesFillSlots)
{
    ProgramParse twice = ParsePass("Program \"vp\" { SubProgram { \"first\" } }\n"
                                   "Program \"vp\" { SubProgram { \"second\" } }");
    ASSERT_NE(nullptr, twice.shader);
    EXPECT_EQ("2 E Shader program of type 'vp' already exists\n", twice.messages);
    // The duplicate is reported, yet the later program takes the slot.
    EXPECT_EQ("second", PassOf(twice).programs[0]->subPrograms.at(0)->text);

    ProgramParse upper = ParsePass("Program \"VP\" { SubProgram { \"x\" } }");
    // Type names are case-sensitive: "VP" fills no slot and gives an error, but the pass survives.
    EXPECT_EQ("1 E Shader program had errors\n", upper.messages);
    EXPECT_EQ(nullptr, PassOf(upper).programs[0]);

    ProgramParse all = ParsePass("Program \"fp\" { } Program \"gp\" { } Program \"hp\" { } Program \"dp\" { }");
    EXPECT_EQ("", all.messages);
    // Starts at 1 because slot 0 belongs to "vp", which this text leaves out. A program with no
    // sub-programs still fills its slot.
    for (int slot = 1; slot < kParserProgramSlotCount; ++slot)
        EXPECT_NE(nullptr, PassOf(all).programs[slot]) << slot;
}

// State set in a subshader is handed down to its passes, but a program is not: the text is
// accepted and the pass keeps an empty slot.
TEST(PrismalProgramBlocks, ProgramOutsideAPassNeverReachesOne)
{
    std::string text = "Shader \"S\" { SubShader { Program \"vp\" { SubProgram { \"x\" } } Pass { } } }";
    ShaderErrorList errors;
    PrismalParser parser(text.data(), text.size(), PrismalPlatform(), errors);
    ASSERT_EQ(kPrismalParseAccepted, parser.Parse());
    EXPECT_EQ(nullptr, parser.TakeShader()->subShaders[0]->passes[0]->programs[0]);
}

TEST(PrismalProgramBlocks, PlatformsPerRenderer)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int featureLevelClass;
        // The space at the end is part of the platform name.
        const char* platform;
        // Whether the named sub-program is kept. With Direct3D 11, class 2 takes "d3d11_9x " but
        // not "d3d11 ", while class 3 takes both; the null renderer takes even an unknown name.
        bool recorded;
    } cases[] = {
        {kGfxRendererOpenGL, 3, "opengl ", true},       {kGfxRendererOpenGL, 3, "d3d9 ", false},
        {kGfxRendererD3D9, 3, "d3d9 ", true},           {kGfxRendererD3D11, 3, "d3d11 ", true},
        {kGfxRendererD3D11, 3, "d3d11_9x ", true},      {kGfxRendererD3D11, 2, "d3d11 ", false},
        {kGfxRendererD3D11, 2, "d3d11_9x ", true},      {kGfxRendererOpenGLES20, 3, "glesdesktop ", false},
        {kGfxRendererOpenGLES20, 3, "gles ", true},     {kGfxRendererNull, 3, "anything", true},
        {kGfxRendererOpenGLES, 3, "d3d9 ", true},       {GfxDeviceRenderer(5), 3, "opengl ", false},
        {GfxDeviceRenderer(10), 3, "glesdesktop ", true}, {GfxDeviceRenderer(6), 3, "xbox360 ", true},
        {GfxDeviceRenderer(3), 3, "ps3 ", true},        {GfxDeviceRenderer(9), 3, "flash ", true},
        {GfxDeviceRenderer(11), 3, "none", true},
    };
    for (const Case& c : cases)
    {
        PrismalPlatform platform;
        platform.renderer = c.renderer;
        platform.featureLevelClass = c.featureLevelClass;
        // The second sub-program names no platform and is kept for each renderer here. The list is
        // thus never empty, and its size tells whether the first one was kept. The first has
        // keywords and a parameter, so skipping it must also consume its items.
        ProgramParse outcome = ParsePass(std::string("Program \"vp\" { SubProgram \"") + c.platform +
                                             "\" { Keywords { \"A\" } Vector 0 [_V] \"text\" } SubProgram { \"always\" } }",
                                         platform);
        ASSERT_NE(nullptr, outcome.shader) << c.platform;
        const ParserProgram& program = *PassOf(outcome).programs[0];
        EXPECT_EQ(c.recorded ? 2u : 1u, program.subPrograms.size()) << c.renderer << " " << c.platform;
        EXPECT_EQ("always", program.subPrograms.back()->text);
    }
}

TEST(PrismalProgramBlocks, SubProgramItemsRecordParameters)
{
    ProgramParse outcome = ParsePass(R"(Program "vp" { SubProgram "d3d11 " {
        Keywords { "SHADOWS_SCREEN" "MY_KEYWORD" }
        Bind "vertex" Vertex
        Bind "unknown" Attr2
        Float 3 [_F]
        Vector 1 [_V] 2
        Matrix 4 [_M]
        ConstBuffer "ZeltaPerDraw" 100
        Matrix 0 [glstate_matrix_mvp]
        Vector 5 [_InBuffer] 3
        BindCB "ZeltaPerDraw" 0
        SetBuffer 2 [_Buf]
        SetTexture [_A] 2D
        SetTexture [_B] Cube
        SetTexture 7 [_C] 3D 4
        "program text"
    } })");
    ASSERT_NE(nullptr, outcome.shader) << outcome.messages;
    EXPECT_EQ("", outcome.messages);
    const ParserSubProgram& sub = *PassOf(outcome).programs[0]->subPrograms.at(0);
    EXPECT_EQ("program text", sub.text);
    EXPECT_EQ(ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_SCREEN")) |
                  ShaderKeywordBit(GetShaderKeywordIndex("MY_KEYWORD")),
              sub.keywords);
    // Target 1 reads channel 0. The unknown name on Attr2, which is target 15, binds nothing and
    // adds no bit to the source mask.
    EXPECT_EQ(0, sub.bindings.channels[1]);
    EXPECT_EQ(-1, sub.bindings.channels[15]);
    EXPECT_EQ(1u, sub.bindings.sourceMask);
    // Float is stored as a vector with one component. Only the parameters before the ConstBuffer
    // line are in this list.
    ASSERT_EQ(2u, sub.vectors.size());
    EXPECT_EQ(1, sub.vectors[0].count);
    EXPECT_EQ(3, sub.vectors[0].index);
    EXPECT_EQ(2, sub.vectors[1].count);
    ASSERT_EQ(1u, sub.matrices.size());
    // A matrix without a row count gets 4.
    EXPECT_EQ(4, sub.matrices[0].count);
    ASSERT_EQ(1u, sub.constantBuffers.size());
    EXPECT_EQ(100, sub.constantBuffers[0].size);
    // Once a ConstBuffer has been opened, later matrices and vectors go into that buffer and not
    // into the sub-program's own lists.
    EXPECT_EQ("glstate_matrix_mvp", sub.constantBuffers[0].matrices.at(0).name);
    EXPECT_EQ(3, sub.constantBuffers[0].vectors.at(0).count);
    EXPECT_EQ(0, sub.constantBufferBindings.at(0).index);
    EXPECT_EQ(2, sub.buffers.at(0).index);
    ASSERT_EQ(3u, sub.textures.size());
    // Textures without a register are numbered in order, 0 and then 1, with the sampler equal to
    // the index. The third gives both itself: register 7, sampler 4.
    EXPECT_EQ(0, sub.textures[0].index);
    EXPECT_EQ(1, sub.textures[1].index);
    EXPECT_EQ(1, sub.textures[1].sampler);
    EXPECT_EQ(4, sub.textures[1].dimension);
    EXPECT_EQ(7, sub.textures[2].index);
    EXPECT_EQ(4, sub.textures[2].sampler);
}

// A bad count or register drops that parameter and is reported at its own line, counting from the
// Program line as 1. The shader itself is kept.
TEST(PrismalProgramBlocks, OutOfRangeCountsAndNegativeIndicesAreErrorsAtTheirLine)
{
    ProgramParse outcome = ParsePass("Program \"vp\" { SubProgram {\n"
                                     "Vector 0 [_A] 5\n"
                                     "Matrix 0 [_B] 0\n"
                                     "Float -3 [_C]\n"
                                     "ConstBuffer \"CB\" -16\n"
                                     "Vector 99999999999 [_D]\n"
                                     "} }");
    ASSERT_NE(nullptr, outcome.shader);
    EXPECT_EQ("2 E Vector parameter '_A' with 5 components (1 to 4)\n"
              "3 E Matrix parameter '_B' with 0 rows (1 to 4)\n"
              "4 E Negative register -3 for '_C'\n"
              "5 E Negative size -16 for 'CB'\n",
              outcome.messages);
    const ParserSubProgram& sub = *PassOf(outcome).programs[0]->subPrograms.at(0);
    // The buffer with the negative size is reported but still opened, so the vector after it lands
    // inside.
    ASSERT_EQ(1u, sub.constantBuffers.size());
    ASSERT_EQ(1u, sub.constantBuffers[0].vectors.size());
    // A number too large for an int becomes the largest int and raises no error.
    EXPECT_EQ(2147483647, sub.constantBuffers[0].vectors[0].index);
}

// SetTexture switches the scanner to the texture words, and naming the dimension does not switch
// it back, so Bind is not accepted there. Bindings have to come before the textures, as in the
// parameter test above.
TEST(PrismalProgramBlocks, BindAfterSetTextureStaysInTheTextureContext)
{
    ProgramParse outcome = ParsePass("Program \"vp\" { SubProgram { SetTexture [_A] 2D Bind \"vertex\" Vertex } }");
    EXPECT_EQ(nullptr, outcome.shader);
    EXPECT_EQ("1 E Parse error: syntax error\n", outcome.messages);
}
