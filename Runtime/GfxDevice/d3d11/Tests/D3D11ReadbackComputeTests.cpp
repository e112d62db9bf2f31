// Read-back and compute of the Direct3D 11 device on Wine: screenshots and image readbacks of targets
// filled with known pixels, the resolve pool, compute buffers and their views at 11.0 and 10.0, a
// compute kernel written token by token that doubles a buffer, and draws without vertex buffers.
#include "Runtime/GfxDevice/d3d11/D3D11Compute.h"
#include "Runtime/GfxDevice/d3d11/D3D11Readback.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/DoublingKernelD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The device object as far as these components ask it, recording what they asked.
struct TestHost : D3D11ReadbackHost, D3D11ComputeHost
{
    int colorFormat = 0; // render-texture format of the active colour surface, -1 none
    int targetHeight = kD3D11TestHeight;
    bool sRGB = false;
    bool topologySupported = true;
    std::vector<std::string> calls;

    bool ApplyPendingSRGBWrite() override { return sRGB; }
    int GetActiveColorSurfaceFormat() override { return colorFormat; }
    int GetCurrentTargetHeight() override { return targetHeight; }
    DXGI_FORMAT GetRenderTextureDXGIFormat(int) override { return DXGI_FORMAT_R8G8B8A8_TYPELESS; }
    DXGI_FORMAT GetRenderTextureViewFormat(int, bool srgb) override
    {
        return srgb ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
    }

    // Texture 7 of the texture table: these views and sampler; built-in sampler kind 3.
    ID3D11ShaderResourceView* textureView = nullptr;
    ID3D11UnorderedAccessView* textureTargetView = nullptr;
    ID3D11SamplerState* textureSampler = nullptr;
    ID3D11SamplerState* builtinSampler = nullptr;
    ID3D11ShaderResourceView* GetTextureShaderResourceView(TextureID id) override
    {
        return id == 7 ? textureView : nullptr;
    }
    ID3D11UnorderedAccessView* GetTextureUnorderedAccessView(TextureID id) override
    {
        return id == 7 ? textureTargetView : nullptr;
    }
    ID3D11SamplerState* GetTextureSampler(TextureID id) override { return id == 7 ? textureSampler : nullptr; }
    ID3D11SamplerState* GetBuiltinSampler(int kind) override { return kind == 3 ? builtinSampler : nullptr; }
    void UnbindTargetsUsing(TextureID id) override { calls.push_back("unbind " + std::to_string(id)); }
    void BeforeDrawCall() override { calls.push_back("before"); }
    void SetNullInputLayout() override { calls.push_back("layout"); }
    bool SetTopology(GfxPrimitiveType) override
    {
        calls.push_back("topology");
        return topologySupported;
    }
    void ForgetStageTexture(ShaderType stage, int unit) override
    {
        calls.push_back("forget " + std::to_string(int(stage)) + " " + std::to_string(unit));
    }
};

// A render target of known pixels (rows top to bottom, 4 bytes each) bound as the only target; the
// back buffer is bound again when it goes.
struct BoundTarget
{
    ID3D11Texture2D* texture = nullptr;
    ID3D11RenderTargetView* view = nullptr;

    BoundTarget(int width, int height, DXGI_FORMAT format, const std::vector<UInt8>* pixels, int samples = 1)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = UINT(width);
        desc.Height = UINT(height);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = format;
        desc.SampleDesc.Count = UINT(samples);
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_RENDER_TARGET;
        D3D11_SUBRESOURCE_DATA data = {pixels != nullptr ? pixels->data() : nullptr, UINT(width * 4), 0};
        EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateTexture2D(&desc, pixels ? &data : nullptr, &texture)));
        if (texture != nullptr)
        {
            EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateRenderTargetView(texture, nullptr, &view)));
        }
        GetD3D11Context()->OMSetRenderTargets(1, &view, nullptr);
    }
    ~BoundTarget()
    {
        ID3D11RenderTargetView* back = GetD3D11BackBufferColor().renderTargetView;
        GetD3D11Context()->OMSetRenderTargets(1, &back, GetD3D11BackBufferDepth().depthStencilView);
        if (view != nullptr)
            view->Release();
        if (texture != nullptr)
            texture->Release();
    }
};

