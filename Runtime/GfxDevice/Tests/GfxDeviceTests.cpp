// The common base: numbering, statistics, the default bodies, the scopes, the live buffer list and the
// built-in shapes, through the recording device.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <thread>

// The counters are process-wide: this holds for the first names of the process (each test runs in its
// own process under CTest).
TEST(GfxDeviceBase, TextureAndComputeBufferNumbering)
{
    RecordingGfxDevice device;
    // Texture names start at 11 and compute buffer names at 1. The two counters are separate, so
    // calls to one do not shift the other.
    EXPECT_EQ(11u, device.CreateTextureID());
    EXPECT_EQ(12u, device.CreateTextureID());
    device.FreeTextureID(12);
    EXPECT_EQ(13u, device.CreateTextureID()); // freed names are not reused
    EXPECT_EQ(1u, CreateComputeBufferID());
    EXPECT_EQ(2u, CreateComputeBufferID());
}

TEST(GfxDeviceBase, TextureIDsAreUniqueAcrossThreads)
{
    RecordingGfxDevice device;
    const int kPerThread = 1000;
    std::vector<TextureID> ids[4];
    std::vector<std::thread> threads;
    // Each thread appends to a list of its own, so the name counter is the only thing the threads
    // share. The captured reference stays valid because the array outlives the joins below.
    for (auto& list : ids)
        threads.emplace_back(
            [&device, &list]
            {
                for (int i = 0; i < kPerThread; ++i)
                    list.push_back(device.CreateTextureID());
            });
    for (std::thread& thread : threads)
        thread.join();
    std::set<TextureID> all;
    for (auto& list : ids)
        all.insert(list.begin(), list.end());
    // 4000 distinct names show that no two threads got the same one. The check after it uses the
    // span between lowest and highest, 3999, so it holds whatever number the counter had reached
    // before.
    EXPECT_EQ(4u * kPerThread, all.size());
    EXPECT_EQ(4u * kPerThread - 1, *all.rbegin() - *all.begin()); // no name skipped
}

TEST(GfxDeviceBase, DeviceProjectionMatrix)
{
    float original[16];
    for (int i = 0; i < 16; ++i)
        original[i] = float(i + 1) * 0.37f;
    original[7] = NAN; // bit-for-bit: even a NaN stays as it was

    float m[16];
    std::memcpy(m, original, sizeof(m));
    CalculateDeviceProjectionMatrix(m, true, true);
    // The bytes are compared because a float comparison would fail on the NaN, which is unequal
    // even to itself. With the first flag set, the function must leave the matrix alone.
    EXPECT_EQ(0, std::memcmp(original, m, sizeof(m)));

    const float p[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(m, p, sizeof(m));
    CalculateDeviceProjectionMatrix(m, false, true);
    // In each group of four the second value is negated and the third becomes the mean of the
    // third and fourth: (3 + 4) / 2 = 3.5 and (15 + 16) / 2 = 15.5. That turns a clip depth range
    // of -w..w into 0..w.
    const float expected[16] = {1, -2, 3.5f, 4, 5, -6, 7.5f, 8, 9, -10, 11.5f, 12, 13, -14, 15.5f, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], m[i]) << i;

    std::memcpy(m, p, sizeof(m));
    // With the second flag off only the depth change is applied: m[1] keeps its sign, while m[2]
    // still becomes 3.5.
    CalculateDeviceProjectionMatrix(m, false, false);
    EXPECT_FLOAT_EQ(2, m[1]);
    EXPECT_FLOAT_EQ(3.5f, m[2]);
}

