/*
 * Checks both ways a list of combiner words can reach a Direct3D 9 device: as ps_1_1 text and as
 * texture stage states. The words are packed by hand, put into bindings by Stages, and fed either
 * straight to the generator and translator or through CreateD3D9TextureCombiners with a
 * FakeDevice. FakeDevice counts shader creations and lets a test choose the returned pointer, so
 * caching and fallback can be seen without a real device. Shader texts are compared character by
 * character, so a change in spacing or line order in the generator shows up here.
 */
#include "Runtime/GfxDevice/d3d9/Portable/TextureCombinersD3D9.h"

#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d9/Portable/TextureStageConstantsD3D9.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Combiner words: scale, first source, operation, last source.
constexpr UInt32 Word(UInt32 scale, UInt32 first, UInt32 op, UInt32 last)
{
    // The parts are not masked, so each must fit in one byte or it would spill into its neighbour.
    // Word(2, 1, 1, 3) gives 0x02010103.
    return (scale << 24) | (first << 16) | (op << 8) | last;
}
constexpr UInt32 kTextureTimesPrimaryDouble = Word(2, 1, 1, 3);
// Copies the texture's alpha. Operation 0 reads only the first source, so the last source 4 has no
// effect on the output, and source 5 in an alpha instruction prints as plain t0.
constexpr UInt32 kDefaultAlpha = Word(1, 5, 0, 4);

// The first of each pair becomes the colour word and the second the alpha word. The index in the
// list is the stage number, which also picks the registers t0, t1 and so on.
std::vector<TextureBinding> Stages(const std::vector<std::pair<UInt32, UInt32>>& words)
{
    std::vector<TextureBinding> stages(words.size());
    for (size_t i = 0; i < words.size(); ++i)
    {
        stages[i].colorCombiner = words[i].first;
        stages[i].alphaCombiner = words[i].second;
    }
    return stages;
}

std::string Text(const std::vector<TextureBinding>& stages, bool hasVertexColor = true,
                 bool addSpecular = false)
{
    std::string text;
    // EXPECT is used because gtest's ASSERT macros need a function returning void. The generator
    // leaves its output alone on failure, so a failed call returns an empty string and the
    // caller's comparison fails as well.
    EXPECT_TRUE(GenerateCombinerPixelShaderText(int(stages.size()), stages.data(), hasVertexColor,
                                                addSpecular, text));
    return text;
}

// Tests clear single bits of this mask to stand for a device that lacks one operation.
constexpr UInt32 kAllTextureOps = 0x03FFFFFF;

// File scope because the log callback is a plain function and has no object to write to. A test
// that counts errors must clear it first.
std::vector<std::string> s_Errors;
void CollectErrors(const char* message, const char*, LogType type)
{
    if (type == LogType_Error)
        s_Errors.push_back(message);
}

// A device whose shader creation answers from a fixed list and counts its calls.
struct FakeDevice
{
    // The device points at this cache and its creation callback captures this, so a FakeDevice
    // must stay where it was built: a copy would still use the original's cache and counter.
    CombinerPixelShaderCacheD3D9 cache;
    CombinerDeviceD3D9 device;
    int created = 0;
    // A non-null marker that must only be stored and compared, since no object lives at this
    // address. Setting it to null makes later shader creations fail.
    IDirect3DPixelShader9* answer = reinterpret_cast<IDirect3DPixelShader9*>(0x20);

    explicit FakeDevice(bool pixelShaders, int maxStages = 8, UInt32 opCaps = kAllTextureOps)
    {
        device.pixelShadersUsable = pixelShaders;
        device.maxTextureBlendStages = maxStages;
        device.textureOpCaps = opCaps;
        device.cache = &cache;
        // The callback reads answer at the time of the call, so a test can switch from success to
        // failure halfway through.
        device.createPixelShader = [this](const std::string&)
        {
            ++created;
            return answer;
        };
    }
};
} // namespace

