// The threaded device end to end: the client in front of a recording device, with and without a
// worker thread, against the same calls made on a recording device directly.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedClientSetup.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The upload test writes this number out as 42 in the log line it expects, so the two have to
// change together.
const TextureID kTexture = 42;

// A recording device that also keeps a digest of every 2D texture upload's bytes (written on the worker
// thread, read by the test after a synchronous call).
class UploadDigestDevice : public RecordingGfxDevice
{
public:
    // Replaces the base call only to add the digest, then forwards the same arguments, so the
    // upload is still logged and log checks work with this device too.
    void UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize, int width,
                         int height, int format, int mipCount, UInt32 uploadFlags, int skipMipLevels,
                         int usageMode, int colorSpace) override
    {
        // The digest is taken while the call still has the bytes. What the test compares later is
        // one 64-bit number for each upload, not megabytes of pixels.
        digests.push_back(Digest(srcData, srcSize));
        RecordingGfxDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format,
                                            mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
    }

    // Static so that the test can run the same function over its own copy of the pixels. With size
    // 0 the loop does not run and the start value comes back, so an empty upload still has a
    // defined digest.
    static UInt64 Digest(const UInt8* data, int size)
    {
        UInt64 hash = 1469598103934665603ull; // FNV-1a
        // Each byte is mixed in before the multiplication, so the position of a byte counts as
        // well as its value: chunks put together in the wrong order give another digest, which a
        // plain sum would miss.
        for (int i = 0; i < size; ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
        return hash;
    }

    // One entry for each upload in the order of replay, empty uploads included, so comparing the
    // whole vector also finds a lost, doubled or swapped upload.
    std::vector<UInt64> digests;
};

// A recording device that counts world matrices instead of logging them, and keeps the last one.
class WorldMatrixCountingDevice : public RecordingGfxDevice
{
public:
    // Leaves the base class out on purpose: a log line for each of the 150000 matrices of the ring
    // test would cost far more than the counter.
    void SetWorldMatrix(const float matrix[16]) override
    {
        ++worldMatrices;
        // Element 12 is the x translation in the layout these tests use, and the one element the
        // ring test changes from call to call.
        lastTranslationX = matrix[12];
    }

    int worldMatrices = 0;
    // Starts below anything the ring test sends, whose values begin at 1, so a device that got no
    // matrix cannot pass as one that did.
    float lastTranslationX = -1.0f;
};

// Compares whole entries, not parts of them, so one differing argument is enough to make a line
// count as absent.
bool LogHas(const std::vector<std::string>& log, const std::string& line)
{
    for (const std::string& entry : log)
        if (entry == line)
            return true;
    return false;
}

// Describes tightly packed positions, three floats to a vertex, in stream 0. The result only
// points into the vector, which has to stay alive and keep its size while the data is in use.
// Twelve floats give 48 bytes and 4 vertices.
VertexBufferData MakeVertexData(const std::vector<float>& positions)
{
    VertexBufferData data;
    // Zeroing first leaves the other channels with dimension 0 and the other streams with an empty
    // mask, so only what is set below describes any data.
    memset(&data, 0, sizeof(data));
    data.channels[kShaderChannelVertex].dimension = 3;
    data.streams[0].channelMask = 1 << kShaderChannelVertex;
    // Three floats of 4 bytes each. The stride has to follow if a channel is added to the stream.
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<const UInt8*>(positions.data());
    data.bufferSize = UInt32(positions.size() * sizeof(float));
    // The division drops an incomplete last vertex, while the byte size above still counts its
    // floats.
    data.vertexCount = UInt32(positions.size() / 3);
    return data;
}

// One frame touching every kind of command the client writes: states, matrices, clears, buffers,
// dynamic chunks, immediate geometry, fog and lights, render targets, uploads, statistics, frames.
void DrawFrame(GfxDevice& device)
{
    // The same sequence runs on the direct device and on the client, and the logs are compared
    // line by line, so the values used here must be the same in each run: no addresses, times or
    // random numbers.
    GfxBlendState blendDescription;
    blendDescription.srcBlend = kBlendSrcAlpha;
    blendDescription.dstBlend = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* blend = device.CreateBlendState(blendDescription);
    const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    const DeviceStencilState* stencil = device.CreateStencilState(GfxStencilState());
    GfxRasterState rasterDescription;
    rasterDescription.cullMode = kCullOff;
    const DeviceRasterState* raster = device.CreateRasterState(rasterDescription);

    device.BeginFrameStats();
    device.BeginFrame();
    device.EndClientFrameStats();
    device.SetViewport(0, 0, 640, 480);
    // Used for both clears of the frame, the one of the back buffer here and the one of the colour
    // surface further down.
    const float clearColor[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    float projection[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
    // The translation sits in elements 12 to 14, as in the world matrices of the loop below; here
    // it is -5 along z.
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetBlendState(blend, 0.5f);
    device.SetDepthState(depth);
    device.SetStencilState(stencil, 1);
    device.SetRasterState(raster);
    device.SetFFLighting(true, false, 2);
    // The empty braces zero the fields that are not set below. Left indeterminate, they could
    // differ between the runs whose logs are compared.
    GfxVertexLight light = {};
    light.color[0] = 1.0f;
    light.spotAngle = -1.0f;
    device.SetLight(0, light);
    device.DisableLights(1);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    device.SetAmbient(ambient);
    GfxFogParams fog = {kFogLinear, {0.5f, 0.5f, 0.5f, 1.0f}, 10.0f, 100.0f, 0.01f};
    device.SetFog(fog);

    // The four corners of a unit square, used by the vertex buffer, the dynamic chunk and the
    // immediate quad alike. The indices below split it into two triangles along the diagonal from
    // corner 0 to corner 2.
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamModeWritable);
    vbo->UpdateVertexData(MakeVertexData(positions));
    vbo->UpdateIndexData(IndexBufferData{indices, 6, 1});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Matrix and colour change with i, so the twenty rounds can be told apart: round 5 moves by 5
    // along x and has red 0.25. A round replayed twice or out of order then shows in the log.
    for (int i = 0; i < 20; ++i)
    {
        float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), 0, 0, 1};
        device.SetWorldMatrix(world);
        const float color[4] = {float(i) / 20.0f, 1.0f, 0.0f, 1.0f};
        device.SetColor(color);
        device.SetTexture(kShaderFragment, 0, 0, kTexture, 2, 0.0f);
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    // The pointer in mapped is for use between map and unmap only. The write changes the x of the
    // first vertex, and the unmap hands the changed stream on.
    VertexStreamData mapped;
    if (vbo->MapVertexStream(mapped, 0))
    {
        reinterpret_cast<float*>(mapped.buffer)[0] = 7.0f;
        vbo->UnmapVertexStream(0);
    }
    UInt16 customIndices[3] = {0, 1, 2};
    vbo->DrawCustomIndexed(channels, customIndices, 3, kPrimitiveTriangles, 0, 3, 3);

    // A chunk is lent, filled, released with the counts really written and only then drawn. If
    // GetChunk fails there is nothing to release or to draw, so all of it stays inside the
    // condition.
    void* chunkVertices = nullptr;
    void* chunkIndices = nullptr;
    DynamicVBO& dynamic = device.GetDynamicVBO();
    if (dynamic.GetChunk(1 << kShaderChannelVertex, 4, 6, DynamicVBO::kDrawIndexedTriangles, &chunkVertices,
                         &chunkIndices))
    {
        // 48 bytes are 4 vertices of 12 bytes, the size the chunk was asked for; the mask names
        // positions only. A wider mask would need a larger vertex layout here.
        memcpy(chunkVertices, positions.data(), 48);
        memcpy(chunkIndices, indices, sizeof(indices));
        dynamic.ReleaseChunk(4, 6);
        dynamic.DrawChunk(channels);
    }

    // Colour, normal and texture coordinate are given once, ahead of the four vertices. The
    // corners follow the outline of the square, the order a quad needs.
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 0, 0, 1);
    device.ImmediateNormal(0, 0, 1);
    device.ImmediateTexCoordAll(0, 0, 0);
    for (int i = 0; i < 4; ++i)
        device.ImmediateVertex(positions[i * 3], positions[i * 3 + 1], 0);
    device.ImmediateEnd();
    device.DisableFog();

    // Both surfaces are 256 by 256: the client reports a colour and a depth surface of different
    // size, which a later test checks.
    RenderSurfaceHandle color = device.CreateRenderColorSurface(kTexture + 1, 256, 256, 1, 2, 0, 0);
    RenderSurfaceHandle depthSurface = device.CreateRenderDepthSurface(kTexture + 1, 256, 256, 2, 2, 0);
    device.SetRenderTargets(1, &color, depthSurface, -1);
    device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
    // A null colour handle selects the back buffer. Going back to it first means the two surfaces
    // are no longer the current targets when they are destroyed.
    RenderSurfaceHandle backBuffer = nullptr;
    device.SetRenderTargets(1, &backBuffer, nullptr, -1);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depthSurface);

    // 64 by 64 pixels of 4 bytes make 16384 bytes.
    std::vector<UInt8> pixels(64 * 64 * 4, 0x55);
    device.UploadTexture2D(kTexture, 2, pixels.data(), int(pixels.size()), 64, 64, 4, 1, 0, 0, 0, 0);
    device.DeleteTexture(kTexture);

    device.EndRenderFrameStats();
    device.EndFrame();
    device.PresentFrame();
    device.DeleteVBO(vbo);
    // Waits for the worker before the function returns, since the arrays above are locals, and so
    // that the caller finds the whole frame in the device's log.
    device.FinishRendering();
}