// width x height pixels whose bytes say where they are: (x, y, 10 + channel).
std::vector<UInt8> NumberedPixels(int width, int height)
{
    std::vector<UInt8> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {UInt8(x), UInt8(y), 10, 11});
    return pixels;
}

// A target of NumberedPixels bound as the current one, and a readback reading it.
struct NumberedTargetReadback
{
    std::vector<UInt8> pixels;
    TestHost host;
    BoundTarget target;
    D3D11Readback readback{host};

    NumberedTargetReadback(int width, int height, DXGI_FORMAT format)
        : pixels(NumberedPixels(width, height)), target(width, height, format, &pixels)
    {
        host.targetHeight = height;
    }
};

std::vector<UInt32> ReadBuffer(D3D11Compute& compute, ComputeBufferID id, int count)
{
    std::vector<UInt32> values(size_t(count), 0xDEADBEEF);
    compute.GetComputeBufferData(id, values.data(), count * 4);
    return values;
}

UINT BoundUAVCount()
{
    ID3D11UnorderedAccessView* views[8] = {};
    GetD3D11Context()->CSGetUnorderedAccessViews(0, 8, views);
    UINT bound = 0;
    for (ID3D11UnorderedAccessView* view : views)
        if (view != nullptr)
        {
            ++bound;
            view->Release();
        }
    return bound;
}
} // namespace

TEST(D3D11Readback, BitsPerPixelOfFormats)
{
    const int cases[][2] = {{0, 0},   {2, 128}, {6, 96}, {10, 64},  {28, 32}, {67, 32}, {87, 32}, {91, 32},
                            {49, 16}, {85, 16}, {61, 8}, {71, 4},   {80, 4},  {66, 1},  {98, 8},  {100, 0},
                            {-1, 0},  {64, 8},  {72, 4}, {47, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], GetDXGIFormatBitsPerPixel(c[0])) << c[0];
}

// A BGRA target comes back as RGBA with the rectangle's bottom row first; the rectangle counts rows
// from the bottom of the target.
TEST(D3D11Readback, ScreenshotOfBGRATargetIsRGBABottomRowFirst)
{
    EnsureD3D11TestContext();
    const int width = 5, height = 4;
    NumberedTargetReadback fixture(width, height, DXGI_FORMAT_B8G8R8A8_UNORM);
    TestHost& host = fixture.host;
    D3D11Readback& readback = fixture.readback;

    // Columns 1-3, rows 0-1 counted from the bottom: target rows 3 and 2 from the top.
    std::vector<UInt8> out(3 * 2 * 4, 0);
    ASSERT_TRUE(readback.CaptureScreenshot(1, 0, 3, 2, out.data()));
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x)
        {
            const UInt8* got = &out[size_t(row * 3 + x) * 4];
            const int targetRow = height - 1 - row;
            // Stored B, G, R, A = (x + 1, targetRow, 10, 11): red is 10, blue the column.
            EXPECT_EQ(10, got[0]);
            EXPECT_EQ(targetRow, got[1]);
            EXPECT_EQ(x + 1, got[2]) << row << " " << x;
            EXPECT_EQ(11, got[3]);
        }

    // A rectangle reaching past the target, or no active colour surface, reads nothing.
    EXPECT_FALSE(readback.CaptureScreenshot(3, 0, 3, 2, out.data()));
    EXPECT_FALSE(readback.CaptureScreenshot(0, 3, 1, 2, out.data()));
    // Script-sized rectangles whose edges do not fit an int.
    EXPECT_FALSE(readback.CaptureScreenshot(INT_MAX, 0, INT_MAX, 2, out.data()));
    EXPECT_FALSE(readback.CaptureScreenshot(0, INT_MAX, 1, INT_MAX, out.data()));
    host.colorFormat = -1;
    EXPECT_FALSE(readback.CaptureScreenshot(0, 0, 1, 1, out.data()));
}