TEST(GfxDeviceBase, DepthBufferFormatFromBits)
{
    // A bit count is rounded up to the next format, so 17 already needs the 24-bit one. Zero and
    // negative counts mean no depth buffer. The cases sit on both sides of each limit.
    const std::pair<int, DepthBufferFormat> cases[] = {
        {-5, kDepthFormatNone}, {0, kDepthFormatNone}, {1, kDepthFormat16},
        {16, kDepthFormat16},   {17, kDepthFormat24},  {24, kDepthFormat24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, DepthBufferFormatFromBits(c.first)) << c.first;
}

TEST(GfxDeviceBase, ScreenMemoryStats)
{
    RecordingGfxDevice device;
    // UpdateScreenMemoryStats takes no device, so the device has to be installed before the calls
    // below can reach its statistics. The reference taken next sees every update without being
    // fetched again.
    SetGfxDevice(&device);
    GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(64, stats.screenWidth);
    EXPECT_EQ(49152, stats.screenBytes);

    UpdateScreenMemoryStats(100, 50, 4, 3, 4, 0); // no anti-aliasing counts as 1
    // The front buffer is counted once and the other two sizes once per sample: 3 + (4 + 4) * 1 =
    // 11 bytes a pixel, which makes 55000 bytes for 5000 pixels.
    EXPECT_EQ(100 * (3 + (4 + 4) * 1) * 50, stats.screenBytes);
    UpdateScreenMemoryStats(100, 50, -1, -1, 2, 4); // negative values keep the old ones
    EXPECT_EQ(4, stats.depthBytesPerPixel);
    EXPECT_EQ(3, stats.frontBufferBytesPerPixel);
    // The 4 and the 3 are kept from the call before and only the 2 is new: 3 + (4 + 2) * 4 = 27
    // bytes a pixel, or 135000 in all.
    EXPECT_EQ(100 * (3 + (4 + 2) * 4) * 50, stats.screenBytes);
    // Zero is a real value here, unlike a negative one: the three byte sizes become 0 and so does
    // the total, while -1 leaves the sample count at 4.
    UpdateScreenMemoryStats(10, 10, 0, 0, 0, -1);
    EXPECT_EQ(4, stats.antiAliasing);
    EXPECT_EQ(0, stats.screenBytes);
    SetGfxDevice(nullptr);
}

TEST(GfxDeviceBase, FrameStatsResetSaveAndRestore)
{
    RecordingGfxDevice device;
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.drawCalls = 5;
    stats.batchTime = 77;
    for (int i = 0; i < GfxDeviceStats::kSceneCounterCount; ++i)
        stats.sceneCounters[i] = 10 + i;
    stats.screenWidth = 800;
    stats.timerStart = 1.5;
    stats.renderTime = 0.25f;
    stats.workerRenderTime = 0.5f;
    stats.active = true;

    // Saving has to come before BeginFrameStats, which clears the draw, batch and most scene
    // counters. The values checked after RestoreStats can only come from this saved set.
    device.SaveStats();
    device.BeginFrameStats();
    EXPECT_EQ(0, stats.drawCalls);
    EXPECT_EQ(0, stats.batchTime);
    EXPECT_EQ(0, stats.sceneCounters[0]);
    EXPECT_EQ(11, stats.sceneCounters[1]); // the second scene counter survives
    EXPECT_EQ(0, stats.sceneCounters[5]);
    EXPECT_EQ(800, stats.screenWidth);
    EXPECT_EQ(1.5, stats.timerStart);
    EXPECT_EQ(0.25f, stats.renderTime);
    EXPECT_EQ(0.5f, stats.workerRenderTime);
    EXPECT_TRUE(stats.active);

    // Changed between save and restore to tell the two groups apart: a restore that covered the
    // screen values would bring 800 back.
    stats.screenWidth = 640;
    device.RestoreStats();
    EXPECT_EQ(5, stats.drawCalls);
    EXPECT_EQ(77, stats.batchTime);
    EXPECT_EQ(15, stats.sceneCounters[5]);
    EXPECT_EQ(640, stats.screenWidth); // the screen group is not part of the saved set

    // The client's end of frame leaves the active flag up; the render side's end lowers it. The
    // render time is checked against a lower bound only, the 0.25 it held before.
    device.EndClientFrameStats();
    EXPECT_TRUE(stats.active);
    device.EndRenderFrameStats();
    EXPECT_FALSE(stats.active);
    EXPECT_GE(stats.renderTime, 0.25f);
}

TEST(GfxDeviceBase, DefaultBodiesForwardToTheDevice)
{
    RecordingGfxDevice device;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetWorldMatrixAndType(identity, 6); // non-uniform scale with odd negative scale
    RenderSurfaceHandle colors[2] = {device.CreateRenderColorSurface(11, 4, 4, 1, 2, 0, 0), nullptr};
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(11, 4, 4, 2, 2, 0);
    // Drops whatever the set-up calls logged, so that the comparison below sees the render target
    // call alone.
    device.ClearLog();
    // The default body passes count, surfaces and the -1 on to SetRenderTargets and drops the
    // flags, so 0x55 leaves no trace in the log.
    device.SetRenderTargetsWithFlags(1, colors, depth, -1, 0x55);

    const std::vector<std::string> expected = {
        "SetRenderTargets(1, [rs#1], rs#2, -1)",
    };
    EXPECT_EQ(expected, device.GetLog());
    EXPECT_EQ(colors[0], device.GetActiveRenderColorSurface(0));

    device.ClearLog();
    device.SetWorldMatrixAndType(identity, 6);
    device.SetWorldMatrixAndType(identity, 1);
    // The type is split in two. Type 6 is 2 + 4, giving normalization mode 2 and a flipped
    // backface; type 1 gives mode 1 and no flip. The matrix is set first in both cases.
    const std::vector<std::string> matrixCalls = {
        "SetWorldMatrix({1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1})", "SetNormalizationAndBackface(2, true)",
        "SetWorldMatrix({1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1})", "SetNormalizationAndBackface(1, false)"};
    EXPECT_EQ(matrixCalls, device.GetLog());

    // The inverse scale goes into the fourth component of the built-in instanceScale value; the
    // first component stays 0.
    device.SetInverseScale(0.5f);
    const float* scale = device.GetBuiltinParamValues().instanceScale;
    EXPECT_EQ(0.0f, scale[0]);
    EXPECT_EQ(0.5f, scale[3]);
    device.SetMaxBufferedFrames(2);
    EXPECT_EQ(2, device.GetMaxBufferedFrames());
    EXPECT_EQ(0, device.GetDefaultRTFormat());
    EXPECT_EQ(2, device.GetDefaultHDRRTFormat());
    // The qualified name bypasses virtual dispatch, so the base body runs although the object is a
    // RecordingGfxDevice.
    EXPECT_EQ(nullptr, device.GfxDevice::CreateComputeProgram(nullptr, 0)); // the recording device numbers its own
    EXPECT_FALSE(device.BeginRecording(true));
    EXPECT_TRUE(device.IsReadyToBeginFrame());
    EXPECT_EQ(0u, device.InsertCPUFence());

    // The handle is taken by reference and set to null. The surface is also still the active color
    // target, so destroying it has to empty that slot too, or the device would keep a pointer to a
    // dead surface.
    device.DestroyRenderSurface(colors[0]);
    device.DestroyRenderSurface(depth);
    EXPECT_EQ(nullptr, colors[0]);
    EXPECT_EQ(nullptr, device.GetActiveRenderColorSurface(0));
}

TEST(GfxDeviceBase, ConstructionState)
{
    RecordingGfxDevice device(kGfxRendererD3D9);
    EXPECT_EQ(kGfxRendererD3D9, device.GetRenderer());
    EXPECT_FALSE(device.IsInsideFrame());
    // -1 stands for "not set" until SetMaxBufferedFrames supplies a number.
    EXPECT_EQ(-1, device.GetMaxBufferedFrames());
    EXPECT_EQ(nullptr, device.GetActiveRenderTexture());
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(1.0f, values.vectors[8][0]); // "zelta_LightPosition0"
    // Vectors 11 and 12 are checked as neighbours on two sides of an edge: the first still starts
    // with 1 in its first component, the second with 0.
    EXPECT_EQ(1.0f, values.vectors[11][0]);
    EXPECT_EQ(0.0f, values.vectors[12][0]);
    EXPECT_EQ(0.0f, values.vectors[8][1]);
    EXPECT_EQ(0.0f, values.matrices[0][0]);
    // With no program bound every type answers with the empty set.
    for (int type = 0; type < kShaderTypeCount; ++type)
        EXPECT_EQ(-1, device.GetBuiltinParamIndices(type).mat[0].gpuIndex);
    BuiltinShaderParamIndices bound;
    bound.mat[0].gpuIndex = 4;
    device.SetBuiltinParamIndices(kShaderVertex, &bound);
    EXPECT_EQ(4, device.GetBuiltinParamIndices(kShaderVertex).mat[0].gpuIndex);
    // Null unbinds the set. Queries then answer with the empty set again, where a gpuIndex of -1
    // means no slot, so callers can read the result without a null check.
    device.SetBuiltinParamIndices(kShaderVertex, nullptr);
    EXPECT_EQ(-1, device.GetBuiltinParamIndices(kShaderVertex).mat[0].gpuIndex);
}

TEST(GfxDeviceBase, RenderTargetSizeLooksAtTheSizeOnly)
{
    RecordingGfxDevice device;
    GetGraphicsCaps().maxRenderTextureSize = 128;
    // The limit itself is still allowed, and the last two arguments play no part: 99 and 99 change
    // nothing.
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(128, 128, 99, 99));
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(0, 0, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(129, 1, 0, 0));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(1, 129, 0, 0));
    // Converted to unsigned, -1 becomes the largest value of the type, far above 128, so one
    // comparison rejects negative sizes as well.
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(-1, 1, 0, 0)); // compared unsigned
}