// The operations DrawFrame leaves out, each once: a payload read out of step would show as a different
// call log after it.
void UseEveryOtherOperation(GfxDevice& device)
{
    device.InvalidateState();
    device.SetMaxBufferedFrames(2);
    device.SetInvertProjectionMatrix(true);
    device.SetSRGBWrite(true);
    device.SetUserBackfaceMode(true);
    device.SetInverseScale(0.5f);
    device.SetNormalizationAndBackface(2, true);
    // The four colours differ from each other, so a replay that mixed up their order would log
    // another line.
    const float a[4] = {0.1f, 0.2f, 0.3f, 0.4f}, d[4] = {1, 1, 1, 1}, sp[4] = {0, 0, 0, 1},
                e[4] = {0, 0, 1, 0};
    device.SetMaterial(a, d, sp, e, 8.0f);
    device.SetScissorRect(1, 2, 3, 4);
    device.DisableScissor();
    device.SetTextureParams(kTexture, 2, 1, 0, 4, true, 1);
    // Sixteen different values: a matrix read shifted or transposed cannot look right by chance.
    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    device.SetTextureTransform(1, 2, 3, false, matrix);
    device.AddConstantBuffer(7, 256);
    device.DestroySubProgram(nullptr);

    // Source for the uploads and buffers below, 20000 bytes that count up and start again at 0
    // after 255. Each use takes a piece from the front, so none may ask for more than 20000.
    std::vector<UInt8> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = UInt8(i);
    device.UploadTextureSubData2D(kTexture, bytes.data(), 4096, 0, 1, 2, 32, 32, 4, 0);
    device.UploadTextureCube(kTexture, bytes.data(), 6 * 1000, 1000, 16, 4, 1, 0, 0);
    // 19999 is not a multiple of four. The commands after it can only be read correctly if writer
    // and reader agree on how such a block ends in the stream.
    device.UploadTexture3D(kTexture, bytes.data(), 19999, 8, 8, 8, 4, 1, 0);

    RenderSurfaceHandle color = device.CreateRenderColorSurface(kTexture, 64, 64, 4, 2, 0, 0);
    RenderSurfaceHandle resolved = device.CreateRenderColorSurface(kTexture, 64, 64, 1, 2, 0, 0);
    device.SetRenderTargetsWithFlags(1, &color, nullptr, 0, 3);
    device.DiscardContents(color);
    device.ResolveColorSurface(color, resolved);
    device.ResolveDepthIntoTexture(color, resolved);
    device.SetSurfaceFlags(color, 1, 2);
    device.GrabIntoRenderTexture(resolved, nullptr, 0, 0, 64, 64);
    // Starts out as zeros, 1024 bytes for 16 by 16 pixels, so the 0x7F found below must have been
    // written by the device. It is read right after the call, with no wait in between: the
    // screenshot has to be complete when it returns.
    std::vector<UInt8> pixels(16 * 16 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, 16, 16, pixels.data()));
    EXPECT_EQ(pixels[100], 0x7F);
    device.ReadbackImage(*reinterpret_cast<ImageReference*>(pixels.data()), 1, 2, 3, 4, 5, 6);
    device.SetActiveContext(nullptr);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(resolved);

    device.IssuePluginEvent(5);
    device.CreateComputeBuffer(3, 100, 16, 1);
    device.SetComputeBufferData(3, bytes.data(), 10000);
    // An answer that comes back into the caller's memory; the 64 bytes asked for fit into the 1024
    // of pixels.
    device.GetComputeBufferData(3, pixels.data(), 64);
    device.CopyComputeBufferCount(3, 4, 8);
    device.SetRandomWriteTargetTexture(1, kTexture);
    device.SetRandomWriteTargetBuffer(2, 3);
    ComputeProgramHandle program = device.CreateComputeProgram(bytes.data(), 5000);
    const UInt32 sizes[2] = {64, 128};
    // Empty handles for the create call to fill in. The update and the destroy below then use the
    // same array.
    ConstantBufferHandle buffers[2] = {};
    device.CreateComputeConstantBuffers(2, sizes, buffers);
    const UInt32 offsets[2] = {0, 64};
    const int bindPoints[2] = {0, 1};
    // The two buffers lie one after the other in the data: the first takes 64 bytes at offset 0,
    // the second 128 bytes at offset 64, which together are the 192 bytes passed.
    device.UpdateComputeConstantBuffers(2, buffers, 3, 192, bytes.data(), sizes, offsets, bindPoints);
    const TextureID textures[1] = {kTexture};
    const int textureBinds[1] = {2};
    const UInt32 samplers[2] = {5, 6};
    const ComputeBufferID inBuffers[1] = {3};
    const ComputeBufferID outBuffers[2] = {4, 5};
    const TextureID outTextures[2] = {0, kTexture};
    const UInt32 outBinds[2] = {0, 1};
    // The counts differ on purpose of the data, with 1 texture, 2 samplers, 1 input and 2 outputs,
    // so reading one array with the length of another leaves the stream out of step. Only the
    // first of the two bind points is used here.
    device.UpdateComputeResources(1, textures, textureBinds, 2, samplers, 1, inBuffers, bindPoints, 2,
                                  outBuffers, outTextures, outBinds);
    device.DispatchComputeProgram(program, 8, 4, 1);
    // Buffers and program go after the dispatch that uses them; in a stream replayed in order this
    // is enough, without a wait.
    device.DestroyComputeConstantBuffers(2, buffers);
    device.DestroyComputeProgram(program);
    device.ClearRandomWriteTargets();
    device.DrawProcedural(kPrimitiveLines, 10, 2);
    device.DrawProceduralIndirect(kPrimitivePoints, 4, 16);
    device.DestroyComputeBuffer(3);
    device.SetWireframe(false);
    // The caller reads the log as soon as this returns, so the worker must have replayed
    // everything by then.
    device.FinishRendering();
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The same frame gives the same device calls directly, through the worker and without a thread.

