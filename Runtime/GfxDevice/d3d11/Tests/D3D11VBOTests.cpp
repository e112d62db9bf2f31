// The Direct3D 11 device's buffers on Wine: mesh buffers written through staging copies, the chunk
// buffer and its quad indices, the custom index buffer and its whole-primitive pieces, default vertex
// colours and the immediate-mode buffer. Draws go through a generated fixed-function pair into an
// offscreen target whose pixels are read back.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/d3d11/D3D11VBO.h"
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace d3d11_vbo_tests
{
// Side of the square target. Clip x lands at column (x + 1) * 16, so the left half, -1 to 0,
// covers columns 0 to 15. Rows count downwards: clip y from -1 to 0 is rows 16 to 31.
const int kSize = 32;
const UInt32 kRed = 0xFF0000FF;   // R8G8B8A8 bytes read as a little-endian word: A B G R
const UInt32 kClear = 0xFF000000; // opaque black
const UInt32 kWhite = 0xFFFFFFFF;

UINT BufferSize(ID3D11Buffer* buffer)
{
    D3D11_BUFFER_DESC desc = {};
    buffer->GetDesc(&desc);
    return desc.ByteWidth;
}

// The buffer's bytes through a staging copy.
std::vector<UInt8> ReadBuffer(ID3D11Buffer* buffer)
{
    D3D11_BUFFER_DESC desc = {};
    buffer->GetDesc(&desc);
    // ByteWidth stays as it is, because CopyResource needs buffers of equal size. A staging buffer
    // takes no bind flags.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Buffer* staging = nullptr;
    EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateBuffer(&desc, nullptr, &staging)));
    GetD3D11Context()->CopyResource(staging, buffer);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    std::vector<UInt8> bytes;
    // Map waits for the copy to finish. When it fails the result stays empty, which a comparison
    // with expected bytes then shows.
    if (SUCCEEDED(GetD3D11Context()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        const UInt8* data = static_cast<const UInt8*>(mapped.pData);
        bytes.assign(data, data + desc.ByteWidth);
        GetD3D11Context()->Unmap(staging, 0);
    }
    staging->Release();
    return bytes;
}

// Has to match the vertex layout of kColorMask, because chunk memory is cast to it: the position
// at byte 0, the colour at byte 12, 16 bytes in all.
struct ColoredVertex
{
    float x, y, z;
    UInt32 color;
};

// The device object as far as the buffers see it, with the least input-layout cache that lets the
// generated pair read the vertices: every channel gets an element, absent ones read stream 0.
class TestDrawClient : public D3D11DrawClient
{
public:
    void BeforeDrawCall(bool immediateMode) override { ++(immediateMode ? immediateDraws : draws); }
    bool IsShaderActive(int type) override
    {
        // The two flags let a test pretend that a stage is active without creating a shader for
        // it; other stages read as inactive.
        return (type == kShaderVertex && vertexShader) || (type == kShaderHull && hullShader);
    }
    FixedFunctionStateD3D11* GetFixedFunctionState() override { return &state; }
    GfxDeviceStats* GetDrawStats() override { return &stats; }
    ID3D11InputLayout* GetInputLayout(const ChannelInfo channels[kShaderChannelCount]) override
    {
        // The key is the raw bytes of the whole channel array, so two arrays share a layout when
        // they are equal byte for byte.
        std::vector<UInt8> key(reinterpret_cast<const UInt8*>(channels),
                               reinterpret_cast<const UInt8*>(channels) +
                                   sizeof(ChannelInfo) * kShaderChannelCount);
        // A new key gets a null entry, and the reference lets CreateInputLayout below write
        // straight into the map. An entry left null by a failed creation is tried again at the
        // next call.
        ID3D11InputLayout*& layout = layouts[key];
        if (layout != nullptr)
            return layout;
        static const char* kSemantics[kShaderChannelCount] = {"POSITION", "NORMAL",   "COLOR",
                                                              "TEXCOORD", "TEXCOORD", "TANGENT"};
        static const UINT kIndices[kShaderChannelCount] = {0, 0, 0, 0, 1, 0};
        static const DXGI_FORMAT kFormats[kShaderChannelCount] = {
            DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R8G8B8A8_UNORM,
            DXGI_FORMAT_R32G32_FLOAT,    DXGI_FORMAT_R32G32_FLOAT,    DXGI_FORMAT_R32G32B32A32_FLOAT};
        D3D11_INPUT_ELEMENT_DESC elements[kShaderChannelCount];
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            // A dimension of 0 marks an absent channel. Its element still exists, because the
            // generated vertex program may expect that input, and reads from the start of stream
            // 0: an absent normal gets the bytes of the position.
            const bool present = channels[c].dimension != 0;
            elements[c] = {kSemantics[c],
                           kIndices[c],
                           kFormats[c],
                           present ? UINT(channels[c].stream) : 0u,
                           present ? UINT(channels[c].offset) : 0u,
                           D3D11_INPUT_PER_VERTEX_DATA,
                           0};
        }
        // Direct3D checks the elements against the input signature in the vertex program, so
        // vertexCode has to be set before the first call.
        EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateInputLayout(
            elements, kShaderChannelCount, vertexCode->data(), vertexCode->size(), &layout)));
        // The map keeps the reference, so callers must not release the layout; the destructor
        // does.
        return layout;
    }
    ~TestDrawClient() override
    {
        for (auto& entry : layouts)
            if (entry.second != nullptr)
                entry.second->Release();
    }

    int draws = 0;
    int immediateDraws = 0;
    bool vertexShader = false;
    bool hullShader = false;
    FixedFunctionStateD3D11 state;
    GfxDeviceStats stats;
    // Not owned: points into the fixture's program, which is declared before the client and
    // therefore destroyed after it.
    const dynamic_array<UInt8>* vertexCode = nullptr;
    std::map<std::vector<UInt8>, ID3D11InputLayout*> layouts;
};

