#pragma once
// BatchRenderer: a short queue of sub-meshes that one applied shader pass draws. A render loop adds
// what it draws; when the pass, the channel assignment or the renderer kind changes, the queue is
// flushed: one entry is drawn directly, several go to their kind's batcher in one call (which merges
// them into static or dynamic batches where it can).
//
// The device layer sits below the renderers, so the renderer layer installs at class initialisation
// how a renderer is drawn (SetBatchRendererDrawing) and which kinds have a batcher
// (SetBatchRendererBatcher). A kind without a batcher is drawn entry by entry.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class BaseRenderer;
class ChannelAssigns;

// One sub-mesh queued for batched drawing.
struct BatchInstance
{
    Matrix4x4f worldMatrix; // what to draw with; a static batch member's is its batch root's
    BaseRenderer* renderer; // not owned; alive until the queue is flushed
    int subsetIndex;        // the sub-mesh: the material slot already mapped by the renderer's subset indices
    int transformType;      // TransformType bits of worldMatrix
};

// Renderer kinds (the renderer's kind byte) that have batchers.
enum
{
    kBatchRendererKindNone = 0,
    kBatchRendererKindMesh = 1,
    kBatchRendererKindParticles = 7
};

typedef UInt8 (*BatchRendererGetKindFunc)(const BaseRenderer& renderer);
// Draws one sub-mesh of the renderer; the world matrix is already set.
typedef void (*BatchRendererDrawFunc)(BaseRenderer& renderer, int subsetIndex,
                                      const ChannelAssigns& channels);
// Draws count queued instances of one kind with the applied pass.
typedef void (*BatchRendererBatcherFunc)(const BatchInstance* instances, size_t count,
                                         const ChannelAssigns& channels);

void SetBatchRendererDrawing(BatchRendererGetKindFunc getKind, BatchRendererDrawFunc draw);
// Null removes the kind's batcher.
void SetBatchRendererBatcher(UInt8 kind, BatchRendererBatcherFunc batcher);
BatchRendererBatcherFunc GetBatchRendererBatcher(UInt8 kind);

class BatchRenderer
{
public:
    BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Flushes first when the queue holds entries of other channels (by address) or another kind. An
    // entry that cannot be batched (no batcher for its kind, or a pass that reads no position) is
    // drawn at once.
    void Add(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels,
             const Matrix4x4f& matrix, int transformType);
    // Draws the queue and empties it; the capacity stays.
    void Flush();

    size_t GetQueuedCount() const { return m_Instances.size(); }
    size_t GetCapacity() const { return m_Instances.capacity(); }

private:
    static void DrawOne(const BatchInstance& instance, const ChannelAssigns& channels);

    dynamic_array<BatchInstance> m_Instances;
    const ChannelAssigns* m_Channels; // of the queued entries; null while empty
    UInt8 m_RendererKind;             // of the queued entries; kBatchRendererKindNone while empty
};