TEST(ThreadedGfxDevice, FrameReplaysTheSameCallsAsTheDirectDevice)
{
    // The direct device sets the standard: both sequences run on it first, and its log is what
    // each client has to reproduce.
    RecordingGfxDevice direct;
    DrawFrame(direct);
    UseEveryOtherOperation(direct);
    const std::vector<std::string> expected = direct.GetLog();
    // Keeps the comparison from passing on two logs that are both nearly empty.
    ASSERT_GT(expected.size(), 150u);

    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "non-threaded");
        ClientSetup setup(threaded);
        DrawFrame(*setup.client);
        UseEveryOtherOperation(*setup.client);
        // Takes the log from the device and not through Log(), which would add a wait of its own
        // and cut the last line. The sequences already end in a wait, and the direct log holds
        // that line too. The lines from creating the device were cleared by ClientSetup.
        EXPECT_EQ(setup.device->GetLog(), expected);
    }
}

namespace
{
// A frame of static batching, dynamic batching and batches drawn elsewhere; the statistics the device
// reports for it once they are synchronised.
GfxDeviceStats DrawBatchedFrame(GfxDevice& device)
{
    // Gives the batching counters known amounts from three sources: a static batch, a dynamic
    // batch and one that is merely reported. Vertices and indices stay valid to the end of the
    // function, which waits for the device before it returns.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const UInt16 quad[6] = {0, 1, 2, 0, 2, 3};
    const VertexBufferData vertices = MakeVertexData(positions);
    const IndexBufferData indices{quad, 6, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    VBO* vbo = device.CreateVBO();
    vbo->UpdateVertexData(vertices);
    vbo->UpdateIndexData(indices);

    device.BeginFrameStats();
    device.BeginFrame();
    device.EndClientFrameStats();
    device.BeginStaticBatching(channels, kPrimitiveTriangles); // 3 triangles of 7 vertices
    // The arguments are first vertex, vertex count, indices, first index in bytes and index count.
    // So this mesh adds 1 triangle and 3 vertices, and the next one 2 triangles and 4 vertices.
    device.StaticBatchMesh(0, 3, indices, 0, 3);
    device.StaticBatchMesh(0, 4, indices, 0, 6);
    device.EndStaticBatching(*vbo, identity, 0, 0);
    // Beginning a dynamic batch can be refused, and then no mesh may be added and nothing ended.
    // The expected counts of the test include this batch, so a refusal would show there.
    if (device.BeginDynamicBatching(channels, 1 << kShaderChannelVertex, 8, 12, kPrimitiveTriangles))
    {
        device.DynamicBatchMesh(identity, vertices, 0, 4, indices, 0, 6); // 4 triangles of 8 vertices
        device.DynamicBatchMesh(identity, vertices, 0, 4, indices, 0, 6);
        device.EndDynamicBatching(0);
    }
    // Reports 9 triangles, 21 vertices and 3 draw calls for a batch drawn elsewhere. It counts as
    // one batch, although no mesh passes through this device for it.
    device.AddBatchingStats(9, 21, 3);
    device.EndRenderFrameStats();
    device.EndFrame();
    device.PresentFrame();
    device.DeleteVBO(vbo);
    // The worker publishes its counts when it reads the request; the next request reads them.
    device.SynchronizeStats();
    // Makes sure the worker has read the first request and published its counts. Without this wait
    // the second request could come too early and return older numbers.
    device.FinishRendering();
    device.SynchronizeStats();
    return device.GetFrameStats();
}

// Puts the counters in a vector so that one comparison covers them and a failure prints them.
// Times such as batchTime are left out, as they differ from run to run.
std::vector<SInt32> FrameCounters(const GfxDeviceStats& s)
{
    return {s.renderTargetChanges,
            s.vertexBufferUploads,
            s.vertexBufferUploadBytes,
            s.indexBufferUploads,
            s.indexBufferUploadBytes,
            s.drawCalls,
            s.triangleCount,
            s.submittedTriangleCount,
            s.vertexCount,
            s.batches,
            s.batchedDrawCalls,
            s.batchedTriangles,
            s.batchedVertices};
}
} // namespace

// Batching runs on the client, so its counts are the client's, not the worker's.
TEST(ThreadedGfxDevice, FrameStatisticsAgreeWithTheDirectDevice)
{
    RecordingGfxDevice direct;
    const GfxDeviceStats expected = DrawBatchedFrame(direct);
    // One static batch, one dynamic batch and one reported by AddBatchingStats. The sums below
    // follow the same order: 2 + 2 + 3 draw calls, 3 + 4 + 9 triangles and 7 + 8 + 21 vertices.
    EXPECT_EQ(expected.batches, 3);
    EXPECT_EQ(expected.batchedDrawCalls, 7);
    EXPECT_EQ(expected.batchedTriangles, 16);
    EXPECT_EQ(expected.batchedVertices, 36);

    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "non-threaded");
        ClientSetup setup(threaded);
        const GfxDeviceStats stats = DrawBatchedFrame(*setup.client);
        EXPECT_EQ(FrameCounters(stats), FrameCounters(expected));
        // A duration cannot be compared with that of the direct run, so it is only checked to have
        // been measured.
        EXPECT_GT(stats.batchTime, 0);

        // Saving and restoring keep the client's counts too.
        setup.client->SaveStats();
        // Starting new frame statistics sets the counters back to zero, which the next line
        // confirms; the 3 after the restore can then only come from the saved copy.
        setup.client->BeginFrameStats();
        EXPECT_EQ(setup.client->GetFrameStats().batches, 0);
        setup.client->RestoreStats();
        EXPECT_EQ(setup.client->GetFrameStats().batches, 3);
    }
}