TEST(D3D11Readback, ReadbackImageWritesARGBAndRGBAtTheDestination)
{
    EnsureD3D11TestContext();
    const int width = 4, height = 3;
    NumberedTargetReadback fixture(width, height, DXGI_FORMAT_R8G8B8A8_UNORM);
    D3D11Readback& readback = fixture.readback;

    for (int format : {int(kTexFormatARGB32), int(kTexFormatRGB24)})
    {
        const int bytes = format == kTexFormatARGB32 ? 4 : 3;
        std::vector<UInt8> data(size_t(6 * 5 * bytes), 0xEE);
        ImageReference image(6, 5, 6 * bytes, format, data.data());
        // The whole target at (1, 2): image row 2 + 2 holds the target's bottom row.
        ASSERT_TRUE(readback.ReadbackImage(image, 0, 0, width, height, 1, 2)) << format;
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
            {
                const UInt8* got = image.GetRowPtr(2 + row) + (1 + x) * bytes;
                const int targetRow = height - 1 - row;
                std::vector<UInt8> expected = {UInt8(x), UInt8(targetRow), 10};
                if (bytes == 4)
                    expected.insert(expected.begin(), 11);
                EXPECT_EQ(expected, std::vector<UInt8>(got, got + bytes)) << format << " " << row << " " << x;
            }
        EXPECT_EQ(0xEE, image.GetRowPtr(1)[bytes]); // untouched above and left of the rectangle
        EXPECT_EQ(0xEE, image.GetRowPtr(2)[0]);
        // A rectangle that does not fit the image is refused before anything is written.
        EXPECT_FALSE(readback.ReadbackImage(image, 0, 0, width, height, 3, 0)) << format;
        EXPECT_FALSE(readback.ReadbackImage(image, 0, 0, width, height, 0, 3)) << format;
    }

    // Another image format is refused and left as it was.
    std::vector<UInt8> alpha(16, 0xEE);
    ImageReference alphaImage(4, 4, 4, kTexFormatAlpha8, alpha.data());
    EXPECT_FALSE(readback.ReadbackImage(alphaImage, 0, 0, 2, 2, 0, 0));
    EXPECT_EQ(std::vector<UInt8>(16, 0xEE), alpha);
}

TEST(D3D11Readback, ReadbackImageRefusesABGRATarget)
{
    EnsureD3D11TestContext();
    NumberedTargetReadback fixture(2, 2, DXGI_FORMAT_B8G8R8A8_UNORM);
    D3D11Readback& readback = fixture.readback;
    std::vector<UInt8> data(16, 0xEE);
    ImageReference image(2, 2, 8, kTexFormatARGB32, data.data());
    EXPECT_FALSE(readback.ReadbackImage(image, 0, 0, 2, 2, 0, 0));
    EXPECT_EQ(std::vector<UInt8>(16, 0xEE), data);
}

