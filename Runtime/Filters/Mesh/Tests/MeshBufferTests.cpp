// The mesh's shared device buffer, through the recording device.
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace
{
// Records the fences the mesh waits on, which the plain recording device leaves to the threaded client.
class FenceRecordingDevice : public RecordingGfxDevice
{
public:
    void WaitOnCPUFence(UInt32 fence) override { Log("WaitOnCPUFence(" + std::to_string(fence) + ")"); }
};

class MeshBufferTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
    }
    // Runs after the test's own meshes are gone, so they are destroyed while the device is still
    // set, and before m_Device itself goes.
    void TearDown() override { SetGfxDevice(nullptr); }

    // Each test gets a new fixture and so a new device, which is why the first buffer is vbo#1 in
    // all the expected logs.
    FenceRecordingDevice m_Device;
};

void MakeTriangleWithNormals(Mesh& mesh)
{
    MakeFan(mesh, 3);
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetNormals(normals, 3);
}
} // namespace

// A vertex takes 12 bytes of position, 12 of normal and 4 of colour, so three take 3 * 28 = 84.
// Once uploaded, a mesh that isn't readable gives up both its vertices and its indices.
TEST_F(MeshBufferTests, StaticMeshUploadsWithColourAndDropsItsCopies)
{
    ScopedMesh mesh;
    MakeTriangleWithNormals(*mesh);
    mesh->SetIsReadable(false);
    m_Device.ClearLog();
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    // Position, normal and the added white colour: 28 bytes a vertex.
    EXPECT_EQ("CreateVBO() = vbo#1\nvbo#1.UpdateVertexData(vertices 3, bytes 84)\nvbo#1.UpdateIndexData(count 3)\n",
              m_Device.GetLogText());
    const SystemMemoryVBO* vbo = static_cast<const SystemMemoryVBO*>(mesh->GetSharedVBO());
    EXPECT_EQ(1, vbo->GetChannel(kVertexChannelColor).dimension);
    // Bits 0, 1 and 2: position, normal and the colour that the mesh itself never had.
    EXPECT_EQ(0x07u, mesh->GetChannelsInVBO());
    EXPECT_EQ(nullptr, mesh->GetVertexData().GetDataPtr());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());

    // Asking for a new channel re-describes the buffer once, without CPU data.
    m_Device.ClearLog();
    // 0x09 asks for position and the first texture set, which the buffer lacks. The second call
    // finds the channel already described and adds nothing to the log; the bytes are 0 because the
    // CPU copy is gone.
    EXPECT_EQ(vbo, mesh->PrepareVBO(0x09));
    EXPECT_EQ(vbo, mesh->PrepareVBO(0x09));
    EXPECT_EQ("vbo#1.UpdateVertexData(vertices 3, bytes 0)\n", m_Device.GetLogText());
}

// Position and normal (0x03) are in the buffer since the awake, so asking for them costs no call.
// New indices make only the index half dirty, and the vertices aren't sent again.
TEST_F(MeshBufferTests, ReadableMeshKeepsItsCopiesAndUploadsOnlyWhenDirty)
{
    ScopedMesh mesh;
    MakeTriangleWithNormals(*mesh);
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, mesh->GetSharedVBO());
    EXPECT_NE(nullptr, mesh->GetVertexData().GetDataPtr());
    m_Device.ClearLog();
    mesh->PrepareVBO(0x03);
    EXPECT_EQ("", m_Device.GetLogText());
    const UInt32 triangle[] = {2, 1, 0};
    mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    mesh->PrepareVBO(0x03);
    EXPECT_EQ("vbo#1.UpdateIndexData(count 3)\n", m_Device.GetLogText());
}

TEST_F(MeshBufferTests, SkinnedMeshGetsNoBufferAtAwake)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 3);
    BoneInfluence weights[3];
    for (BoneInfluence& w : weights)
        w.weight[0] = 1;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    m_Device.ClearLog();
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(nullptr, mesh->GetSharedVBO());
    EXPECT_EQ(0, m_Device.CountCalls("CreateVBO"));
    EXPECT_NE(nullptr, mesh->PrepareVBO(0x01)); // the first draw makes it
}

