// Shader objects on Wine's Direct3D 11: program texts decoded and created, the profiles each feature level
// takes, fog variants (made, shared, refused, remembered) and what they draw against the CPU's fog, the
// bindings ApplyGpuProgram makes, and the Default shader's programs drawing magenta.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d11/D3D11GpuProgram.h"
#include "Runtime/GfxDevice/d3d11/Portable/DXBCContainer.h"
#include "Runtime/GfxDevice/d3d11/Portable/FogPatchD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/DefaultShaderSourceText.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11ShaderTestSupport.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// The caller owns the result, which is null when the text's profile is not taken; a program whose
// shader could not be created still comes back as an object, with IsSupported false.
std::unique_ptr<GpuProgram> Create(const std::string& text)
{
    return std::unique_ptr<GpuProgram>(CreateD3D11GpuProgram(text));
}

// An unchecked downcast, which holds for programs made by Create. A null program gives a null
// pointer, so callers assert the program before they use the result.
D3D11CommonShader* Shader(const std::unique_ptr<GpuProgram>& program)
{
    return static_cast<D3D11CommonShader*>(program.get());
}

// Positions of a screen-covering strip at depth z and a colour for each vertex.
struct ColouredVertex
{
    // Twelve bytes of position, then the colour at offset 12: the channel tables below and the
    // stride given to DrawTestQuad rely on this order.
    float x, y, z;
    UInt32 colour;
};

ULONG ReferenceCount(IUnknown* object)
{
    // Release returns the count left after it, so the pair gives back the count as it stood before
    // the call.
    object->AddRef();
    return object->Release();
}

// A geometry program of one point in and none out (version, input and output primitive, maximum
// output count, ret), with the test pixel program's signatures.
dynamic_array<UInt8> BuildTestGeometryProgram()
{
    const dynamic_array<UInt8> pixel = BuildTestPixelProgram();
    // The 28 is the chunk's size in bytes behind its two header words, seven words of four bytes;
    // the 7 is the same length counted in words. One more word in the program must raise both, to
    // 32 and 8.
    const UInt32 chunk[] = {MakeDXBCFourCC('S', 'H', 'D', 'R'), 28, 0x00020040, 7, 0x0100085D, 0x0100085C,
                            0x0200005E, 1, 0x0100003E};
    DXBCChunkList* list = ParseDXBCContainer(pixel.data(), pixel.size());
    dynamic_array<const UInt8*> chunks;
    // Program chunks are left out, so the geometry chunk appended below is the container's one
    // program; the other chunks are carried over.
    for (const UInt8* found : list->chunks)
        if (GetDXBCChunkFourCC(found) != kDXBCProgramSM4 && GetDXBCChunkFourCC(found) != kDXBCLevel9)
            chunks.push_back(found);
    chunks.push_back(reinterpret_cast<const UInt8*>(chunk));
    dynamic_array<UInt8> container;
    BuildDXBCContainer(chunks.data(), int(chunks.size()), container);
    // chunks holds pointers taken from the list, so the list is freed only once the container is
    // built.
    FreeDXBCChunkList(list);
    return container;
}
} // namespace