namespace
{
// Counts, as it is destroyed by the worker, the wireframe calls it received.
class CountingOnDestructionDevice : public RecordingGfxDevice
{
public:
    // The count goes into a static because the object and its log are gone when the test looks.
    // The base class is still whole at this point, so its log can be read.
    ~CountingOnDestructionDevice() override { s_WireframeCalls = CountCalls("SetWireframe"); }
    static int s_WireframeCalls;
};
int CountingOnDestructionDevice::s_WireframeCalls = 0;
} // namespace

// Uses no ClientSetup, which would clear the creation lines checked here and delete the client at
// a time of its own choosing.
TEST(ThreadedGfxDevice, CreationNotifiesTheDeviceOnBothThreadsAndDestructionQuits)
{
    RecordingGfxDevice* device = ENGINE_NEW(CountingOnDestructionDevice, kMemGfxThread)();
    GfxDeviceClient* client = CreateClientGfxDeviceForRealDevice(device, kGfxRendererNull, true);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    // The worker writes the log, so the test waits before it copies it.
    client->FinishRendering();
    const std::vector<std::string> log = device->GetLog();
    // Stops the test here if the lines are missing, as the next two read entries 0 and 1 without a
    // check.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "OnDeviceCreated(true)");
    EXPECT_EQ(log[1], "OnDeviceCreated(false)");
    // Commands written just before the quit are still replayed before the worker ends.
    for (int i = 0; i < 1000; ++i)
        client->SetWireframe(i % 2 == 0);
    // Deleting the client also ends the device, so from here on the test may only use the static
    // count and not the device pointer.
    ENGINE_DELETE(client, kMemGfxDevice);
    EXPECT_EQ(CountingOnDestructionDevice::s_WireframeCalls, 1000);
    // The threading mode is global and not part of the client, so it is set back for the tests
    // that follow.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

TEST(ThreadedGfxDevice, ClientCreationFollowsTheFlags)
{
    // Direct: the real device itself, no client.
    GfxDevice* direct = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateDirect | kGfxCreateThreaded);
    // Both flags were given and direct wins: the present mode is 0, where the threaded client
    // further down reports 1.
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(direct->GetPresentMode(), 0);
    DeleteWithLabel(direct, kMemGfxDevice);

    // A kind no creator makes: no device, no client left behind, threading mode back to direct.
    EXPECT_EQ(CreateClientGfxDevice(GfxDeviceRenderer(3), kGfxCreateThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);

    GfxDevice* client = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(client->GetPresentMode(), 1);
    // The client stands in front of the real device, so the two must be different objects even
    // though both report the same renderer.
    EXPECT_NE(&GetRealGfxDevice(), client);
    DeleteWithLabel(client, kMemGfxDevice);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

// ---------------------------------------------------------------------------------------------------
// Bulk data: blocks above half the ring are streamed in chunks, smaller ones are copied in place; both
// arrive intact, also when a block is larger than the whole ring.

TEST(ThreadedGfxDevice, UploadsOfSeveralMegabytesCrossTheRingIntact)
{
    // Kept here for its digests but handed to the client, whose worker destroys it: the pointer is
    // good only as long as setup lives.
    UploadDigestDevice* device = ENGINE_NEW(UploadDigestDevice, kMemGfxThread)();
    ClientSetup setup(true, device);
    // Besides the large blocks there are two edge cases: 3 bytes, which is no multiple of four,
    // and 0 bytes, an empty block whose command must still arrive.
    const int sizes[] = {5000000, 100000, 4 * 1024 * 1024, 9000000, 3, 0, 6000000};
    std::vector<UInt64> expected;
    std::string largestLine;
    for (int size : sizes)
    {
        // The extra byte gives the empty upload a real pointer too; it is neither digested nor
        // sent.
        std::vector<UInt8> pixels(size_t(size) + 1);
        // The pattern depends on position and size, so data left over from an earlier block does
        // not match. The largest product is 9000000 * 131, about 1.18 billion, which fits an int;
        // a block above some 16 million bytes would overflow it.
        for (int i = 0; i < size; ++i)
            pixels[i] = UInt8(i * 131 + size);
        expected.push_back(UploadDigestDevice::Digest(pixels.data(), size));
        // For the largest block the log line is compared as well, with its checksum, which shows
        // that the other arguments came through next to the data.
        if (size == 9000000)
        {
            char line[128];
            snprintf(line, sizeof(line), "UploadTexture2D(42, 2, 9000000 bytes crc %08x, 1, 1, 4, 1, 0, 0, 0, 0)",
                     CRCDone(CRCFeed(CRCBegin(), pixels.data(), size_t(size))));
            largestLine = line;
        }
        // The pixels are freed at the end of this round with no wait in between, so the client
        // must be done with them when the call returns.
        setup.client->UploadTexture2D(kTexture, 2, pixels.data(), size, 1, 1, 4, 1, 0, 0, 0, 0);
        setup.client->SetWireframe(true); // a command right after the block must still be read in step
    }
    // Waits for the worker; before that the digests may still be growing on its thread.
    const std::vector<std::string> log = setup.Log();
    EXPECT_EQ(device->digests, expected);
    // One call for each size, seven in all. If a block were read too short or too long, the
    // command behind it would be lost.
    EXPECT_EQ(setup.device->CountCalls("SetWireframe(true)"), int(std::size(sizes)));
    EXPECT_TRUE(LogHas(log, largestLine));
}

// Matrices and state publish nothing on either side; a run of them longer than the ring (here about
// 10 MB of world matrices with no draw) must still reach the worker instead of leaving the client
// waiting for room that the worker cannot see it needs.
TEST(ThreadedGfxDevice, ARunOfCommandsThatPublishNothingPassesTheRing)
{
    WorldMatrixCountingDevice* device = ENGINE_NEW(WorldMatrixCountingDevice, kMemGfxThread)();
    ClientSetup setup(true, device);
    // Each command is a 4 byte identifier and a matrix of 64 bytes, so 150000 of them take about
    // 10.2 MB.
    const int count = 150000;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Counts from 1 so that the last translation equals the count. A float holds whole numbers
    // exactly up to 16777216, so the comparison for equality below is sound.
    for (int i = 1; i <= count; ++i)
    {
        matrix[12] = float(i);
        setup.client->SetWorldMatrix(matrix);
    }
    setup.client->FinishRendering();
    // The count finds lost or repeated commands; the translation of the last one finds commands
    // that arrived with the wrong contents.
    EXPECT_EQ(count, device->worldMatrices);
    EXPECT_EQ(float(count), device->lastTranslationX);
}

// ---------------------------------------------------------------------------------------------------
// State objects, targets, clears, fences, thread ownership.

TEST(ThreadedGfxDevice, EqualStateDescriptionsShareOneRecordAndOneCreation)
{
    ClientSetup setup(true);
    GfxBlendState description;
    description.srcBlend = kBlendSrcAlpha;
    const DeviceBlendState* first = setup.client->CreateBlendState(description);
    const DeviceBlendState* second = setup.client->CreateBlendState(description);
    // One changed field is enough to make another description, which must get a record of its own.
    description.alphaToMask = true;
    const DeviceBlendState* other = setup.client->CreateBlendState(description);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    setup.Log();
    // Three calls, but two creations on the device: one for the equal pair and one for the changed
    // description. The log call above is there for its wait.
    EXPECT_EQ(setup.device->CountCalls("CreateBlendState"), 2);
}

TEST(ThreadedGfxDevice, RenderTargetsSetTheTargetSizeAndReportMismatchedDepth)
{
    // Created before the setup, so that it is listening by the time the client reports anything.
    LogListenerCapture capture;
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    client.SetBackBufferSize(800, 600);
    RenderSurfaceHandle none = nullptr;
    // With the null handle the target is the back buffer, so the size comes from
    // SetBackBufferSize.
    client.SetRenderTargets(1, &none, nullptr, -1);
    EXPECT_EQ(client.GetCurrentTargetWidth(), 800);
    EXPECT_EQ(client.GetCurrentTargetHeight(), 600);

    RenderSurfaceHandle color = client.CreateRenderColorSurface(1, 256, 256, 1, 2, 0, 0);
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(1, 512, 512, 2, 2, 0);
    // The different sizes, 256 and 512, are reported but not refused: the targets are set all the
    // same, and the current size is that of the colour surface.
    client.SetRenderTargets(1, &color, depth, -1);
    EXPECT_TRUE(capture.Contains("Dimensions of color surface does not match dimensions of depth surface"));
    EXPECT_EQ(client.GetCurrentTargetWidth(), 256);
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), depth);
    int width = 0, height = 0;
    client.GetRenderSurfaceSize(depth, &width, &height);
    EXPECT_EQ(width, 512);
    // The surfaces appear by number and not by address, which is what allows a log to be compared
    // with fixed text.
    EXPECT_TRUE(LogHas(setup.Log(), "SetRenderTargets(1, [rs#1], rs#2, -1)"));
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
    // Destroying a surface also clears the caller's handle, so it cannot be used again by mistake.
    EXPECT_EQ(color, nullptr);
}

