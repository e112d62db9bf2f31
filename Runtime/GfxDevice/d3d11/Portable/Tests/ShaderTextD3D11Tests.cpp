// Program texts of compiled Direct3D 11 shaders: the letter form of the container and the profile
// headers recognised at each kind of feature level.
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCBuilder.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/GfxDevice/d3d11/Portable/ShaderTextD3D11.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ShaderTextTestHelpers
{
std::vector<UInt8> SmallVertexContainer()
{
    DXBCBuilder* builder = CreateDXBCBuilder(4, 0, kDXBCVertexProgram);
    builder->DeclareInput("POSITION", 0, 0, 4);
    builder->DeclareOutput("SV_POSITION", 0, 0, 4);
    builder->GetCodeEmitter().EmitOp(kDXBCOpMov, false);
    builder->GetCodeEmitter().EmitDst('o', 0, 15);
    builder->GetCodeEmitter().EmitSrc('v', 0, kDXBCSwizzleXYZW, false);
    builder->GetCodeEmitter().EmitOp(kDXBCOpRet, false);
    builder->EmitOp9(kLevel9EndToken, false);
    return FinishAndDestroyDXBCBuilder(builder);
}

// Two letters a-p per byte, high nibble first, with a line break after every `lineLetters` letters.
std::string Letters(const std::vector<UInt8>& bytes, size_t lineLetters)
{
    std::string text;
    for (UInt8 byte : bytes)
    {
        for (int nibble : {byte >> 4, byte & 15})
        {
            text += char('a' + nibble);
            if (lineLetters != 0 && (text.size() + 1) % (lineLetters + 1) == 0)
                text += '\n';
        }
    }
    return text;
}

UInt8 Pair(char first, char second)
{
    return UInt8((16 * first + second - 113) & 0xFF);
}

std::vector<UInt8> Decode(const std::string& text, bool featureLevel9, int* level = nullptr)
{
    dynamic_array<UInt8> bytes;
    const int programLevel = DecodeShaderText(text.data(), text.size(), featureLevel9, bytes);
    if (level != nullptr)
        *level = programLevel;
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

TEST(ShaderTextD3D11Tests, LettersDecodeToTheContainerWhateverTheLineBreaks)
{
    const std::vector<UInt8> container = SmallVertexContainer();
    const std::string letters = Letters(container, 0);
    ASSERT_EQ(letters.size(), 2 * container.size());

    int level = 0;
    EXPECT_EQ(Decode("vs_4_0\n" + letters, false, &level), container);
    EXPECT_EQ(level, 4);
    const std::string wrapped = Letters(container, 64);
    EXPECT_NE(wrapped.find('\n'), std::string::npos);
    EXPECT_EQ(Decode("vs_4_0\n" + wrapped + "\n", false), container);
    // Blanks, digits and bytes above 127 between pairs are skipped too.
    EXPECT_EQ(Decode("ps_5_0 ab 7cd\xC3\xA9"
                     "ef",
                     false, &level),
              (std::vector<UInt8>{0x01, 0x23, 0x45}));
    EXPECT_EQ(level, 5);
}

TEST(ShaderTextD3D11Tests, TheCharacterAfterAFirstLetterIsAlwaysItsSecond)
{
    // "a\n" is one pair: (16 * 'a' + '\n' - 113) mod 256; "b" then starts the next, which has no second.
    EXPECT_EQ(Decode("vs_dx11 a\nb", false), (std::vector<UInt8>{Pair('a', '\n')}));
    EXPECT_EQ(Decode("vs_dx11 ab\ncd", false), (std::vector<UInt8>{0x01, 0x23}));
    // A lone first letter at the end makes no byte; so does an empty text.
    EXPECT_EQ(Decode("vs_dx11 abc", false), (std::vector<UInt8>{0x01}));
    EXPECT_TRUE(Decode("", false).empty());
}

TEST(ShaderTextD3D11Tests, ProfileHeadersDependOnTheFeatureLevel)
{
    struct Case
    {
        const char* text;
        bool featureLevel9;
        int level;
        std::vector<UInt8> bytes;
    };
    const Case cases[] = {
        {"vs_dx11 ab", false, 4, {0x01}},
        {"ps_dx11\nab", false, 4, {0x01}},
        {"gs_4_0 ab", false, 4, {0x01}},
        {"ds_5_0 ab", false, 5, {0x01}},
        {"vs_4_0_level_9_1 ab", true, 3, {0x01}},
        {"ps_4_0_level_9_3\nab", true, 3, {0x01}},
        // A level-9 text on a 10.0 device matches "s_4_0" and decodes the rest of its profile name.
        {"vs_4_0_level_9_1 ab", false, 4, {Pair('l', 'e'), Pair('v', 'e'), Pair('l', '_'), 0x01}},
        // Full-level profiles on 9.x are not recognised: decoding starts at the first character.
        {"vs_4_0 ab", true, 0, {Pair('v', 's'), 0x01}},
        {"xx_9_9 ab", false, 0, {Pair('x', 'x'), 0x01}},
        // A header longer than the text: nothing left to decode.
        {"vs_4_0_level_9_1", true, 3, {}},
    };
    for (const Case& c : cases)
    {
        int level = -1;
        EXPECT_EQ(Decode(c.text, c.featureLevel9, &level), c.bytes) << c.text;
        EXPECT_EQ(level, c.level) << c.text;
    }
}

// The program factory's choice of Direct3D 11 profiles: level-9 ones on 9.x only, the full-level vertex
// and pixel ones from 10.0 on, geometry, hull and domain ones at any level.
TEST(ShaderTextD3D11Tests, ProgramFactoryTakesLevel9ProfilesOnlyOn9x)
{
    const int k9x = 2, k10 = 3;
    struct Case
    {
        const char* profile;
        bool on9x, on10;
    };
    const Case cases[] = {
        {"vs_4_0_level_9_1", true, false},
        {"ps_4_0_level_9_3", true, false},
        {"vs_dx11", false, true},
        {"vs_4_0", false, true},
        {"vs_5_0", false, true},
        {"ps_dx11", false, true},
        {"ps_4_0", false, true},
        {"ps_5_0", false, true},
        {"gs_4_0", true, true},
        {"gs_5_0", true, true},
        {"hs_5_0", true, true},
        {"ds_5_0", true, true},
    };
    for (const Case& c : cases)
    {
        const GpuProgramSourceKind kind = GetGpuProgramSourceKind(std::string(c.profile) + " abcd");
        EXPECT_EQ(IsGpuProgramSourceForDevice(kind, kGfxRendererD3D11, k9x, false), c.on9x) << c.profile;
        EXPECT_EQ(IsGpuProgramSourceForDevice(kind, kGfxRendererD3D11, k10, false), c.on10) << c.profile;
    }
}
} // namespace ShaderTextTestHelpers