// A multisampled target is resolved through the pool before it is read.
TEST(D3D11Readback, MultisampledTargetIsResolvedThroughThePool)
{
    EnsureD3D11TestContext();
    BoundTarget target(8, 6, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr, 4);
    const float color[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    GetD3D11Context()->ClearRenderTargetView(target.view, color);
    TestHost host;
    host.targetHeight = 6;
    D3D11Readback readback(host);
    std::vector<UInt8> out(4 * 4, 0);
    ASSERT_TRUE(readback.CaptureScreenshot(2, 2, 2, 2, out.data()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((std::vector<UInt8>{255, 0, 255, 255}), std::vector<UInt8>(&out[i * 4], &out[i * 4 + 4]));
    const D3D11ResolveTexture& entry = readback.GetResolvePool()[0];
    EXPECT_EQ(8, entry.width);
    EXPECT_EQ(6, entry.height);
    EXPECT_NE(nullptr, entry.shaderResourceView);
}

// Equal requests share a texture; the ninth size evicts the least recently used one.
TEST(D3D11Readback, ResolvePoolReusesAndEvictsTheOldest)
{
    EnsureD3D11TestContext();
    TestHost host;
    D3D11Readback readback(host);
    D3D11ResolveTexture* first = readback.GetResolveTexture(16, 16, 0, false);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, readback.GetResolveTexture(16, 16, 0, false));
    // Another colour space is another texture, with the sRGB view.
    D3D11ResolveTexture* linear = readback.GetResolveTexture(16, 16, 0, true);
    ASSERT_NE(nullptr, linear);
    EXPECT_NE(first, linear);
    D3D11_SHADER_RESOURCE_VIEW_DESC view;
    linear->shaderResourceView->GetDesc(&view);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, view.Format);

    for (int size = 1; size <= 6; ++size)
        ASSERT_NE(nullptr, readback.GetResolveTexture(size, size, 0, false));
    // All eight taken; the first was used before the sRGB one, so it goes.
    EXPECT_NE(nullptr, readback.GetResolveTexture(20, 20, 0, false));
    int sizes16 = 0, sizes20 = 0;
    for (int i = 0; i < D3D11Readback::kResolvePoolSize; ++i)
    {
        const D3D11ResolveTexture& entry = readback.GetResolvePool()[i];
        sizes16 += entry.width == 16 && !entry.sRGB;
        sizes20 += entry.width == 20;
    }
    EXPECT_EQ(0, sizes16);
    EXPECT_EQ(1, sizes20);
    EXPECT_EQ(16, linear->width);
    EXPECT_EQ(1, linear->sRGB);
}

// Buffers at 11.0: structured and raw ones have both views, an indirect-argument one none; contents go
// in and out whole.
TEST(D3D11Compute, BuffersHaveTheirViewsAndRoundTripTheirData)
{
    EnsureD3D11TestContext();
    TestHost host;
    D3D11Compute compute(host);
    compute.CreateComputeBuffer(1, 16, 4, 0);
    compute.CreateComputeBuffer(2, 8, 8, kComputeBufferRaw);
    compute.CreateComputeBuffer(3, 4, 4, kComputeBufferDrawIndirect);
    compute.CreateComputeBuffer(4, 0, 4, 0);
    const D3D11ComputeBuffer* structured = compute.FindComputeBuffer(1);
    ASSERT_NE(nullptr, structured);
    EXPECT_NE(nullptr, structured->unorderedAccessView);
    EXPECT_NE(nullptr, structured->shaderResourceView);
    D3D11_BUFFER_DESC desc;
    structured->buffer->GetDesc(&desc);
    EXPECT_EQ(UINT(D3D11_RESOURCE_MISC_BUFFER_STRUCTURED), desc.MiscFlags);
    EXPECT_EQ(4u, desc.StructureByteStride);
    EXPECT_EQ(UINT(D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS), desc.BindFlags);

    const D3D11ComputeBuffer* raw = compute.FindComputeBuffer(2);
    ASSERT_NE(nullptr, raw);
    EXPECT_NE(nullptr, raw->unorderedAccessView);
    EXPECT_NE(nullptr, raw->shaderResourceView);

    const D3D11ComputeBuffer* indirect = compute.FindComputeBuffer(3);
    ASSERT_NE(nullptr, indirect);
    indirect->buffer->GetDesc(&desc);
    EXPECT_EQ(UINT(D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS), desc.MiscFlags);
    EXPECT_EQ(nullptr, indirect->unorderedAccessView);
    EXPECT_EQ(nullptr, indirect->shaderResourceView);
    EXPECT_EQ(nullptr, compute.FindComputeBuffer(4)); // an empty buffer is not made

    std::vector<UInt32> values(16);
    for (int i = 0; i < 16; ++i)
        values[size_t(i)] = UInt32(i * 1000 + 7);
    compute.SetComputeBufferData(1, values.data(), 64);
    EXPECT_EQ(values, ReadBuffer(compute, 1, 16));
    // A partial write changes the first bytes only; a missing buffer reads nothing.
    const UInt32 head[2] = {1, 2};
    compute.SetComputeBufferData(1, head, 8);
    values[0] = 1;
    values[1] = 2;
    EXPECT_EQ(values, ReadBuffer(compute, 1, 16));
    EXPECT_EQ(std::vector<UInt32>(2, 0xDEADBEEF), ReadBuffer(compute, 99, 2));

    compute.DestroyComputeBuffer(1);
    EXPECT_EQ(nullptr, compute.FindComputeBuffer(1));
}

// The hidden counter of an append buffer goes into another buffer; a buffer without a target view has
// none to give.
TEST(D3D11Compute, CopyCountTakesTheCounterOfAppendBuffersOnly)
{
    EnsureD3D11TestContext();
    TestHost host;
    D3D11Compute compute(host);
    compute.CreateComputeBuffer(1, 16, 4, kComputeBufferAppend);
    compute.CreateComputeBuffer(2, 4, 4, 0);
    compute.CreateComputeBuffer(3, 4, 4, kComputeBufferDrawIndirect);
    const UInt32 zeros[4] = {};
    compute.SetComputeBufferData(2, zeros, 16);

    // Binding with an initial count sets the counter.
    ID3D11UnorderedAccessView* view = compute.FindComputeBuffer(1)->unorderedAccessView;
    const UINT initial = 5;
    GetD3D11Context()->CSSetUnorderedAccessViews(0, 1, &view, &initial);
    ID3D11UnorderedAccessView* none = nullptr;
    GetD3D11Context()->CSSetUnorderedAccessViews(0, 1, &none, nullptr);

    compute.CopyComputeBufferCount(1, 2, 8);
    EXPECT_EQ((std::vector<UInt32>{0, 0, 5, 0}), ReadBuffer(compute, 2, 4));
    compute.CopyComputeBufferCount(3, 2, 0);  // no counter
    compute.CopyComputeBufferCount(1, 2, 16); // past the end
    compute.CopyComputeBufferCount(1, 2, 2);  // not a whole word
    EXPECT_EQ((std::vector<UInt32>{0, 0, 5, 0}), ReadBuffer(compute, 2, 4));
}

// The kernel doubles every element; the dispatch leaves no target bound. Constant buffers are uploaded
// only when dirty and bound only where the kernel takes them.
TEST(D3D11Compute, KernelDoublesABufferAndDispatchUnbindsTargets)
{
    EnsureD3D11TestContext();
    TestHost host;
    D3D11Compute compute(host);
    const std::vector<UInt8> code = BuildDoublingKernel();
    ComputeProgramHandle program = compute.CreateComputeProgram(code.data(), int(code.size()));
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(nullptr, compute.CreateComputeProgram(code.data(), 12)); // a cut container is refused

    const int count = 16;
    compute.CreateComputeBuffer(5, count, 4, 0);
    std::vector<UInt32> values(count);
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = UInt32(i + 1);
    compute.SetComputeBufferData(5, values.data(), count * 4);

    const ComputeBufferID outBuffers[1] = {5};
    const TextureID outTextures[1] = {0};
    const UInt32 outBindPoints[1] = {0};
    compute.UpdateComputeResources(0, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 1, outBuffers, outTextures,
                                   outBindPoints);
    EXPECT_EQ(1u, BoundUAVCount());
    compute.DispatchComputeProgram(program, count, 1, 1);
    EXPECT_EQ(0u, BoundUAVCount());
    for (UInt32& value : values)
        value *= 2;
    EXPECT_EQ(values, ReadBuffer(compute, 5, count));
    compute.DispatchComputeProgram(nullptr, count, 1, 1); // nothing
    EXPECT_EQ(values, ReadBuffer(compute, 5, count));
    compute.DestroyComputeProgram(program);
    EXPECT_EQ(nullptr, program);

    // Constant buffers: 0 is dirty and bound at slot 3, 1 is dirty but unused by the kernel.
    const UInt32 sizes[2] = {16, 16};
    const UInt32 offsets[2] = {0, 16};
    const int bindPoints[2] = {3, -1};
    ConstantBufferHandle buffers[2] = {};
    compute.CreateComputeConstantBuffers(2, sizes, buffers);
    ASSERT_NE(nullptr, buffers[0]);
    const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ID3D11Buffer* unbound = nullptr;
    GetD3D11Context()->CSSetConstantBuffers(4, 1, &unbound);
    compute.UpdateComputeConstantBuffers(2, buffers, 3, sizeof(data), reinterpret_cast<const UInt8*>(data), sizes,
                                         offsets, bindPoints);
    ID3D11Buffer* bound[2] = {};
    GetD3D11Context()->CSGetConstantBuffers(3, 2, bound);
    EXPECT_EQ(buffers[0], bound[0]);
    EXPECT_EQ(nullptr, bound[1]);
    for (ID3D11Buffer* buffer : bound)
        if (buffer != nullptr)
            buffer->Release();
    // Its contents, through a staging copy.
    D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
    ID3D11Buffer* staging = nullptr;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateBuffer(&desc, nullptr, &staging)));
    GetD3D11Context()->CopyResource(staging, static_cast<ID3D11Buffer*>(buffers[0]));
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Context()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)));
    EXPECT_EQ(0, std::memcmp(mapped.pData, data, 16));
    GetD3D11Context()->Unmap(staging, 0);
    staging->Release();
    ID3D11Buffer* none[2] = {};
    GetD3D11Context()->CSSetConstantBuffers(3, 2, none);
    compute.DestroyComputeConstantBuffers(2, buffers);
    EXPECT_EQ(nullptr, buffers[0]);
}