TEST(ThreadedGfxDevice, ClearOfAPartialViewportDrawsInsteadWhereTheDeviceCannotClearIt)
{
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    client.SetBackBufferSize(800, 600);
    const float color[4] = {0, 0, 0, 1};
    // The capabilities are shared by all devices, so the changed flag is saved here and put back
    // below for the other tests.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved = caps.canClearPartialViewport;
    caps.canClearPartialViewport = false;
    client.SetViewport(0, 0, 10, 10);
    // The viewport covers 10 by 10 of 800 by 600, so this clear is drawn. The next one covers the
    // whole target and reaches the device as a real clear, which leaves one in the count.
    client.Clear(kGfxClearColor, color, 1.0f, 0);
    client.SetViewport(0, 0, 800, 600);
    client.Clear(kGfxClearColor, color, 1.0f, 0);
    caps.canClearPartialViewport = saved;
    setup.Log();
    EXPECT_EQ(setup.device->CountCalls("Clear("), 1);
}

TEST(ThreadedGfxDevice, CPUFencesWaitOnlyForFencesThatWereInserted)
{
    LogListenerCapture capture;
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    // The next fence has not been inserted, so nothing in the stream could ever signal it. The
    // call has to report this and return instead of waiting.
    client.WaitOnCPUFence(client.GetNextCPUFence());
    EXPECT_TRUE(capture.Contains("CPU fence is invalid or very old!"));
    const UInt32 fence = client.InsertCPUFence();
    EXPECT_EQ(client.GetNextCPUFence(), fence + 1);
    client.WaitOnCPUFence(fence); // returns once the worker has passed it
}

TEST(ThreadedGfxDevice, NestedThreadOwnershipHandsTheDeviceOverOnce)
{
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    // Ownership is counted: two acquires need two releases, and only the last release gives the
    // device back to the worker.
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.SetColor(red); // straight to the device, the worker is parked
    // No wait is needed before the count, since the call ran on this thread; a call sent through
    // the stream would need one.
    EXPECT_EQ(setup.device->CountCalls("SetColor"), 1);
    client.ReleaseThreadOwnership();
    // One acquire is still open, so calls keep going straight to the device.
    EXPECT_FALSE(client.IsSerializing());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    client.ReleaseThreadOwnership(); // unmatched: ignored
    client.SetColor(green);
    const std::vector<std::string> log = setup.Log();
    // Red went directly and green through the stream. Had the unmatched release upset the count,
    // green might not have arrived in this way.
    ASSERT_EQ(setup.device->CountCalls("SetColor"), 2);
    EXPECT_TRUE(LogHas(log, "SetColor(" + RecordingGfxDevice::FormatVector(green) + ")"));
}

