// The Direct3D 11 device object on Wine: a GfxDeviceD3D11 made by CreateD3D11GfxDevice on the test
// window, drawing through its own buffers, state objects, constant buffers and generated
// fixed-function pairs. Immediate batches, screen grabs, the reset of cached state, built-in constants,
// lights, texture bindings, the first pixels drawn through the device, and one frame drawn directly and
// behind the threaded client.
#include "Runtime/GfxDevice/d3d11/GfxDeviceD3D11.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/Tests/ClientTestFrame.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/d3d11/Portable/FogPatchD3D11.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11BenchmarkDraws.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11ShaderTestSupport.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Decodes a 16-bit half float: sign in bit 15, exponent in bits 10 to 14, mantissa in the low ten
// bits. Exponent 31 gets no special case, so the inputs are expected to be finite values such as
// grabbed colours.
float HalfToFloat(UInt16 half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    const float sign = (half & 0x8000) != 0 ? -1.0f : 1.0f;
    // Exponent zero means there is no implied leading one: the mantissa counts in steps of 2^-24,
    // and a zero mantissa gives zero.
    if (exponent == 0)
        return sign * std::ldexp(float(mantissa), -24);
    // 1024 is the implied leading one, and 25 is the exponent bias of 15 plus the ten mantissa
    // bits. For 0x3C00 the exponent is 15 and the mantissa 0, so the result is 1024 * 2^-10 = 1.
    return sign * std::ldexp(float(mantissa + 1024), exponent - 25);
}

// The bytes of texel (x, y) of a 2D texture, through a staging copy.
std::vector<UInt8> ReadTexel(ID3D11Resource* resource, int x, int y, int bytes)
{
    // QueryInterface adds a reference of its own, which is released at the end; the caller's
    // resource keeps its count.
    ID3D11Texture2D* texture = nullptr;
    EXPECT_TRUE(SUCCEEDED(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture))));
    if (texture == nullptr)
        return {};
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    // The CPU cannot map an ordinary GPU texture, so the description is turned into a staging one.
    // Direct3D refuses a staging texture with bind flags, hence the zero, and the size and format
    // stay those of the source because a copy needs them to match.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    // One mip level is enough because the copy takes subresource 0 alone.
    desc.MipLevels = 1;
    ID3D11Texture2D* staging = nullptr;
    EXPECT_TRUE(SUCCEEDED(GetD3D11Device()->CreateTexture2D(&desc, nullptr, &staging)));
    // Stays empty when the staging texture or the mapping fails, so callers check the size before
    // they index the bytes.
    std::vector<UInt8> out;
    if (staging != nullptr)
    {
        GetD3D11Context()->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
        D3D11_MAPPED_SUBRESOURCE mapped;
        // Mapping for read without a do-not-wait flag blocks until the GPU has finished the copy,
        // so no flush or query is needed here.
        if (SUCCEEDED(GetD3D11Context()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
        {
            // Rows are stepped by RowPitch, not by width times texel size, because the driver may
            // pad them. The caller supplies the texel size: the tests pass 4 for a surface of
            // format 0 and 8 for format 2.
            const UInt8* texel = static_cast<const UInt8*>(mapped.pData) + size_t(y) * mapped.RowPitch + size_t(x) * bytes;
            out.assign(texel, texel + bytes);
            GetD3D11Context()->Unmap(staging, 0);
        }
        staging->Release();
    }
    texture->Release();
    return out;
}

// One device serves the whole suite, since creating it is tied to the global Direct3D 11 state.
// SetUp therefore brings it back to a known state before each test, and tests that touch the
// context directly rely on that. A test that gives the device away must null s_Device.
class GfxDeviceD3D11Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The device owns Direct3D 11 from creation to destruction: the shared test context goes first.
        ShutdownD3D11();
        SetD3D11TestArguments({});
        s_Device = CreateD3D11GfxDevice();
        ASSERT_NE(s_Device, nullptr);
        D3D11ScreenModeResult result;
        // The number before the result is the requested sample count: 0 here, 4 in the
        // multisampled grab test. The back buffer size is passed to the device separately, after
        // each mode change.
        ASSERT_TRUE(SetD3D11ScreenMode(*s_Device, GetD3D11TestWindow(), kD3D11TestWidth, kD3D11TestHeight, 60, false,
                                       0, 0, result));
        s_Device->SetBackBufferSize(kD3D11TestWidth, kD3D11TestHeight);
    }
    static void TearDownTestSuite()
    {
        // The pointer is null if creation failed or if the threaded client test has already handed
        // the device over; deleting it then would be a second delete.
        if (s_Device != nullptr)
            ENGINE_DELETE(s_Device, kMemGfxDevice);
        s_Device = nullptr;
    }

    // Runs before each test. The order matters: cached state is dropped first, so that the calls
    // after it reach the context instead of being skipped as unchanged.
    void SetUp() override
    {
        ASSERT_NE(s_Device, nullptr);
        GfxDeviceD3D11& device = *s_Device;
        device.InvalidateState();
        // A null colour handle stands for the back buffer.
        RenderSurfaceHandle backBuffer = nullptr;
        device.SetRenderTargets(1, &backBuffer, nullptr, 0);
        PrepareTestFrameState(device, kD3D11TestWidth, kD3D11TestHeight);
        // Blanks the lights from index 0 up, so lights set by an earlier test cannot change the
        // fixed-function state and with it the pair that is chosen.
        device.DisableLights(0);
        // The counters are zeroed after the preparation, so a test can compare drawCalls and
        // vertexCount with absolute numbers.
        device.GetFrameStats().ResetFrame();
        device.GetFrameStats().active = true;
    }
    void TearDown() override
    {
        // The device may be gone by now: the threaded client test ends with s_Device null.
        if (s_Device != nullptr)
            s_Device->GetFrameStats().active = false;
    }

    // A full-target quad in clip space (identity matrices).
    void DrawFullQuad(const float* color)
    {
        // The corners run clockwise with y up, and a z of 0.5 lies inside the depth range both
        // before and after the conversion to Direct3D clip space.
        GfxDeviceD3D11& device = *s_Device;
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const float(&corner)[2] : corners)
        {
            // With a null colour no ImmediateColor call is made, so the batch has no vertex
            // colours and the fixed-function pair falls back to the constant colour.
            if (color != nullptr)
                device.ImmediateColor(color[0], color[1], color[2], color[3]);
            device.ImmediateVertex(corner[0], corner[1], 0.5f);
        }
        device.ImmediateEnd();
    }

    // Reads one pixel back as four bytes, red first. The capture waits for the draws made so far,
    // so tests can call it straight after drawing.
    std::vector<UInt8> ScreenPixel(int x, int y)
    {
        std::vector<UInt8> pixel(4);
        EXPECT_TRUE(s_Device->CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }

    // Owned by the suite from SetUpTestSuite to TearDownTestSuite, unless a test passes ownership
    // on and sets it to null.
    static GfxDeviceD3D11* s_Device;
};
GfxDeviceD3D11* GfxDeviceD3D11Test::s_Device = nullptr;

