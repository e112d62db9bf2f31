// The Direct3D 11 programs of the built-in Default shader are DXBC containers in letter form: the text
// compiled into the player must stay what the builder makes of the programs below, and vkd3d-compiler
// must take what the text decodes to (checksum and program), as it takes every other container we make.
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/ShaderTextD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/Vkd3dCompilerFolder.h"
#include "Runtime/Shaders/Asset/DefaultShaderSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
UInt32 FloatBits(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::string Finish(DXBCBuilder* builder)
{
    builder->EmitOp9(kLevel9EndToken, false);
    size_t size = 0;
    UInt8* container = builder->Finish(size);
    std::string bytes(reinterpret_cast<const char*>(container), size);
    std::free(container);
    DestroyDXBCBuilder(builder);
    return bytes;
}

// position = glstate_matrix_mvp (cb0[0..3], column-major) * vertex.
std::string BuildDefaultVertexProgram()
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->DeclareConstantBuffer(0, 4);
    builder->DeclareInput("POSITION", 0, 0, 4);
    builder->DeclareOutput("SV_POSITION", 0, 0, 4);
    DXBCCodeEmitter& code = builder->GetCodeEmitter();
    const int swizzles[4] = {0x00, 0x55, 0xAA, 0xFF}; // xxxx yyyy zzzz wwww
    const auto both = [&](int opcode, char dst, int mask, char a, int ai, int as, char b, int bi, int bs, char c,
                          int ci, int cs)
    {
        code.EmitOp(opcode, false);
        code.EmitDst(dst, 0, mask);
        code.EmitSrc(a, ai, as, false);
        code.EmitSrc(b, bi, bs, false);
        if (c != 0)
            code.EmitSrc(c, ci, cs, false);
        builder->EmitOp9(GetLevel9Opcode(opcode), false);
        builder->EmitDst9(dst, 0, mask);
        builder->EmitSrc9(a, ai, as, false);
        builder->EmitSrc9(b, bi, bs, false);
        if (c != 0)
            builder->EmitSrc9(c, ci, cs, false);
    };
    both(kDXBCOpMul, 'r', 15, 'v', 0, swizzles[1], 'c', 1, kDXBCSwizzleXYZW, 0, 0, 0);
    both(kDXBCOpMad, 'r', 15, 'c', 0, kDXBCSwizzleXYZW, 'v', 0, swizzles[0], 'r', 0, kDXBCSwizzleXYZW);
    both(kDXBCOpMad, 'r', 15, 'c', 2, kDXBCSwizzleXYZW, 'v', 0, swizzles[2], 'r', 0, kDXBCSwizzleXYZW);
    both(kDXBCOpMad, 'r', 15, 'c', 3, kDXBCSwizzleXYZW, 'v', 0, swizzles[3], 'r', 0, kDXBCSwizzleXYZW);
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 0, 15);
    code.EmitSrc('r', 0, kDXBCSwizzleXYZW, false);
    // Level 9: the runtime's half-pixel position adjustment, then depth as computed.
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpMad), false);
    builder->EmitDst9('o', 0, 3);
    builder->EmitSrc9('r', 0, swizzles[3], false);
    builder->EmitSrc9('c', builder->GetLevel9PositionAdjustRegister(), kDXBCSwizzleXYZW, false);
    builder->EmitSrc9('r', 0, kDXBCSwizzleXYZW, false);
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
    builder->EmitDst9('o', 0, 12);
    builder->EmitSrc9('r', 0, kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpRet, false);
    return Finish(builder);
}

// colour = (1, 0, 1, 1).
std::string BuildDefaultPixelProgram()
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCPixelProgram);
    builder->DeclareOutput("SV_Target", 0, 0, 4);
    DXBCCodeEmitter& code = builder->GetCodeEmitter();
    code.EmitOp(kDXBCOpMov, false);
    code.EmitDst('o', 0, 15);
    code.EmitImm4(FloatBits(1.0f), FloatBits(0.0f), FloatBits(1.0f), FloatBits(1.0f));
    builder->EmitOp9(GetLevel9Opcode(kDXBCOpMov), false);
    builder->EmitDst9('o', 0, 15);
    builder->EmitSrc9('c', builder->DefineConstant9(1.0f, 0.0f, 1.0f, 1.0f), kDXBCSwizzleXYZW, false);
    code.EmitOp(kDXBCOpRet, false);
    return Finish(builder);
}

// The letter form the shader source carries: 64 letters a line, each line indented as in the source.
std::string ToLetters(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i % 32 == 0)
            text += "\n                ";
        const UInt8 byte = UInt8(bytes[i]);
        text += char('a' + (byte >> 4));
        text += char('a' + (byte & 15));
    }
    return text;
}

// The quoted program text of the first SubProgram "<name>" after the given Program block.
std::string FindProgramText(const std::string& source, const char* program, const char* subProgram)
{
    size_t at = source.find(std::string("Program \"") + program + "\"");
    at = at == std::string::npos ? at : source.find(std::string("SubProgram \"") + subProgram + "\"", at);
    at = at == std::string::npos ? at : source.find(program[0] == 'v' ? "\"vs_" : "\"ps_", at);
    if (at == std::string::npos)
        return std::string();
    const size_t end = source.find('"', at + 1);
    return source.substr(at + 1, end - at - 1);
}
} // namespace

TEST(DefaultShaderD3D11Tests, ProgramTextsAreTheBuildersContainersInLetterForm)
{
    const std::string source = GetDefaultShaderSource();
    ASSERT_TRUE(Vkd3dCompilerFolder::IsInstalled()) << "vkd3d-compiler is not installed";
    Vkd3dCompilerFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const struct
    {
        const char* program;
        const char* subProgram;
        const char* profile;
        bool featureLevel9;
        int programLevel;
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
        ASSERT_EQ(0u, text.rfind(c.profile, 0)) << c.subProgram << c.program << " starts: " << text.substr(0, 20);
        dynamic_array<UInt8> decoded;
        EXPECT_EQ(c.programLevel, DecodeShaderText(text.data(), text.size(), c.featureLevel9, decoded));
        EXPECT_EQ(c.container, std::string(decoded.begin(), decoded.end()))
            << c.subProgram << c.program << ": the source should carry\n\"" << c.profile << ToLetters(c.container)
            << "\"";
        EXPECT_EQ(std::string(c.profile) + ToLetters(c.container), text) << "laid out as 64 letters a line";
        folder.Write(std::string(c.subProgram[5] == '_' ? "level9-" : "") + c.program,
                     std::vector<unsigned char>(decoded.begin(), decoded.end()));
    }
    EXPECT_EQ(folder.Rejected(), "");
}
