/*
 * Exercises Direct3D 9 vertex and pixel programs from assembly text to pixels on a real device.
 * Generated fixed-function and combiner texts are assembled and turned into shaders, hand-written
 * programs are checked for shader model, support and error messages, and fog variants are drawn
 * and compared with factors computed on the CPU. The fog test installs a recording target that
 * supplies the fog settings to programs, keeps the constants they write and passes those constants
 * on to the device. A fogged draw therefore depends on an order: choose the variants, set the
 * target's fog, apply the pixel program, then draw the quad and read its centre pixel.
 */
#include "Runtime/GfxDevice/d3d9/D3D9GpuProgram.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d9/Portable/FixedFunctionShaderD3D9.h"
#include "Runtime/GfxDevice/d3d9/Portable/TextureCombinersD3D9.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// Records what programs write and forwards the constants to the device, with a fog of the test's choice.
class RecordingTarget : public D3D9ProgramTarget
{
public:
    // One constant upload, kept as a whole block: reg is its first register and values holds four
    // floats for each register covered.
    struct Write
    {
        bool vertex;
        int reg;
        std::vector<float> values;
    };

    // The count is in registers, so 4 * count floats are copied. The copy lets a test inspect the
    // values after the caller's buffer has changed, and the forwarding is what makes a later draw
    // see them.
    void SetVertexConstants(int reg, const float* values, int count) override
    {
        writes.push_back({true, reg, std::vector<float>(values, values + 4 * count)});
        GetD3DDevice()->SetVertexShaderConstantF(reg, values, count);
    }
    void SetPixelConstants(int reg, const float* values, int count) override
    {
        writes.push_back({false, reg, std::vector<float>(values, values + 4 * count)});
        GetD3DDevice()->SetPixelShaderConstantF(reg, values, count);
    }
    // Mode and parameters come from the same member, so a test changes both by assigning fog
    // before it applies a program.
    int GetFogMode() override { return fog.mode; }
    const GfxFogParams& GetFog() override { return fog; }
    // Texture requests are dropped: the programs in these tests sample no textures.
    void SetVertexTexture(int, const TexEnvUnitData&) override {}
    void ApplyPixelTexture(int, int, const TexEnvUnitData&) override {}

    // Matches only the register an upload starts at, and returns the oldest match. A matrix sent
    // to registers 2 to 5 is found under 2 but not under 3. Clear writes before looking for a
    // newer upload to the same register; the returned pointer is good only until writes changes.
    const Write* Find(bool vertex, int reg) const
    {
        for (const Write& write : writes)
            if (write.vertex == vertex && write.reg == reg)
                return &write;
        return nullptr;
    }

    // Fields in order: mode, colour (blue), start, end, density. Blue shares no channel with the
    // red program, so the two parts of a fogged pixel can be read separately.
    GfxFogParams fog = {kFogDisabled, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, 1.0f, 1.0f};
    std::vector<Write> writes;
};

// Where a vertex program writes clip-space z = 0.5 for a full-window quad, and the pixel program red.
const char* const kFogVertexText = "vs_3_0\n"
                                   "dcl_position v0\n"
                                   "dcl_position o0\n"
                                   "mov o0, v0\n";
// The def occupies c0, so the first register left for fog constants is 1, which the drawing test
// expects.
const char* const kRedPixelText = "ps_3_0\n"
                                  "def c0, 1, 0, 0, 1\n"
                                  "mov oC0, c0\n";

// Draws a full-window strip with the given shaders and returns the centre pixel. The three-float
// positions reach the shader with w = 1, so z = 0.5 is also the depth after the divide. Constants
// are not touched here: whatever the fog variants read must already be on the device. Both shaders
// are unbound before returning.
UInt32 DrawQuadWithPrograms(IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader)
{
    IDirect3DDevice9* device = GetD3DDevice();
    const float quad[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZ);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    // Green is in neither the program's red nor the fog's blue, so a quad that failed to cover the
    // centre would show up in the green channel.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(quad[0]));
    device->EndScene();
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    return ReadD3D9BackBufferPixel(kD3D9TestWidth / 2, kD3D9TestHeight / 2);
}

// Takes one 8-bit channel of an ARGB pixel: shift 16 is red, 8 green, 0 blue. For 0xFF7F0080,
// shift 16 gives 0x7F, or 127.
int Channel(UInt32 pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}
} // namespace