// Checks what creation alone must leave behind, before anything is drawn.
TEST_F(GfxDeviceD3D11Test, CreatedDeviceIsTheDirect3D11RendererAndHoldsTheFogPatchBuffer)
{
    EXPECT_EQ(s_Device->GetRenderer(), kGfxRendererD3D11);
    EXPECT_EQ(s_Device->GetNativeGfxDevice(), GetD3D11Device());
    EXPECT_FALSE(GetGraphicsCaps().canClearPartialViewport);
    // With kShaderNone and slot -1, FindAndBind serves as a lookup by name and size: it names no
    // stage to bind to and returns the index, which is negative if there is no such buffer. Other
    // tests here use it the same way.
    EXPECT_GE(s_Device->GetConstantBuffers().FindAndBind(GetFogPatchBufferNameD3D11(), kShaderNone, -1,
                                                         kFogPatchBufferSizeD3D11),
              0);
}

// An empty batch must reach neither the context nor the draw counter. The second batch sets a
// colour but no vertex, which shows that attributes alone do not add one.
TEST_F(GfxDeviceD3D11Test, ImmediateEndWithoutVerticesDrawsNothing)
{
    GfxDeviceD3D11& device = *s_Device;
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateEnd();
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateEnd();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
    EXPECT_TRUE(device.GetImmediate().vertices.empty());
}

// Attribute calls write into a current vertex, and ImmediateVertex appends a copy of it to the
// batch. Attributes must therefore be set before the vertex they belong to.
TEST_F(GfxDeviceD3D11Test, ImmediateAttributesFillTheCurrentVertex)
{
    GfxDeviceD3D11& device = *s_Device;
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateColor(1.0f, 0.5f, 0.0f, 2.0f);
    // Fills every texture unit with one coordinate. The next call then overrides unit 3, so the
    // checks can tell the two apart.
    device.ImmediateTexCoordAll(0.25f, 0.5f, 0.75f);
    device.ImmediateTexCoord(3, 1.0f, 2.0f, 3.0f);
    // Units run from 0 to 7, so 8 is the first invalid one. It is reported in the log, and the
    // check of unit 7 below shows that the neighbouring value was not overwritten.
    const std::string log = CaptureD3D11Log([&] { device.ImmediateTexCoord(8, 9.0f, 9.0f, 9.0f); });
    EXPECT_NE(log.find("Invalid unit for texcoord"), std::string::npos);
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    ASSERT_EQ(device.GetImmediate().vertices.size(), 1u);
    const ImmediateVertexD3D11& vertex = device.GetImmediate().vertices[0];
    // The colour is packed as bytes in the order red, green, blue, alpha. 0.5 * 255 = 127.5 rounds
    // up to 128, and the alpha of 2.0 is clamped to 255.
    const UInt8* color = reinterpret_cast<const UInt8*>(&vertex.color);
    EXPECT_EQ(color[0], 255);
    EXPECT_EQ(color[1], 128);
    EXPECT_EQ(color[2], 0);
    EXPECT_EQ(color[3], 255);
    EXPECT_FLOAT_EQ(vertex.texCoords[7][2], 0.75f);
    EXPECT_FLOAT_EQ(vertex.texCoords[3][1], 2.0f);
    EXPECT_FLOAT_EQ(vertex.normal[1], 1.0f);
    EXPECT_FLOAT_EQ(vertex.vertex[2], 3.0f);
    EXPECT_TRUE(device.GetImmediate().hasColor);
    // A new Begin drops the vertex that was never drawn and forgets that a colour was given, so
    // one batch cannot pass its colour flag on to the next.
    device.ImmediateBegin(kPrimitiveTriangles);
    EXPECT_FALSE(device.GetImmediate().hasColor);
    EXPECT_TRUE(device.GetImmediate().vertices.empty());
}

// Flipping y in the projection also reverses the winding of each triangle on screen. The
// rasteriser state has to change with it, or back-face culling would remove the front faces.
TEST_F(GfxDeviceD3D11Test, InvertedProjectionNegatesTheSecondRowAndPicksAnotherRasteriserObject)
{
    GfxDeviceD3D11& device = *s_Device;
    // Matrices are column-major: element 5 is the y scale and element 13 the y translation. Both
    // sit in the second row, so both must change sign.
    const float projection[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1};
    device.SetProjectionMatrix(projection);
    GfxRasterState raster;
    raster.cullMode = kCullBack;
    device.SetRasterState(device.CreateRasterState(raster));
    // State objects are made when a draw is prepared, not when the state is set, so the count is
    // taken after this call.
    device.BeforeDrawCall(false);
    const int objects = device.GetRenderState().GetRasterObjectCount();
    device.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[5], -2.0f);
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[13], -0.5f);
    // The plain getter keeps returning the matrix as the caller set it; the inversion shows in the
    // device matrix alone.
    EXPECT_FLOAT_EQ(device.GetProjectionMatrix()[5], 2.0f);
    device.BeforeDrawCall(false);
    // Same cull mode, opposite winding: exactly one more native object is needed.
    EXPECT_EQ(device.GetRenderState().GetRasterObjectCount(), objects + 1);
    // A projection set while inverted is converted inverted.
    device.SetProjectionMatrix(projection);
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[5], -2.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[5], 2.0f);
}

// Immediate vertices are sent in batches of limited size. A cut inside a quad would leave its
// corners in two draws, so the limit for quads has to be a multiple of four.
TEST_F(GfxDeviceD3D11Test, LongQuadBatchIsDrawnAsTwoBatchesCutOnWholeQuads)
{
    GfxDeviceD3D11& device = *s_Device;
    device.ImmediateBegin(kPrimitiveQuads);
    // All at one point: the quads cover no pixel, so the draws cost nothing to rasterise.
    for (int i = 0; i < 8200; ++i)
        device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    // The first batch went out when the 8,189th vertex came: 8,188 vertices, 2,047 quads.
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
    EXPECT_EQ(device.GetFrameStats().vertexCount, 8188);
    // 8200 - 8188 = 12 vertices, three quads, wait for ImmediateEnd.
    EXPECT_EQ(device.GetImmediate().vertices.size(), 12u);
    device.ImmediateEnd();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 2);
    EXPECT_EQ(device.GetFrameStats().vertexCount, 8200);
    // Two triangles per quad over both batches: 2,047 + 3 = 2,050 quads, so the cut lost none and
    // drew none twice.
    EXPECT_EQ(device.GetFrameStats().triangleCount, 2 * 2050);
    // The second batch did not fit behind the first: the buffer started over.
    EXPECT_EQ(device.GetImmediateBuffer().firstVertex, 0u);
}