TEST(TextureCombinersD3D9, TextureTimesPrimaryDoubledIsFourLines)
{
    // 0x02010103 traced: scale 2 adds the _x2 suffix, operation 1 is mul, source 1 is t0 and
    // source 3 is the primary colour v0.
    const auto stages = Stages({{kTextureTimesPrimaryDouble, kTextureTimesPrimaryDouble}});
    EXPECT_EQ(Text(stages, true), "ps_1_1\n"
                                  "tex t0\n"
                                  "mul_x2 r0.rgb, t0, v0\n"
                                  "+mul_x2 r0.a, t0, v0\n");
    // Without vertex colours the primary colour is the constant the device keeps in c4.
    EXPECT_EQ(Text(stages, false), "ps_1_1\n"
                                   "tex t0\n"
                                   "mul_x2 r0.rgb, t0, c4\n"
                                   "+mul_x2 r0.a, t0, c4\n");
    // Specular touches only the colour part and comes last. That line ends without a newline,
    // unlike the others.
    EXPECT_EQ(Text(stages, true, true), "ps_1_1\n"
                                        "tex t0\n"
                                        "mul_x2 r0.rgb, t0, v0\n"
                                        "+mul_x2 r0.a, t0, v0\n"
                                        "add r0.rgb, r0, v1");
}

TEST(TextureCombinersD3D9, SignedAddOfThePreviousResultSaturatesIt)
{
    // On its own this word gives a plain mul. The _sat in the expected text is added only when the
    // following stage is written.
    const UInt32 textureTimesPrimary = Word(1, 1, 1, 3);
    // Operation 3 biases its last source, and source 0 in stage 1 is r0, the result that stage 0
    // must therefore keep within 0 to 1.
    const UInt32 textureSignedPrevious = Word(1, 1, 3, 0);
    EXPECT_EQ(Text(Stages({{textureTimesPrimary, textureTimesPrimary},
                           {textureSignedPrevious, textureSignedPrevious}})),
              "ps_1_1\n"
              "tex t0\n"
              "tex t1\n"
              "mul_sat r0.rgb, t0, v0\n"
              "+mul_sat r0.a, t0, v0\n"
              "add r0.rgb, t1, r0_bias\n"
              "+add r0.a, t1, r0_bias\n");
    // Interpolating by the previous result saturates it too; the middle source is its alpha.
    EXPECT_EQ(Text(Stages({{textureTimesPrimary, kDefaultAlpha}, {Word(1, 1, 0x80, 3), kDefaultAlpha}})),
              "ps_1_1\n"
              "tex t0\n"
              "tex t1\n"
              "mul_sat r0.rgb, t0, v0\n"
              "+mov r0.a, t0\n"
              "lrp r0.rgb, r0.a, t1, v0\n"
              "+mov r0.a, t1\n");
}

