// Skinning and batching behind the threaded client: with a worker thread they are commands the worker
// replays on the real device, so no skinned or batched vertex crosses the command stream.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedClientSetup.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/JobScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The skin stream's layout here: position, then normal.
struct SkinVertex
{
    float position[3];
    float normal[3];
};

const int kSkinVertexCount = 64;

VertexBufferData DescribeVertices(const std::vector<SkinVertex>& vertices)
{
    VertexBufferData data = {};
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0, 0, 24, 0};
    data.buffer = reinterpret_cast<const UInt8*>(vertices.data());
    data.bufferSize = UInt32(vertices.size() * sizeof(SkinVertex));
    data.vertexCount = UInt32(vertices.size());
    return data;
}

// Vertices on a line, all bound to bone 0.
struct SkinnedMesh
{
    std::vector<SkinVertex> source;
    std::vector<SInt32> bones;

    SkinnedMesh() : bones(kSkinVertexCount, 0)
    {
        for (int i = 0; i < kSkinVertexCount; ++i)
            source.push_back({{float(i), float(2 * i), float(-i)}, {0, 0, 1}});
    }

    VertexBufferData Describe() const { return DescribeVertices(source); }

    // A skin record whose one bone moves every vertex by offset; it owns its pose array, as the
    // renderer's records do.
    SkinMeshInfo Skin(float offsetX, float offsetY, float offsetZ) const
    {
        SkinMeshInfo info;
        info.bonesPerVertex = 1;
        info.compactSkin = bones.data();
        info.boneCount = 1;
        info.inVertices = source.data();
        info.inStride = info.outStride = int(sizeof(SkinVertex));
        info.normalOffset = 12;
        info.skinNormals = true;
        info.vertexCount = kSkinVertexCount;
        info.AllocatePoses();
        info.cachedPose[0] = Matrix4x4f::identity;
        info.cachedPose[0][12] = offsetX;
        info.cachedPose[0][13] = offsetY;
        info.cachedPose[0][14] = offsetZ;
        return info;
    }

    std::vector<SkinVertex> Skinned(float offsetX, float offsetY, float offsetZ) const
    {
        std::vector<SkinVertex> out = source;
        for (SkinVertex& v : out)
        {
            v.position[0] += offsetX;
            v.position[1] += offsetY;
            v.position[2] += offsetZ;
        }
        return out;
    }
};

// A buffer of the client holding the mesh, as a skinned renderer makes it.
VBO* CreateSkinDestination(GfxDevice& device, const SkinnedMesh& mesh)
{
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(mesh.Describe());
    return vbo;
}

// The recording device's buffer behind a client buffer; read only while the worker is idle.
SystemMemoryVBO& RealBuffer(VBO* clientVBO)
{
    return *static_cast<SystemMemoryVBO*>(static_cast<ThreadedVBO*>(clientVBO)->GetClientHandle()->realVBO);
}

// The kernels normalise normals by an approximate inverse square root, so values compare within 1e-3.
bool NearVertices(const UInt8* actual, const std::vector<SkinVertex>& expected)
{
    for (size_t v = 0; v < expected.size(); ++v)
    {
        float values[6], want[6];
        memcpy(values, actual + v * sizeof(SkinVertex), sizeof(values));
        memcpy(want, &expected[v], sizeof(want));
        for (int i = 0; i < 6; ++i)
            if (std::fabs(values[i] - want[i]) > 1e-3f)
                return false;
    }
    return true;
}

bool HoldsVertices(const SystemMemoryVBO& vbo, const std::vector<SkinVertex>& expected)
{
    return NearVertices(vbo.GetStreamData(0), expected);
}

// What a fresh client wrote into its live ring: these tests write far less than the ring holds, so
// every command sits at its first lap, on a 4-byte boundary.
bool RingHasCommandsInOrder(GfxDeviceClient& client, std::initializer_list<UInt32> commands)
{
    const CrossThreadStreamBuffer& ring = client.GetLiveCommandStream();
    const UInt8* words = ring.GetBuffer();
    auto next = commands.begin();
    for (UInt32 offset = 0; offset + 4 <= ring.GetBufferSize() && next != commands.end(); offset += 4)
    {
        UInt32 word;
        memcpy(&word, words + offset, 4);
        if (word == *next)
            ++next;
    }
    return next == commands.end();
}

