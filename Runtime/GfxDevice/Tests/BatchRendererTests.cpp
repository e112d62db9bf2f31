// The batch renderer's queue: when it flushes, what one entry and several entries draw through, and
// which entries are drawn at once.
#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Stands in for a renderer: the batch renderer only hands the pointer back to the installed functions.
struct FakeBatchedRenderer
{
    UInt8 kind;
    const char* name;
};

std::vector<std::string> s_BatchEvents;

FakeBatchedRenderer& AsFake(const BaseRenderer& renderer)
{
    return *reinterpret_cast<FakeBatchedRenderer*>(const_cast<BaseRenderer*>(&renderer));
}
BaseRenderer& AsRenderer(FakeBatchedRenderer& fake)
{
    return *reinterpret_cast<BaseRenderer*>(&fake);
}

UInt8 FakeKind(const BaseRenderer& renderer)
{
    return AsFake(renderer).kind;
}
void FakeDraw(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns&)
{
    // The world matrix is set before a single draw: its translation x names the entry.
    const float x = GetGfxDevice().GetWorldMatrix()[12];
    s_BatchEvents.push_back(std::string("draw ") + AsFake(renderer).name + " " + std::to_string(subsetIndex) +
                            " at " + std::to_string(int(x)));
}
void FakeBatcher(const BatchInstance* instances, size_t count, const ChannelAssigns&)
{
    std::string line = "batch";
    for (size_t i = 0; i < count; ++i)
        line += std::string(" ") + AsFake(*instances[i].renderer).name + "@" +
                std::to_string(int(instances[i].worldMatrix.GetPosition().x));
    s_BatchEvents.push_back(line);
}

class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        SetBatchRendererDrawing(&FakeKind, &FakeDraw);
        m_SavedMeshBatcher = GetBatchRendererBatcher(kBatchRendererKindMesh);
        SetBatchRendererBatcher(kBatchRendererKindMesh, &FakeBatcher);
        m_Positioned.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_OtherPositioned.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_NoPosition.Bind(kShaderChannelColor, kVertexCompColor);
        s_BatchEvents.clear();
    }
    void TearDown() override
    {
        SetBatchRendererBatcher(kBatchRendererKindMesh, m_SavedMeshBatcher);
        SetBatchRendererDrawing(nullptr, nullptr);
        SetGfxDevice(nullptr);
    }

    void Add(BatchRenderer& batch, FakeBatchedRenderer& renderer, const ChannelAssigns& channels, float x)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, 0, 0));
        batch.Add(AsRenderer(renderer), 3, channels, matrix, 1);
    }

    RecordingGfxDevice m_Device;
    BatchRendererBatcherFunc m_SavedMeshBatcher = nullptr;
    ChannelAssigns m_Positioned, m_OtherPositioned, m_NoPosition;
    FakeBatchedRenderer m_MeshA = {kBatchRendererKindMesh, "A"};
    FakeBatchedRenderer m_MeshB = {kBatchRendererKindMesh, "B"};
    FakeBatchedRenderer m_Unbatched = {8, "U"}; // a kind without a batcher
};
} // namespace

TEST_F(BatchRendererTest, FlushesWhenChannelsOrKindChangeAndDrawsOneEntryDirectly)
{
    BatchRenderer batch;
    const size_t capacity = batch.GetCapacity();
    EXPECT_EQ(128u, capacity);

    Add(batch, m_MeshA, m_Positioned, 1);
    Add(batch, m_MeshB, m_Positioned, 2);
    Add(batch, m_MeshA, m_Positioned, 3);
    // Equal content at another address is another pass's channels: the queue is flushed first.
    Add(batch, m_MeshB, m_OtherPositioned, 4);
    // Another kind flushes too; a kind without a batcher draws at once.
    Add(batch, m_Unbatched, m_OtherPositioned, 5);
    Add(batch, m_MeshA, m_OtherPositioned, 6);
    // A pass that reads no position is not batched.
    Add(batch, m_MeshB, m_NoPosition, 7);
    Add(batch, m_MeshA, m_Positioned, 8);
    EXPECT_EQ(1u, batch.GetQueuedCount());
    batch.Flush();
    batch.Flush(); // an empty queue draws nothing

    const std::vector<std::string> expected = {"batch A@1 B@2 A@3", "draw B 3 at 4", "draw U 3 at 5",
                                               "draw A 3 at 6",     "draw B 3 at 7", "draw A 3 at 8"};
    EXPECT_EQ(expected, s_BatchEvents);
    EXPECT_EQ(0u, batch.GetQueuedCount());
    EXPECT_EQ(capacity, batch.GetCapacity());
}

TEST_F(BatchRendererTest, QueueGrowsPastItsReserveAndKeepsTheCapacity)
{
    BatchRenderer batch;
    for (int i = 0; i < 200; ++i)
        Add(batch, m_MeshA, m_Positioned, float(i));
    batch.Flush();
    ASSERT_EQ(1u, s_BatchEvents.size());
    EXPECT_EQ(0u, s_BatchEvents[0].find("batch A@0 A@1 "));
    EXPECT_NE(std::string::npos, s_BatchEvents[0].find(" A@199"));
    EXPECT_EQ(256u, batch.GetCapacity());
}