// Gives each test its own target, shaders, constant buffers and draw client on the shared device.
// The draw client is global state, so SetUp installs this fixture's client and TearDown removes
// it. Statistics and draw counts start at zero for each test and add up within it.
class D3D11VBOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureD3D11TestContext();
        ID3D11Device* device = GetD3D11Device();
        ID3D11DeviceContext* context = GetD3D11Context();
        // The pair was generated by the member initializer, before SetUp runs.
        ASSERT_TRUE(program.IsValid());
        ASSERT_TRUE(SUCCEEDED(device->CreateVertexShader(program.vertexCode.data(), program.vertexCode.size(),
                                                         nullptr, &vertexShader)));
        ASSERT_TRUE(SUCCEEDED(device->CreatePixelShader(program.pixelCode.data(), program.pixelCode.size(),
                                                        nullptr, &pixelShader)));
        // Identity transforms: positions are clip-space coordinates.
        std::vector<float> vertexConstants(kFixedFunctionVertexBufferSize / 4, 0.0f);
        // Puts ones on the diagonals of two 4x4 matrices, which start at floats 0 and 16: i = 1
        // sets floats 5 and 21.
        for (int i = 0; i < 4; ++i)
            vertexConstants[i * 4 + i] = vertexConstants[16 + i * 4 + i] = 1.0f;
        std::vector<float> pixelConstants(kFixedFunctionPixelBufferSize / 4, 0.0f);
        vertexConstantBuffer = MakeConstants(vertexConstants);
        pixelConstantBuffer = MakeConstants(pixelConstants);

        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = desc.Height = kSize;
        desc.MipLevels = desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.BindFlags = D3D11_BIND_RENDER_TARGET;
        ASSERT_TRUE(SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &target)));
        ASSERT_TRUE(SUCCEEDED(device->CreateRenderTargetView(target, nullptr, &targetView)));

        // Comes before the bindings below, which it would remove. It also brings back the default
        // rasterizer state, which culls back faces, so the winding of the test triangles matters.
        context->ClearState();
        context->OMSetRenderTargets(1, &targetView, nullptr);
        D3D11_VIEWPORT viewport = {0, 0, float(kSize), float(kSize), 0, 1};
        context->RSSetViewports(1, &viewport);
        context->VSSetShader(vertexShader, nullptr, 0);
        context->PSSetShader(pixelShader, nullptr, 0);
        context->VSSetConstantBuffers(0, 1, &vertexConstantBuffer);
        context->PSSetConstantBuffers(0, 1, &pixelConstantBuffer);
        Clear();

        client.vertexCode = &program.vertexCode;
        client.stats.active = true;
        SetD3D11DrawClient(&client);
        // The remembered layout and topology may come from an earlier test, while ClearState has
        // just reset the context. Without forgetting them, a first call with the same value would
        // be skipped and the draw would run without it.
        ForgetLastInputLayoutD3D11();
        ForgetLastTopologyD3D11();
        positionAndColor.Bind(kShaderChannelVertex, kVertexCompVertex);
        positionAndColor.Bind(kShaderChannelColor, kVertexCompColor);
    }

    void TearDown() override
    {
        // The client is a member of this fixture and ends with it, so the global pointer has to go
        // first.
        SetD3D11DrawClient(nullptr);
        // These buffers are shared between tests. Releasing them starts the write offset over,
        // which tests count on when they expect 12 bytes after their first quad draw.
        ReleaseSharedIndexBuffers();
        GetD3D11Context()->ClearState();
        // GoogleTest runs TearDown even when an assertion ended SetUp early, so some of these may
        // still be null.
        for (IUnknown* object : std::initializer_list<IUnknown*>{
                 vertexShader, pixelShader, vertexConstantBuffer, pixelConstantBuffer, targetView, target})
            if (object != nullptr)
                object->Release();
    }

    // Static because the initializer of program calls it. The generated pair has to read vertex
    // colours, or the tests could not tell red from the default white.
    static FixedFunctionStateD3D11 ColorState()
    {
        FixedFunctionStateD3D11 state;
        state.noVertexColor = false;
        return state;
    }

    ID3D11Buffer* MakeConstants(const std::vector<float>& values)
    {
        D3D11_BUFFER_DESC desc = {
            UINT(values.size() * 4), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA data = {values.data(), 0, 0};
        ID3D11Buffer* buffer = nullptr;
        EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateBuffer(&desc, &data, &buffer)));
        return buffer;
    }

    void Clear()
    {
        // Alpha 1 makes a cleared pixel read as kClear, 0xFF000000, and so differ from the 0 that
        // Pixel returns when its map fails.
        const float black[4] = {0, 0, 0, 1};
        GetD3D11Context()->ClearRenderTargetView(targetView, black);
    }

    // The target's pixel at (x, y), y counted from the top.
    UInt32 Pixel(int x, int y)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        target->GetDesc(&desc);
        // Each call makes a staging twin of the target with the same size and format, copies the
        // whole target and reads one pixel of it.
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ID3D11Texture2D* staging = nullptr;
        EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateTexture2D(&desc, nullptr, &staging)));
        GetD3D11Context()->CopyResource(staging, target);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        UInt32 pixel = 0;
        if (SUCCEEDED(GetD3D11Context()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
        {
            // The row step is RowPitch, which may exceed the 32 * 4 = 128 bytes of a row's pixels.
            std::memcpy(&pixel, static_cast<const UInt8*>(mapped.pData) + y * mapped.RowPitch + x * 4, 4);
            GetD3D11Context()->Unmap(staging, 0);
        }
        staging->Release();
        return pixel;
    }

    // A mesh of positions (stream 0) and, when colors is set, colours in stream 1.
    static VertexBufferData MeshData(const std::vector<float>& positions, const std::vector<UInt32>* colors,
                                     std::vector<UInt8>& storage)
    {
        // The result points into storage, so storage has to stay alive and unchanged while the
        // data is in use. A second call with the same storage overwrites what the first result
        // refers to.
        VertexBufferData data = {};
        const UInt32 count = UInt32(positions.size() / 3);
        data.vertexCount = count;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        // One vertex is three floats, hence the stride of 12; four vertices take 48 bytes.
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        storage.assign(reinterpret_cast<const UInt8*>(positions.data()),
                       reinterpret_cast<const UInt8*>(positions.data() + positions.size()));
        if (colors != nullptr)
        {
            data.channels[kShaderChannelColor] = {1, 0, kChannelFormatColor, 1};
            // The size is taken before the colours are appended, so it is where they begin: byte
            // 48 for four vertices.
            data.streams[1] = {1u << kShaderChannelColor, UInt32(storage.size()), 0, 4, 0};
            storage.insert(storage.end(), reinterpret_cast<const UInt8*>(colors->data()),
                           reinterpret_cast<const UInt8*>(colors->data() + colors->size()));
        }
        // Taken after the last insert, since growing the vector may move its bytes.
        data.buffer = storage.data();
        data.bufferSize = UInt32(storage.size());
        return data;
    }

    // Corner positions of a rectangle in clip space, counter-clockwise as quads list them.
    static std::vector<float> Rect(float x0, float y0, float x1, float y1)
    {
        // Bottom left, top left, top right, bottom right. Split into (0, 1, 2) and (0, 2, 3), both
        // halves face the viewer and survive the default culling.
        return {x0, y0, 0, x0, y1, 0, x1, y1, 0, x1, y0, 0};
    }

    FixedFunctionProgramD3D11 program{ColorState()};
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    ID3D11Buffer* vertexConstantBuffer = nullptr;
    ID3D11Buffer* pixelConstantBuffer = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;
    TestDrawClient client;
    ChannelAssigns positionAndColor;
};