TEST(TextureCombinersD3D9, ConstantOperandsGoThroughTheScratchRegister)
{
    struct Case
    {
        UInt32 color;
        UInt32 alpha;
        // What follows the version line and the single tex line, which the loop below puts in
        // front.
        const char* body;
    };
    // In a source byte, 2 selects the constant, 4 the alpha form and 8 one-minus. So 0xA is 1-c0
    // and 0xE is one minus the constant's alpha; both are read from r1 after a copy. Operation 7
    // writes the whole of r0, which is why its case has no alpha line although an alpha word is
    // given.
    const Case cases[] = {
        // One-minus constant.
        {Word(1, 1, 1, 0xA), kDefaultAlpha, "mov_sat r1.rgb, c0\nmul r0.rgb, t0, 1-r1\n+mov r0.a, t0\n"},
        // Both halves: the alpha copy pairs with the colour copy.
        {Word(1, 1, 1, 0xA), Word(1, 1, 1, 0xA),
         "mov_sat r1.rgb, c0\n+mov_sat r1.a, c0\nmul r0.rgb, t0, 1-r1\n+mul r0.a, t0, 1-r1\n"},
        // An alpha copy alone stands on its own line, not paired with what came before.
        {Word(1, 1, 1, 1), Word(1, 1, 1, 0xA), "mov_sat r1.a, c0\nmul r0.rgb, t0, t0\n+mul r0.a, t0, 1-r1\n"},
        // A colour instruction reading the constant's alpha copies all of it.
        {Word(1, 1, 1, 0xE), kDefaultAlpha, "mov_sat r1, c0\nmul r0.rgb, t0, 1-r1.a\n+mov r0.a, t0\n"},
        // Dot products and signed adds take any constant through r1; the last swizzle follows the modifier.
        {Word(1, 1, 6, 6), kDefaultAlpha, "mov_sat r1, c0\ndp3 r0.rgb, t0_bx2, r1_bx2.a\n+mov r0.a, t0\n"},
        {Word(2, 1, 7, 2), kDefaultAlpha, "mov_sat r1.rgb, c0\ndp3_x2 r0, t0_bx2, r1_bx2\n"},
        {Word(1, 3, 3, 2), kDefaultAlpha, "mov_sat r1.rgb, c0\nadd r0.rgb, v0, r1_bias\n+mov r0.a, t0\n"},
        // Three-source forms.
        {Word(1, 1, 0xA9, 3), kDefaultAlpha, "mad r0.rgb, t0, 1-t0.a, v0\n+mov r0.a, t0\n"},
        {Word(1, 1, 0xE3, 1), kDefaultAlpha, "mad r0.rgb, t0, v0.a, -t0\n+mov r0.a, t0\n"},
        // Scale 4 on an add is a shader modifier.
        {Word(4, 1, 2, 3), Word(4, 1, 2, 3), "add_x4 r0.rgb, t0, v0\n+add_x4 r0.a, t0, v0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Stages({{c.color, c.alpha}})), std::string("ps_1_1\ntex t0\n") + c.body)
            << std::hex << c.color;

    // r1 holds one constant: 1-c0 and 1-c4 in one instruction cannot both go through it.
    const auto twoConstants = Stages({{Word(1, 0xA, 1, 0xB), kDefaultAlpha}});
    std::string text;
    // Vertex colours are off here, which turns source 3 into c4 and makes the clash. With them on
    // it would be v0, and only c0 would need r1.
    EXPECT_FALSE(GenerateCombinerPixelShaderText(1, twoConstants.data(), false, false, text));
}

TEST(TextureCombinersD3D9, WordsNoStageOperationExpressesFail)
{
    struct Case
    {
        UInt32 word;
        bool alpha;
        UInt32 caps;
        // When false, expected is not looked at and may stay empty.
        bool ok;
        UInt32 expected[4]; // operation, argument 1, argument 2, argument 0
    };
    const UInt32 cur = kD3D9TaCurrent, tex = kD3D9TaTexture, tf = kD3D9TaTFactor, dif = kD3D9TaDiffuse;
    const UInt32 all = kAllTextureOps;
    // Doubling a plain copy has no operation of its own, so scale 2 with operation 0 becomes
    // texture plus texture. For the three-source words the fourth value matters: a lerp keeps its
    // blend factor there and a multiply-add its addend, while the two-source operations leave it
    // at current.
    const Case cases[] = {
        {Word(1, 1, 0, 0), false, all, true, {kD3D9TopSelectArg1, tex, tex, cur}},
        {Word(2, 1, 0, 0), false, all, true, {kD3D9TopAdd, tex, tex, cur}},
        {Word(2, 1, 1, 3), false, all, true, {kD3D9TopModulate2x, tex, dif, cur}},
        {Word(4, 1, 1, 2), false, all, true, {kD3D9TopModulate4x, tex, tf, cur}},
        {Word(1, 5, 3, 0xF),
         false,
         all,
         true,
         {kD3D9TopAddSigned, tex | kD3D9TaAlphaReplicate, dif | kD3D9TaAlphaReplicate | kD3D9TaComplement,
          cur}},
        // The alpha form means nothing to an alpha argument; one-minus does.
        {Word(1, 5, 1, 0xE), true, all, true, {kD3D9TopModulate, tex, tf | kD3D9TaComplement, cur}},
        {Word(1, 1, 0x80, 3), false, all, true, {kD3D9TopLerp, tex, dif, cur | kD3D9TaAlphaReplicate}},
        {Word(1, 1, 0xA9, 3),
         false,
         all,
         true,
         {kD3D9TopMultiplyAdd, tex, tex | kD3D9TaAlphaReplicate | kD3D9TaComplement, dif}},
        {Word(4, 1, 2, 3), false, all, false, {}},
        {Word(2, 1, 4, 3), false, all, false, {}},
        {Word(1, 1, 0xC1, 3), false, all, false, {}},
        {Word(1, 1, 0xE1, 3), false, all, false, {}},
        {Word(2, 1, 0x80, 3), false, all, false, {}},
        {Word(1, 1, 9, 3), false, all, false, {}},
        {Word(3, 1, 1, 3), false, all, false, {}},
        // Operations the device lacks.
        {Word(2, 1, 1, 3), false, all & ~TextureOpCapD3D9(kD3D9TopModulate2x), false, {}},
        {Word(1, 1, 0x80, 3), false, all & ~TextureOpCapD3D9(kD3D9TopLerp), false, {}},
        {Word(1, 1, 6, 3), false, all & ~TextureOpCapD3D9(kD3D9TopDotProduct3), false, {}},
    };
    for (const Case& c : cases)
    {
        UInt32 out[4] = {};
        // ASSERT ends the test at the first wrong verdict, because the values checked next mean
        // something only after a successful translation.
        ASSERT_EQ(TranslateCombinerWordD3D9(c.word, c.alpha, kD3D9TaDiffuse, c.caps, out), c.ok)
            << std::hex << c.word;
        if (c.ok)
        {
            // Wrapped in vectors so that the four values are compared and printed; bare arrays
            // would be compared by address.
            EXPECT_EQ(std::vector<UInt32>(out, out + 4), std::vector<UInt32>(c.expected, c.expected + 4))
                << std::hex << c.word;
        }
    }
}

TEST(TextureCombinersD3D9, FiveStagesNeverUseAShaderAndNeedFiveBlendStages)
{
    // Texture times previous in five stages, one more than the first device can blend and enough
    // to rule out the shader path.
    const auto five = Stages(std::vector<std::pair<UInt32, UInt32>>(5, {Word(1, 1, 1, 0), kDefaultAlpha}));
    FakeDevice fourStages(true, 4);
    EXPECT_EQ(CreateD3D9TextureCombiners(5, five.data(), nullptr, true, false, fourStages.device), nullptr);
    // Pixel shaders are usable on this device, so a count of zero shows that the stage count alone
    // kept the shader from being tried.
    EXPECT_EQ(fourStages.created, 0);

    FakeDevice eightStages(true, 8);
    TextureCombinersD3D9* combiners =
        CreateD3D9TextureCombiners(5, five.data(), nullptr, true, false, eightStages.device);
    ASSERT_NE(combiners, nullptr);
    EXPECT_EQ(eightStages.created, 0);
    EXPECT_EQ(combiners->pixelShader, nullptr);
    EXPECT_EQ(combiners->stagesUsed, 5);
    EXPECT_EQ(combiners->stages[4][kStageColorOp], UInt32(kD3D9TopModulate));
    // The stage after the last used one must be switched off, or the device would go on blending
    // with whatever state it held.
    EXPECT_EQ(combiners->stages[5][kStageColorOp], UInt32(kD3D9TopDisable));
    // None of the words has 2 in the low two bits of a source, so no stage claims the texture
    // factor.
    EXPECT_EQ(combiners->constantColorStage, -1);
    DeleteD3D9TextureCombiners(combiners);
}

TEST(TextureCombinersD3D9, ShadersAreMadeOncePerWordsAndFailuresFallBack)
{
    s_Errors.clear();
    RegisterLogCallback(CollectErrors, true);
    FakeDevice fake(true, 2);
    const auto stages = Stages({{kTextureTimesPrimaryDouble, kTextureTimesPrimaryDouble}});

    TextureCombinersD3D9* first =
        CreateD3D9TextureCombiners(1, stages.data(), nullptr, true, false, fake.device);
    TextureCombinersD3D9* second =
        CreateD3D9TextureCombiners(1, stages.data(), nullptr, true, false, fake.device);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->pixelShader, fake.answer);
    EXPECT_EQ(second->pixelShader, fake.answer);
    // Each call makes a new set with its own id, even though both sets share one shader.
    EXPECT_EQ(second->uniqueId, first->uniqueId + 1);
    // The second call found the same words, count, vertex colour and specular setting in the
    // cache.
    EXPECT_EQ(fake.created, 1);

    // Another primary colour and specular are other shaders; one that fails is logged once and the
    // stage states take over.
    fake.answer = nullptr;
    // The first round asks the device and gets null; the second finds that null in the cache, so
    // neither the creation count nor the error list grows again.
    for (int i = 0; i < 2; ++i)
    {
        TextureCombinersD3D9* failed =
            CreateD3D9TextureCombiners(1, stages.data(), nullptr, false, true, fake.device);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->pixelShader, nullptr);
        EXPECT_EQ(failed->stages[0][kStageColorOp], UInt32(kD3D9TopModulate2x));
        // Without vertex colours the primary colour comes from the texture factor, the stage-state
        // counterpart of c4 in the shader.
        EXPECT_EQ(failed->stages[0][kStageColorArg2], UInt32(kD3D9TaTFactor));
        DeleteD3D9TextureCombiners(failed);
    }
    EXPECT_EQ(fake.created, 2);
    // Unregistered before the ASSERT below, which would leave the test on failure with the
    // callback still in place.
    RegisterLogCallback(nullptr, true);
    ASSERT_EQ(s_Errors.size(), 1u);
    EXPECT_NE(
        s_Errors[0].find("D3D9 Combiners: failed to create pixel shader representation: ps_1_1\ntex t0\n"),
        std::string::npos);

    std::vector<IDirect3DPixelShader9*> released;
    fake.cache.Release([&](IDirect3DPixelShader9* shader) { released.push_back(shader); });
    // The cache holds two entries by now, but the one with the null shader is not passed to the
    // callback.
    EXPECT_EQ(released.size(), 1u);
    EXPECT_EQ(fake.cache.Find(1, stages.data(), true, false), nullptr);
    DeleteD3D9TextureCombiners(first);
    DeleteD3D9TextureCombiners(second);
}

