// Input layouts on Wine's Direct3D 11: interned signatures and the layouts shared through them, the
// element formats, and what a shader reads through a layout (drawn and read back): a mesh without
// normals feeds NORMAL from its position, the immediate vertex's tangent is its position.
#include "Runtime/GfxDevice/d3d11/InputLayoutCacheD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11ShaderTestSupport.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <memory>

namespace
{
// A vertex program copying the named input to its colour, made on the test context.
struct TestPrograms
{
    // Builds and creates both programs on the shared test device. The results of the two calls are
    // not checked here; a failed creation leaves its pointer null, and the tests assert both
    // pointers before drawing.
    explicit TestPrograms(const char* colourSemantic)
    {
        vertexBytes = BuildTestVertexProgram({colourSemantic});
        const dynamic_array<UInt8> pixelBytes = BuildTestPixelProgram();
        GetD3D11Device()->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), nullptr, &vertex);
        GetD3D11Device()->CreatePixelShader(pixelBytes.data(), pixelBytes.size(), nullptr, &pixel);
    }
    // Gives back the one reference each creation call returned. The null checks matter because a
    // program that could not be made still reaches this destructor.
    ~TestPrograms()
    {
        if (vertex != nullptr)
            vertex->Release();
        if (pixel != nullptr)
            pixel->Release();
    }
    // Kept beyond construction because the input signature is read from these bytes, not from the
    // shader object. The pixel program's bytes have no such use and stay local to the constructor.
    dynamic_array<UInt8> vertexBytes;
    ID3D11VertexShader* vertex = nullptr;
    ID3D11PixelShader* pixel = nullptr;
};

// The centre pixel (4, 4) of the 8x8 target lies at clip x 0.125 and y -0.125.
const int kCentreRed = 32; // 0.125 of 255
} // namespace

TEST(InputLayoutCacheD3D11, IdenticalSignaturesShareAnIdentifierAndLayouts)
{
    EnsureD3D11TestContext();
    InputLayoutCacheD3D11 cache;
    // Two programs built apart, with the same inputs and different code.
    const dynamic_array<UInt8> first = BuildTestVertexProgram(), second = BuildTestVertexProgram({"COLOR", "SV_POSITION", true});
    const dynamic_array<UInt8> withNormal = BuildTestVertexProgram({"NORMAL"});
    // The two programs must differ in their bytes, or the equal identifiers expected below would
    // say nothing about signatures being compared apart from code.
    ASSERT_NE(std::vector<UInt8>(first.begin(), first.end()), std::vector<UInt8>(second.begin(), second.end()));
    const void* signature = cache.GetInputSignatureID(first.data(), first.size());
    ASSERT_NE(nullptr, signature);
    EXPECT_EQ(signature, cache.GetInputSignatureID(second.data(), second.size()));
    const void* normalSignature = cache.GetInputSignatureID(withNormal.data(), withNormal.size());
    EXPECT_NE(signature, normalSignature);

    // The array index picks the channel: position at 0, the normal at 1 (left empty here), colour
    // at 2. The colour starts at byte 12, right after three position floats of 4 bytes.
    const InputLayoutChannel withColour[kInputLayoutChannelCount] = {{0, 0, kInputLayoutFloat, 3}, {},
                                                                     {0, 12, kInputLayoutByte, 4}};
    const InputLayoutChannel positionOnly[kInputLayoutChannelCount] = {{0, 0, kInputLayoutFloat, 3}};
    ID3D11InputLayout* layout = cache.GetInputLayout(withColour, signature);
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ("InputLayout-6", GetD3D11DebugName(layout));
    // Asks through the second program's identifier: a layout first made for one program serves
    // another program with the same inputs.
    EXPECT_EQ(layout, cache.GetInputLayout(withColour, cache.GetInputSignatureID(second.data(), second.size())));
    // The same signature with other channels gives another layout, and so do the same channels
    // with another signature below. Both halves take part in the lookup.
    ID3D11InputLayout* other = cache.GetInputLayout(positionOnly, signature);
    EXPECT_NE(nullptr, other);
    EXPECT_NE(layout, other);
    EXPECT_NE(layout, cache.GetInputLayout(withColour, normalSignature));

    // The immediate vertex has a fixed shape, so the signature alone selects its layout. Asking
    // twice gives the same object, asking with the NORMAL signature a different one.
    ID3D11InputLayout* immediate = cache.GetImmediateInputLayout(signature);
    ASSERT_NE(nullptr, immediate);
    EXPECT_EQ("InputLayoutImmediate", GetD3D11DebugName(immediate));
    EXPECT_EQ(immediate, cache.GetImmediateInputLayout(signature));
    EXPECT_NE(immediate, cache.GetImmediateInputLayout(normalSignature));

    // No signature, no layout: a container without "ISGN", or none at all.
    const UInt8 notAContainer[8] = {'D', 'X', 'B', 'C'};
    EXPECT_EQ(nullptr, cache.GetInputSignatureID(notAContainer, sizeof(notAContainer)));
    // A null identifier, which is what the failed signature lookup above returns, may be passed on
    // to either layout call and comes back as a null layout.
    EXPECT_EQ(nullptr, cache.GetInputLayout(withColour, nullptr));
    EXPECT_EQ(nullptr, cache.GetImmediateInputLayout(nullptr));

    // The extra reference keeps the object alive through the clear, so that the count returned by
    // Release can be read. Zero means the test held the last reference; one still held by the
    // cache would leave 1. The pointer is dead after that call.
    layout->AddRef();
    cache.ClearInputLayouts();
    EXPECT_EQ(0u, layout->Release()) << "the cache released its reference";
}