// Four spellings of one program must decode to the same bytes; a fifth, broken inside a letter
// pair, must still give an object, but an unsupported one.
TEST(D3D11ShaderObjects, TextsDecodeAcrossLineBreaksAndBadTextsReportTheirSource)
{
    EnsureD3D11TestContext();
    RecordingShaderTarget target;
    // Locals go in reverse order, so the scope ends before the target it was given.
    ScopedShaderTarget scope(target);
    const dynamic_array<UInt8> bytecode = BuildTestVertexProgram();
    const std::string broken = MakeD3D11ProgramText("vs_4_0", bytecode);
    std::string oneLine = broken;
    // The profile is six characters long and the removal starts right behind it, so a break that
    // ends the profile goes too, and the first letter pair stands at positions 6 and 7.
    oneLine.erase(std::remove(oneLine.begin() + 6, oneLine.end(), '\n'), oneLine.end());
    for (const std::string& text : {broken, oneLine, "vs_dx11" + oneLine.substr(6), "vs_5_0" + oneLine.substr(6)})
    {
        std::unique_ptr<GpuProgram> program;
        const std::string log = CaptureD3D11Log([&] { program = Create(text); });
        ASSERT_NE(nullptr, program) << text.substr(0, 8);
        EXPECT_EQ("", log);
        EXPECT_TRUE(program->IsSupported());
        EXPECT_EQ(kGpuProgramVertex, program->GetGpuProgramType());
        // The four texts carry the same bytecode, so the level comes from the profile: 5 for
        // vs_5_0, 4 for vs_4_0 and vs_dx11.
        EXPECT_EQ(text.compare(0, 6, "vs_5_0") == 0 ? 5 : 4, Shader(program)->GetProgramLevel());
        EXPECT_EQ(std::vector<UInt8>(bytecode.begin(), bytecode.end()),
                  std::vector<UInt8>(Shader(program)->GetBytecode().begin(), Shader(program)->GetBytecode().end()));
        // The number in a plain shader's name is the length of the whole text, profile and line
        // breaks included, not the size of the bytecode.
        EXPECT_EQ("VS-" + std::to_string(text.size()), GetD3D11DebugName(Shader(program)->GetFogVariantEntry(0)));
    }

    // A line break between the two letters of a pair is that pair's second letter: the container breaks.
    std::string splitPair = oneLine;
    // Position 7 lies between the letters of the first pair. Once the break is read as the second
    // letter, the real second letter starts the next pair, and what follows is shifted by one.
    splitPair.insert(7, "\n");
    std::unique_ptr<GpuProgram> program;
    const std::string log = CaptureD3D11Log([&] { program = Create(splitPair); });
    // Bytes that make no shader do not make the result null: the object stays, with nothing in
    // entry 0, and the log quotes the whole text.
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ("D3D shader create error for shader " + splitPair + "\n", log);
    EXPECT_EQ(nullptr, Shader(program)->GetFogVariantEntry(0));
}

TEST(D3D11ShaderObjects, EachClassNamesItsShaderAndVertexProgramsInternTheirSignature)
{
    EnsureD3D11TestContext();
    RecordingShaderTarget target;
    ScopedShaderTarget scope(target);
    const dynamic_array<UInt8> vertex = BuildTestVertexProgram(), pixel = BuildTestPixelProgram();
    std::unique_ptr<GpuProgram> vs = Create(MakeD3D11ProgramText("vs_4_0", vertex));
    std::unique_ptr<GpuProgram> vsAgain = Create(MakeD3D11ProgramText("vs_4_0", BuildTestVertexProgram({"COLOR", "SV_POSITION", true})));
    std::unique_ptr<GpuProgram> ps = Create(MakeD3D11ProgramText("ps_4_0", pixel));
    ASSERT_TRUE(vs && vsAgain && ps);
    // Signatures are interned, so equal ones are the same pointer, whether they come from two
    // separately built programs or straight from the cache. The null check is needed because two
    // missing signatures would also compare equal.
    const void* signature = static_cast<D3D11VertexShader*>(vs.get())->GetInputSignature();
    EXPECT_NE(nullptr, signature);
    EXPECT_EQ(signature, static_cast<D3D11VertexShader*>(vsAgain.get())->GetInputSignature());
    EXPECT_EQ(signature, target.cache.GetInputSignatureID(vertex.data(), vertex.size()));
    EXPECT_EQ(kGpuProgramFragment, ps->GetGpuProgramType());
    EXPECT_EQ(kShaderFragment, Shader(ps)->GetStage());
    EXPECT_TRUE(ps->IsSupported());
    EXPECT_EQ("PS-" + std::to_string(MakeD3D11ProgramText("ps_4_0", pixel).size()),
              GetD3D11DebugName(Shader(ps)->GetFogVariantEntry(0)));

    // Geometry texts are taken at any level; the object is made even when the device refuses the program.
    std::unique_ptr<GpuProgram> gs;
    // Pixel bytecode under a geometry profile decodes, but it is no geometry program, so the
    // device turns it down.
    const std::string log = CaptureD3D11Log([&] { gs = Create(MakeD3D11ProgramText("gs_4_0", pixel)); });
    ASSERT_NE(nullptr, gs);
    EXPECT_EQ(kGpuProgramGeometry, gs->GetGpuProgramType());
    EXPECT_FALSE(gs->IsSupported());
    EXPECT_NE(std::string::npos, log.find("D3D shader create error for shader gs_4_0\n"));
    // Texts of other devices and unknown texts make nothing here.
    for (const char* text : {"vs_2_0\nmov oPos, v0", "!!ARBvp1.0", "xs_4_0\naaaa", ""})
        EXPECT_EQ(nullptr, Create(text)) << text;
}