// Every text the device generates itself (fixed-function vertex programs for a sample of states, and
// the combiners' pixel programs) is accepted by the assembler and by the device.
TEST(D3D9GpuProgram, GeneratedFixedFunctionAndCombinerTextsAssemble)
{
    GetD3D9TestDevice();
    std::set<std::string> texts;
    // The six bits of flags drive the key's switches, and the step of 3 samples them: 22 values
    // with 4 light type masks make 88 keys. For example, flags 9 (binary 001001) gives lighting
    // and vertex colour, colour material 0, and 9 % 5 = 4 texture units.
    for (int flags = 0; flags < 64; flags += 3)
    {
        for (int types = 1; types < 8; types += 2)
        {
            FixedFunctionStateKey key;
            UInt64 bits = 0;
            const int units = flags % 5;
            for (int j = 0; j < units; ++j)
            {
                // Packs two bits for each unit from bit 0 and three bits for each unit from bit
                // 16. The remainders keep the values within 0..3 and 0..6, so a unit cannot spill
                // into its neighbour's field. With flags 9 and types 1, unit 3 gets 0 at bit 6 and
                // 5 at bit 25.
                bits |= UInt64((j + types) % 4) << (2 * j);
                bits |= UInt64((j + flags) % 7) << (16 + 3 * j);
            }
            key.lo = UInt32(bits);
            key.hi = UInt32(bits >> 32) | (UInt32(units) << kFFKeyHiOutputCountShift) |
                     (flags & 1 ? kFFKeyHiLighting : 0u) | (flags & 2 ? kFFKeyHiSpecular : 0u) |
                     (flags & 4 ? kFFKeyHiNormalize : 0u) | (flags & 8 ? kFFKeyHiVertexColor : 0u) |
                     (UInt32(flags >> 4) << kFFKeyHiColorMaterialShift) |
                     (UInt32(types) << kFFKeyHiLightTypesShift);
            ShaderFragmentList list;
            SelectFixedFunctionFragments(key, list);
            std::string text;
            UInt32 groups = 0;
            GenerateFixedFunctionShaderText(list, text, groups);
            // Different keys may produce the same text; the set assembles such a text just once.
            texts.insert(text);
        }
    }
    const size_t vertexTexts = texts.size();
    // Guards against a generator that ignores most of the key, which would leave the loop below
    // with little to test.
    EXPECT_GT(vertexTexts, 30u);
    for (const std::string& text : texts)
    {
        ID3DXBuffer* tokens = AssembleD3DShader(text);
        ASSERT_NE(nullptr, tokens) << text;
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(D3D_OK, GetD3DDevice()->CreateVertexShader(GetD3DXBufferTokens(tokens), &shader)) << text;
        if (shader != nullptr)
            shader->Release();
        // The token buffer is released only after the device has created the shader from it.
        ReleaseD3DXBuffer(tokens);
    }

    // Combiner words: scale, first source, operation, last source; one and two stages.
    std::set<std::string> combinerTexts;
    int unwritable = 0;
    for (UInt32 scale : {1u, 2u, 4u})
        for (UInt32 first = 0; first < 6; ++first)
            for (UInt32 op = 0; op < 12; ++op)
                for (UInt32 last = 0; last < 6; last += 1)
                {
                    TextureBinding stages[2];
                    // Scale 2, first source 1, operation 1 and last source 3 make 0x02010103. The
                    // second stage swaps the two sources and keeps scale 1, here 0x01030101, so a
                    // two-stage text combines different words.
                    stages[0].colorCombiner = (scale << 24) | (first << 16) | (op << 8) | last;
                    stages[1].colorCombiner = (1u << 24) | (last << 16) | (op << 8) | first;
                    stages[1].alphaCombiner = stages[0].colorCombiner;
                    for (int count = 1; count <= 2; ++count)
                    {
                        std::string text;
                        // Combinations the generator declines are skipped. The low bits of op and
                        // first vary its two switches without adding more loops.
                        if (GenerateCombinerPixelShaderText(count, stages, (op & 1) != 0, (first & 1) != 0,
                                                            text))
                        {
                            // A dot product of an alpha-replicated first source is written "t0.a_bx2",
                            // which ps_1_1 has no syntax for: such passes fall back to stage states.
                            if (text.find(".a_bx2") != std::string::npos)
                                ++unwritable;
                            else
                                combinerTexts.insert(text);
                        }
                    }
                }
    EXPECT_GT(combinerTexts.size(), 50u);
    // Shows that the exclusion above is really reached; the assembly that follows shows that the
    // excluded syntax is indeed refused.
    EXPECT_GT(unwritable, 0);
    ID3DXBuffer* alphaDot = AssembleD3DShader("ps_1_1\ntex t0\ndp3 r0, t0.a_bx2, t0_bx2\n");
    EXPECT_EQ(nullptr, alphaDot);
    ReleaseD3DXBuffer(alphaDot);
    for (const std::string& text : combinerTexts)
    {
        ID3DXBuffer* tokens = AssembleD3DShader(text);
        ASSERT_NE(nullptr, tokens) << text;
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(D3D_OK, GetD3DDevice()->CreatePixelShader(GetD3DXBufferTokens(tokens), &shader)) << text;
        if (shader != nullptr)
            shader->Release();
        ReleaseD3DXBuffer(tokens);
    }
}