TEST(ThreadedGfxDevice, FramesPaceOnTheWorkersPresents)
{
    ClientSetup setup(true);
    for (int frame = 0; frame < 50; ++frame)
    {
        setup.client->BeginFrame();
        setup.client->EndFrame();
        setup.client->PresentFrame();
        setup.client->PresentFrame(); // a second present without a frame releases nothing more
    }
    setup.Log();
    // 50 frames with two presents each: the second present of a frame is not dropped, it just has
    // no frame to release.
    EXPECT_EQ(setup.device->CountCalls("PresentFrame"), 100);
    EXPECT_EQ(setup.client->GetPresentMode(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Vertex buffers.

TEST(ThreadedVBO, MappedStreamsReachTheRealBufferWhenUnmapped)
{
    ClientSetup setup(true);
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    // The cast is needed for the client handle, through which the test reaches the real buffer
    // below; the client makes its buffers of this type.
    ThreadedVBO* vbo = static_cast<ThreadedVBO*>(setup.client->CreateVBO());
    vbo->SetVertexStreamMode(0, kStreamModeWritable);
    vbo->UpdateVertexData(MakeVertexData(positions));
    VertexStreamData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    EXPECT_TRUE(vbo->IsVertexStreamMapped(0));
    // Nine floats are the three vertices of the stream. The values 10 to 18 all differ from the 0
    // and 1 uploaded before, so old data cannot pass.
    for (int i = 0; i < 9; ++i)
        reinterpret_cast<float*>(mapped.buffer)[i] = float(i + 10);
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    // The handle's real buffer is filled in on the worker's side, so it may only be read after
    // this wait, and the same holds for the stream's contents.
    setup.client->FinishRendering();
    const SystemMemoryVBO* real = static_cast<const SystemMemoryVBO*>(vbo->GetClientHandle()->realVBO);
    ASSERT_NE(real, nullptr);
    const float* data = reinterpret_cast<const float*>(real->GetStreamData(0));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(data[i], float(i + 10));
    // Comes after the comparison, since data points into the real buffer, which ends with this
    // call.
    setup.client->DeleteVBO(vbo);
}

TEST(ThreadedVBO, StreamModesMirrorAndLostBuffers)
{
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    ThreadedVBO* vbo = static_cast<ThreadedVBO*>(client.CreateVBO());

    // An unchanged mode writes nothing (measured in a recording, whose stream grows by what is written).
    client.BeginRecording(false);
    // The baseline is taken after the recording has begun, so whatever beginning it writes is not
    // counted.
    const UInt32 before = client.GetCurrentCommandStream().GetCurrentSize();
    // A new buffer already has this mode, so the call changes nothing and must leave the size as
    // it is.
    vbo->SetVertexStreamMode(0, kStreamModeNoAccess);
    EXPECT_EQ(client.GetCurrentCommandStream().GetCurrentSize(), before);
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    EXPECT_GT(client.GetCurrentCommandStream().GetCurrentSize(), before);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    // The recording served only to measure. The list is given up without being played.
    list->Release();

    vbo->UpdateVertexData(MakeVertexData(positions));
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    vbo->UnloadDynamicBuffers();
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    const UInt16 indices[3] = {0, 1, 2};
    vbo->UpdateIndexData(IndexBufferData{indices, 3, 1});
    EXPECT_FALSE(vbo->IsVertexBufferLost());

    VertexStreamData mapped;
    EXPECT_TRUE(vbo->MapVertexStream(mapped, 0));
    vbo->UnmapVertexStream(0);
    // Maps are served from a copy on the client's side. Once that is disabled and new data is
    // sent, there is nothing to map, so the map below is refused where the one above succeeded.
    vbo->SetCPUMirrorDisabled(true);
    vbo->UpdateVertexData(MakeVertexData(positions));
    EXPECT_FALSE(vbo->MapVertexStream(mapped, 0));
    // 9 floats of 4 bytes and 3 indices of 2 bytes make 42 bytes. The buffer still reports its
    // size although the mirror is off.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), int(positions.size() * sizeof(float) + sizeof(indices)));
    client.DeleteVBO(vbo);
    setup.Log();
    EXPECT_EQ(setup.device->CountCalls("DeleteVBO"), 1);
}

TEST(ThreadedVBO, DynamicChunksAreSentOnlyWhenTheyHoldSomethingToDraw)
{
    ClientSetup setup(true);
    DynamicVBO& dynamic = setup.client->GetDynamicVBO();
    ChannelAssigns channels;
    void* vertices = nullptr;
    void* indices = nullptr;
    // Three channels: a position and a normal of 12 bytes each and a colour of 4, which is the
    // stride of 28 checked below.
    const UInt32 positionNormalColor = 0x7;

    ASSERT_TRUE(
        dynamic.GetChunk(positionNormalColor, 100, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr));
    EXPECT_EQ(dynamic.GetLastChunkStride(), 28u);
    dynamic.ReleaseChunk(0, 0);
    dynamic.DrawChunk(channels);

    ASSERT_TRUE(
        dynamic.GetChunk(positionNormalColor, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0); // indices were asked for but none written: not drawable
    dynamic.DrawChunk(channels);
    EXPECT_EQ(setup.Log().size(), 0u);
    // Log() cuts its own wait only from the copy it returns. The line is still in the device's log
    // and would otherwise become entry 0 below.
    setup.device->ClearLog();

    // Counts above what was lent are cut to the lent size.
    ASSERT_TRUE(dynamic.GetChunk(1, 3, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr));
    // Three vertices of 12 bytes, since mask 1 holds the position alone. This is all the memory
    // that was lent.
    memset(vertices, 0, 36);
    dynamic.ReleaseChunk(50, 0);
    dynamic.DrawChunk(channels);
    const std::vector<std::string> log = setup.Log();
    // Borrow, release and draw. The release shows 3 and not the 50 passed in: a larger count would
    // read past the chunk.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "dynvbo.GetChunk(mask 1, 3, 0, mode 1)");
    EXPECT_EQ(log[1], "dynvbo.ReleaseChunk(3, 0)");
}

// ---------------------------------------------------------------------------------------------------
// Display lists.

namespace
{
std::string ColorLine(const float color[4])
{
    // Formats with the device's own function, so the expected text matches the log for fractions
    // as well.
    return "SetColor(" + RecordingGfxDevice::FormatVector(color) + ")";
}
} // namespace

TEST(ThreadedDisplayList, EachPlayWritesThePatchedValuesCurrentAtItsCall)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "non-threaded");
        ClientSetup setup(threaded);
        GfxDeviceClient& client = *setup.client;
        // The list's patch points at this array, so it has to live for as long as the list can be
        // called.
        float liveColor[4] = {1, 0, 0, 1};
        const float first[4] = {1, 0, 0, 1};
        const float second[4] = {0, 1, 0, 1};
        const float third[4] = {0, 0, 1, 1};

        // With true the recording itself counts as a play: the expected log has three pairs of
        // lines, although Call is used only twice.
        ASSERT_TRUE(client.BeginRecording(true));
        // Must be read before SetColor is written, as it is the place where that command will
        // start. The identifier takes 4 bytes, and the colour to patch lies behind it.
        const UInt32 colorOffset = client.GetNextValueOffset() + 4; // after the command identifier
        client.SetColor(liveColor);
        client.AddPatch(GfxPatchInfo::kVector, 0, liveColor, colorOffset);
        // A record past the end of the recording is dropped, never written.
        const float unused[16] = {};
        client.AddPatch(GfxPatchInfo::kMatrix, 0, unused, 1u << 20);
        client.SetWireframe(true);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        ASSERT_NE(list, nullptr);
        ThreadedDisplayList* threadedList = static_cast<ThreadedDisplayList*>(list);

        // The colour is changed again right after each Call, without a wait. The values must
        // therefore be copied by the time Call returns, or both plays could show the third colour.
        memcpy(liveColor, second, sizeof(liveColor));
        threadedList->Call();
        memcpy(liveColor, third, sizeof(liveColor));
        threadedList->Call();
        // The caller's reference goes while plays may still be pending.
        list->Release();

        const std::vector<std::string> log = setup.Log();
        const std::vector<std::string> expected = {ColorLine(first),  "SetWireframe(true)",
                                                   ColorLine(second), "SetWireframe(true)",
                                                   ColorLine(third),  "SetWireframe(true)"};
        EXPECT_EQ(log, expected);
    }
}

TEST(ThreadedDisplayList, CallingAListUpdatesTheClientsFogState)
{
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    float density = 0.25f;
    // The density here is only the recorded value; the patch below replaces it at each call, while
    // mode, colour and end stay as recorded.
    GfxFogParams recorded = {kFogExp, {1, 1, 1, 1}, 0.0f, 50.0f, density};

    ASSERT_TRUE(client.BeginRecording(false));
    const UInt32 fogOffset = client.GetNextValueOffset() + 4; // after the command identifier
    client.SetFog(recorded);
    // The patch covers one float inside the command: the start of the fog parameters plus the
    // offset of density within them.
    client.AddPatch(GfxPatchInfo::kFloat, 0, &density, fogOffset + UInt32(offsetof(GfxFogParams, density)));
    GfxDisplayList* fogList = nullptr;
    ASSERT_TRUE(client.EndRecording(&fogList));
    ASSERT_TRUE(client.BeginRecording(false));
    client.DisableFog();
    GfxDisplayList* noFogList = nullptr;
    ASSERT_TRUE(client.EndRecording(&noFogList));

    // Differs from the recorded fog in mode, end and density, so the checks below cannot pass on
    // what was set before the call.
    GfxFogParams other = {kFogLinear, {0, 0, 0, 0}, 1.0f, 2.0f, 3.0f};
    client.SetFog(other);
    density = 0.75f;
    static_cast<ThreadedDisplayList*>(fogList)->Call();
    // The client's own copy is checked without any wait: Call itself brings it up to date and does
    // not leave this to the worker. End is the recorded 50, and density is the 0.75 read at the
    // call.
    EXPECT_EQ(client.GetFogParams().mode, kFogExp);
    EXPECT_EQ(client.GetFogParams().end, 50.0f);
    EXPECT_EQ(client.GetFogParams().density, 0.75f);
    static_cast<ThreadedDisplayList*>(noFogList)->Call();
    EXPECT_EQ(client.GetFogParams().mode, kFogDisabled);
    const std::vector<std::string> log = setup.Log();
    // Recorded with false, so recording the list played nothing, and the one call is the one from
    // Call.
    EXPECT_EQ(setup.device->CountCalls("DisableFog"), 1);
    fogList->Release();
    noFogList->Release();
}

// Synchronous calls, presents and frames inside a recording reach the device at once rather than
// waiting for a list that has not been played (which would never answer).
TEST(ThreadedDisplayList, WaitingCallsInsideARecordingDoNotWaitForTheList)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "non-threaded");
        ClientSetup setup(threaded);
        GfxDeviceClient& client = *setup.client;
        ASSERT_TRUE(client.BeginRecording(false));
        client.FinishRendering();
        client.PresentFrame();
        client.BeginFrame();
        client.EndFrame();
        std::vector<UInt8> pixels(4 * 4 * 4);
        // The call needs its answer now. Put into the list, it would wait for a play that this
        // test never makes.
        EXPECT_TRUE(client.CaptureScreenshot(0, 0, 4, 4, pixels.data()));
        GfxDisplayList* list = nullptr;
        // The calls above went past the recording and did not spoil it, so a list is still handed
        // out.
        ASSERT_TRUE(client.EndRecording(&list));
        client.BeginFrame();
        list->Release();
        setup.Log();
        // The list is released without being called, so this count and the next can only come from
        // calls that went straight to the device.
        EXPECT_EQ(setup.device->CountCalls("CaptureScreenshot"), 1);
        EXPECT_EQ(setup.device->CountCalls("PresentFrame"), 1);
    }
}