namespace
{
// The quoted program text of the Default shader that starts with the profile and a line break.
std::string DefaultShaderProgram(const std::string& profile)
{
    const std::string source = ReadDefaultShaderSource();
    // The line break in the pattern keeps vs_4_0 from matching the text that begins with
    // vs_4_0_level_9_1.
    const size_t start = source.find("\"" + profile + "\n");
    if (start == std::string::npos)
        return "";
    // start is the opening quote. With it at 10 and the closing quote at 50, this takes the 39
    // characters from 11 to 49.
    return source.substr(start + 1, source.find('"', start + 1) - start - 1);
}

// Strip order: bottom left, top left, bottom right, top right. The colour is stored low byte
// first, so 0xFF0000FF is red 255, green 0, blue 0, alpha 255.
const ColouredVertex kQuad[4] = {
    {-1, -1, 0.5f, 0xFF0000FF}, {-1, 1, 0.5f, 0xFF0000FF}, {1, -1, 0.5f, 0xFF0000FF}, {1, 1, 0.5f, 0xFF0000FF}};

const InputLayoutChannel kPositionOnly[kInputLayoutChannelCount] = {{0, 0, kInputLayoutFloat, 3}};
// A channel is known by its place in the array, so the empty second entry keeps the colour in the
// third. The colour's four bytes start at 12, behind three floats.
const InputLayoutChannel kPositionAndColour[kInputLayoutChannelCount] = {
    {0, 0, kInputLayoutFloat, 3}, {}, {0, 12, kInputLayoutByte, 4}};

// Draws kQuad with the Default shader's programs of the profile pair and the identity matrix.
UInt32 DrawDefaultShader(RecordingShaderTarget& target, const char* vertexProfile, const char* pixelProfile)
{
    std::unique_ptr<GpuProgram> vs = Create(DefaultShaderProgram(vertexProfile));
    std::unique_ptr<GpuProgram> ps = Create(DefaultShaderProgram(pixelProfile));
    // Either text may give no program, so null is tested before IsSupported. The 0 returned is not
    // magenta, so the caller's comparison fails along with the failure added here.
    if (!vs || !ps || !vs->IsSupported() || !ps->IsSupported())
    {
        ADD_FAILURE() << vertexProfile << " made: " << (vs && vs->IsSupported()) << ", " << pixelProfile
                      << " made: " << (ps && ps->IsSupported());
        return 0;
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The buffer is released after DrawTestQuad returns, because the draw's callback binds it to
    // vertex slot 0. The identity is its own transpose, so the order of rows and columns makes no
    // difference.
    ID3D11Buffer* matrix = CreateTestConstantBuffer(identity, sizeof(identity));
    bool failed = false;
    // Mode 0 asks for the plain shaders. The layout takes the position alone, while the stride
    // still steps over each vertex's colour.
    const UInt32 pixel = DrawTestQuad(
        static_cast<ID3D11VertexShader*>(Shader(vs)->GetFogVariant(0, false, failed)),
        static_cast<ID3D11PixelShader*>(Shader(ps)->GetFogVariant(0, false, failed)),
        target.cache.GetInputLayout(kPositionOnly, static_cast<D3D11VertexShader*>(vs.get())->GetInputSignature()),
        kQuad, sizeof(ColouredVertex), [&](ID3D11DeviceContext* context) { context->VSSetConstantBuffers(0, 1, &matrix); });
    matrix->Release();
    return pixel;
}
} // namespace

// The device is shut down and started again at 9.1 halfway through, so each half keeps its
// programs and target in a block that ends before the next shutdown.
TEST(D3D11ShaderObjects, ProfilesFollowTheFeatureLevelAndTheDefaultShaderDrawsMagenta)
{
    EnsureD3D11TestContext();
    const dynamic_array<UInt8> vertex = BuildTestVertexProgram(), pixel = BuildTestPixelProgram();
    {
        RecordingShaderTarget target;
        ScopedShaderTarget scope(target);
        // A profile the feature level does not take gives null, unlike bytecode the device turns
        // down, which gives an unsupported object.
        EXPECT_EQ(nullptr, Create(MakeD3D11ProgramText("vs_4_0_level_9_1", vertex)));
        EXPECT_EQ(nullptr, Create(MakeD3D11ProgramText("ps_4_0_level_9_1", pixel)));
        EXPECT_EQ(0xFFFF00FFu, DrawDefaultShader(target, "vs_4_0", "ps_4_0"));
    }

    ShutdownD3D11();
    SetD3D11TestArguments({"-force-feature-level-9-1"});
    ASSERT_TRUE(InitializeD3D11WithoutLevel9Probe());
    ASSERT_EQ(D3D_FEATURE_LEVEL_9_1, GetD3D11Device()->GetFeatureLevel());
    {
        RecordingShaderTarget target;
        ScopedShaderTarget scope(target);
        // The bytecode is that of the first half. These profiles are now refused and the level-9
        // ones below are taken, so the profile and the feature level decide, not the bytes.
        EXPECT_EQ(nullptr, Create(MakeD3D11ProgramText("vs_4_0", vertex)));
        EXPECT_EQ(nullptr, Create(MakeD3D11ProgramText("ps_dx11", pixel)));
        EXPECT_EQ(nullptr, Create(MakeD3D11ProgramText("ps_5_0", pixel)));
        std::unique_ptr<GpuProgram> vs = Create(MakeD3D11ProgramText("vs_4_0_level_9_1", vertex));
        std::unique_ptr<GpuProgram> ps = Create(MakeD3D11ProgramText("ps_4_0_level_9_3", pixel));
        ASSERT_TRUE(vs && ps);
        std::unique_ptr<GpuProgram> gs;
        // The log is captured and dropped: the check is that a geometry text gives an object at
        // this level, whether or not the device takes the program.
        CaptureD3D11Log([&] { gs = Create(MakeD3D11ProgramText("gs_4_0", BuildTestGeometryProgram())); });
        EXPECT_NE(nullptr, gs);
        for (const auto* program : {&vs, &ps})
        {
            EXPECT_EQ(3, Shader(*program)->GetProgramLevel());
            // Level-9 programs never get fog variants: the request fails quietly, and is remembered.
            bool failed = true;
            std::string log = CaptureD3D11Log([&] { Shader(*program)->GetFogVariant(kFogLinear, false, failed); });
            EXPECT_EQ("", log);
            EXPECT_FALSE(failed);
            // The first request marked the mode and left failed false; this one finds the mark and
            // sets it. kFogLinear is 1, so the mask is 1 << 1 = 2.
            Shader(*program)->GetFogVariant(kFogLinear, false, failed);
            EXPECT_TRUE(failed);
            EXPECT_EQ(1u << kFogLinear, Shader(*program)->GetFailedFogModes());
        }
        // Both of the Default shader's 9.x programs are made. (Wine runs the level-9 program at these
        // levels without feeding it constant buffers, so the vertex program's matrix cannot be drawn here.)
        std::unique_ptr<GpuProgram> defaultVertex = Create(DefaultShaderProgram("vs_4_0_level_9_1"));
        std::unique_ptr<GpuProgram> defaultPixel = Create(DefaultShaderProgram("ps_4_0_level_9_1"));
        ASSERT_TRUE(defaultVertex && defaultPixel);
        EXPECT_TRUE(defaultVertex->IsSupported() && defaultPixel->IsSupported());
        EXPECT_NE(nullptr, static_cast<D3D11VertexShader*>(defaultVertex.get())->GetInputSignature());
    }
    ShutdownD3D11();
    // The arguments are cleared before the context is made again, or the tests that follow would
    // run at 9.1.
    SetD3D11TestArguments({});
    EnsureD3D11TestContext();
}

TEST(D3D11ShaderObjects, FogVariantsDrawTheThreeModesWithinTwoLevelsOfTheCPU)
{
    EnsureD3D11TestContext();
    RecordingShaderTarget target;
    ScopedShaderTarget scope(target);
    // Neither program has temporaries: the patches declare them.
    dynamic_array<UInt8> vertex = BuildTestVertexProgram(), pixel = BuildTestPixelProgram();
    std::unique_ptr<GpuProgram> vs = Create(MakeD3D11ProgramText("vs_4_0", vertex));
    std::unique_ptr<GpuProgram> ps = Create(MakeD3D11ProgramText("ps_4_0", pixel));
    ASSERT_TRUE(vs && ps && vs->IsSupported() && ps->IsSupported());
    ID3D11InputLayout* layout =
        target.cache.GetInputLayout(kPositionAndColour, static_cast<D3D11VertexShader*>(vs.get())->GetInputSignature());
    ASSERT_NE(nullptr, layout);

    // failed starts out true, so the check below shows that the call writes it.
    bool failed = true;
    ID3D11DeviceChild* plainVertex = Shader(vs)->GetFogVariant(kFogDisabled, false, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(Shader(vs)->GetFogVariantEntry(0), plainVertex);
    // A negative mode is answered like kFogDisabled, with entry 0.
    EXPECT_EQ(plainVertex, Shader(vs)->GetFogVariant(-1, false, failed));
    // A vertex program with a domain program bound stays plain, and nothing is remembered against it.
    EXPECT_EQ(plainVertex, Shader(vs)->GetFogVariant(kFogExp, true, failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(0u, Shader(vs)->GetFailedFogModes());
    // Variants are made when first asked for, so the requests so far have left the entries from 1
    // up empty.
    for (int mode = 1; mode < kD3D11FogVariantCount; ++mode)
        EXPECT_EQ(nullptr, Shader(vs)->GetFogVariantEntry(mode));

    // Red drawn at depth 0.5 towards blue fog; the fog coordinate is the clip-space depth.
    const float density = 1.5f, start = 0.25f, end = 1.25f, z = 0.5f;
    const float fogColour[4] = {0, 0, 1, 1};
    struct
    {
        int mode;
        float factor;
    } const cases[] = {
        {kFogLinear, (end - z) / (end - start)},
        {kFogExp, std::exp(-density * z)},
        {kFogExp2, std::exp(-(density * z) * (density * z))},
    };
    for (const auto& c : cases)
    {
        ID3D11DeviceChild* fogVertex = Shader(vs)->GetFogVariant(c.mode, false, failed);
        EXPECT_FALSE(failed);
        ID3D11DeviceChild* fogPixel = Shader(ps)->GetFogVariant(c.mode, false, failed);
        EXPECT_FALSE(failed);
        // A failed patch hands back the plain shader rather than null, so the comparison with the
        // plain one is what proves a variant was made.
        ASSERT_TRUE(fogVertex != nullptr && fogVertex != plainVertex) << c.mode;
        ASSERT_TRUE(fogPixel != nullptr && fogPixel != Shader(ps)->GetFogVariantEntry(0)) << c.mode;
        // Asking again gives the stored object, not a second shader.
        EXPECT_EQ(fogVertex, Shader(vs)->GetFogVariant(c.mode, false, failed));
        // A variant's name carries the size of the patched bytecode, so a copy is patched here to
        // learn it; pixel stays unpatched for the next mode.
        dynamic_array<UInt8> patched = pixel;
        ASSERT_TRUE(PatchPixelProgramFog(patched, c.mode));
        EXPECT_EQ("PS-" + std::to_string(patched.size()) + "-fog-" + std::to_string(c.mode),
                  GetD3D11DebugName(fogPixel));

        const bool linear = c.mode == kFogLinear;
        // 1.442695 is 1 / ln 2 and 1.2011224 is its square root, so powers of two give the natural
        // exponentials above: for exp, 1.5 * 1.442695 * 0.5 = 1.082 and 2^-1.082 = 0.472. Linear
        // is a slope and an offset: 0.5 * -1 + 1.25 = 0.75.
        const float constants[8] = {fogColour[0], fogColour[1], fogColour[2], fogColour[3],
                                    density * 1.2011224f, density * 1.442695f,
                                    linear ? -1.0f / (end - start) : 0.0f, linear ? end / (end - start) : 0.0f};
        ID3D11Buffer* fog = CreateTestConstantBuffer(constants, sizeof(constants));
        // Both stages use the variant of the same mode, and the callback binds the fog constants
        // at pixel slot 11 for the draw.
        const UInt32 drawn = DrawTestQuad(static_cast<ID3D11VertexShader*>(fogVertex),
                                          static_cast<ID3D11PixelShader*>(fogPixel), layout, kQuad,
                                          sizeof(ColouredVertex), [&](ID3D11DeviceContext* context)
                                          { context->PSSetConstantBuffers(11, 1, &fog); });
        fog->Release();
        // The factor is the share of the drawn colour that is kept. Linear gives red 191.25 and
        // blue 63.75, exp 120.5 and 134.5; neither colour has green, so green must be exactly 0.
        EXPECT_NEAR(255.0f * c.factor, Red(drawn), 2.0f) << "fog mode " << c.mode;
        EXPECT_EQ(0, Green(drawn)) << "fog mode " << c.mode;
        EXPECT_NEAR(255.0f * (1.0f - c.factor), Blue(drawn), 2.0f) << "fog mode " << c.mode;
    }
    EXPECT_EQ(0u, Shader(vs)->GetFailedFogModes() | Shader(ps)->GetFailedFogModes());
}

TEST(D3D11ShaderObjects, FogVariantFailuresAreReportedOnceThenDrawWithoutFog)
{
    EnsureD3D11TestContext();
    RecordingShaderTarget target;
    ScopedShaderTarget scope(target);
    struct
    {
        const char* profile;
        dynamic_array<UInt8> bytecode;
        int mode;
        const char* message;
    } const cases[] = {
        {"vs_4_0", BuildTestVertexProgram({"COLOR", "TEXCOORD"}), kFogExp,
         "DX11: failed to patch vertex shader for fog mode 2\n"},
        {"ps_4_0", BuildTestPixelProgram(11), kFogLinear, "DX11: failed to patch pixel shader for fog mode 1\n"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<GpuProgram> program = Create(MakeD3D11ProgramText(c.profile, c.bytecode));
        // The plain shader has to exist, or the case would show a refused program instead of a
        // failed patch.
        ASSERT_TRUE(program && program->IsSupported()) << c.message;
        ID3D11DeviceChild* plain = Shader(program)->GetFogVariantEntry(0);
        bool failed = true;
        std::string log = CaptureD3D11Log([&] { EXPECT_EQ(plain, Shader(program)->GetFogVariant(c.mode, false, failed)); });
        EXPECT_EQ(c.message, log);
        EXPECT_FALSE(failed); // the draw that first tried still has the fog constants bound
        // The messages show kFogExp as 2 and kFogLinear as 1, so the masks are 4 and 2.
        EXPECT_EQ(1u << c.mode, Shader(program)->GetFailedFogModes());
        // The remembered mode answers this time: the same plain shader, nothing logged, and failed
        // set for the caller.
        log = CaptureD3D11Log([&] { EXPECT_EQ(plain, Shader(program)->GetFogVariant(c.mode, false, failed)); });
        EXPECT_EQ("", log) << "never retried";
        EXPECT_TRUE(failed);
        // The plain shader handed back is not stored under the mode, unlike what geometry programs
        // do in the next test.
        EXPECT_EQ(nullptr, Shader(program)->GetFogVariantEntry(c.mode));
    }
}

TEST(D3D11ShaderObjects, GeometryVariantsShareThePlainShaderWithAReferenceEach)
{
    EnsureD3D11TestContext();
    std::unique_ptr<GpuProgram> gs = Create(MakeD3D11ProgramText("gs_4_0", BuildTestGeometryProgram()));
    ASSERT_TRUE(gs && gs->IsSupported());
    ID3D11DeviceChild* plain = Shader(gs)->GetFogVariantEntry(0);
    // The one reference is that of entry 0.
    EXPECT_EQ(1u, ReferenceCount(plain));
    bool failed = true;
    // Linear and kFogExp2 each add a reference for their entry; the repeated linear finds its
    // entry filled and adds none, so the count ends at 1 + 1 + 1 = 3.
    for (int mode : {kFogLinear, kFogExp2, kFogLinear})
    {
        EXPECT_EQ(plain, Shader(gs)->GetFogVariant(mode, false, failed));
        EXPECT_FALSE(failed);
    }
    EXPECT_EQ(3u, ReferenceCount(plain));
    EXPECT_EQ(nullptr, Shader(gs)->GetFogVariantEntry(kFogExp));
    // This reference, the fourth, keeps the object alive while the program gives up its three.
    // Without it plain would dangle at the last Release, and a leaked entry would leave that
    // Release above 0.
    plain->AddRef();
    gs.reset();
    EXPECT_EQ(0u, plain->Release()) << "each entry released once";
}

TEST(D3D11ShaderObjects, ApplyBindsConstantBuffersTexturesAndBuffersOfItsStage)
{
    EnsureD3D11TestContext();
    RecordingShaderTarget target;
    ScopedShaderTarget scope(target);
    std::unique_ptr<GpuProgram> vs = Create(MakeD3D11ProgramText("vs_4_0", BuildTestVertexProgram()));
    std::unique_ptr<GpuProgram> ps = Create(MakeD3D11ProgramText("ps_4_0", BuildTestPixelProgram()));
    ASSERT_TRUE(vs && ps);

    GpuProgramParameters params;
    // The matrix fills bytes 0 to 63 and the vector's three floats bytes 64 to 75, inside the
    // buffer's 80.
    const int cb = params.AddConstantBuffer("TestApplyCB", 80, 2);
    params.AddVectorParam(64, 3, "_TestApplyVector", cb);
    params.AddMatrixParam(0, "_TestApplyMatrix", 4, 4, cb);
    params.AddTextureParam(3, 5, "_TestApplyTexture", 2);
    params.AddBufferParam(4, "_TestApplyBuffer");
    params.MakeReady();
    // The value buffer as PrepareValues lays it out: the buffer's values in their order, the texture's
    // record, the buffer's handle.
    std::vector<UInt8> values;
    const auto append = [&](const void* data, size_t size)
    { values.insert(values.end(), static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size); };
    const float vector[4] = {1, 2, 3, 4};
    const SInt32 count = 16;
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(10 + i);
    std::vector<float> expected;
    // The values are laid out in the order the parameters hold after MakeReady, so nothing here
    // assumes whether the matrix or the vector comes first.
    for (const GpuProgramParameters::ValueParameter& param : params.GetConstantBuffers()[0].m_ValueParams)
    {
        if (param.m_RowCount == 1)
        {
            // A vector takes four floats in the value buffer, though only its three components are
            // expected in the constant buffer.
            append(vector, sizeof(vector));
            expected.insert(expected.end(), vector, vector + 3);
        }
        else
        {
            // A matrix is preceded by its element count, so it takes 4 + 64 bytes of the value
            // buffer.
            append(&count, sizeof(count));
            append(matrix, sizeof(matrix));
            expected.insert(expected.end(), matrix, matrix + 16);
        }
    }
    TexEnvUnitData texture = {};
    texture.textureID = 42;
    texture.flags = 2 | (3 << TexEnvUnitData::kTexGenShift);
    append(&texture, sizeof(texture));
    // Zeros pad the texture's record to its fixed size, so that the buffer handle appended next
    // lies where it will be read.
    values.resize(values.size() + GpuProgramParameters::kTextureValueSize - sizeof(texture));
    const ComputeBufferID buffer = 9;
    append(&buffer, sizeof(buffer));
    // ApplyGpuProgram gets a bare pointer without a length, so the hand-built layout must match
    // the expected size before it is passed on.
    ASSERT_EQ(size_t(params.GetValuesSize()), values.size());

    const std::string name = std::to_string(params.GetConstantBuffers()[0].m_Name.index);
    const bool matrixFirst = params.GetConstantBuffers()[0].m_ValueParams[0].m_RowCount != 1;
    // The last two numbers are offset and size: 64 bytes at 0 for the matrix, 12 at 64 for the
    // vector, in the order found above.
    const std::vector<std::string> writes =
        matrixFirst ? std::vector<std::string>{"bytes 7 0 64", "bytes 7 64 12"}
                    : std::vector<std::string>{"bytes 7 64 12", "bytes 7 0 64"};
    vs->ApplyGpuProgram(params, values.data());
    // The calls are compared in order: the stage is unbound before its constant buffer is bound,
    // the values follow, then the texture and the buffer. The leading signature call belongs to
    // vertex programs.
    std::vector<std::string> calls = {"signature", "unbind 1", "bind " + name + " 1 2 80"};
    calls.insert(calls.end(), writes.begin(), writes.end());
    calls.push_back("texture 1 3 5 42 2 0");
    calls.push_back("buffer 1 4 9");
    EXPECT_EQ(calls, target.calls);
    EXPECT_EQ(expected, target.written);
    EXPECT_EQ(static_cast<D3D11VertexShader*>(vs.get())->GetInputSignature(), target.cache.GetCurrentInputSignature());

    // The record is emptied so that the pixel program's calls stand alone. They name stage 2, have
    // no signature call, and record the texture in a form of its own.
    target.calls.clear();
    ps->ApplyGpuProgram(params, values.data());
    calls = {"unbind 2", "bind " + name + " 2 2 80"};
    calls.insert(calls.end(), writes.begin(), writes.end());
    calls.push_back("pixel texture 3 5 42");
    calls.push_back("buffer 2 4 9");
    EXPECT_EQ(calls, target.calls);
}