bool RingHoldsBytes(GfxDeviceClient& client, const void* bytes, size_t size)
{
    const CrossThreadStreamBuffer& ring = client.GetLiveCommandStream();
    return memmem(ring.GetBuffer(), ring.GetBufferSize(), bytes, size) != nullptr;
}
} // namespace

TEST(ThreadedSkinning, ABufferIsSkinnedWhereTheDeviceLivesAndNoSkinnedVertexCrossesTheStream)
{
    const SkinnedMesh mesh;
    const std::vector<SkinVertex> expected = mesh.Skinned(100, 200, 300);
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "threaded" : "without a thread");
        ClientSetup setup(threaded);
        GfxDeviceClient& client = *setup.client;
        VBO* vbo = CreateSkinDestination(client, mesh);
        client.BeginSkinning(1);
        EXPECT_TRUE(client.SkinMesh(mesh.Skin(100, 200, 300), vbo));
        client.EndSkinning();
        client.FinishRendering();
        EXPECT_TRUE(HoldsVertices(RealBuffer(vbo), expected));
        if (threaded)
        {
            EXPECT_TRUE(RingHasCommandsInOrder(
                client, {kGfxCmd_BeginSkinning, kGfxCmd_SkinMesh, kGfxCmd_EndSkinning}));
            EXPECT_FALSE(RingHoldsBytes(client, RealBuffer(vbo).GetStreamData(0) + sizeof(SkinVertex),
                                        sizeof(SkinVertex)));
        }
        client.DeleteVBO(vbo);
    }
}

// A record with a destination of its own (the cloth pass's) is skinned on the client, even threaded.
TEST(ThreadedSkinning, ARecordWithItsOwnDestinationIsSkinnedOnTheClient)
{
    const SkinnedMesh mesh;
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    std::vector<SkinVertex> out(kSkinVertexCount);
    SkinMeshInfo info = mesh.Skin(1, 2, 3);
    info.outVertices = out.data();
    client.BeginSkinning(1);
    EXPECT_TRUE(client.SkinMesh(info, nullptr));
    client.EndSkinning();
    EXPECT_TRUE(NearVertices(reinterpret_cast<const UInt8*>(out.data()), mesh.Skinned(1, 2, 3)));
    client.FinishRendering();
    EXPECT_FALSE(RingHasCommandsInOrder(client, {kGfxCmd_SkinMesh}));
}

TEST(ThreadedSkinning, ADestinationTheWorkerCannotMapKeepsItsVertices)
{
    const SkinnedMesh mesh;
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    VBO* vbo = CreateSkinDestination(client, mesh);
    client.FinishRendering();
    RealBuffer(vbo).SetVertexStreamMode(0, kStreamModeNoAccess);
    client.BeginSkinning(1);
    client.SkinMesh(mesh.Skin(5, 5, 5), vbo);
    client.EndSkinning();
    client.FinishRendering();
    EXPECT_TRUE(HoldsVertices(RealBuffer(vbo), mesh.source));

    // The failed pass left nothing open: the next one skins.
    RealBuffer(vbo).SetVertexStreamMode(0, kStreamModeDynamic);
    client.BeginSkinning(1);
    client.SkinMesh(mesh.Skin(5, 5, 5), vbo);
    client.EndSkinning();
    client.FinishRendering();
    EXPECT_TRUE(HoldsVertices(RealBuffer(vbo), mesh.Skinned(5, 5, 5)));
    client.DeleteVBO(vbo);
}