TEST(ThreadedVBO, BuffersMadeWhileTheMainThreadHoldsTheDeviceAreMadeThere)
{
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    client.AcquireThreadOwnership();
    ThreadedVBO* vbo = static_cast<ThreadedVBO*>(client.CreateVBO());
    // Read with no wait: while this thread holds the device, the real buffer is made inside
    // CreateVBO, not later by the worker.
    EXPECT_NE(vbo->GetClientHandle()->realVBO, nullptr);
    ChannelAssigns channels;
    void* vertices = nullptr;
    ASSERT_TRUE(client.GetDynamicVBO().GetChunk(1, 3, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr));
    memset(vertices, 0, 36);
    client.GetDynamicVBO().ReleaseChunk(3, 0);
    client.GetDynamicVBO().DrawChunk(channels);
    // Also counted without a wait, since the chunk was drawn on this thread.
    EXPECT_EQ(setup.device->CountCalls("dynvbo.DrawChunk"), 1);
    client.ReleaseThreadOwnership();
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    // Now the worker has the device again and must go on with the buffer made above, which the
    // count for the first buffer below confirms.
    vbo->UpdateVertexData(MakeVertexData(positions));
    client.DeleteVBO(vbo);
    setup.Log();
    EXPECT_EQ(setup.device->CountCalls("vbo#1.UpdateVertexData"), 1);
    EXPECT_EQ(setup.device->CountCalls("DeleteVBO"), 1);
}

TEST(ThreadedDisplayList, RecordingsThatCreateResourcesAreRefusedAfterPlayingOnce)
{
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    std::vector<UInt8> pixels(1024, 1);
    ASSERT_TRUE(client.BeginRecording(true));
    client.UploadTexture2D(kTexture, 2, pixels.data(), int(pixels.size()), 16, 16, 4, 1, 0, 0, 0, 0);
    // Starts as a pointer that is not null and is never followed, so the null found below must
    // have been written by EndRecording.
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(&pixels);
    EXPECT_FALSE(client.EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    setup.Log();
    // The refused recording is still played once, so the upload it holds is not lost.
    EXPECT_EQ(setup.device->CountCalls("UploadTexture2D"), 1);
}

TEST(ThreadedDisplayList, NestedRecordingAndCallsInsideARecordingAreRefused)
{
    LogListenerCapture capture;
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    const float color[4] = {0.5f, 0.5f, 0.5f, 1};
    ASSERT_TRUE(client.BeginRecording(false));
    // Only the second request is refused. The recording already running goes on, takes the colour
    // below and gives a usable list.
    EXPECT_FALSE(client.BeginRecording(false));
    EXPECT_TRUE(capture.Contains("Display list recording cannot be nested"));
    client.SetColor(color);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    GfxDisplayList* none = nullptr;
    // No recording is open here, so there is nothing to end, and the list pointer comes back as
    // null.
    EXPECT_FALSE(client.EndRecording(&none));
    EXPECT_EQ(none, nullptr);

    // A list called inside a recording is refused and spoils that recording.
    ASSERT_TRUE(client.BeginRecording(false));
    static_cast<ThreadedDisplayList*>(list)->Call();
    EXPECT_TRUE(capture.Contains("A display list cannot be called while another one is recorded"));
    EXPECT_FALSE(client.EndRecording(&none));
    // Back at the caller's one reference: the refused call must not leave a play's reference
    // behind, which would keep the list from being deleted.
    EXPECT_EQ(list->GetRefCount(), 1);

    // The refusal spoiled the recording around it, not the list, which still plays.
    static_cast<ThreadedDisplayList*>(list)->Call();
    list->Release();
    // A single line in all: recording with false played nothing, the refused call played nothing,
    // and the last call played once.
    EXPECT_EQ(setup.Log(), std::vector<std::string>{ColorLine(color)});
}

namespace
{
// Keeps the texture of the first stage of every fixed-function state the worker sets.
class StageTextureDevice : public RecordingGfxDevice
{
public:
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvUnitData* stages,
                                       const float[][4]) override
    {
        // Notes the texture during the call and does not forward to the base class. It reads stage
        // 0 without a check, so the combiners need at least one stage.
        stageTextures.push_back(stages[0].textureID);
    }
    std::vector<TextureID> stageTextures;
};
} // namespace