TEST(TextureCombinersD3D9, StageStatesWithoutPixelShaders)
{
    FakeDevice fake(false, 8);
    // No stages: the primary colour alone.
    TextureCombinersD3D9* empty = CreateD3D9TextureCombiners(0, nullptr, nullptr, false, false, fake.device);
    ASSERT_NE(empty, nullptr);
    // An empty list still takes up one stage, which passes the primary colour through, so the
    // disabled stage is number 1.
    EXPECT_EQ(empty->stagesUsed, 1);
    EXPECT_EQ(empty->stages[0][kStageColorOp], UInt32(kD3D9TopSelectArg1));
    EXPECT_EQ(empty->stages[0][kStageAlphaArg1], UInt32(kD3D9TaTFactor));
    EXPECT_EQ(empty->stages[1][kStageColorOp], UInt32(kD3D9TopDisable));
    DeleteD3D9TextureCombiners(empty);

    // The texture factor comes from the last stage that reads the constant.
    const auto stages = Stages({{Word(1, 1, 1, 2), kDefaultAlpha},
                                {Word(1, 1, 1, 0), kDefaultAlpha},
                                {Word(1, 0, 0x82, 1), kDefaultAlpha}});
    TextureCombinersD3D9* combiners =
        CreateD3D9TextureCombiners(3, stages.data(), nullptr, true, false, fake.device);
    ASSERT_NE(combiners, nullptr);
    EXPECT_EQ(fake.created, 0);
    // Stage 0 reads the constant as its last source and stage 2 as its middle source, from
    // operation 0x82. The later stage wins.
    EXPECT_EQ(combiners->constantColorStage, 2);
    // The middle source is always an alpha value, so the colour argument carries the replicate
    // flag although the word has no bit for it.
    EXPECT_EQ(combiners->stages[2][kStageColorArg0], UInt32(kD3D9TaTFactor | kD3D9TaAlphaReplicate));
    EXPECT_EQ(combiners->stages[0][kStageAlphaOp], UInt32(kD3D9TopSelectArg1));
    EXPECT_EQ(combiners->stages[3][kStageColorOp], UInt32(kD3D9TopDisable));
    DeleteD3D9TextureCombiners(combiners);

    // One stage the device cannot do makes the pass unsupported.
    FakeDevice noLerp(false, 8, kAllTextureOps & ~TextureOpCapD3D9(kD3D9TopLerp));
    // Stages 0 and 1 translate, but stage 2 needs the lerp, so the whole set is dropped.
    EXPECT_EQ(CreateD3D9TextureCombiners(3, stages.data(), nullptr, true, false, noLerp.device), nullptr);
}