const UInt32 kColorMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);

// ---- Topology and counting ------------------------------------------------------------------------

TEST(D3D11VBOTables, TopologiesAndPrimitiveCounts)
{
    // One row for each primitive type, with its topology with and without tessellation and its
    // count for 12 vertices. Strips have no patch list, so their tessellated topology is
    // undefined. A strip of 12 gives 12 - 2 = 10 triangles, a line strip 12 - 1 = 11 lines. The
    // last row is a value outside the named types and gives undefined and 0.
    struct Case
    {
        GfxPrimitiveType type;
        D3D11_PRIMITIVE_TOPOLOGY plain, tessellated;
        UInt32 primitivesOf12;
    };
    const Case cases[] = {
        {kPrimitiveTriangles, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST,
         D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST, 4},
        {kPrimitiveTriangleStrip, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED,
         10},
        {kPrimitiveQuads, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST,
         D3D11_PRIMITIVE_TOPOLOGY_4_CONTROL_POINT_PATCHLIST, 6},
        {kPrimitiveLines, D3D11_PRIMITIVE_TOPOLOGY_LINELIST,
         D3D11_PRIMITIVE_TOPOLOGY_2_CONTROL_POINT_PATCHLIST, 6},
        {kPrimitiveLineStrip, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP, D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED, 11},
        {kPrimitivePoints, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST,
         D3D11_PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST, 12},
        {GfxPrimitiveType(6), D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED, D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetD3D11Topology(c.type, false), c.plain) << c.type;
        EXPECT_EQ(GetD3D11Topology(c.type, true), c.tessellated) << c.type;
        EXPECT_EQ(GetD3D11PrimitiveCount(c.type, 12), c.primitivesOf12) << c.type;
    }
    // Quads otherwise count as two triangles each, 12 / 4 * 2 = 6; with the flag set each quad
    // counts once, 12 / 4 = 3.
    EXPECT_EQ(GetD3D11PrimitiveCount(kPrimitiveQuads, 12, true), 3u);
}

TEST_F(D3D11VBOTest, TopologyAndLayoutAreSetOnlyWhenTheyChange)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    ASSERT_TRUE(SetPrimitiveTopology(kPrimitiveLines));
    // Changed behind the cache's back: the cache does not look again.
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    // Returns true although nothing is sent: the type equals the remembered one, so the point list
    // set directly on the context stays.
    ASSERT_TRUE(SetPrimitiveTopology(kPrimitiveLines));
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    context->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    ASSERT_TRUE(SetPrimitiveTopology(kPrimitiveTriangles));
    context->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);

    client.hullShader = true;
    // A line strip has no patch list to go with a hull shader, so it is refused, while quads
    // become patches of four control points.
    EXPECT_FALSE(SetPrimitiveTopology(kPrimitiveLineStrip));
    EXPECT_TRUE(SetPrimitiveTopology(kPrimitiveQuads));
    context->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_4_CONTROL_POINT_PATCHLIST);

    ChannelInfo channels[kShaderChannelCount];
    GetDefaultChannelLayout(kColorMask, channels);
    ID3D11InputLayout* layout = client.GetInputLayout(channels);
    SetInputLayoutD3D11(layout);
    // The same trick for the layout: the context loses it without the cache knowing, so the next
    // call with the same layout changes nothing.
    context->IASetInputLayout(nullptr);
    SetInputLayoutD3D11(layout);
    ID3D11InputLayout* bound = nullptr;
    context->IAGetInputLayout(&bound);
    EXPECT_EQ(bound, nullptr);
    // After forgetting, the same layout counts as new and reaches the context again.
    ForgetLastInputLayoutD3D11();
    SetInputLayoutD3D11(layout);
    context->IAGetInputLayout(&bound);
    EXPECT_EQ(bound, layout);
    // IAGetInputLayout adds a reference to what it returns. The first query returned null and left
    // nothing to release.
    if (bound != nullptr)
        bound->Release();
}