// A pass inside a display-list recording still runs once, at once: its record's poses are freed by
// the worker, so playing the list again must not skin (or free) again.
TEST(ThreadedSkinning, APassInsideARecordingRunsOnceAndNotWithTheList)
{
    const SkinnedMesh mesh;
    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    VBO* vbo = CreateSkinDestination(client, mesh);
    ASSERT_TRUE(client.BeginRecording(false));
    client.BeginSkinning(1);
    client.SkinMesh(mesh.Skin(4, 4, 4), vbo);
    client.EndSkinning();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    client.FinishRendering();
    EXPECT_TRUE(HoldsVertices(RealBuffer(vbo), mesh.Skinned(4, 4, 4)));

    vbo->UpdateVertexData(mesh.Describe());
    list->Call();
    list->Call();
    client.FinishRendering();
    EXPECT_TRUE(HoldsVertices(RealBuffer(vbo), mesh.source));
    list->Release();
    client.DeleteVBO(vbo);
}

namespace
{
// A buffer that notes the threads its streams are mapped on.
class ThreadNotingVBO : public SystemMemoryVBO
{
public:
    explicit ThreadNotingVBO(std::vector<std::thread::id>& mappers) : m_Mappers(mappers) {}
    void UpdateVertexData(const VertexBufferData& buffer) override { UpdateAllVertexStreams(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, UInt32, GfxPrimitiveType, UInt32, UInt32,
                           UInt32) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override
    {
        m_Mappers.push_back(std::this_thread::get_id());
        return SystemMemoryVBO::MapVertexStream(outData, stream);
    }

private:
    std::vector<std::thread::id>& m_Mappers;
};

class ThreadNotingDevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        VBO* vbo = ENGINE_NEW(ThreadNotingVBO, kMemGfxDevice)(mappers);
        OnCreateVBO(vbo);
        return vbo;
    }
    std::vector<std::thread::id> mappers; // read by the test only while the worker is idle
};
} // namespace

// While the main thread holds the real device the worker must not touch it: a pass then skins on the
// main thread, straight into the real buffer.
TEST(ThreadedSkinning, WhileTheMainThreadHoldsTheDeviceItSkinsThere)
{
    const SkinnedMesh mesh;
    ThreadNotingDevice* device = ENGINE_NEW(ThreadNotingDevice, kMemGfxThread)();
    ClientSetup setup(true, device);
    GfxDeviceClient& client = *setup.client;
    VBO* vbo = CreateSkinDestination(client, mesh);
    client.AcquireThreadOwnership();
    client.BeginSkinning(1);
    client.SkinMesh(mesh.Skin(7, 8, 9), vbo);
    client.EndSkinning();
    client.ReleaseThreadOwnership();
    client.FinishRendering();
    EXPECT_TRUE(HoldsVertices(RealBuffer(vbo), mesh.Skinned(7, 8, 9)));
    EXPECT_EQ(std::vector<std::thread::id>{std::this_thread::get_id()}, device->mappers);
    client.DeleteVBO(vbo);
}

// Frames of several meshes skinned by the job workers on the worker's behalf, one more mesh than the
// pass announced (skinned at once), while the client goes on writing; each frame's vertices are the
// ones its CPU fence promises. Run under ThreadSanitizer too.
TEST(ThreadedSkinning, JobWorkersSkinForTheWorkerWhileTheClientGoesOn)
{
    const int kMeshes = 5;
    const SkinnedMesh mesh;
    CreateJobScheduler(5);
    {
        ClientSetup setup(true);
        GfxDeviceClient& client = *setup.client;
        std::vector<VBO*> vbos;
        for (int i = 0; i < kMeshes; ++i)
            vbos.push_back(CreateSkinDestination(client, mesh));
        for (int frame = 1; frame <= 4; ++frame)
        {
            client.BeginSkinning(kMeshes - 1);
            for (int i = 0; i < kMeshes; ++i)
                client.SkinMesh(mesh.Skin(float(frame), float(i), 0), vbos[i]);
            client.EndSkinning();
            const UInt32 fence = client.InsertCPUFence();
            for (int i = 0; i < 300; ++i)
                client.SetWorldMatrix(Matrix4x4f::identity.m_Data);
            client.WaitOnCPUFence(fence);
            client.FinishRendering();
            for (int i = 0; i < kMeshes; ++i)
                EXPECT_TRUE(HoldsVertices(RealBuffer(vbos[i]), mesh.Skinned(float(frame), float(i), 0)))
                    << "frame " << frame << ", mesh " << i;
        }
        for (VBO* vbo : vbos)
            client.DeleteVBO(vbo);
    }
    DestroyJobScheduler();
}

