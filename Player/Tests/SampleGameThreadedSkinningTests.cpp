// The sample game's Figure played by the player loop behind the threaded device client: its skinning
// crosses the command stream as commands that name its buffer, the worker skins it there, and no skinned
// vertex crosses. The frame's pixels are compared with the direct device's by the scene-shot test.
#include "Player/Tests/SampleGameEngine.h"

#include "Player/PlayerLoop.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Whatever device the player asks for: the null device behind a client with a worker thread.
GfxDevice* CreateThreadedNullDevice(GfxDeviceRenderer, UInt32)
{
    return CreateClientGfxDeviceForRealDevice(ENGINE_NEW(NullGfxDevice, kMemGfxThread)(), kGfxRendererNull,
                                              true);
}

UInt32 WordAt(const UInt8* ring, size_t offset)
{
    UInt32 word;
    std::memcpy(&word, ring + offset, 4);
    return word;
}

// Whether the live ring holds a whole skinning pass one of whose meshes goes into `handle`: BeginSkinning
// and its count, count times SkinMesh with its record and destination, EndSkinning, one after another.
// The player writes far less per frame than the ring holds, so the last frames' passes lie whole in it.
bool RingHasSkinningPassInto(GfxDeviceClient& client, const ClientVBOHandle* handle)
{
    const CrossThreadStreamBuffer& stream = client.GetLiveCommandStream();
    const UInt8* ring = stream.GetBuffer();
    const size_t size = stream.GetBufferSize();
    const size_t skinMeshSize = 4 + AlignStreamSize(sizeof(SkinMeshInfo)) + sizeof(ClientVBOHandle*);
    for (size_t begin = 0; begin + 8 <= size; begin += 4)
    {
        if (WordAt(ring, begin) != kGfxCmd_BeginSkinning)
            continue;
        const UInt32 count = WordAt(ring, begin + 4);
        size_t at = begin + 8;
        bool names = false;
        for (UInt32 i = 0; i < count && at + skinMeshSize <= size && WordAt(ring, at) == kGfxCmd_SkinMesh;
             ++i)
        {
            const ClientVBOHandle* destination;
            std::memcpy(&destination, ring + at + skinMeshSize - sizeof(destination), sizeof(destination));
            names = names || destination == handle;
            at += skinMeshSize;
        }
        if (names && at == begin + 8 + count * skinMeshSize && at + 4 <= size &&
            WordAt(ring, at) == kGfxCmd_EndSkinning)
            return true;
    }
    return false;
}
} // namespace

// Half a second into its idle the Figure's arms have swayed off its bind pose; three frames of the player
// loop skin it on the worker into the real buffer behind its client buffer. Those vertices are the ones the
// main thread skins for the same pose, and none of those that left the bind pose is anywhere in the ring.
void SampleGameThreadedSkinning_TheFigureIsSkinnedOnTheWorker_OnSampleGame()
{
    GfxDeviceClient& client = static_cast<GfxDeviceClient&>(GetGfxDevice());
    ASSERT_TRUE(client.IsThreaded());
    GameObject* camera = FindGameObject("Main Camera");
    ASSERT_NE(nullptr, camera);
    DontDestroyOnLoad(camera);
    ASSERT_TRUE(LoadLevelAndWait(1));
    Animator* animator = FindGameObject("Figure")->QueryComponent<Animator>();
    ASSERT_NE(nullptr, animator);
    UpdateAnimators(&animator, 1, 0.5f, true, true);
    SkinnedMeshRenderer* body = FindGameObject("Figure Body")->QueryComponent<SkinnedMeshRenderer>();
    ASSERT_NE(nullptr, body);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(PlayerLoop(false));
    client.FinishRendering(); // the worker is idle from here on

    ASSERT_NE(nullptr, body->GetSkinnedVBO());
    const ClientVBOHandle* handle = static_cast<ThreadedVBO*>(body->GetSkinnedVBO())->GetClientHandle();
    EXPECT_TRUE(RingHasSkinningPassInto(client, handle));

    // The main thread's skinning of the same pose, by the same kernels.
    Mesh* direct = Object::Produce<Mesh>();
    direct->Reset();
    direct->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    body->BakeMesh(*direct);
    const Mesh& source = *body->GetMesh();
    const SystemMemoryVBO& real = *static_cast<const SystemMemoryVBO*>(handle->realVBO);
    void* channels[kShaderChannelCount];
    UInt32 strides[kShaderChannelCount];
    real.GetChannelPointers(channels, strides);
    ASSERT_NE(nullptr, channels[kShaderChannelVertex]);
    const UInt8* positions = static_cast<const UInt8*>(channels[kShaderChannelVertex]);
    ASSERT_EQ(source.GetVertexCount(), real.GetVertexCount());
    ASSERT_EQ(source.GetVertexCount(), direct->GetVertexCount());
    const CrossThreadStreamBuffer& ring = client.GetLiveCommandStream();
    int moved = 0;
    for (UInt32 v = 0; v < real.GetVertexCount(); ++v)
    {
        Vector3f skinned;
        std::memcpy(&skinned, positions + v * strides[kShaderChannelVertex], sizeof(skinned));
        EXPECT_LT(Magnitude(skinned - direct->GetVertexBegin()[v]), 1e-4f) << "vertex " << v;
        if (Magnitude(skinned - source.GetVertexBegin()[v]) < 1e-3f)
            continue;
        ++moved;
        EXPECT_EQ(nullptr, memmem(ring.GetBuffer(), ring.GetBufferSize(), &skinned, sizeof(skinned)))
            << "skinned vertex " << v << " crossed the stream";
    }
    EXPECT_GT(moved, 0) << "the arms did not sway";
    DestroyObjectHighLevel(direct, true);
}

TEST(SampleGameThreadedSkinning, TheFigureIsSkinnedOnTheWorker)
{
    // Set here, so that the fresh process the body runs in sets it too before the engine starts.
    const ClientGfxDeviceCreator previous = SetClientGfxDeviceCreator(CreateThreadedNullDevice);
    RunOnSampleGameInAFreshProcess(&SampleGameThreadedSkinning_TheFigureIsSkinnedOnTheWorker_OnSampleGame);
    SetClientGfxDeviceCreator(previous);
}