// The first change waits and uses up the fence, so the second one finds none and the log has a
// single wait.
TEST_F(MeshBufferTests, PendingFenceIsWaitedOnBeforeAChange)
{
    ScopedMesh mesh;
    MakeFan(*mesh, 3);
    mesh->SetRenderFence(7);
    m_Device.ClearLog();
    const Vector3f normals[3] = {};
    mesh->SetNormals(normals, 3);
    mesh->RecalculateNormals();
    EXPECT_EQ("WaitOnCPUFence(7)\n", m_Device.GetLogText());
}

// Removing the sub-meshes takes the indices with them. PrepareVBO then returns null and also
// deletes the buffer made at awake.
TEST_F(MeshBufferTests, MeshWithoutIndicesHasNoBuffer)
{
    ScopedMesh mesh;
    MakeTriangleWithNormals(*mesh);
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, mesh->GetSharedVBO());
    mesh->SetSubMeshCount(0);
    mesh->SetChannelsDirty(0, true);
    EXPECT_EQ(nullptr, mesh->PrepareVBO(0));
    EXPECT_EQ(1, m_Device.CountCalls("DeleteVBO"));
}

// Only the asked channels are copied: 3 vertices * 24 bytes = 72, with no white colour added. The
// mesh stays dirty, since its own buffer still has to be made.
TEST_F(MeshBufferTests, CopyToAnotherBufferLeavesTheMeshsOwn)
{
    ScopedMesh mesh;
    VBO* target = m_Device.CreateVBO();
    EXPECT_FALSE(mesh->CopyToVBO(0x01, *target)); // no indices
    MakeTriangleWithNormals(*mesh);
    m_Device.ClearLog();
    EXPECT_TRUE(mesh->CopyToVBO(0x03, *target));
    EXPECT_EQ("vbo#1.UpdateVertexData(vertices 3, bytes 72)\nvbo#1.UpdateIndexData(count 3)\n", m_Device.GetLogText());
    EXPECT_EQ(nullptr, mesh->GetSharedVBO());
    EXPECT_TRUE(mesh->IsVertexDataDirty());
    m_Device.DeleteVBO(target);
}

// ---- Behind the threaded client ---------------------------------------------------------------------

namespace
{
// Draws slowly: the worker is still busy with the mesh's data when the main thread moves on.
class SlowWorkDevice : public RecordingGfxDevice
{
public:
    void SetWireframe(bool wire) override
    {
        // The sleep comes before m_WorkDone is set, so a main thread that didn't wait would find
        // it still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RecordingGfxDevice::SetWireframe(wire);
        m_WorkDone = true;
    }
    // Written by the worker and read by the main thread.
    std::atomic<bool> m_WorkDone{false};
};
} // namespace

TEST(MeshThreadedDeviceTests, ChangeWaitsForTheWorkerToPassTheFence)
{
    InitializeObjectModelForTests();
    SlowWorkDevice* device = ENGINE_NEW(SlowWorkDevice, kMemGfxThread)();
    GfxDeviceClient* client = CreateClientGfxDeviceForRealDevice(device, kGfxRendererNull, true);
    SetGfxDevice(client);
    {
        ScopedMesh mesh;
        MakeFan(*mesh, 3);
        // The render code's order: the next fence, the work that reads the mesh, the fence after it.
        mesh->SetRenderFence(client->GetNextCPUFence());
        // Plays the part of a draw that reads the mesh. It lies before the fence in the command
        // queue, so once the worker has passed the fence, this has run.
        client->SetWireframe(true);
        client->InsertCPUFence();
        const Vector3f normals[3] = {};
        mesh->SetNormals(normals, 3);
        // Nothing but SetNormals could have waited up to here, so a true flag means that it held
        // the main thread until the fence.
        EXPECT_TRUE(device->m_WorkDone);
    }
    // The mesh's scope has ended by now, so its destructor still found the client set as the
    // device.
    SetGfxDevice(nullptr);
    ENGINE_DELETE(client, kMemGfxDevice);
}