// Programs of each version line: the shader model, the text kept only for shader model 3.0, and
// shader model 3.0 refused without a word on a device of level 20.
TEST(D3D9GpuProgram, ProgramsByVersionLineAndLevel)
{
    GetD3D9TestDevice();
    struct Case
    {
        const char* text;
        bool vertex;
        int shaderModel;
        bool keepsSource;
    };
    // The second text uses defi, rep and mova, which shader model 1 lacks, so it needs a true 2.0
    // assembler profile. The last one declares the fog input v9 itself.
    const Case cases[] = {
        {"vs_1_1\ndcl_position v0\nmov oPos, v0\n", true, 1, false},
        {"vs_2_0\ndcl_position v0\ndefi i0, 2, 0, 1, 0\nmov r0, v0\nrep i0\nadd r0, r0, c0\nendrep\nmova "
         "a0.x, "
         "c1.x\nmov oPos, r0\n",
         true, 2, false},
        {kFogVertexText, true, 3, true},
        {"ps_2_0\ndef c0, 1, 0, 0, 1\nmov oC0, c0\n", false, 2, false},
        {"ps_3_0\ndcl_fog v9.x\ndef c0, 1, 0, 0, 1\nmul r0, c0, v9.x\nmov oC0, r0\n", false, 3, true},
    };
    for (const Case& c : cases)
    {
        if (c.vertex)
        {
            D3D9VertexShader program(c.text);
            EXPECT_TRUE(program.IsSupported()) << c.text;
            EXPECT_EQ(kGpuProgramVertex, program.GetGpuProgramType());
            EXPECT_EQ(c.shaderModel, program.GetShaderModel()) << c.text;
            EXPECT_EQ(c.keepsSource, !program.GetSource().empty()) << c.text;
            // Starts as true so that the check below proves the call writes false, rather than
            // leaving the variable alone.
            bool fogFailed = true;
            EXPECT_NE(nullptr, program.GetShader(kFogDisabled, fogFailed));
            EXPECT_FALSE(fogFailed);
        }
        else
        {
            D3D9PixelShader program(c.text);
            EXPECT_TRUE(program.IsSupported()) << c.text;
            EXPECT_EQ(kGpuProgramFragment, program.GetGpuProgramType());
            EXPECT_EQ(c.shaderModel, program.GetShaderModel()) << c.text;
            EXPECT_EQ(c.keepsSource, !program.GetSource().empty()) << c.text;
        }
    }

    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared, so the level is saved here and put back after the programs have been
    // built. Support is decided as a program is constructed, which is why the constructions sit
    // inside the captured block.
    const int level = caps.shaderLevel;
    caps.shaderLevel = 20;
    LogListenerCapture listener;
    std::string printed = CaptureD3D9Log(
        []
        {
            D3D9VertexShader vertex(kFogVertexText);
            D3D9PixelShader pixel(kRedPixelText);
            EXPECT_FALSE(vertex.IsSupported());
            EXPECT_FALSE(pixel.IsSupported());
            // A 2.0 program still works at level 20, so the refusals above come from the shader
            // model and not from a device that rejects everything.
            D3D9VertexShader older("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
            EXPECT_TRUE(older.IsSupported());
        });
    caps.shaderLevel = level;
    EXPECT_EQ("", printed);
    EXPECT_TRUE(listener.GetEntries().empty());
}

TEST(D3D9GpuProgram, AssemblyErrorNamesTheShaderAndKeepsTheProgramUnsupported)
{
    GetD3D9TestDevice();
    LogListenerCapture listener;
    // The name has to be set before the constructor runs, because assembly, and so the error
    // message, happens there. It is cleared straight afterwards to keep it out of later messages.
    SetCurrentShaderName("Custom/Broken");
    D3D9PixelShader program("ps_2_0\nmov oC0, q7\n");
    SetCurrentShaderName("");
    EXPECT_FALSE(program.IsSupported());
    std::vector<CapturedLogEntry> entries = listener.GetEntries();
    // Exactly one entry is required before entries[0] is read.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(LogType_Error, entries[0].type);
    const std::string& text = entries[0].text;
    EXPECT_EQ(0u, text.find("Shader error in 'Custom/Broken': D3D shader assembly failed with: ")) << text;
    // The message must also quote the program text in full, line breaks included.
    EXPECT_NE(std::string::npos, text.find("\nShader Assembly: ps_2_0\nmov oC0, q7\n")) << text;
}

// The fog variants: made once per mode, the pixel fog constants after every register the program uses,
// failures remembered, and the patched programs' fog on the screen as the CPU computes it.
TEST(D3D9GpuProgram, FogVariantsPerModeDrawTheFogTheCpuExpects)
{
    GetD3D9TestDevice();
    RecordingTarget target;
    SetD3D9ProgramTarget(&target);

    // Registers 0 to 5 from parameters and c7 from a def: fog colour in c8, parameters in c9.
    GpuProgramParameters params;
    params.AddVectorParam(0, 4, "_Color", -1);
    params.AddVectorParam(1, 4, "_Tint", -1);
    params.AddMatrixParam(2, "_Object2Light", 4, 4, -1);
    D3D9PixelShader wide("ps_3_0\ndef c7, 1, 0, 0, 1\nmov oC0, c7\n");
    ASSERT_TRUE(wide.IsSupported());
    // The fog variant must be a different shader from the plain one, while a second request for
    // the same mode must return the same pointer.
    IDirect3DPixelShader9* plain = wide.GetShader(kFogDisabled, params);
    IDirect3DPixelShader9* expVariant = wide.GetShader(kFogExp, params);
    EXPECT_NE(nullptr, expVariant);
    EXPECT_NE(plain, expVariant);
    EXPECT_EQ(expVariant, wide.GetShader(kFogExp, params));
    // The highest register in use decides: parameters reach 5 and the def reaches 7, so fog starts
    // at 8 even though 6 is free.
    EXPECT_EQ(8, wide.GetFogRegister(kFogExp));

    // Lays out the values in the order the parameters were added, 100 bytes in all: vectors at
    // offsets 0 and 16, the matrix's element count at 32 and its 16 floats at 36.
    std::vector<UInt8> buffer(16 * 2 + 4 + 64);
    float color[4] = {1, 2, 3, 4};
    std::memcpy(buffer.data(), color, 16);
    std::memcpy(buffer.data() + 16, color, 16);
    SInt32 count = 16;
    std::memcpy(buffer.data() + 32, &count, 4);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    std::memcpy(buffer.data() + 36, matrix, 64);
    target.fog.mode = kFogExp;
    target.fog.density = 0.5f;
    wide.ApplyGpuProgram(params, buffer.data());
    ASSERT_NE(nullptr, target.Find(false, 2));
    // The matrix goes by rows: register 2 holds the first row of a column-major matrix.
    EXPECT_EQ((std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}),
              target.Find(false, 2)->values);
    ASSERT_NE(nullptr, target.Find(false, 8));
    ASSERT_NE(nullptr, target.Find(false, 9));
    EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), target.Find(false, 8)->values);
    // Both components scale with the density: at 0.5 the first is about 0.60056 and the second
    // about 0.72135.
    EXPECT_NEAR(0.5f * 1.2011224f, target.Find(false, 9)->values[0], 1e-6f);
    EXPECT_NEAR(0.5f * 1.4426950f, target.Find(false, 9)->values[1], 1e-6f);

    // A program that declares input 9 itself has no fog variant, and no fog constants go out for it.
    D3D9PixelShader ownInput("ps_3_0\ndcl_texcoord0 v9\nmov oC0, v9\n");
    ASSERT_TRUE(ownInput.IsSupported());
    // Without a variant the request falls back to the plain shader, and the mode's bit is set in
    // the failure mask.
    EXPECT_EQ(ownInput.GetShader(kFogDisabled, params), ownInput.GetShader(kFogLinear, params));
    EXPECT_EQ(1u << kFogLinear, ownInput.GetFailedFogModes());
    // Empties the record first, since the earlier program's fog constants would otherwise still be
    // in it.
    target.writes.clear();
    target.fog.mode = kFogLinear;
    ownInput.ApplyGpuProgram(GpuProgramParameters(), nullptr);
    EXPECT_TRUE(target.writes.empty());

    // A swizzled whole-position move gets a second swizzle, which the assembler refuses: that mode
    // draws fog-less from then on, without assembling again.
    D3D9VertexShader swizzled("vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0.xyzw\n");
    ASSERT_TRUE(swizzled.IsSupported());
    bool fogFailed = false;
    IDirect3DVertexShader9* asWritten = swizzled.GetShader(kFogDisabled, fogFailed);
    LogListenerCapture listener;
    EXPECT_EQ(asWritten, swizzled.GetShader(kFogExp2, fogFailed));
    EXPECT_TRUE(fogFailed);
    EXPECT_TRUE(listener.Contains("D3D shader assembly failed with: "));
    // A separate listener, so that its empty list proves the second request logged nothing, while
    // fogFailed still reports the remembered failure.
    LogListenerCapture again;
    EXPECT_EQ(asWritten, swizzled.GetShader(kFogExp2, fogFailed));
    EXPECT_TRUE(fogFailed);
    EXPECT_TRUE(again.GetEntries().empty());
    EXPECT_EQ(1u << kFogExp2, swizzled.GetFailedFogModes());

    // On the screen: red at clip-space depth 0.5 fogged towards blue.
    D3D9VertexShader vertex(kFogVertexText);
    D3D9PixelShader pixel(kRedPixelText);
    ASSERT_TRUE(vertex.IsSupported() && pixel.IsSupported());
    const UInt32 unfogged = DrawQuadWithPrograms(vertex.GetShader(kFogDisabled, fogFailed),
                                                 pixel.GetShader(kFogDisabled, GpuProgramParameters()));
    // Alpha is forced to 255 on the pixel read, so only the colour channels are compared.
    EXPECT_EQ(0xFFFF0000u, unfogged | 0xFF000000u);
    struct FogCase
    {
        FogMode mode;
        float density;
        float start;
        float end;
        float factor; // of the program's colour
    };
    // At depth 0.5, linear fog keeps (1.25 - 0.5) / (1.25 - 0.25) = 0.75 of the red, about 191
    // with 64 of blue. Squared exponential fog at density 2 has the exponent (2 * 0.5)^2 = 1 and
    // keeps about 0.368, or 94 of red with 161 of blue.
    const FogCase fogCases[] = {
        {kFogLinear, 1.0f, 0.25f, 1.25f, (1.25f - 0.5f) / 1.0f},
        {kFogExp, 1.0f, 0.0f, 1.0f, std::exp(-0.5f)},
        {kFogExp2, 2.0f, 0.0f, 1.0f, std::exp(-1.0f)},
    };
    for (const FogCase& fogCase : fogCases)
    {
        bool failed = true;
        IDirect3DVertexShader9* vertexVariant = vertex.GetShader(fogCase.mode, failed);
        EXPECT_FALSE(failed);
        IDirect3DPixelShader9* pixelVariant = pixel.GetShader(fogCase.mode, GpuProgramParameters());
        EXPECT_EQ(1, pixel.GetFogRegister(fogCase.mode));
        target.fog = {fogCase.mode, {0.0f, 0.0f, 1.0f, 1.0f}, fogCase.start, fogCase.end, fogCase.density};
        // Sends the fog colour and parameters through the target to the device. It must follow the
        // change of target.fog and precede the draw, or the quad would be fogged with the previous
        // case's constants.
        pixel.ApplyGpuProgram(GpuProgramParameters(), nullptr);
        const UInt32 fogged = DrawQuadWithPrograms(vertexVariant, pixelVariant);
        const float red = 255.0f * fogCase.factor;
        // The tolerance of 2 leaves room for shader precision and rounding to 8 bits.
        EXPECT_NEAR(red, Channel(fogged, 16), 2.0f) << "fog mode " << fogCase.mode;
        EXPECT_NEAR(255.0f - red, Channel(fogged, 0), 2.0f) << "fog mode " << fogCase.mode;
        EXPECT_EQ(0, Channel(fogged, 8));
    }
    SetD3D9ProgramTarget(nullptr);
}