// A kernel's textures, samplers, input buffers and targets land at their slots; slots outside the
// stage's range bind nothing.
TEST(D3D11Compute, ResourcesBindAtTheirSlots)
{
    EnsureD3D11TestContext();
    TestHost host;
    D3D11Compute compute(host);
    compute.CreateComputeBuffer(1, 4, 4, 0); // stands for texture 7's views
    compute.CreateComputeBuffer(2, 4, 4, 0); // an input buffer
    compute.CreateComputeBuffer(3, 4, 4, 0); // an output buffer
    host.textureView = compute.FindComputeBuffer(1)->shaderResourceView;
    host.textureTargetView = compute.FindComputeBuffer(1)->unorderedAccessView;
    D3D11_SAMPLER_DESC samplerDesc = {};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDesc.MaxLOD = D3D11_FLOAT32_MAX;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateSamplerState(&samplerDesc, &host.textureSampler)));
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    ASSERT_TRUE(SUCCEEDED(GetD3D11Device()->CreateSamplerState(&samplerDesc, &host.builtinSampler)));

    const TextureID textures[2] = {7, 7};
    const int textureBindPoints[2] = {0x00020001, int(0xFFFF0000u | 200)}; // (t1, s2); (t200, no sampler)
    const UInt32 samplers[1] = {3u << 16 | 5};
    const ComputeBufferID inBuffers[2] = {2, 2};
    const int inBindPoints[2] = {4, -1};
    const ComputeBufferID outBuffers[3] = {3, 0, 3};
    const TextureID outTextures[3] = {0, 7, 0};
    const UInt32 outBindPoints[3] = {1, 0x80000002u, 9};
    compute.UpdateComputeResources(2, textures, textureBindPoints, 1, samplers, 2, inBuffers, inBindPoints, 3,
                                   outBuffers, outTextures, outBindPoints);
    EXPECT_EQ((std::vector<std::string>{"unbind 7", "unbind 7"}), host.calls);

    ID3D11DeviceContext* context = GetD3D11Context();
    ID3D11ShaderResourceView* views[5] = {};
    context->CSGetShaderResources(0, 5, views);
    ID3D11SamplerState* boundSamplers[6] = {};
    context->CSGetSamplers(0, 6, boundSamplers);
    ID3D11UnorderedAccessView* targets[3] = {};
    context->CSGetUnorderedAccessViews(0, 3, targets);
    const std::vector<void*> expected = {nullptr,
                                         host.textureView,
                                         nullptr,
                                         nullptr,
                                         compute.FindComputeBuffer(2)->shaderResourceView,
                                         nullptr,
                                         nullptr,
                                         host.textureSampler,
                                         nullptr,
                                         nullptr,
                                         host.builtinSampler,
                                         nullptr,
                                         compute.FindComputeBuffer(3)->unorderedAccessView,
                                         host.textureTargetView};
    std::vector<void*> bound;
    for (ID3D11ShaderResourceView* view : views)
        bound.push_back(view);
    for (ID3D11SamplerState* sampler : boundSamplers)
        bound.push_back(sampler);
    for (ID3D11UnorderedAccessView* target : targets)
        bound.push_back(target);
    EXPECT_EQ(expected, bound);
    for (void* object : bound)
        if (object != nullptr)
            static_cast<IUnknown*>(object)->Release();

    ID3D11ShaderResourceView* noViews[5] = {};
    ID3D11SamplerState* noSamplers[6] = {};
    ID3D11UnorderedAccessView* noTargets[3] = {};
    context->CSSetShaderResources(0, 5, noViews);
    context->CSSetSamplers(0, 6, noSamplers);
    context->CSSetUnorderedAccessViews(0, 3, noTargets, nullptr);
    host.textureSampler->Release();
    host.builtinSampler->Release();
}