// ---- Chunks -----------------------------------------------------------------------------------------

TEST_F(D3D11VBOTest, ChunksOfEachModeDrawTheirPixels)
{
    DynamicD3D11VBO chunks;
    void* vertices = nullptr;
    void* indices = nullptr;

    // A quad chunk of six vertices draws one quad (six indices); the last two vertices are ignored. The
    // eight vertices behind the chunk's start are first written as two quads, left and right half, and
    // given back unused, so that the chunk of six keeps the right quad's last two vertices: a second
    // quad drawn from them would show on the right.
    const std::vector<float> left = Rect(-1, -1, 0, 1);
    const std::vector<float> right = Rect(0, -1, 1, 1);
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 8, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    ColoredVertex* out = static_cast<ColoredVertex*>(vertices);
    for (int i = 0; i < 4; ++i)
    {
        out[i] = {left[i * 3], left[i * 3 + 1], 0, kRed};
        out[4 + i] = {right[i * 3], right[i * 3 + 1], 0, kRed};
    }
    chunks.ReleaseChunk(0, 0);
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 6, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    // Quad chunks draw with the shared quad index buffer, so the caller gets no index memory to
    // fill.
    EXPECT_EQ(indices, nullptr);
    // The same address shows that this chunk lies over the eight vertices written before. Nothing
    // is written to it, so the old contents are what gets drawn.
    ASSERT_EQ(vertices, static_cast<void*>(out));
    chunks.ReleaseChunk(6, 0);
    chunks.DrawChunk(positionAndColor);
    EXPECT_EQ(client.stats.drawCalls, 1);
    EXPECT_EQ(client.stats.vertexCount, 6);
    // The statistics go by the chunk's 6 vertices, 6 / 2 = 3, although the one quad drawn has two
    // triangles.
    EXPECT_EQ(client.stats.triangleCount, 3); // vertex count / 2
    EXPECT_EQ(client.draws, 1);
    EXPECT_EQ(Pixel(4, 16), kRed);
    EXPECT_EQ(Pixel(28, 16), kClear);
    EXPECT_EQ(GetD3D11DebugName(chunks.GetQuadIndexBuffer()), "IndexBufferQuads");
    // 16,380 quads of six 16-bit indices: 16,380 * 12 = 196,560 bytes.
    EXPECT_EQ(BufferSize(chunks.GetQuadIndexBuffer()), 196560u);
    const std::vector<UInt8> quadBytes = ReadBuffer(chunks.GetQuadIndexBuffer());
    const UInt16* quad = reinterpret_cast<const UInt16*>(quadBytes.data());
    // The second quad's indices: the pattern 1, 2, 0, 2, 3, 0 with 4 added to each.
    EXPECT_EQ(std::vector<UInt16>(quad + 6, quad + 12), (std::vector<UInt16>{5, 6, 4, 6, 7, 4}));

    // Indexed triangles behind the first chunk (no-overwrite), then a strip.
    Clear();
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    // The new chunk starts behind the six vertices of the quad chunk. That chunk used no indices
    // of its own, so the index position is still 0.
    EXPECT_EQ(chunks.GetChunkFirstVertex(), 6u);
    EXPECT_EQ(chunks.GetChunkFirstIndex(), 0u);
    out = static_cast<ColoredVertex*>(vertices);
    for (int i = 0; i < 4; ++i)
        out[i] = {right[i * 3], right[i * 3 + 1], 0, kRed};
    // Indices count from the chunk's own first vertex, so they start at 0 although the vertices
    // begin at 6 in the buffer.
    const UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices, triangles, sizeof(triangles));
    chunks.ReleaseChunk(4, 6);
    chunks.DrawChunk(positionAndColor);
    EXPECT_EQ(Pixel(28, 16), kRed);
    EXPECT_EQ(Pixel(4, 16), kClear);
    // Six 16-bit indices take 12 bytes.
    EXPECT_EQ(chunks.GetIndexWriteOffset(), 12u);

    Clear();
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 4, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    out = static_cast<ColoredVertex*>(vertices);
    // Spans the full width and clip y from -1 to 0, which is rows 16 to 31.
    const ColoredVertex strip[4] = {{-1, -1, 0, kRed}, {-1, 0, 0, kRed}, {1, -1, 0, kRed}, {1, 0, 0, kRed}};
    std::memcpy(out, strip, sizeof(strip));
    chunks.ReleaseChunk(4, 0);
    chunks.DrawChunk(positionAndColor);
    EXPECT_EQ(Pixel(16, 28), kRed); // bottom half
    EXPECT_EQ(Pixel(16, 4), kClear);
    EXPECT_EQ(GetD3D11DebugName(chunks.GetVertexBuffer()), "VertexBufferDynamic-1048576");
    EXPECT_EQ(GetD3D11DebugName(chunks.GetIndexBuffer()), "IndexBufferDynamic-65536");
}