namespace
{
// Two quads of four vertices in one buffer, indexed as triangles.
struct BatchedMeshes
{
    std::vector<SkinVertex> vertices;
    std::vector<UInt16> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

    BatchedMeshes()
    {
        for (int i = 0; i < 8; ++i)
            vertices.push_back(
                {{float(i % 4 == 1 || i % 4 == 2), float(i % 4 >= 2), float(i / 4)}, {0, 0, 1}});
    }
    VertexBufferData Describe() const { return DescribeVertices(vertices); }
    IndexBufferData DescribeIndices() const
    {
        return {indices.data(), int(indices.size()), 1u << kPrimitiveTriangles};
    }
};

// A static batch of both quads, a dynamic batch of both moved far to the right, and the statistics a
// particle system adds.
void DrawBatches(GfxDevice& device, VBO& vbo, const BatchedMeshes& meshes)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    const IndexBufferData indices = meshes.DescribeIndices();
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);

    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(0, 4, indices, 0, 6);
    device.StaticBatchMesh(4, 4, indices, 12, 6);
    Matrix4x4f moved = Matrix4x4f::identity;
    moved[13] = 2;
    device.EndStaticBatching(vbo, moved.m_Data, 0, int(mask));

    EXPECT_TRUE(device.BeginDynamicBatching(channels, mask, 16, 24, kPrimitiveTriangles));
    const VertexBufferData vertices = meshes.Describe();
    for (int i = 0; i < 2; ++i)
    {
        Matrix4x4f right = Matrix4x4f::identity;
        right[12] = 1000.0f + float(i);
        device.DynamicBatchMesh(right.m_Data, vertices, UInt32(4 * i), 4, indices, UInt32(12 * i), 6);
    }
    device.EndDynamicBatching(0);
    device.AddBatchingStats(4, 8, 2);
}
} // namespace

TEST(ThreadedBatching, BatchesReplayOnTheWorkerAsOnTheDirectDevice)
{
    const BatchedMeshes meshes;
    RecordingGfxDevice direct;
    VBO* directVBO = direct.CreateVBO();
    directVBO->UpdateVertexData(meshes.Describe());
    direct.ClearLog();
    DrawBatches(direct, *directVBO, meshes);
    const std::vector<std::string> expected = direct.GetLog();
    direct.DeleteVBO(directVBO);

    ClientSetup setup(true);
    GfxDeviceClient& client = *setup.client;
    VBO* vbo = client.CreateVBO();
    vbo->UpdateVertexData(meshes.Describe());
    client.FinishRendering();
    setup.device->ClearLog();
    DrawBatches(client, *vbo, meshes);
    EXPECT_EQ(expected, setup.Log());
    // The client answers with the world matrix the dynamic batch left.
    EXPECT_EQ(0, memcmp(Matrix4x4f::identity.m_Data, client.GetWorldMatrix(), sizeof(float) * 16));
    EXPECT_TRUE(RingHasCommandsInOrder(
        client, {kGfxCmd_BeginStaticBatching, kGfxCmd_StaticBatchMesh, kGfxCmd_StaticBatchMesh,
                 kGfxCmd_EndStaticBatching, kGfxCmd_BeginDynamicBatching, kGfxCmd_DynamicBatchMesh,
                 kGfxCmd_DynamicBatchMesh, kGfxCmd_EndDynamicBatching, kGfxCmd_AddBatchingStats}));
    // The first mesh's third vertex as the dynamic batch moves it: it is made on the worker.
    const SkinVertex moved = {{1001, 1, 0}, {0, 0, 1}};
    EXPECT_FALSE(RingHoldsBytes(client, &moved, sizeof(moved)));
    client.DeleteVBO(vbo);
}