// Draws without vertex buffers prepare like any draw; an unsupported type stops before drawing.
TEST(D3D11Compute, NullGeometryDrawsPrepareAndBindStageBuffers)
{
    EnsureD3D11TestContext();
    TestHost host;
    D3D11Compute compute(host);
    compute.CreateComputeBuffer(1, 4, 4, kComputeBufferDrawIndirect);
    const UInt32 arguments[4] = {0, 1, 0, 0}; // no vertices: nothing shows
    compute.SetComputeBufferData(1, arguments, 16);
    compute.DrawNullGeometry(kPrimitiveTriangles, 0, 1);
    compute.DrawNullGeometryIndirect(kPrimitiveTriangles, 1, 0);
    EXPECT_EQ((std::vector<std::string>{"before", "layout", "topology", "before", "layout", "topology"}),
              host.calls);
    ID3D11Buffer* vertexBuffer = reinterpret_cast<ID3D11Buffer*>(1);
    UINT stride = 1, offset = 1;
    GetD3D11Context()->IAGetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    EXPECT_EQ(nullptr, vertexBuffer);

    // A stage buffer binding makes the unit's texture cache forget what it had.
    host.calls.clear();
    compute.CreateComputeBuffer(2, 4, 4, 0);
    compute.SetStageComputeBuffer(kShaderFragment, 2, 2);
    ID3D11ShaderResourceView* view = nullptr;
    GetD3D11Context()->PSGetShaderResources(2, 1, &view);
    EXPECT_EQ(compute.FindComputeBuffer(2)->shaderResourceView, view);
    if (view != nullptr)
        view->Release();
    compute.SetStageComputeBuffer(kShaderFragment, 2, 77);
    GetD3D11Context()->PSGetShaderResources(2, 1, &view);
    EXPECT_EQ(nullptr, view);
    EXPECT_EQ((std::vector<std::string>{"forget 2 2", "forget 2 2"}), host.calls);
}