// Draws once with vertex colours and once without, and compares the pixels with values worked out
// on the CPU. The generated shader pair must differ between the two.
TEST_F(GfxDeviceD3D11Test, FixedFunctionImmediateDrawGivesTheCPUColour)
{
    GfxDeviceD3D11& device = *s_Device;
    const float clear[4] = {0, 0, 0, 1};
    // Cleared to black, so the expected colours can come from the quad alone.
    device.Clear(1, clear, 1.0f, 0);
    const float vertexColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    DrawFullQuad(vertexColor);
    std::vector<UInt8> pixel = ScreenPixel(kD3D11TestWidth / 2, kD3D11TestHeight / 2);
    // 0.25, 0.5 and 0.75 times 255 are 63.75, 127.5 and 191.25. The tolerance of 1 allows for
    // rounding on the way through the vertex format and the target.
    EXPECT_NEAR(pixel[0], 64, 1);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_NEAR(pixel[2], 191, 1);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_FALSE(device.GetFFState().noVertexColor);

    // Without vertex colours the pair reads the constant colour.
    const float constant[4] = {1.0f, 0.2f, 0.6f, 1.0f};
    // 0.2 * 255 = 51 and 0.6 * 255 = 153, the values expected below.
    device.SetColor(constant);
    DrawFullQuad(nullptr);
    EXPECT_TRUE(device.GetFFState().noVertexColor);
    pixel = ScreenPixel(10, 10);
    EXPECT_NEAR(pixel[0], 255, 1);
    EXPECT_NEAR(pixel[1], 51, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    // At least two, because noVertexColor is part of the state that selects a pair. Pairs from
    // earlier tests stay cached, so the count may be higher.
    EXPECT_GE(device.GetFixedFunctionProgramCount(), 2u);
}

// Direct3D 11 clears a whole render target view and ignores the viewport. Clearing the view for a
// partial viewport would therefore wipe pixels outside it, which is what canClearPartialViewport
// being false tells callers.
TEST_F(GfxDeviceD3D11Test, ClearOfAPartialViewportDoesNotClearTheWholeView)
{
    GfxDeviceD3D11& device = *s_Device;
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    device.Clear(1, red, 1.0f, 0);
    // The pixel must lie outside the half-size viewport set next, or the check after the partial
    // clear would prove nothing.
    EXPECT_EQ(ScreenPixel(300, 200)[0], 255);
    // The clear goes through the clear shader's quad (none is loaded here): the view keeps its pixels.
    device.SetViewport(0, 0, kD3D11TestWidth / 2, kD3D11TestHeight / 2);
    device.Clear(1, green, 1.0f, 0);
    // The full viewport comes back before the last clear, which may then clear the view directly
    // and must turn the pixel green.
    device.SetViewport(0, 0, kD3D11TestWidth, kD3D11TestHeight);
    const std::vector<UInt8> outside = ScreenPixel(300, 200);
    EXPECT_EQ(outside[0], 255);
    EXPECT_EQ(outside[1], 0);
    device.Clear(1, green, 1.0f, 0);
    EXPECT_EQ(ScreenPixel(300, 200)[1], 255);
}

// Follows the whole life of a dynamic chunk: get memory, write the vertices, release it with the
// counts really used, then draw it with a channel mapping.
TEST_F(GfxDeviceD3D11Test, ChunkDrawnThroughTheDeviceGivesTheCPUColour)
{
    GfxDeviceD3D11& device = *s_Device;
    const float clear[4] = {0, 0, 0, 1};
    device.Clear(1, clear, 1.0f, 0);
    // Must match the layout the chunk uses for the mask below: 12 bytes of position followed by 4
    // bytes of colour, 16 bytes a vertex.
    struct ColoredVertex
    {
        float x, y, z;
        UInt8 rgba[4];
    };
    DynamicVBO& chunks = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // Room for four vertices and no indices; as quads the vertices need none from the caller.
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    const ColoredVertex quad[4] = {{-1, -1, 0.5f, {32, 96, 224, 255}},
                                   {-1, 1, 0.5f, {32, 96, 224, 255}},
                                   {1, 1, 0.5f, {32, 96, 224, 255}},
                                   {1, -1, 0.5f, {32, 96, 224, 255}}};
    std::memcpy(vertices, quad, sizeof(quad));
    // The chunk must be released before it is drawn, since the memory handed out is no longer to
    // be written once the GPU reads it.
    chunks.ReleaseChunk(4, 0);
    // Says which vertex component feeds which shader channel. It names the same two channels as
    // the mask.
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    chunks.DrawChunk(channels);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
    const std::vector<UInt8> pixel = ScreenPixel(100, 50);
    // Exact equality is possible here because the four corners share one byte colour, so
    // interpolation has nothing to change.
    EXPECT_EQ(pixel[0], 32);
    EXPECT_EQ(pixel[1], 96);
    EXPECT_EQ(pixel[2], 224);
}

// Sets three distinct matrices, draws, and reads the bytes that the draw wrote into the CPU copy
// of the vertex constant buffer. The offsets come from the generated program's own bindings, not
// from a fixed layout.
TEST_F(GfxDeviceD3D11Test, BuiltinMatricesLandAtTheirConstantBufferOffsets)
{
    GfxDeviceD3D11& device = *s_Device;
    // Column-major, with the translation in elements 12 to 14. Scale and translation differ per
    // axis, so a transposed or swapped product would not compare equal.
    const float world[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.5f, -0.25f, 0.1f, 1};
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -5, 1};
    const float projection[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.2f, 0, 0, 0, -1, 1};
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    // A texture matrix on stage 0 and the fog's eye position make the pair read mvp, model-view and the
    // texture matrix.
    const float texture[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.75f, 0, 1};
    device.SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, 0.0f); // stage 0 in use, no texture
    device.SetTextureTransform(0, kTexDim2D, 0, false, texture);
    GfxFogParams fog = {kFogLinear, {0.1f, 0.2f, 0.3f, 1.0f}, 1.0f, 11.0f, 0.5f};
    device.SetFog(fog);
    DrawFullQuad(nullptr);

    // The draw just made used this same state, so the lookup returns its pair and the bindings
    // belong to the data checked below.
    const FixedFunctionProgramD3D11& program = device.GetFixedFunctionProgram(device.GetFFState());
    const BuiltinShaderParamIndices& bindings = program.matrixBindings;
    const int vertexBuffer = device.GetConstantBuffers().FindAndBind(
        program.vertexParams.constantBufferName, kShaderNone, -1, program.vertexParams.constantBufferSize);
    ASSERT_GE(vertexBuffer, 0);
    const std::vector<UInt8>& data = device.GetConstantBuffers().GetBuffer(vertexBuffer).data;

    Matrix4x4f worldView, mvp, deviceProjection;
    // The order is view * world, so the world transform is applied to a vertex first.
    MultiplyMatrices4x4(*reinterpret_cast<const Matrix4x4f*>(view), *reinterpret_cast<const Matrix4x4f*>(world),
                        worldView);
    std::memcpy(deviceProjection.m_Data, device.GetDeviceProjectionMatrix(), 64);
    // Uses the device projection rather than the one passed in, because the shader needs Direct3D
    // clip space.
    MultiplyMatrices4x4(deviceProjection, worldView, mvp);
    const struct
    {
        int slot;
        const float* expected;
    } cases[] = {{kShaderInstanceMatMVP, mvp.m_Data},
                 {kShaderInstanceMatMV, worldView.m_Data},
                 {kShaderInstanceMatTexture0, texture}};
    for (const auto& c : cases)
    {
        // gpuIndex is a byte offset into the buffer. A negative one would mean the program does
        // not read that matrix, hence the check before it is used.
        const int offset = bindings.mat[c.slot].gpuIndex;
        ASSERT_GE(offset, 0) << c.slot;
        ASSERT_LE(size_t(offset) + 64, data.size());
        float written[16];
        std::memcpy(written, data.data() + offset, sizeof(written));
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(written[i], c.expected[i]) << "matrix " << c.slot << " element " << i;
    }
    // The device projection is in Direct3D clip space: z from 0 to 1.
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[10], -0.1f);
    // The depth row becomes half the sum of the old z and w rows: element 10 is (-0.2 + 0) / 2 =
    // -0.1 and element 14 is (-1 + 1) / 2 = 0.
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[14], 0.0f);
}

