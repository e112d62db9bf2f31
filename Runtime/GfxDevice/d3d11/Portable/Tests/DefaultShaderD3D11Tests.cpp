// The Direct3D 11 programs of the built-in Default shader are DXBC containers in letter form: the text
// compiled into the player must stay what the builder makes of the programs below, and vkd3d-compiler
// must take what the text decodes to (checksum and program), as it takes every other container we make.
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/ShaderTextD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/DefaultShaderSourceText.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderProgramWriterD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/Vkd3dCompilerFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace d3d11programs;

// position = glstate_matrix_mvp (cb0[0..3], column-major) * vertex.
std::string BuildDefaultVertexProgram()
{
    ProgramWriter w(kDXBCVertexProgram);
    w.Builder().DeclareConstantBuffer(0, 4);
    w.Builder().DeclareInput("POSITION", 0, 0, 4);
    w.Builder().DeclareOutput("SV_POSITION", 0, 0, 4);
    // The buffer holds the matrix by columns, so the product is a sum of columns, each scaled by
    // one vertex component: c1 * y starts r0, then c0 * x, c2 * z and c3 * w are added. The first
    // step is a plain mul because r0 holds nothing to add to yet.
    w.Op(kDXBCOpMul, "r0", {"v0.yyyy", "c1"});
    w.Op(kDXBCOpMad, "r0", {"c0", "v0.xxxx", "r0"});
    w.Op(kDXBCOpMad, "r0", {"c2", "v0.zzzz", "r0"});
    w.Op(kDXBCOpMad, "r0", {"c3", "v0.wwww", "r0"});
    // The first argument has to match the register SV_POSITION was declared at, here 0.
    w.WritePosition(0, 0);
    return w.Finish();
}

// colour = (1, 0, 1, 1).
std::string BuildDefaultPixelProgram()
{
    ProgramWriter w(kDXBCPixelProgram);
    w.Builder().DeclareOutput("SV_Target", 0, 0, 4);
    w.Op(kDXBCOpMov, "o0", {Literal(1.0f, 0.0f, 1.0f, 1.0f)});
    return w.Finish();
}
} // namespace

TEST(DefaultShaderD3D11Tests, ProgramTextsAreTheBuildersContainersInLetterForm)
{
    const std::string source = ReadDefaultShaderSource();
    ASSERT_FALSE(source.empty()) << "the Default shader's source was not found under " ENGINE_SOURCE_FOLDER;
    ASSERT_TRUE(Vkd3dCompilerFolder::IsInstalled()) << "vkd3d-compiler is not installed";
    Vkd3dCompilerFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const struct
    {
        const char* program;
        // The trailing space matters: without it "d3d11" would also be the start of "d3d11_9x ".
        const char* subProgram;
        const char* profile;
        bool featureLevel9;
        int programLevel;
        // Both levels of a program expect the same container, so their texts differ only in the
        // profile ahead of the letters.
        std::string container;
    } cases[] = {
        {"vp", "d3d11 ", "vs_4_0", false, 4, BuildDefaultVertexProgram()},
        {"vp", "d3d11_9x ", "vs_4_0_level_9_1", true, 3, BuildDefaultVertexProgram()},
        {"fp", "d3d11 ", "ps_4_0", false, 4, BuildDefaultPixelProgram()},
        {"fp", "d3d11_9x ", "ps_4_0_level_9_1", true, 3, BuildDefaultPixelProgram()},
    };
    for (const auto& c : cases)
    {
        const std::string text = FindProgramText(source, c.program, c.subProgram);
        // rfind from position 0 can only match at the very start. "vs_4_0" also begins
        // "vs_4_0_level_9_1", so a mix-up of the two gets past this check and fails at the
        // whole-text comparison below.
        ASSERT_EQ(0u, text.rfind(c.profile, 0)) << c.subProgram << c.program << " starts: " << text.substr(0, 20);
        dynamic_array<UInt8> decoded;
        EXPECT_EQ(c.programLevel, DecodeShaderText(text.data(), text.size(), c.featureLevel9, decoded));
        EXPECT_EQ(c.container, std::string(decoded.begin(), decoded.end()))
            << c.subProgram << c.program << ": the source should carry\n\"" << c.profile << ToLetters(c.container)
            << "\"";
        EXPECT_EQ(std::string(c.profile) + ToLetters(c.container), text) << "laid out as 64 letters a line";
        // Character 5 follows "d3d11": a space or an underscore. The names become vp, level9-vp,
        // fp and level9-fp, so the two levels don't share one.
        folder.Write(std::string(c.subProgram[5] == '_' ? "level9-" : "") + c.program,
                     std::vector<unsigned char>(decoded.begin(), decoded.end()));
    }
    // Asked once, after the loop has written all four containers.
    EXPECT_EQ(folder.Rejected(), "");
}