TEST(InputLayoutCacheD3D11, ChannelFormatsAndTheUnknownHalfTriple)
{
    EnsureD3D11TestContext();
    // The rows ending in DXGI_FORMAT_UNKNOWN are combinations without a mapping: halves of
    // dimension 3 and 1, floats of dimension 5, and a format passed as a plain 3.
    struct
    {
        int format, dimension;
        DXGI_FORMAT expected;
    } const cases[] = {
        {kInputLayoutFloat, 1, DXGI_FORMAT_R32_FLOAT},          {kInputLayoutFloat, 2, DXGI_FORMAT_R32G32_FLOAT},
        {kInputLayoutFloat, 3, DXGI_FORMAT_R32G32B32_FLOAT},    {kInputLayoutFloat, 4, DXGI_FORMAT_R32G32B32A32_FLOAT},
        {kInputLayoutHalf, 2, DXGI_FORMAT_R16G16_FLOAT},        {kInputLayoutHalf, 4, DXGI_FORMAT_R16G16B16A16_FLOAT},
        {kInputLayoutByte, 4, DXGI_FORMAT_R8G8B8A8_UNORM},      {kInputLayoutHalf, 3, DXGI_FORMAT_UNKNOWN},
        {kInputLayoutHalf, 1, DXGI_FORMAT_UNKNOWN},             {kInputLayoutFloat, 5, DXGI_FORMAT_UNKNOWN},
        {3, 4, DXGI_FORMAT_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GetInputLayoutChannelFormat(c.format, c.dimension)) << c.format << "x" << c.dimension;

    // Three half-float positions: an element of unknown format, which the device refuses; the refusal is
    // kept (null) and not tried again.
    InputLayoutCacheD3D11 cache;
    const dynamic_array<UInt8> program = BuildTestVertexProgram();
    const void* signature = cache.GetInputSignatureID(program.data(), program.size());
    const InputLayoutChannel halfPosition[kInputLayoutChannelCount] = {{0, 0, kInputLayoutHalf, 3}};
    EXPECT_EQ(nullptr, cache.GetInputLayout(halfPosition, signature));
    EXPECT_EQ(nullptr, cache.GetInputLayout(halfPosition, signature));
}

TEST(InputLayoutCacheD3D11, AMeshWithoutNormalsFeedsNormalFromItsPosition)
{
    EnsureD3D11TestContext();
    InputLayoutCacheD3D11 cache;
    TestPrograms programs("NORMAL");
    ASSERT_TRUE(programs.vertex && programs.pixel);
    const void* signature = cache.GetInputSignatureID(programs.vertexBytes.data(), programs.vertexBytes.size());
    struct Vertex
    {
        float position[3];
        float normal[3];
    };
    // The normals are 0.25 in each component so that they cannot be mistaken for the position,
    // which is (0.125, -0.125, 0.5) at the centre pixel.
    const Vertex quad[4] = {{{-1, -1, 0.5f}, {0.25f, 0.25f, 0.25f}},
                            {{-1, 1, 0.5f}, {0.25f, 0.25f, 0.25f}},
                            {{1, -1, 0.5f}, {0.25f, 0.25f, 0.25f}},
                            {{1, 1, 0.5f}, {0.25f, 0.25f, 0.25f}}};
    const InputLayoutChannel withoutNormals[kInputLayoutChannelCount] = {{0, 0, kInputLayoutFloat, 3}};
    const InputLayoutChannel withNormals[kInputLayoutChannelCount] = {{0, 0, kInputLayoutFloat, 3},
                                                                      {0, 12, kInputLayoutFloat, 3}};
    // The vertices still contain normals and the stride still steps over them; the layout alone
    // decides what NORMAL reads. Position (0.125, -0.125, 0.5) becomes red 32, green 0 by
    // clamping, and blue about 128.
    UInt32 pixel = DrawTestQuad(programs.vertex, programs.pixel, cache.GetInputLayout(withoutNormals, signature), quad,
                                sizeof(Vertex));
    EXPECT_NEAR(kCentreRed, Red(pixel), 1);
    EXPECT_EQ(0, Green(pixel));
    EXPECT_NEAR(128, Blue(pixel), 1) << "NORMAL is the position (x, y, 0.5)";
    // Programs, vertices and stride are those of the first draw, so the change of colour comes
    // from the layout. Now 0.25 * 255 = 63.75 gives about 64 in each channel.
    pixel = DrawTestQuad(programs.vertex, programs.pixel, cache.GetInputLayout(withNormals, signature), quad,
                         sizeof(Vertex));
    EXPECT_NEAR(64, Red(pixel), 1);
    EXPECT_NEAR(64, Green(pixel), 1);
    EXPECT_NEAR(64, Blue(pixel), 1) << "NORMAL is the mesh's normal";
}

TEST(InputLayoutCacheD3D11, TheImmediateTangentReadsThePosition)
{
    EnsureD3D11TestContext();
    InputLayoutCacheD3D11 cache;
    struct ImmediateVertex
    {
        float position[3];
        float normal[3];
        UInt32 colour;
        float texCoords[8][3];
    };
    // 12 bytes of position, 12 of normal, 4 of colour and 8 * 12 of texture coordinates make 124.
    // Padding or a changed member would move the data away from the offsets the immediate layout
    // reads.
    static_assert(sizeof(ImmediateVertex) == 124, "the immediate vertex");
    // Zeroed so that the texture coordinates are 0: a tangent fed from them would draw black
    // instead of the position's colour.
    ImmediateVertex quad[4] = {};
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        quad[i].position[0] = corners[i][0];
        quad[i].position[1] = corners[i][1];
        quad[i].position[2] = 0.5f;
        quad[i].normal[0] = quad[i].normal[1] = quad[i].normal[2] = 0.25f;
        // Stored little-endian as the bytes 00 FF 00 FF, which read as RGBA are opaque green.
        quad[i].colour = 0xFF00FF00;
    }
    struct
    {
        const char* semantic;
        int red, green, blue;
    } const cases[] = {
        {"TANGENT", kCentreRed, 0, 128},
        {"NORMAL", 64, 64, 64},
        {"COLOR", 0, 255, 0},
    };
    for (const auto& c : cases)
    {
        // Each semantic gives the program another input signature, so each pass fetches its own
        // immediate layout from the one cache. The programs are released at the end of the pass,
        // while the cache lives on.
        TestPrograms programs(c.semantic);
        ASSERT_TRUE(programs.vertex && programs.pixel);
        const void* signature = cache.GetInputSignatureID(programs.vertexBytes.data(), programs.vertexBytes.size());
        const UInt32 pixel = DrawTestQuad(programs.vertex, programs.pixel, cache.GetImmediateInputLayout(signature),
                                          quad, sizeof(ImmediateVertex));
        EXPECT_NEAR(c.red, Red(pixel), 1) << c.semantic;
        EXPECT_NEAR(c.green, Green(pixel), 1) << c.semantic;
        EXPECT_NEAR(c.blue, Blue(pixel), 1) << c.semantic;
    }
}