// Setters may skip a value equal to the cached one. After InvalidateState that shortcut must not
// apply, or the same fog set again would never reach the shaders.
TEST_F(GfxDeviceD3D11Test, AfterInvalidateStateAnEqualFogSettingIsAppliedAgain)
{
    GfxDeviceD3D11& device = *s_Device;
    GfxFogParams fog = {kFogExp, {0.5f, 0.25f, 0.0f, 1.0f}, 0.0f, 0.0f, 0.25f};
    device.SetFog(fog);
    DrawFullQuad(nullptr);
    EXPECT_EQ(device.GetFFState().fogMode, int(kFogExp));

    device.InvalidateState();
    // -1 is no real fog mode, so the next SetFog compares unequal whatever it is given.
    EXPECT_EQ(int(device.GetFogParams().mode), -1);
    EXPECT_EQ(device.GetFFState().fogMode, 0);
    // The same setting again reaches the next draw: fog mode, colour and parameters.
    device.SetFog(fog);
    DrawFullQuad(nullptr);
    EXPECT_EQ(device.GetFFState().fogMode, int(kFogExp));
    const float* params = device.GetBuiltinParamValues().GetVectorParam(kShaderVecGLESFogParams);
    // The shader works with powers of two, so the density is scaled: by 1 / sqrt(ln 2) = 1.2011224
    // for squared exponential fog and by 1 / ln 2 = 1.442695 for exponential fog.
    EXPECT_FLOAT_EQ(params[0], 0.25f * 1.2011224f);
    EXPECT_FLOAT_EQ(params[1], 0.25f * 1.442695f);
    EXPECT_FLOAT_EQ(params[2], 0.0f);
    const float* color = device.GetBuiltinParamValues().GetVectorParam(kShaderVecGLESFogColor);
    EXPECT_FLOAT_EQ(color[0], 0.5f);
    EXPECT_FLOAT_EQ(color[1], 0.25f);

    // Linear fog: (density terms, -1 / (end - start), end / (end - start)).
    GfxFogParams linear = {kFogLinear, {0, 0, 0, 1}, 2.0f, 6.0f, 0.0f};
    // The params pointer refers to the device's stored values, so the new numbers are read through
    // it without another lookup.
    device.SetFog(linear);
    DrawFullQuad(nullptr);
    // With start 2 and end 6 the range is 4: -1 / 4 = -0.25 and 6 / 4 = 1.5. The fog factor is
    // then 1 at the start and 0 at the end.
    EXPECT_FLOAT_EQ(params[2], -0.25f);
    EXPECT_FLOAT_EQ(params[3], 1.5f);
}

// Rendering outside the device (a native plug-in) may bind other constant buffers; after InvalidateState
// the device's own are bound again even where it had bound them before.
TEST_F(GfxDeviceD3D11Test, AfterInvalidateStateUsedConstantBuffersAreBoundAgain)
{
    GfxDeviceD3D11& device = *s_Device;
    ConstantBuffersD3D11& set = device.GetConstantBuffers();
    const int name = 0x7A11;
    set.Create(name, 16);
    // Gives the buffer a real stage and slot, geometry slot 3, so the binding can be read back
    // from the context.
    const int index = set.FindAndBind(name, kShaderGeometry, 3, 16);
    ASSERT_GE(index, 0);
    ID3D11Buffer* const ours = set.GetBuffer(index).buffer;
    ID3D11DeviceContext* context = GetD3D11Context();
    // GSGetConstantBuffers adds a reference to what it returns. It is released at once because the
    // address is merely compared, and the buffer set keeps the buffer alive.
    auto boundAtGeometry3 = [context] {
        ID3D11Buffer* bound = nullptr;
        context->GSGetConstantBuffers(3, 1, &bound);
        if (bound != nullptr)
            bound->Release();
        return bound;
    };
    set.UpdateAndBind();
    EXPECT_EQ(ours, boundAtGeometry3());

    ID3D11Buffer* none = nullptr;
    // Clears the slot on the context itself, so the buffer set still believes its buffer is bound
    // there. Without InvalidateState the next UpdateAndBind could skip it.
    context->GSSetConstantBuffers(3, 1, &none);
    device.InvalidateState();
    set.UpdateAndBind();
    EXPECT_EQ(ours, boundAtGeometry3());

    // Clears both sides, the set's record and the context slot, so that the test buffer does not
    // stay bound for later tests.
    set.UnbindAll(kShaderGeometry);
    context->GSSetConstantBuffers(3, 1, &none);
}

