/*
 * Drives the null graphics device through the ordinary device interface and checks what a caller
 * can observe: reported limits, state objects, a frame of calls, a screenshot and dynamic chunks.
 * The fixture makes a device and installs it as the current one before the test body runs, so the
 * global capabilities and the member pointer speak of the same device. Settings and draws need
 * only be accepted, and several getters are shown to answer with neutral values instead of what
 * was set. Memory lent by buffers and chunks has to be real, which the tests show by reading or
 * filling it.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The destructor passes no pointer: DestroyGfxDevice works on the device that is current, so a
// test has to leave this one installed.
struct NullDeviceFixture : testing::Test
{
    NullDeviceFixture() : device(CreateNullGfxDevice()) { SetGfxDevice(device); }
    ~NullDeviceFixture() override { DestroyGfxDevice(); }
    GfxDevice* device;
};
} // namespace

TEST_F(NullDeviceFixture, CapabilitiesAndIdentity)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(kGfxRendererNull, device->GetRenderer());
    EXPECT_FALSE(device->UsesReverseY());
    EXPECT_FALSE(device->UsesHalfTexelOffset());
    EXPECT_EQ(-1, device->GetMaxBufferedFrames());
    EXPECT_EQ("Null Device", caps.rendererString);
    EXPECT_EQ("1.0", caps.driverVersionString);
    EXPECT_EQ("NULL 1.0 [1.0]", caps.fixedVersionString);
    EXPECT_EQ("(null)", caps.driverLibraryString);
    EXPECT_FALSE(caps.vendorString.empty());
    EXPECT_EQ(64.0f, caps.videoMemoryMB);
    EXPECT_EQ(5, caps.shaderLevel);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(2, caps.maxTextureUnits);
    EXPECT_EQ(2, caps.maxTextureImageUnits);
    EXPECT_EQ(2, caps.maxTextureCoords);
    EXPECT_TRUE(caps.hasMultitexture);
    EXPECT_EQ(1024, caps.maxTextureSize);
    EXPECT_EQ(0, caps.maxCubeMapSize);
    EXPECT_EQ(0, caps.maxRenderTextureSize);
    // Joined into one check, so a failure tells that some feature flag is set but not which one.
    EXPECT_FALSE(caps.hasVertexPrograms || caps.hasFragmentPrograms || caps.hasRenderToTexture ||
                 caps.hasNativeShadowMap || caps.hasComputeShaders || caps.supportsInstancing);
    // So render textures are never made on it.
    EXPECT_FALSE(device->IsRenderTargetSizeSupported(1, 1, 0, 0));
    // Fits the limit of 0 reported above: a size of 1 exceeds it and is refused, a size of 0 does
    // not.
    EXPECT_TRUE(device->IsRenderTargetSizeSupported(0, 0, 0, 0));
}

TEST_F(NullDeviceFixture, StateObjectsAreSharedDefaults)
{
    // Differs from the default description in dstBlend, so getting the same object back shows that
    // the requested description is ignored.
    GfxBlendState additive;
    additive.srcBlend = kBlendOne;
    additive.dstBlend = kBlendOne;
    const DeviceBlendState* a = device->CreateBlendState(GfxBlendState());
    const DeviceBlendState* b = device->CreateBlendState(additive);
    EXPECT_EQ(a, b);
    EXPECT_EQ(kBlendZero, b->sourceState.dstBlend); // the default description
    EXPECT_EQ(15, b->sourceState.renderTargetWriteMask);
    GfxDepthState noWrite;
    noWrite.depthWrite = false;
    // The request had depthWrite off, yet the shared default comes back with it on.
    EXPECT_TRUE(device->CreateDepthState(noWrite)->sourceState.depthWrite);
    EXPECT_EQ(kFuncLess, device->CreateDepthState(noWrite)->sourceState.depthFunc);
    const DeviceStencilState* stencil = device->CreateStencilState(GfxStencilState());
    EXPECT_EQ(255, stencil->sourceState.readMask);
    EXPECT_EQ(kFuncAlways, stencil->sourceState.stencilFuncBack);
    EXPECT_EQ(kCullBack, device->CreateRasterState(GfxRasterState())->sourceState.cullMode);
}

TEST_F(NullDeviceFixture, AcceptsAFrameOfDrawCalls)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float color[4] = {0.1f, 0.2f, 0.3f, 1.0f};

    device->BeginFrameStats();
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    EXPECT_TRUE(device->IsValidState());
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    device->SetViewport(0, 0, 640, 480);
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetWorldMatrixAndType(identity, 0);
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.5f);
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    device->SetRasterState(device->CreateRasterState(GfxRasterState()));
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, nullptr, nullptr, false, false);
    EXPECT_NE(nullptr, combiners); // every pass counts as supported
    device->SetTextureCombiners(combiners, nullptr);
    // The handle is taken by reference and cleared, so the caller's variable cannot be used by
    // mistake afterwards.
    device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(nullptr, combiners);

    TextureID texture = device->CreateTextureID();
    const UInt8 pixels[16] = {};
    // The 16 bytes are 2 x 2 pixels of 4 bytes.
    device->UploadTexture2D(texture, 2, pixels, sizeof(pixels), 2, 2, 4, 1, 0, 0, 0, 0);
    device->SetTexture(kShaderFragment, 0, 0, texture, 2, 0.0f);

    // A mesh: the vertices stay readable, the draw does nothing.
    VBO* vbo = device->CreateVBO();
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    VertexBufferData data = {};
    // Positions are tightly packed in stream 0: three floats of 4 bytes give the stride of 12, and
    // three vertices fill 36 bytes.
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1 << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<const UInt8*>(positions);
    data.bufferSize = sizeof(positions);
    data.vertexCount = 3;
    vbo->SetVertexStreamMode(0, kStreamModeWritable);
    vbo->UpdateVertexData(data);
    const UInt16 indices[3] = {0, 1, 2};
    vbo->UpdateIndexData({indices, 3, 1});
    VertexStreamData mapped = {};
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    EXPECT_EQ(0, std::memcmp(positions, mapped.buffer, sizeof(positions)));
    vbo->UnmapVertexStream(0);
    // This is the one buffer made through CreateVBO so far, so it has to stand first in the list.
    EXPECT_EQ(vbo, device->GetLiveVBOs().front()->GetData());

    // Immediate and dynamic geometry.
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateVertex(0, 0, 0);
    device->ImmediateEnd();
    device->ImmediateShape(0, 0, 0, 1, kImmediateShapeCube);
    DynamicVBO& dynamic = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* chunkIndices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1 << kShaderChannelVertex, 3, 3, DynamicVBO::kDrawIndexedTriangles,
                                 &vertices, &chunkIndices));
    // The chunk was asked for with positions alone, so a vertex is 12 bytes and the array of 36
    // bytes fits the three vertices exactly.
    std::memcpy(vertices, positions, sizeof(positions));
    std::memcpy(chunkIndices, indices, sizeof(indices));
    dynamic.ReleaseChunk(3, 3);

    int viewport[4];
    device->GetViewport(viewport);
    // SetViewport asked for 640 x 480 above; a width of 1 shows that the device does not keep it.
    EXPECT_EQ(1, viewport[2]); // the neutral rectangle (0, 0, 1, 1)
    float worldView[16];
    // Filled with 0xFF bytes, each float is a NaN, so reading 0 afterwards proves that the call
    // wrote to the array.
    std::memset(worldView, 0xFF, sizeof(worldView));
    device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(0.0f, worldView[0]);
    // The identity matrix set above would give 1 here; the setter has left no trace.
    EXPECT_EQ(0.0f, device->GetWorldMatrix()[0]);
    EXPECT_EQ(device->GetProjectionMatrix(), device->GetDeviceProjectionMatrix());
    EXPECT_EQ(nullptr, device->CreateRenderColorSurface(texture, 4, 4, 1, 2, 0, 0));
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));

    device->EndFrame();
    device->PresentFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    // The immediate triangle, the shape and the dynamic chunk above are not counted.
    EXPECT_EQ(0, device->GetFrameStats().drawCalls);
    device->DeleteVBO(vbo);
    // The dynamic buffer used above still exists, so the list must hold just the buffers made by
    // CreateVBO.
    EXPECT_TRUE(device->GetLiveVBOs().empty());
}

TEST_F(NullDeviceFixture, ScreenshotSucceedsWithoutWriting)
{
    UInt8 pixels[4 * 4 * 4];
    // A known pattern makes a write by the device visible, since success alone would not tell
    // whether the pixels were touched.
    std::memset(pixels, 0xAB, sizeof(pixels));
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 4, 4, pixels));
    for (UInt8 pixel : pixels)
        ASSERT_EQ(0xAB, pixel);
}

TEST_F(NullDeviceFixture, DynamicChunks)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    EXPECT_EQ(&dynamic, &device->GetDynamicVBO()); // made once
    void* vertices = nullptr;
    void* indices = nullptr;
    const UInt32 mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor); // 16 bytes a vertex
    // Zero vertices and zero indices are a valid request: it still succeeds and yields a vertex
    // pointer.
    ASSERT_TRUE(dynamic.GetChunk(mask, 0, 0, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(16u, dynamic.GetLastChunkStride());
    ASSERT_NE(nullptr, vertices);
    std::memset(vertices, 1, 8 * 16); // room for 8 vertices even when none were asked for
    EXPECT_EQ(nullptr, indices);      // no indices asked for
    // A chunk is lent until it is released, so each GetChunk here is paired with a release before
    // the next one.
    dynamic.ReleaseChunk(0, 0);

    // Not indexed: no index block, and the released index count is dropped.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, DynamicVBO::kDrawQuads, &vertices, &indices));
    EXPECT_EQ(nullptr, indices);
    // Six indices are passed for a quad chunk that has no index block; the count recorded for the
    // chunk must be 0.
    dynamic.ReleaseChunk(4, 6);
    EXPECT_EQ(0u, dynamic.GetLastChunkIndices());

    ASSERT_TRUE(dynamic.GetChunk(mask, 100, 300, DynamicVBO::kDrawIndexedTriangleStrip, &vertices, &indices));
    ASSERT_NE(nullptr, indices);
    // Writes the full extent asked for, 1600 bytes of vertices and 600 bytes of 16-bit indices, so
    // the blocks must have grown past the 8-vertex minimum.
    std::memset(vertices, 2, 100 * 16);
    std::memset(indices, 3, 300 * 2);
    dynamic.ReleaseChunk(100, 300);
    EXPECT_EQ(300u, dynamic.GetLastChunkIndices());
    EXPECT_FALSE(dynamic.IsChunkLent());
}