namespace
{
// Logs the two ownership calls, which the recording device leaves to the client.
class OwnershipDevice : public RecordingGfxDevice
{
public:
    void AcquireThreadOwnership() override { Log("AcquireThreadOwnership()"); }
    void ReleaseThreadOwnership() override { Log("ReleaseThreadOwnership()"); }
};
} // namespace

TEST(GfxDeviceBase, ThreadOwnershipScope)
{
    // The scope makes its calls on the client device. The real one serves only to be present and
    // to belong to some thread.
    OwnershipDevice client;
    RecordingGfxDevice real;
    SetGfxDevice(&client);

    // No real device: the caller owns it already.
    {
        AutoGfxDeviceAcquireThreadOwnership scope;
    }
    EXPECT_TRUE(client.GetLog().empty());

    // The real device belongs to another thread: ownership is taken and given back.
    std::thread([&real] { SetRealGfxDevice(&real); }).join();
    {
        // Setting the real device on a helper thread made that thread its owner, so this thread
        // has to acquire. The constructor does so and the destructor releases, which is why the
        // release is checked after the block.
        AutoGfxDeviceAcquireThreadOwnership scope;
        EXPECT_EQ(1, client.CountCalls("AcquireThreadOwnership"));
    }
    EXPECT_EQ(1, client.CountCalls("ReleaseThreadOwnership"));
    EXPECT_EQ(&real, &GetRealGfxDevice());

    // On the render thread itself nothing is called.
    client.ClearLog();
    // The real device is still set here, so it is the thread, and not a missing device, that keeps
    // the scope silent.
    SetRenderThreadToCurrent();
    {
        AutoGfxDeviceAcquireThreadOwnership scope;
    }
    EXPECT_TRUE(client.GetLog().empty());

    // Without a real device GetRealGfxDevice falls back to the installed one. Both globals are
    // cleared before the local devices go out of scope, so neither is left pointing at a dead
    // object.
    SetRealGfxDevice(nullptr);
    EXPECT_EQ(&client, &GetRealGfxDevice());
    SetGfxDevice(nullptr);
}