// Checks how a light is turned into the vectors the shaders read: attenuation terms, and position
// and direction in view space. The view must be set before the light, since the light is
// transformed through it.
TEST_F(GfxDeviceD3D11Test, SpotLightAttenuationAndLightVectors)
{
    GfxDeviceD3D11& device = *s_Device;
    const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -3, 1}; // a turn about y, then back 3
    device.SetViewMatrix(view);
    GfxVertexLight spot = {};
    spot.position[0] = 1.0f;
    spot.position[3] = 1.0f;
    spot.spotDirection[2] = 1.0f;
    spot.color[0] = 0.5f;
    spot.range = 4.0f;
    spot.quadAtten = 0.75f;
    spot.spotAngle = 60.0f;
    spot.type = 0;
    device.SetLight(2, spot);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const float* attenuation = values.GetVectorParam(kShaderVecLightAtten0 + 2);
    // A spot angle of 60 degrees is the full cone: 30 degrees on each side is the outer edge and
    // half of that, 15, the inner one.
    const float cos30 = std::cos(30.0f * float(M_PI) / 180.0f), cos15 = std::cos(15.0f * float(M_PI) / 180.0f);
    EXPECT_FLOAT_EQ(attenuation[0], cos30);
    // The reciprocal of the cosine difference, about 1 / (0.9659 - 0.8660) = 10.01, makes the
    // falloff run from 0 at the outer edge to 1 at the inner. The division amplifies rounding,
    // hence the wider tolerance.
    EXPECT_NEAR(attenuation[1], 1.0f / (cos15 - cos30), 1e-3f);
    EXPECT_FLOAT_EQ(attenuation[2], 0.75f);
    // The range is stored squared, 4 * 4 = 16, so it compares with a squared distance without a
    // root.
    EXPECT_FLOAT_EQ(attenuation[3], 16.0f);
    // The position through the view, the spot direction negated through its rotation.
    const float* position = values.GetVectorParam(kShaderVecLightPosition0 + 2);
    // The point (1, 0, 0) picks the first view column (0, 0, -1), and the translation adds -3 in
    // z, giving (0, 0, -4).
    EXPECT_FLOAT_EQ(position[0], 0.0f);
    EXPECT_FLOAT_EQ(position[2], -4.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    const float* direction = values.GetVectorParam(kShaderVecLightSpotDirection0 + 2);
    // The direction (0, 0, 1) picks the third view column (1, 0, 0) and is negated. The view's
    // translation must not enter, so w stays 0.
    EXPECT_FLOAT_EQ(direction[0], -1.0f);
    EXPECT_FLOAT_EQ(direction[2], 0.0f);
    EXPECT_FLOAT_EQ(direction[3], 0.0f);

    GfxVertexLight point = spot;
    // A negative angle marks a light without a cone. Attenuation then starts with -1 and 1, which
    // every cosine passes, and the direction falls back to (0, 0, 1) instead of a transformed one.
    point.spotAngle = -1.0f;
    device.SetLight(3, point);
    attenuation = values.GetVectorParam(kShaderVecLightAtten0 + 3);
    EXPECT_FLOAT_EQ(attenuation[0], -1.0f);
    EXPECT_FLOAT_EQ(attenuation[1], 1.0f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightSpotDirection0 + 3)[2], 1.0f);

    // Index 8 and above is ignored; disabling from 3 on blanks 3-7 and keeps 2.
    device.SetLight(8, spot);
    device.DisableLights(3);
    // The count covers the indices up to the highest light kept, so light 2 alone still gives 3.
    EXPECT_EQ(device.GetFFState().lightCount, 3);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 3)[0], 0.0f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 3)[2], 1.0f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 2)[0], 0.5f);
}