// At 10.0 buffers get no views, indirect-argument buffers are plain and indirect draws do nothing.
TEST(D3D11Compute, FeatureLevel10HasNoViewsAndNoIndirectDraws)
{
    EnsureD3D11TestContext();
    ShutdownD3D11();
    SetD3D11TestArguments({"-force-feature-level-10-0"});
    ASSERT_TRUE(InitializeD3D11());
    ASSERT_EQ(D3D_FEATURE_LEVEL_10_0, GetD3D11Device()->GetFeatureLevel());
    {
        TestHost host;
        D3D11Compute compute(host);
        compute.CreateComputeBuffer(1, 16, 4, 0);
        compute.CreateComputeBuffer(2, 4, 4, kComputeBufferDrawIndirect);
        if (const D3D11ComputeBuffer* structured = compute.FindComputeBuffer(1))
        {
            EXPECT_EQ(nullptr, structured->unorderedAccessView);
            EXPECT_EQ(nullptr, structured->shaderResourceView);
        }
        const D3D11ComputeBuffer* arguments = compute.FindComputeBuffer(2);
        ASSERT_NE(nullptr, arguments);
        EXPECT_EQ(nullptr, arguments->unorderedAccessView);
        EXPECT_EQ(nullptr, arguments->shaderResourceView);
        D3D11_BUFFER_DESC desc;
        arguments->buffer->GetDesc(&desc);
        EXPECT_EQ(0u, desc.MiscFlags);
        EXPECT_EQ(UINT(D3D11_BIND_SHADER_RESOURCE), desc.BindFlags);
        const UInt32 values[4] = {3, 1, 0, 0};
        compute.SetComputeBufferData(2, values, 16);
        EXPECT_EQ((std::vector<UInt32>{3, 1, 0, 0}), ReadBuffer(compute, 2, 4));

        compute.DrawNullGeometryIndirect(kPrimitiveTriangles, 2, 0);
        EXPECT_TRUE(host.calls.empty());
        const std::vector<UInt8> code = BuildDoublingKernel();
        EXPECT_EQ(nullptr, compute.CreateComputeProgram(code.data(), int(code.size())));
    }
    ShutdownD3D11();
    SetD3D11TestArguments({});
}