TEST(GfxDeviceBase, BeginEndFrameScope)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    {
        AutoGfxDeviceBeginEndFrame frame;
        EXPECT_TRUE(frame.GetValid());
        EXPECT_TRUE(device.IsInsideFrame());
        // Ending early is allowed. The scope has to remember it, or its destructor would send a
        // second EndFrame.
        frame.End();
        EXPECT_FALSE(device.IsInsideFrame());
    } // End already ran: nothing more
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"BeginFrame()", "EndFrame()"}), device.GetLog());

    device.ClearLog();
    // Opens a frame by hand to stand for an outer caller. A scope may end only a frame it began
    // itself; otherwise the inner one would close this frame under its owner.
    device.BeginFrame();
    {
        AutoGfxDeviceBeginEndFrame frame; // a frame is open: calls nothing
        frame.End();
    }
    EXPECT_EQ((std::vector<std::string>{"BeginFrame()"}), device.GetLog());
    EXPECT_TRUE(device.IsInsideFrame());
    SetGfxDevice(nullptr);
}

TEST(GfxDeviceBase, LiveVertexBufferList)
{
    RecordingGfxDevice device;
    VBO* first = device.CreateVBO();
    VBO* second = device.CreateVBO();
    VBO* third = device.CreateVBO();
    device.ClearLog();

    // New buffers go to the front.
    device.RecreateAllVBOs();
    const std::vector<std::string> order = {"vbo#3.Recreate()", "vbo#2.Recreate()", "vbo#1.Recreate()"};
    EXPECT_EQ(order, device.GetLog());

    // Takes out the middle entry, so its two neighbours have to be joined: the walk must go from 3
    // straight to 1.
    device.DeleteVBO(second);
    device.ClearLog();
    device.RecreateAllVBOs();
    EXPECT_EQ((std::vector<std::string>{"vbo#3.Recreate()", "vbo#1.Recreate()"}), device.GetLog());

    // Linking again moves a buffer to the front.
    device.OnCreateVBO(first);
    device.ClearLog();
    device.RecreateAllVBOs();
    EXPECT_EQ((std::vector<std::string>{"vbo#1.Recreate()", "vbo#3.Recreate()"}), device.GetLog());

    device.DeleteVBO(first);
    device.DeleteVBO(third);
    EXPECT_TRUE(device.GetLiveVBOs().empty());
}