// A quad chunk longer than the shared quad index buffer (16,380 quads) is drawn in pieces that go on
// from the vertex where the last one stopped. Only the last of its 16,384 quads has area, and the
// chunk starts behind another so that a piece that forgets the chunk's first vertex shows too.
TEST_F(D3D11VBOTest, QuadChunksLongerThanTheQuadIndexBufferDrawInPieces)
{
    // Both chunks have to fit together: 4 + 65,536 vertices of 16 bytes are 1,048,640 bytes. In a
    // smaller buffer the second chunk could not start at vertex 4.
    DynamicD3D11VBO chunks(2 * kD3D11DynamicVertexCapacity);
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    std::memset(vertices, 0, 4 * sizeof(ColoredVertex));
    chunks.ReleaseChunk(4, 0);

    // 16,384 quads, four more than the index buffer covers. The first piece takes 16,380 * 4 =
    // 65,520 vertices, so the second starts at vertex 4 + 65,520 = 65,524 and holds the visible
    // quad.
    const UInt32 count = 65536;
    ASSERT_TRUE(chunks.GetChunk(kColorMask, count, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    ASSERT_EQ(chunks.GetChunkFirstVertex(), 4u);
    ColoredVertex* out = static_cast<ColoredVertex*>(vertices);
    // All vertices at one point: these quads have no area and leave no pixels.
    std::fill(out, out + count, ColoredVertex{0, 0, 0, kRed});
    const std::vector<float> left = Rect(-1, -1, 0, 1);
    for (int i = 0; i < 4; ++i)
        out[count - 4 + i] = {left[i * 3], left[i * 3 + 1], 0, kRed};
    chunks.ReleaseChunk(count, 0);
    chunks.DrawChunk(positionAndColor);
    EXPECT_EQ(Pixel(4, 16), kRed);
    EXPECT_EQ(Pixel(28, 16), kClear);
    // Still one draw in the statistics, with the chunk's totals.
    EXPECT_EQ(client.stats.drawCalls, 1);
    EXPECT_EQ(client.stats.triangleCount, int(count / 2));
}

TEST_F(D3D11VBOTest, EmptyChunksDrawNothingAndCapacitiesGrowAndWrap)
{
    // Tiny capacities: a chunk of 0 vertices reserves 8 (8 × 16 bytes), twice that is the new size.
    DynamicD3D11VBO chunks(16, 8);
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 0, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    EXPECT_EQ(chunks.GetVertexCapacity(), 8u * 16 * 2);
    EXPECT_EQ(BufferSize(chunks.GetVertexBuffer()), 256u);
    chunks.ReleaseChunk(0, 0);
    // Releasing an empty chunk clears its channel mask, and the DrawChunk that follows draws
    // nothing.
    EXPECT_EQ(chunks.GetLastChunkShaderChannelMask(), 0u);
    chunks.DrawChunk(positionAndColor);
    EXPECT_EQ(client.stats.drawCalls, 0);
    EXPECT_EQ(client.draws, 0);

    // Indexed without indices draws nothing either; the index capacity becomes four times the count.
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    // In bytes: six indices take 12, which the initial 8 cannot hold, and twice 12 is the new
    // capacity.
    EXPECT_EQ(chunks.GetIndexCapacity(), 24u);
    // Four vertices but none of the six reserved indices are reported as used.
    chunks.ReleaseChunk(4, 0);
    chunks.DrawChunk(positionAndColor);
    EXPECT_EQ(client.stats.drawCalls, 0);

    // Appends (no-overwrite) until the next one does not fit, then starts over (discard).
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 8, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    // The indexed chunk released without indices did not move the write position, or this one
    // would start at vertex 4.
    EXPECT_EQ(chunks.GetChunkFirstVertex(), 0u);
    chunks.ReleaseChunk(8, 0);
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 8, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(chunks.GetChunkFirstVertex(), 8u);
    chunks.ReleaseChunk(8, 0);
    ASSERT_TRUE(chunks.GetChunk(kColorMask, 8, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    // Two chunks of 8 vertices fill the 256 bytes exactly, 16 * 16, so the third starts over at 0
    // without the buffer growing.
    EXPECT_EQ(chunks.GetChunkFirstVertex(), 0u);
    chunks.ReleaseChunk(8, 0);
    EXPECT_EQ(chunks.GetVertexCapacity(), 256u);

    // Counts whose bytes do not fit 32 bits are refused, not wrapped to a few bytes (16 × 0x10000001
    // would be 16 bytes, 2 × 0x80000004 eight).
    ASSERT_FALSE(chunks.GetChunk(kColorMask, 0x10000001u, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(vertices, nullptr);
    // A refused chunk is also followed by a release with zero counts before the next GetChunk.
    chunks.ReleaseChunk(0, 0);
    ASSERT_FALSE(
        chunks.GetChunk(kColorMask, 4, 0x80000004u, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(indices, nullptr);
    chunks.ReleaseChunk(0, 0);
    // The refused requests left both buffers at their old sizes.
    EXPECT_EQ(chunks.GetVertexCapacity(), 256u);
    EXPECT_EQ(chunks.GetIndexCapacity(), 24u);
}

// ---- Mesh buffers -----------------------------------------------------------------------------------

TEST_F(D3D11VBOTest, MeshStreamsUploadThroughStagingAndSameSizeUpdatesReuseThem)
{
    // Follows one mesh through its life: the first upload, an update of the same size, a mapped
    // stream, an update of another size and the removal of its indices. The storage is filled
    // again by each MeshData call, so comparisons with it refer to the latest upload.
    D3D11VBO vbo;
    std::vector<UInt8> storage;
    const std::vector<float> positions = Rect(-1, -1, 1, 1);
    const std::vector<UInt32> colors(4, kRed);
    vbo.UpdateVertexData(MeshData(positions, &colors, storage));
    ASSERT_NE(vbo.GetVertexBuffer(0), nullptr);
    ASSERT_NE(vbo.GetVertexBuffer(1), nullptr);
    // A stream without channels gets no buffer.
    EXPECT_EQ(vbo.GetVertexBuffer(2), nullptr);
    // The number in the name is the size in bytes: four positions of 12 bytes here, four colours
    // of 4 bytes in stream 1.
    EXPECT_EQ(GetD3D11DebugName(vbo.GetVertexBuffer(0)), "VertexBuffer-48");
    EXPECT_EQ(GetD3D11DebugName(vbo.GetStagingBuffer(1)), "StagingVertexBuffer-16");
    EXPECT_EQ(ReadBuffer(vbo.GetVertexBuffer(0)), std::vector<UInt8>(storage.begin(), storage.begin() + 48));
    EXPECT_FALSE(vbo.IsVertexBufferLost());

    const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    vbo.UpdateIndexData({indices, 6, 1u << kPrimitiveTriangles});
    EXPECT_EQ(GetD3D11DebugName(vbo.GetIndexBuffer()), "IndexBuffer-12");
    EXPECT_TRUE(vbo.GetCPUIndices().empty()); // triangles need no CPU copy
    // Vertex and index buffers without the staging copies: 76 bytes.
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 48 + 16 + 12);

    // Same sizes: the same buffers, new bytes.
    ID3D11Buffer* before = vbo.GetVertexBuffer(0);
    const std::vector<float> moved = Rect(-1, -1, 0, 1);
    vbo.UpdateVertexData(MeshData(moved, &colors, storage));
    // The same pointer shows that the buffer was kept; the next line shows that its contents are
    // new.
    EXPECT_EQ(vbo.GetVertexBuffer(0), before);
    EXPECT_EQ(ReadBuffer(vbo.GetVertexBuffer(0)), std::vector<UInt8>(storage.begin(), storage.begin() + 48));
    vbo.DrawVBO(positionAndColor, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(Pixel(4, 16), kRed);
    EXPECT_EQ(Pixel(28, 16), kClear);
    EXPECT_EQ(client.stats.drawCalls, 1);
    EXPECT_EQ(client.stats.triangleCount, 2);

    // A mapped stream reaches the GPU when unmapped, and counts as an upload.
    VertexStreamData mapped = {};
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_EQ(mapped.stride, 4);
    EXPECT_EQ(mapped.vertexCount, 4);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    // The stream's whole size: four vertices with a stride of 4.
    std::memset(mapped.buffer, 0xFF, 16);
    vbo.UnmapVertexStream(1);
    EXPECT_EQ(ReadBuffer(vbo.GetVertexBuffer(1)), std::vector<UInt8>(16, 0xFF));
    // One upload, from the unmap. The two UpdateVertexData calls above are not in this count.
    EXPECT_EQ(client.stats.vertexBufferUploads, 1);
    EXPECT_EQ(client.stats.vertexBufferUploadBytes, 16);
    // Stream 3 has no buffer, so mapping it fails with a log message instead of returning memory.
    std::string log = CaptureD3D11Log([&] { EXPECT_FALSE(vbo.MapVertexStream(mapped, 3)); });
    EXPECT_NE(log.find("d3d11: attempt to map null vertex buffer"), std::string::npos) << log;

    // Another size makes new buffers; no colours releases stream 1.
    const std::vector<float> six = {-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
    vbo.UpdateVertexData(MeshData(six, nullptr, storage));
    // Six positions of 12 bytes, so the 48-byte buffer cannot be used again.
    EXPECT_EQ(GetD3D11DebugName(vbo.GetVertexBuffer(0)), "VertexBuffer-72");
    EXPECT_EQ(vbo.GetVertexBuffer(1), nullptr);
    EXPECT_EQ(vbo.GetStagingBuffer(1), nullptr);

    vbo.UpdateIndexData({nullptr, 0, 0});
    EXPECT_EQ(vbo.GetIndexBufferSize(), 0u);
    EXPECT_EQ(vbo.GetIndexBuffer(), nullptr);
    const int drawsBefore = client.stats.drawCalls;
    // With the index buffer gone the draw is skipped and leaves the statistics as they were.
    vbo.DrawVBO(positionAndColor, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(client.stats.drawCalls, drawsBefore);
}

TEST_F(D3D11VBOTest, MissingColoursReadOpaqueWhiteFromAFreeStreamOrAreLeftOut)
{
    D3D11VBO vbo;
    std::vector<UInt8> storage;
    vbo.UpdateVertexData(MeshData(Rect(-1, -1, 1, 1), nullptr, storage));
    const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    vbo.UpdateIndexData({indices, 6, 1u << kPrimitiveTriangles});
    vbo.DrawVBO(positionAndColor, 0, 6, kPrimitiveTriangles, 0, 4);
    // The mesh has no colours, so white has to come from the default colour buffer.
    EXPECT_EQ(Pixel(16, 16), kWhite);
    ID3D11Buffer* bound = nullptr;
    UINT stride = 0, offset = 0;
    // Slot 3 is the last of the four streams; the mesh itself uses stream 0, so it is free for the
    // default colours.
    GetD3D11Context()->IAGetVertexBuffers(3, 1, &bound, &stride, &offset);
    EXPECT_EQ(bound, GetDefaultColorBufferD3D11());
    EXPECT_EQ(stride, 4u);
    if (bound != nullptr)
        bound->Release();
    // One 4-byte colour for each vertex a 16-bit index can reach: 65,536 * 4.
    EXPECT_EQ(BufferSize(GetDefaultColorBufferD3D11()), 262144u);
    // The default buffer supplies colours, so the fixed-function state still counts them as
    // present.
    EXPECT_FALSE(client.state.noVertexColor);

    // Four streams in use: nowhere to put the colours.
    VertexBufferData data = MeshData(Rect(-1, -1, 1, 1), nullptr, storage);
    // Each remaining stream claims a channel and is therefore in use. With offset 0 and stride 12
    // they all lie over the bytes of the positions.
    for (unsigned stream = 1; stream < kMaxVertexStreams; ++stream)
        data.streams[stream] = {1u << kShaderChannelTexCoord0, 0, 0, 12, 0};
    D3D11VBO full;
    full.UpdateVertexData(data);
    full.UpdateIndexData({indices, 6, 1u << kPrimitiveTriangles});
    const std::string log =
        CaptureD3D11Log([&] { full.DrawVBO(positionAndColor, 0, 6, kPrimitiveTriangles, 0, 4); });
    EXPECT_NE(log.find("Need a free stream to add default vertex colors!"), std::string::npos) << log;
}

TEST_F(D3D11VBOTest, QuadMeshesAndCustomIndicesGoThroughTheCustomBuffer)
{
    D3D11VBO vbo;
    std::vector<UInt8> storage;
    const std::vector<UInt32> colors(4, kRed);
    vbo.UpdateVertexData(MeshData(Rect(-1, -1, 0, 1), &colors, storage));
    const UInt16 quad[4] = {0, 1, 2, 3};
    vbo.UpdateIndexData({quad, 4, 1u << kPrimitiveQuads});
    // Direct3D 11 has no quad list, so quads are turned into triangles when drawn, and that needs
    // the indices on the CPU.
    EXPECT_EQ(vbo.GetCPUIndices(), (std::vector<UInt16>{0, 1, 2, 3}));
    vbo.DrawVBO(positionAndColor, 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(Pixel(4, 16), kRed);
    EXPECT_EQ(Pixel(28, 16), kClear);
    // Four quad indices become six triangle indices of 2 bytes each.
    EXPECT_EQ(GetCustomIndexWriteOffset(), 12u);
    EXPECT_EQ(GetCustomIndexBufferSize(), 32768u);
    EXPECT_EQ(GetD3D11DebugName(GetCustomIndexBuffer()), "IndexBufferCustomDynamic-32768");
    EXPECT_EQ(client.stats.triangleCount, 2);

    // Caller-supplied triangles append behind the quad's.
    Clear();
    UInt16 triangles[6] = {0, 1, 2, 0, 2, 3};
    vbo.DrawCustomIndexed(positionAndColor, triangles, 6, kPrimitiveTriangles, 0, 4, 4);
    EXPECT_EQ(Pixel(4, 16), kRed);
    // Another 12 bytes behind the first 12.
    EXPECT_EQ(GetCustomIndexWriteOffset(), 24u);

    // A triangle-strip mesh under a hull shader becomes a triangle list each draw; a line strip there is
    // not drawn.
    const UInt16 strip[4] = {0, 1, 3, 2};
    vbo.UpdateIndexData({strip, 4, 1u << kPrimitiveTriangleStrip});
    client.hullShader = true;
    const int draws = client.stats.drawCalls;
    vbo.DrawVBO(positionAndColor, 0, 4, kPrimitiveTriangleStrip, 0, 4);
    EXPECT_EQ(client.stats.drawCalls, draws + 1);
    // The strip of four becomes two triangles, six indices or 12 bytes, added to 24.
    EXPECT_EQ(GetCustomIndexWriteOffset(), 36u);
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    GetD3D11Context()->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST);
    vbo.DrawVBO(positionAndColor, 0, 4, kPrimitiveLineStrip, 0, 4);
    EXPECT_EQ(client.stats.drawCalls, draws + 1);
    client.hullShader = false;

    D3D11VBO empty;
    std::string log = CaptureD3D11Log(
        [&] { empty.DrawCustomIndexed(positionAndColor, triangles, 6, kPrimitiveTriangles, 0, 4, 4); });
    EXPECT_NE(log.find("d3d11: VB is null"), std::string::npos) << log;
    // Now there are indices but still no vertices, and the mesh path logs its own message,
    // different from the custom one.
    empty.UpdateIndexData({triangles, 6, 1});
    log = CaptureD3D11Log([&] { empty.DrawVBO(positionAndColor, 0, 6, kPrimitiveTriangles, 0, 4); });
    EXPECT_NE(log.find("d3d: VB or IB is null"), std::string::npos) << log;
}

// Long draws: above 64,000 indices every kind goes in pieces of whole primitives, each within the
// custom buffer's reservation. Only the last primitive of each draw is visible, so a lost or shifted
// piece shows.
TEST_F(D3D11VBOTest, LongCustomAndQuadDrawsGoInWholePrimitivePieces)
{
    D3D11VBO vbo;
    std::vector<UInt8> storage;
    std::vector<float> positions = Rect(-1, -1, 0, 1);
    positions.insert(positions.end(), {0, 0, 0}); // vertex 4: everything else collapses onto it
    const std::vector<UInt32> colors(5, kRed);
    vbo.UpdateVertexData(MeshData(positions, &colors, storage));

    struct Case
    {
        GfxPrimitiveType type;
        UInt32 count;
        int pieces;
    };
    const Case cases[] = {
        {kPrimitiveTriangles, 64002, 2}, // 21,334 triangles: 63,999 + 3 indices
        {kPrimitiveQuads, 42668, 2},     // 10,667 quads: 64,002 triangle indices
        {kPrimitiveTriangleStrip, 64004, 2},
    };
    for (const Case& c : cases)
    {
        // Index 4 everywhere: triangles with all corners at the origin have no area, so the
        // corners written at the end decide what is seen.
        std::vector<UInt16> indices(c.count, 4);
        if (c.type == kPrimitiveQuads)
        {
            const UInt16 last[4] = {0, 1, 2, 3};
            std::copy(last, last + 4, indices.end() - 4);
        }
        else if (c.type == kPrimitiveTriangles)
        {
            const UInt16 last[3] = {0, 1, 2};
            std::copy(last, last + 3, indices.end() - 3);
        }
        else
        {
            // The strip's last triangle is its 64,002nd (odd), so Direct3D draws it as (0, 1, 2),
            // facing the viewer, only when the second piece starts on an even index; the triangle
            // before it, (4, 1, 0), faces away.
            const UInt16 last[3] = {1, 0, 2};
            std::copy(last, last + 3, indices.end() - 3);
        }
        Clear();
        const int draws = client.stats.drawCalls;
        vbo.DrawCustomIndexed(positionAndColor, indices.data(), c.count, c.type, 0, 5, 5);
        EXPECT_EQ(client.stats.drawCalls - draws, c.pieces) << c.type;
        // Column 9, row 3 is about (-0.41, 0.78) in clip space. The triangle (4, 1, 0) covers
        // points whose height is no more than their distance left of the origin, so it misses this
        // pixel even if drawn with the wrong facing.
        EXPECT_EQ(Pixel(9, 3), kRed) << c.type; // inside (0, 1, 2) only
        EXPECT_EQ(Pixel(28, 16), kClear) << c.type;
        // The first pieces hold around 64,000 indices, some 128,000 bytes, so the buffer has grown
        // beyond 32,768 bytes; the offset still has to stay within it.
        EXPECT_LE(GetCustomIndexWriteOffset(), GetCustomIndexBufferSize());
    }

    // A quad mesh of 10,667 quads converts in pieces too.
    std::vector<UInt16> quads(42668, 4);
    const UInt16 last[4] = {0, 1, 2, 3};
    std::copy(last, last + 4, quads.end() - 4);
    vbo.UpdateIndexData({quads.data(), int(quads.size()), 1u << kPrimitiveQuads});
    Clear();
    const int draws = client.stats.drawCalls;
    vbo.DrawVBO(positionAndColor, 0, UInt32(quads.size()), kPrimitiveQuads, 0, 5);
    // 10,667 quads need 64,002 triangle indices, two above the limit for one piece.
    EXPECT_EQ(client.stats.drawCalls - draws, 2);
    EXPECT_EQ(Pixel(4, 16), kRed);
    // A range past the indices reads nothing.
    vbo.DrawVBO(positionAndColor, 8, UInt32(quads.size()), kPrimitiveQuads, 0, 5);
    EXPECT_EQ(client.stats.drawCalls - draws, 2);
}

// ---- Fixed-function sources and immediate mode -----------------------------------------------------

TEST_F(D3D11VBOTest, FixedFunctionSourcesFollowTheChannels)
{
    // Source 5 is there to be replaced: the bindings below feed unit 0 from the second texture
    // coordinate channel and unit 1 from the first.
    client.state.SetTexGen(0, 5);
    client.state.SetTexGen(1, 0);
    client.state.SetTexGen(2, 8); // sphere map: generated
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + 1));
    channels.Bind(kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 2));
    UpdateFixedFunctionTexCoordSources(channels);
    // Unit 0 now names channel 1, the one bound to it.
    EXPECT_EQ(client.state.GetTexGen(0), 1);
    EXPECT_EQ(client.state.GetTexGen(1), 0);
    // Unit 2 has a channel bound too, but its generated source is kept.
    EXPECT_EQ(client.state.GetTexGen(2), 8);
    // These assignments bind no colour.
    EXPECT_TRUE(client.state.noVertexColor);

    // With a vertex shader active the texture sources are left alone, so the 5 stays, but the
    // colour flag still follows the channels.
    client.vertexShader = true;
    client.state.SetTexGen(0, 5);
    UpdateFixedFunctionTexCoordSources(positionAndColor);
    EXPECT_EQ(client.state.GetTexGen(0), 5);
    EXPECT_FALSE(client.state.noVertexColor);
}

TEST_F(D3D11VBOTest, ImmediateVerticesAppendAndRestartPastTheBuffer)
{
    D3D11ImmediateBuffer immediate;
    std::vector<UInt8> vertices(size_t(8000) * kD3D11ImmediateVertexBytes, 0);
    // Zero vertices are refused before the buffer is created.
    EXPECT_FALSE(UploadImmediateVertices(immediate, vertices.data(), 0, false));
    EXPECT_EQ(immediate.buffer, nullptr);

    client.state.SetTexGen(3, 1);
    client.state.SetTexGen(4, 9); // object-space position: generated
    ASSERT_TRUE(UploadImmediateVertices(immediate, vertices.data(), 8000, false));
    EXPECT_EQ(GetD3D11DebugName(immediate.buffer), "VertexBufferImmediate");
    // Room for 8,192 vertices of 124 bytes.
    EXPECT_EQ(BufferSize(immediate.buffer), 1015808u);
    EXPECT_EQ(immediate.firstVertex, 0u);
    EXPECT_EQ(client.immediateDraws, 1);
    EXPECT_TRUE(client.state.noVertexColor);
    // Immediate vertices carry coordinates for each unit, so unit 3 goes from source 1 to its own,
    // 3, while the generated source of unit 4 stays.
    EXPECT_EQ(client.state.GetTexGen(3), 3);
    EXPECT_EQ(client.state.GetTexGen(4), 9);
    ID3D11Buffer* bound = nullptr;
    UINT stride = 0, offset = 0;
    GetD3D11Context()->IAGetVertexBuffers(0, 1, &bound, &stride, &offset);
    EXPECT_EQ(bound, immediate.buffer);
    EXPECT_EQ(stride, 124u);
    if (bound != nullptr)
        bound->Release();

    // 8,000 + 192 = 8,192 fills the buffer exactly, so these vertices still append. The last
    // argument says that colours are present and turns the flag off.
    ASSERT_TRUE(UploadImmediateVertices(immediate, vertices.data(), 192, true));
    EXPECT_EQ(immediate.firstVertex, 8000u);
    EXPECT_FALSE(client.state.noVertexColor);
    // Past 8,192 vertices: a discard map from the start.
    ASSERT_TRUE(UploadImmediateVertices(immediate, vertices.data(), 1, true));
    EXPECT_EQ(immediate.firstVertex, 0u);
    // One vertex of 124 bytes written from the start.
    EXPECT_EQ(immediate.writeOffset, 124u);

    // One vertex more than the whole buffer holds, so starting over would not help: the batch is
    // refused and the write offset stays where it was.
    std::vector<UInt8> tooMany(size_t(8193) * kD3D11ImmediateVertexBytes, 0);
    const std::string log = CaptureD3D11Log(
        [&] { EXPECT_FALSE(UploadImmediateVertices(immediate, tooMany.data(), 8193, true)); });
    EXPECT_NE(log.find("immediate batch of 8193 vertices exceeds the 8192"), std::string::npos) << log;
    EXPECT_EQ(immediate.writeOffset, 124u);
    // The fixture does not know this buffer, so the test releases it itself.
    immediate.Release();
}
} // namespace d3d11_vbo_tests