// Both modes: without a worker of its own the client must carry the combiners in a recording too, or
// the pass it records draws without its stages.
TEST(ThreadedDisplayList, AStageTextureFromTheGlobalPropertiesIsPatchedAtEveryPlay)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "without a thread");
        StageTextureDevice* device = ENGINE_NEW(StageTextureDevice, kMemGfxThread)();
        ClientSetup setup(threaded, device);
        GfxDeviceClient& client = *setup.client;
        const FastPropertyName name = MakeFastPropertyName("_GlobalStageTex");
        // A plain pointer to an entry that the global properties own; it may be used until they
        // are cleaned up at the end of the round.
        TexEnv* global = GetGlobalProperties().GetOrCreateTexEnv(name).texEnv.get();
        global->SetTexture(40, kTexDim2D, nullptr, nullptr);
        ShaderPropertySheet sheet; // the material's: without the texture
        TextureBinding stage;
        stage.textureName = name.index;
        TextureCombinersHandle combiners = client.CreateTextureCombiners(1, &stage, &sheet, false, false);
        ASSERT_NE(nullptr, combiners);

        // With true the recording is played as well, which accounts for the 40 in front of the two
        // called values.
        ASSERT_TRUE(client.BeginRecording(true));
        client.SetTextureCombiners(combiners, &sheet);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        for (TextureID texture : {41, 42})
        {
            // Changes the entry in place, without waiting for the earlier play. Each call must
            // therefore take the texture number at that moment, not when the worker gets to it.
            global->SetTexture(texture, kTexDim2D, nullptr, nullptr);
            static_cast<ThreadedDisplayList*>(list)->Call();
        }
        list->Release();
        setup.Log();
        EXPECT_EQ((std::vector<TextureID>{40, 41, 42}), device->stageTextures);

        // A stage reading a matrix property of its own may take it from the sheet, which a play cannot read:
        // its recording is played once and not kept.
        TextureBinding withMatrix = stage;
        withMatrix.matrixName = MakeFastPropertyName("_StageMatrix").index;
        TextureCombinersHandle matrixCombiners =
            client.CreateTextureCombiners(1, &withMatrix, &sheet, false, false);
        ASSERT_TRUE(client.BeginRecording(true));
        client.SetTextureCombiners(matrixCombiners, &sheet);
        GfxDisplayList* none = nullptr;
        // Refused for keeping, yet played once, so the pass it belongs to is still drawn.
        EXPECT_FALSE(client.EndRecording(&none));

        // A stage texture of the sheet with a built-in matrix (a projector's, set for each receiver): the
        // matrix would be frozen in the recording, so it is not kept either.
        ShaderPropertySheet withTexture;
        withTexture.GetOrCreateTexEnv(name).texEnv->SetTexture(43, kTexDim2D, nullptr, nullptr);
        TextureBinding projected = stage;
        projected.matrixName = MakeFastPropertyName("_Projector").index;
        TextureCombinersHandle projectedCombiners =
            client.CreateTextureCombiners(1, &projected, &withTexture, false, false);
        ASSERT_TRUE(client.BeginRecording(true));
        client.SetTextureCombiners(projectedCombiners, &withTexture);
        EXPECT_FALSE(client.EndRecording(&none));
        client.DeleteTextureCombiners(combiners);
        client.DeleteTextureCombiners(matrixCombiners);
        client.DeleteTextureCombiners(projectedCombiners);
        setup.Log();
        // Three plays of the first list and one from each of the two refused recordings.
        EXPECT_EQ(5u, device->stageTextures.size());
        // The global properties outlast the client, so they are emptied here for the second mode
        // and the tests that follow.
        CleanupGlobalProperties();
    }
}

// ---------------------------------------------------------------------------------------------------
// A stream the worker cannot read: never a silent desynchronisation, never a hang.

TEST(ThreadedGfxDeviceWorker, AnUnknownCommandStopsTheWorkerWithoutBlockingTheClient)
{
    LogListenerCapture capture;
    UploadDigestDevice* device = ENGINE_NEW(UploadDigestDevice, kMemGfxThread)();
    ClientSetup setup(true, device);
    GfxDeviceClient& client = *setup.client;
    const float color[4] = {1, 1, 1, 1};
    client.SetWireframe(true);
    CrossThreadStreamBuffer& live = client.GetLiveCommandStream();
    // Goes past the client's methods and straight into the live stream, as no method writes an
    // unknown command. The publish after it lets the worker see it.
    WriteStreamValue<UInt32>(live, 10002);
    live.PublishWritePosition();
    // Written correctly, but behind the unknown command, whose length nobody knows. The worker may
    // no longer trust anything from there on, so this colour must not reach the device.
    client.SetColor(color);
    client.FinishRendering(); // returns although the worker replays nothing more
    // The last command named in the message is the SetWireframe sent before the unknown one.
    // Renumbering the commands would change this text.
    EXPECT_TRUE(capture.Contains("Gfx command not handled: 10002 (Last command: 10092)"));
    EXPECT_TRUE(client.GetDeviceWorker().HasStreamFailed());

    // More than the ring holds: the worker keeps draining, so the client never waits for space forever.
    std::vector<UInt8> pixels(3000000, 9);
    // 15 MB in all.
    for (int i = 0; i < 5; ++i)
        client.UploadTexture2D(kTexture, 2, pixels.data(), int(pixels.size()), 1, 1, 4, 1, 0, 0, 0, 0);
    // Frames, presents and fences wait for the worker too, so each of them has to return although
    // nothing is replayed.
    client.BeginFrame();
    client.PresentFrame();
    client.BeginFrame();
    client.WaitOnCPUFence(client.InsertCPUFence());
    EXPECT_EQ(device->CountCalls("SetColor"), 0);
    // The uploads were taken out of the stream to make room but not carried out on the device.
    EXPECT_TRUE(device->digests.empty());
}

TEST(ThreadedGfxDeviceWorker, AnUnreadableDisplayListIsAbandonedAndTheLiveStreamGoesOn)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "non-threaded");
        LogListenerCapture capture;
        ClientSetup setup(threaded);
        GfxDeviceClient& client = *setup.client;
        const float before[4] = {1, 0, 0, 1};
        const float after[4] = {0, 1, 0, 1};
        const float live[4] = {0, 0, 1, 1};
        ASSERT_TRUE(client.BeginRecording(false));
        client.SetColor(before);
        // While recording, the current stream is that of the list, so the unknown command lands
        // between the two colours and not in the live stream.
        WriteStreamValue<UInt32>(client.GetCurrentCommandStream(), 10071);
        client.SetColor(after);
        GfxDisplayList* list = nullptr;
        // The recording is accepted as it is; the unknown command is noticed only when the list is
        // played.
        ASSERT_TRUE(client.EndRecording(&list));
        static_cast<ThreadedDisplayList*>(list)->Call();
        list->Release();
        client.SetColor(live);
        // The colour ahead of the unknown command is replayed and the one behind it is given up
        // with the rest of the list. The blue one came through the live stream and is not
        // affected.
        EXPECT_EQ(setup.Log(), (std::vector<std::string>{ColorLine(before), ColorLine(live)}));
        EXPECT_TRUE(capture.Contains("Gfx command not handled: 10071"));
        // The difference from the test above: a list ends at a known place, so the worker can
        // leave it and continue, while in the live stream it has no such point to go on from.
        EXPECT_FALSE(client.GetDeviceWorker().HasStreamFailed());
    }
}

TEST(ThreadedGfxDeviceWorker, BeforeDrawCallBelongsToTheRealDevice)
{
    LogListenerCapture capture;
    ClientSetup setup(false);
    // The client only reports the call. The empty log below shows that it does not pass it on to
    // the device.
    setup.client->BeforeDrawCall(false);
    EXPECT_TRUE(capture.Contains("BeforeDrawCall should be called on real device"));
    EXPECT_TRUE(setup.Log().empty());
}