TEST(GfxDeviceBase, ImmediateCube)
{
    RecordingGfxDevice device;
    device.ImmediateShape(1.0f, 2.0f, 3.0f, 0.5f, kImmediateShapeCube);
    const std::vector<std::string> log = device.GetLog();
    // One begin, one normal shared by all faces, 6 faces of 4 corners and one end: 1 + 1 + 24 + 1
    // = 27. Face n, counted from 0, starts at entry 2 + 4 * n.
    ASSERT_EQ(27u, log.size());
    EXPECT_EQ("ImmediateBegin(2)", log[0]);
    EXPECT_EQ("ImmediateNormal(0, 0, 0)", log[1]);
    // The size is half an edge: around the centre (1, 2, 3) with 0.5, x runs from 0.5 to 1.5, y
    // from 1.5 to 2.5 and z from 2.5 to 3.5.
    EXPECT_EQ("ImmediateVertex(1.5, 1.5, 2.5)", log[2]);  // face -z: (+,-,-)
    EXPECT_EQ("ImmediateVertex(0.5, 1.5, 2.5)", log[3]);  // (-,-,-)
    EXPECT_EQ("ImmediateVertex(0.5, 1.5, 3.5)", log[6]);  // face +z: (-,-,+)
    EXPECT_EQ("ImmediateVertex(1.5, 2.5, 3.5)", log[25]); // face +y ends (+,+,+)
    EXPECT_EQ("ImmediateEnd()", log[26]);
}