// Removes a texture from the context without telling the device, to show when the cached binding
// is trusted and when the texture is bound regardless.
TEST_F(GfxDeviceD3D11Test, NegativeSamplerUnitAlwaysRebinds)
{
    GfxDeviceD3D11& device = *s_Device;
    const TextureID id = 9301;
    // Four RGBA texels of four bytes each, a 2 by 2 image.
    const UInt8 texels[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device.UploadTexture2D(id, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    ID3D11DeviceContext* context = GetD3D11Context();
    // Tells whether anything is bound at pixel slot 3. The getter adds a reference, which has to
    // be given back.
    auto boundView = [context]() {
        ID3D11ShaderResourceView* view = nullptr;
        context->PSGetShaderResources(3, 1, &view);
        const bool bound = view != nullptr;
        if (view != nullptr)
            view->Release();
        return bound;
    };
    ID3D11ShaderResourceView* none = nullptr;

    device.SetTexture(kShaderFragment, 3, 3, id, kTexDim2D, 0.0f);
    EXPECT_TRUE(boundView());
    EXPECT_EQ(device.GetCachedTexture(kShaderFragment, 3), id);
    EXPECT_EQ(device.GetCachedSampler(kShaderFragment, 3), id);
    // Taken away behind the device's back: with a sampler unit the cached binding is trusted.
    context->PSSetShaderResources(3, 1, &none);
    device.SetTexture(kShaderFragment, 3, 3, id, kTexDim2D, 0.0f);
    // Still unbound: the device saw the same texture and sampler in its cache and made no call.
    EXPECT_FALSE(boundView());
    // Without one the texture is bound again every time.
    device.SetTexture(kShaderFragment, 3, -1, id, kTexDim2D, 0.0f);
    EXPECT_TRUE(boundView());
    // Emptied once more, because a single rebind could also come from the change of sampler unit.
    // The repeated identical call settles it.
    context->PSSetShaderResources(3, 1, &none);
    device.SetTexture(kShaderFragment, 3, -1, id, kTexDim2D, 0.0f);
    EXPECT_TRUE(boundView());
    // The pixel stage's dimension masks follow the bindings.
    EXPECT_EQ(device.GetFFState().stageCount, 4);

    // Deleting the texture takes it off every slot where the caches hold it.
    device.DeleteTexture(id);
    EXPECT_FALSE(boundView());
    // -1 marks a slot whose content is unknown or gone. If the old id stayed here, a new texture
    // under that id would be taken as already bound.
    EXPECT_EQ(device.GetCachedTexture(kShaderFragment, 3), TextureID(-1));
    EXPECT_EQ(device.GetCachedSampler(kShaderFragment, 3), TextureID(-1));
}

TEST_F(GfxDeviceD3D11Test, CombinerSetsAboveEightStagesAreRefused)
{
    GfxDeviceD3D11& device = *s_Device;
    // Nine entries, so even the refused call is given an array as long as the count it states.
    TextureBinding bindings[9];
    EXPECT_EQ(device.CreateTextureCombiners(9, bindings, nullptr, false, false), nullptr);
    TextureCombinersHandle handle = device.CreateTextureCombiners(8, bindings, nullptr, false, false);
    ASSERT_NE(handle, nullptr);
    // The handle is taken by reference and set to null, so it cannot be used again by mistake.
    device.DeleteTextureCombiners(handle);
    EXPECT_EQ(handle, nullptr);
}

// Programs made from asset text on the device, bound as SetShaders binds them.
struct BoundTestPrograms
{
    // Both programs are owned by this object and destroyed with it; pixel stays null when none is
    // asked for.
    D3D11CommonShader* vertex = nullptr;
    D3D11CommonShader* pixel = nullptr;

    // The slot is the constant buffer register the pixel program uses itself, and it has no effect
    // without a pixel program. Creation may fail and leave null, so tests assert the pointers they
    // need.
    BoundTestPrograms(GfxDeviceD3D11& device, bool withPixel, int pixelConstantBufferSlot)
        : m_Device(device)
    {
        vertex = static_cast<D3D11CommonShader*>(
            CreateD3D11GpuProgram(MakeD3D11ProgramText("vs_4_0", BuildTestVertexProgram())));
        if (withPixel)
            pixel = static_cast<D3D11CommonShader*>(
                CreateD3D11GpuProgram(MakeD3D11ProgramText("ps_4_0", BuildTestPixelProgram(pixelConstantBufferSlot))));
        // Indexed by shader type: entry 0 is no stage, then vertex, then pixel, and the rest stay
        // empty.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, pixel, nullptr, nullptr, nullptr};
        device.SetShadersThreadable(programs, nullptr);
    }
    // Destroys the programs through the device that bound them, so this object must go before the
    // device does.
    ~BoundTestPrograms()
    {
        m_Device.DestroySubProgram(vertex);
        m_Device.DestroySubProgram(pixel);
    }

private:
    GfxDeviceD3D11& m_Device;
};

// A lone vertex program cannot be drawn. The device still reports the vertex stage as active but
// replaces both stages with a generated pair for the draw.
TEST_F(GfxDeviceD3D11Test, VertexProgramWithoutPixelProgramDrawsTheFixedFunctionPair)
{
    GfxDeviceD3D11& device = *s_Device;
    BoundTestPrograms programs(device, false, -1);
    ASSERT_NE(programs.vertex, nullptr);
    EXPECT_TRUE(device.IsShaderActive(kShaderVertex));
    // Prepares the state as for a draw without issuing one, which is enough to see the shaders
    // chosen.
    device.BeforeDrawCall(false);
    ASSERT_NE(device.GetStageShader(kShaderVertex), nullptr);
    ASSERT_NE(device.GetStageShader(kShaderFragment), nullptr);
    EXPECT_NE(device.GetStageShader(kShaderVertex), programs.vertex->GetFogVariantEntry(0));
}

TEST_F(GfxDeviceD3D11Test, ProgramsDrawTheirFogVariantsAndAFailedVariantTurnsFogOffFromTheNextDraw)
{
    GfxDeviceD3D11& device = *s_Device;
    // The pixel program uses constant buffer 11 itself: it cannot take the fog patch.
    BoundTestPrograms programs(device, true, kFogPatchConstantBufferSlot);
    ASSERT_NE(programs.pixel, nullptr);
    // Linear fog from 0 to 10, so the constants checked below are easy to work out.
    GfxFogParams fog = {kFogLinear, {0.25f, 0.5f, 0.75f, 1.0f}, 0.0f, 10.0f, 0.0f};
    device.SetFog(fog);

    // First draw: the variant fails quietly, fog stays on and its constants are bound at pixel slot 11.
    device.BeforeDrawCall(false);
    EXPECT_EQ(device.GetFogParams().mode, kFogLinear);
    // Entry 0 is the program without fog. The pixel stage falls back to it, while the vertex stage
    // already uses its linear variant.
    EXPECT_EQ(device.GetStageShader(kShaderFragment), programs.pixel->GetFogVariantEntry(0));
    ASSERT_NE(device.GetStageShader(kShaderVertex), nullptr);
    EXPECT_EQ(device.GetStageShader(kShaderVertex), programs.vertex->GetFogVariantEntry(kFogLinear));
    EXPECT_NE(device.GetStageShader(kShaderVertex), programs.vertex->GetFogVariantEntry(0));
    const int fogBuffer =
        device.GetConstantBuffers().FindAndBind(GetFogPatchBufferNameD3D11(), kShaderNone, -1, kFogPatchBufferSizeD3D11);
    ASSERT_GE(fogBuffer, 0);
    const ConstantBufferD3D11& buffer = device.GetConstantBuffers().GetBuffer(fogBuffer);
    EXPECT_EQ(buffer.slots[kShaderFragment], kFogPatchConstantBufferSlot);
    // Four floats of fog colour followed by four of parameters. Element 2 is the blue 0.75,
    // element 6 is -1 / (10 - 0) = -0.1 and element 7 is 10 / 10 = 1.
    float written[8];
    std::memcpy(written, buffer.data.data(), sizeof(written));
    EXPECT_FLOAT_EQ(written[2], 0.75f);
    EXPECT_FLOAT_EQ(written[6], -0.1f);
    EXPECT_FLOAT_EQ(written[7], 1.0f);

    // Second draw: the failure is found and fog is off until the next fog setting.
    device.BeforeDrawCall(false);
    EXPECT_EQ(device.GetFogParams().mode, kFogDisabled);
    // A third preparation is needed to see the effect: with fog now off, both stages go back to
    // entry 0.
    device.BeforeDrawCall(false);
    EXPECT_EQ(device.GetStageShader(kShaderVertex), programs.vertex->GetFogVariantEntry(0));
    EXPECT_EQ(device.GetStageShader(kShaderFragment), programs.pixel->GetFogVariantEntry(0));
}

// Describes the vertex program's constants by hand, then checks that the draw fills them from two
// sources: built-in matrices by their names and material values from a property block.
TEST_F(GfxDeviceD3D11Test, ProgramBuiltinsAndMaterialValuesLandInTheProgramsConstantBuffer)
{
    GfxDeviceD3D11& device = *s_Device;
    // Shader programs make their GPU programs on the current device.
    SetGfxDevice(&device);
    {
        // The inner scope makes both shader programs go away while this device is still the
        // current one.
        ShaderErrorList errors;
        ShaderProgram vertex(MakeD3D11ProgramText("vs_4_0", BuildTestVertexProgram()), errors);
        ShaderProgram pixel(MakeD3D11ProgramText("ps_4_0", BuildTestPixelProgram()), errors);
        ASSERT_NE(vertex.GetGpuProgram(), nullptr);
        ASSERT_NE(pixel.GetGpuProgram(), nullptr);
        GpuProgramParameters& params = vertex.GetParams();
        // A buffer of 160 bytes at slot 1: a matrix at 0, a vector of four at 64, one of three at
        // 80 and a matrix at 96. Bytes 92 to 95 are unused because the matrix starts on a 16-byte
        // register.
        const int buffer = params.AddConstantBuffer("DeviceTestValues", 160, 1);
        params.AddMatrixParam(0, "glstate_matrix_mvp", 4, 4, buffer);
        params.AddVectorParam(64, 4, "_DeviceTestTint", buffer);
        params.AddVectorParam(80, 3, "_DeviceTestScale", buffer);
        params.AddMatrixParam(96, "_World2Object", 4, 4, buffer);
        FastPropertyName bufferName;
        bufferName.SetName("DeviceTestValues");
        // The device needs a buffer of the same name and size as the program's parameters state,
        // since buffers are found by both.
        device.AddConstantBuffer(bufferName.index, 160);
        ShaderProgram* programs[kShaderTypeCount] = {nullptr, &vertex, &pixel, nullptr, nullptr, nullptr};
        device.SetShaders(programs, nullptr);

        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        const float projection[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.2f, 0, 0, 0, -1, 1};
        device.SetProjectionMatrix(projection);
        device.SetWorldMatrix(world);
        MaterialPropertyBlock block;
        FastPropertyName tint, scale;
        tint.SetName("_DeviceTestTint");
        scale.SetName("_DeviceTestScale");
        const float tintValue[4] = {1, 2, 3, 4};
        block.AddVector(tint, tintValue);
        block.AddFloat(scale, 5.0f);
        device.SetMaterialProperties(block);
        device.BeforeDrawCall(false);

        const int index = device.GetConstantBuffers().FindAndBind(bufferName.index, kShaderNone, -1, 160);
        ASSERT_GE(index, 0);
        const ConstantBufferD3D11& constants = device.GetConstantBuffers().GetBuffer(index);
        EXPECT_EQ(constants.slots[kShaderVertex], 1);
        // 160 bytes are 40 floats, so a byte offset divided by four is the index: tint from 16,
        // scale from 20, the inverse world matrix from 24.
        float written[40];
        std::memcpy(written, constants.data.data(), sizeof(written));
        Matrix4x4f mvp;
        // Leaves the view out, so the test counts on SetUp having left an identity view.
        MultiplyMatrices4x4(*reinterpret_cast<const Matrix4x4f*>(device.GetDeviceProjectionMatrix()),
                            *reinterpret_cast<const Matrix4x4f*>(world), mvp);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(written[i], mvp.m_Data[i]) << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(written[16 + i], tintValue[i]);
        // A single float fills the first of the parameter's three columns.
        EXPECT_FLOAT_EQ(written[20], 5.0f);
        EXPECT_FLOAT_EQ(written[21], 0.0f);
        EXPECT_FLOAT_EQ(written[22], 0.0f);
        // World to object: the inverse of the translation (no inverse scale set: none applied).
        EXPECT_FLOAT_EQ(written[24], 1.0f);
        // Elements 36 to 38 are the translation column of the matrix that starts at 24. The world
        // moves by (1, 2, 3), so its inverse moves by the negated amounts.
        EXPECT_FLOAT_EQ(written[36], -1.0f);
        EXPECT_FLOAT_EQ(written[37], -2.0f);
        EXPECT_FLOAT_EQ(written[38], -3.0f);
        EXPECT_EQ(device.GetStageShader(kShaderVertex),
                  static_cast<D3D11CommonShader*>(vertex.GetGpuProgram())->GetFogVariantEntry(0));

        // Unbinds the programs before the scope ends, so the device is not left pointing at
        // destroyed ones.
        ShaderProgram* const none[kShaderTypeCount] = {};
        device.SetShaders(none, nullptr);
    }
    SetGfxDevice(nullptr);
}

// Makes sure the benchmark measures drawing and not shader generation: after one warm-up period,
// no draw may add a pair.
TEST_F(GfxDeviceD3D11Test, BenchmarkDrawsHitTheFixedFunctionCacheAfterWarmUp)
{
    GfxDeviceD3D11& device = *s_Device;
    D3D11BenchmarkDraws draws(device);
    // A short warm-up: the benchmark's draws repeat with a period of four.
    draws.Run(4);
    const size_t programs = device.GetFixedFunctionProgramCount();
    // One pair for each value of lit. Their addresses are compared again after the run, which
    // works as long as cached pairs stay where they are.
    const FixedFunctionProgramD3D11* pairs[2];
    for (int lit = 0; lit < 2; ++lit)
    {
        draws.SetDrawState(lit);
        pairs[lit] = &device.GetFixedFunctionProgram(device.GetFFState());
    }
    // If the two states shared a pair, finding it again would show little about the lookup.
    ASSERT_NE(pairs[0], pairs[1]);

    device.GetFrameStats().ResetFrame();
    // Twelve full periods of four and two draws more.
    const int count = 50;
    draws.Run(count);
    // Every draw found its pair in the cache: none was generated, and the draws went out.
    EXPECT_EQ(device.GetFixedFunctionProgramCount(), programs);
    EXPECT_EQ(device.GetFrameStats().drawCalls, count);
    for (int lit = 0; lit < 2; ++lit)
    {
        draws.SetDrawState(lit);
        EXPECT_EQ(&device.GetFixedFunctionProgram(device.GetFFState()), pairs[lit]);
    }
    EXPECT_EQ(device.GetFixedFunctionProgramCount(), programs);
}

// Last of the suite: the suite's device goes behind the client, which takes it down with it.
TEST_F(GfxDeviceD3D11Test, AFrameDrawnDirectlyAndBehindTheThreadedClientReadsBackTheSamePixels)
{
    Image direct, threaded;
    // Drawn first, while the device still belongs to this thread; after the client takes over it
    // must not be called directly.
    DrawClientTestFrame(*s_Device, kD3D11TestWidth, kD3D11TestHeight, direct);

    // The client's worker thread owns the device from here on, replays the frame and destroys the device.
    GfxDeviceClient* client = CreateClientGfxDeviceForRealDevice(s_Device, kGfxRendererD3D11, true);
    ASSERT_NE(client, nullptr);
    // Ownership has passed to the client. Leaving the pointer set would make the teardown delete
    // the device a second time, and a later test in this suite would fail in SetUp.
    s_Device = nullptr;
    DrawClientTestFrame(*client, kD3D11TestWidth, kD3D11TestHeight, threaded);
    // Deleting the client also ends the device behind it, which the null Direct3D device below
    // confirms.
    ENGINE_DELETE(client, kMemGfxDevice);
    EXPECT_EQ(GetD3D11Device(), nullptr);
    // Both images hold their pixels in main memory, so they can be compared with no device left.
    ExpectSameClientTestFrames(direct, threaded, kD3D11TestWidth, kD3D11TestHeight);
}


// A suite of its own, so the inherited SetUpTestSuite runs again and makes a fresh device,
// whatever became of the one before. It covers copying the active colour target into a render
// texture.
class GfxDeviceD3D11GrabTest : public GfxDeviceD3D11Test
{
protected:
    // A render texture's colour surface of that format at the test size, registered under id.
    RenderSurfaceHandle MakeSurface(TextureID id, int format)
    {
        RenderSurfaceHandle surface = s_Device->CreateRenderColorSurface(id, kD3D11TestWidth, kD3D11TestHeight, 1,
                                                                         kTexDim2D, format, 0);
        EXPECT_NE(surface, nullptr);
        return surface;
    }
    // Selects the back buffer and full viewport first, because the clear works on the current
    // target and a partial viewport would not clear the whole view.
    void ClearScreen(const float color[4])
    {
        RenderSurfaceHandle backBuffer = nullptr;
        s_Device->SetRenderTargets(1, &backBuffer, nullptr, 0);
        s_Device->SetViewport(0, 0, kD3D11TestWidth, kD3D11TestHeight);
        s_Device->Clear(1, color, 1.0f, 0);
    }
};

// Direct3D cannot copy a multisampled surface straight into a single-sampled one. The grab has to
// resolve into a pooled texture first and copy from there.
TEST_F(GfxDeviceD3D11GrabTest, GrabFromAMultisampledBackBufferResolvesBeforeCopying)
{
    GfxDeviceD3D11& device = *s_Device;
    D3D11ScreenModeResult result;
    ASSERT_TRUE(SetD3D11ScreenMode(device, GetD3D11TestWindow(), kD3D11TestWidth, kD3D11TestHeight, 60, false, 0, 4,
                                   result));
    device.SetBackBufferSize(kD3D11TestWidth, kD3D11TestHeight);
    // The driver may offer fewer samples than the four asked for, and with one sample there is no
    // resolve to observe.
    if (GetD3D11SampleCount() <= 1)
        GTEST_SKIP() << "no multisampled back buffer offered";
    RenderSurfaceHandle surface = MakeSurface(9401, 0);
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ClearScreen(color);
    device.GrabIntoRenderTexture(surface, nullptr, 0, 0, kD3D11TestWidth, kD3D11TestHeight);

    // Counts pool entries as wide as the screen; exactly one shows that the grab resolved once and
    // kept its texture in the pool.
    int resolves = 0;
    for (int i = 0; i < D3D11Readback::kResolvePoolSize; ++i)
        resolves += device.GetReadback().GetResolvePool()[i].width == kD3D11TestWidth ? 1 : 0;
    EXPECT_EQ(resolves, 1);
    // The screen was cleared to one colour, so any texel would do, and the position does not
    // depend on which way up the grab is stored.
    const std::vector<UInt8> texel = ReadTexel(static_cast<RenderSurfaceD3D11*>(surface)->texture, 5, 5, 4);
    ASSERT_EQ(texel.size(), 4u);
    EXPECT_EQ(texel[0], 0);
    EXPECT_EQ(texel[1], 255);
    EXPECT_EQ(texel[2], 0);

    // Puts back what later tests expect: surface and pooled texture released, then a back buffer
    // without multisampling and its size set again.
    device.DestroyRenderSurface(surface);
    device.GetReadback().ReleaseResolvePool();
    ASSERT_TRUE(SetD3D11ScreenMode(device, GetD3D11TestWindow(), kD3D11TestWidth, kD3D11TestHeight, 60, false, 0, 0,
                                   result));
    device.SetBackBufferSize(kD3D11TestWidth, kD3D11TestHeight);
}

// A direct copy needs compatible formats, so a target with four half floats per texel has to be
// filled by drawing the screen as a textured quad. That draw changes targets and state, which must
// be restored afterwards.
TEST_F(GfxDeviceD3D11GrabTest, GrabIntoA64BitTargetDrawsAQuad)
{
    GfxDeviceD3D11& device = *s_Device;
    RenderSurfaceHandle surface = MakeSurface(9402, 2);
    const float color[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    ClearScreen(color);
    const int drawsBefore = device.GetFrameStats().drawCalls;
    // The lower half of the screen: rows 0-119 from the bottom.
    device.GrabIntoRenderTexture(surface, nullptr, 0, 0, kD3D11TestWidth, kD3D11TestHeight);
    // One extra draw call tells the drawn path from the copy path.
    EXPECT_EQ(device.GetFrameStats().drawCalls, drawsBefore + 1);
    const std::vector<UInt8> texel = ReadTexel(static_cast<RenderSurfaceD3D11*>(surface)->texture, 7, 7, 8);
    ASSERT_EQ(texel.size(), 8u);
    // Each texel is four 16-bit halves, eight bytes in all, in the order red, green, blue, alpha.
    UInt16 halves[4];
    std::memcpy(halves, texel.data(), sizeof(halves));
    EXPECT_NEAR(HalfToFloat(halves[0]), 1.0f, 0.01f);
    EXPECT_NEAR(HalfToFloat(halves[1]), 0.0f, 0.01f);
    EXPECT_NEAR(HalfToFloat(halves[2]), 1.0f, 0.01f);
    // The back buffer, viewport and scissor are as they were.
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), nullptr);
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ(viewport[2], kD3D11TestWidth);
    EXPECT_FALSE(device.IsScissorEnabled());
    device.DestroyRenderSurface(surface);
}
// The quad is drawn with the destination as its target, so the grab has to remember and rebind
// each colour target that was active, not just the first.
TEST_F(GfxDeviceD3D11GrabTest, GrabDrawnIntoAnotherFormatKeepsEveryColourTarget)
{
    GfxDeviceD3D11& device = *s_Device;
    RenderSurfaceHandle targets[2] = {MakeSurface(9403, 0), MakeSurface(9404, 0)};
    RenderSurfaceHandle surface = MakeSurface(9405, 2);
    device.SetRenderTargets(2, targets, nullptr, 0);
    const int drawsBefore = device.GetFrameStats().drawCalls;
    device.GrabIntoRenderTexture(surface, nullptr, 0, 0, kD3D11TestWidth, kD3D11TestHeight);
    EXPECT_EQ(device.GetFrameStats().drawCalls, drawsBefore + 1);

    // Checks the device's own record first and the context's real bindings after it, since the two
    // could disagree.
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), targets[0]);
    EXPECT_EQ(device.GetActiveRenderColorSurface(1), targets[1]);
    ID3D11RenderTargetView* views[2] = {};
    // Returns references that must be released. The pointers can still be compared afterwards
    // because the surfaces keep their views alive.
    GetD3D11Context()->OMGetRenderTargets(2, views, nullptr);
    for (ID3D11RenderTargetView* view : views)
        if (view != nullptr)
            view->Release();
    EXPECT_EQ(views[0], static_cast<RenderSurfaceD3D11*>(targets[0])->targetViews[0]);
    EXPECT_EQ(views[1], static_cast<RenderSurfaceD3D11*>(targets[1])->targetViews[0]);

    // The back buffer is bound again before the surfaces are destroyed, so none of them is a
    // current target at that moment.
    RenderSurfaceHandle backBuffer = nullptr;
    device.SetRenderTargets(1, &backBuffer, nullptr, 0);
    for (RenderSurfaceHandle target : {targets[0], targets[1], surface})
        device.DestroyRenderSurface(target);
}
} // namespace