namespace
{
// Keeps the corners as numbers for the geometry checks, since the log holds them only as text.
// Each call is still passed on, so the log stays complete.
class VertexCollector : public RecordingGfxDevice
{
public:
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back({x, y, z});
        RecordingGfxDevice::ImmediateVertex(x, y, z);
    }
    std::vector<std::array<float, 3>> vertices;
};
} // namespace

TEST(GfxDeviceBase, ImmediateDodecahedron)
{
    VertexCollector device;
    const float cx = 1.0f, cy = -2.0f, cz = 0.5f, size = 2.0f;
    device.ImmediateShape(cx, cy, cz, size, kImmediateShapeDodecahedron);
    EXPECT_EQ("ImmediateBegin(0)", device.GetLog().front());
    EXPECT_EQ("ImmediateEnd()", device.GetLog().back());
    // 12 pentagons, each cut into 3 triangles of 3 corners, make 108 vertices.
    ASSERT_EQ(108u, device.vertices.size());
    // Distance from the centre to a corner, about 2.517 for size 2. The faces lie at 0.795 of it,
    // about 2.0, so the size is roughly the distance from the centre to a face.
    const float r = size * 1.2584079504013062f;
    for (size_t i = 0; i < device.vertices.size(); i += 3)
    {
        float centroid[3], normal[3];
        const auto& a = device.vertices[i];
        const auto& b = device.vertices[i + 1];
        const auto& c = device.vertices[i + 2];
        for (int k = 0; k < 3; ++k)
            centroid[k] = (a[k] + b[k] + c[k]) / 3.0f;
        // Corners on the circumscribed sphere; every triangle faces outwards.
        for (const auto& v : {a, b, c})
            EXPECT_NEAR(r, std::hypot(v[0] - cx, v[1] - cy, v[2] - cz), r * 0.002f);
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // Cross product of two edges, which gives the normal implied by the corner order. Its dot
        // product with the direction from the centre to the triangle is positive only when the
        // triangle is wound to face outwards.
        normal[0] = u[1] * w[2] - u[2] * w[1];
        normal[1] = u[2] * w[0] - u[0] * w[2];
        normal[2] = u[0] * w[1] - u[1] * w[0];
        EXPECT_GT(normal[0] * (centroid[0] - cx) + normal[1] * (centroid[1] - cy) +
                      normal[2] * (centroid[2] - cz),
                  0.0f);
    }
    // The first pentagon is the top one, fanned from its corner (0.607, 0).
    EXPECT_NEAR(cx + 0.607f * r, device.vertices[0][0], 1e-4f);
    EXPECT_NEAR(cz + 0.795f * r, device.vertices[0][2], 1e-4f);
    // The first nine vertices are the three triangles of that pentagon, so all of them share one
    // height.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(cz + 0.795f * r, device.vertices[i][2], 1e-4f);
}

TEST(GfxDeviceBase, UnknownImmediateShape)
{
    // The capture has to exist before the call whose message it is meant to catch.
    LogListenerCapture capture;
    RecordingGfxDevice device;
    device.ImmediateShape(0, 0, 0, 1, 2);
    // The shape is checked before anything is begun, so a bad value leaves no ImmediateBegin
    // without its end.
    EXPECT_TRUE(device.GetLog().empty());
    // A fatal check, because back() below must not be called on an empty list.
    ASSERT_TRUE(capture.Contains("Unknown ImmediateShape"));
    EXPECT_EQ(LogType_Error, capture.GetEntries().back().type);
}

TEST(GfxDeviceBase, DestroyGfxDeviceFreesAndClears)
{
    EXPECT_FALSE(IsGfxDevice());
    // Allocated on the heap because DestroyGfxDevice frees the installed device. A device on the
    // stack has to be taken out with SetGfxDevice(nullptr) instead.
    SetGfxDevice(ENGINE_NEW(RecordingGfxDevice, kMemGfxDevice)());
    EXPECT_TRUE(IsGfxDevice());
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    DestroyGfxDevice(); // nothing to destroy
    // The threading mode is kept apart from the device: it can be set and read while none is
    // installed.
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    EXPECT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
}
