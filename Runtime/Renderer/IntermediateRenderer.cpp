/*
 * Builds short-lived renderers whose placement, bounds and scene node are complete once the
 * constructor returns, and manages their memory. Allocation and release go through one shared
 * pool, with a mutex held around each pool call. The startup pair creates the pool and its mutex
 * before use and destroys them at cleanup. Lists of these renderers are emptied from a given index
 * by DeleteRenderersFrom, which hands each block back through operator delete.
 */
#include "Runtime/Renderer/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/StartupOrder.h"

#include <type_traits>

namespace
{
const float kIntermediateScaleEpsilon = 1e-05f;
const int kIntermediateRendererPoolBubbleSize = 65536;

MemoryPool* s_IntermediateRendererPool = nullptr;
// The pool itself does not lock: renderers may be made and deleted on any thread.
Mutex* s_IntermediateRendererPoolMutex = nullptr;

// Both pointers are null until this has run, and operator new and operator delete dereference them
// without a test, so no renderer may be made earlier.
void InitializeIntermediateRendererPool()
{
    s_IntermediateRendererPool = ENGINE_NEW(MemoryPool, kMemPoolAlloc)(
        true, "IntermediateRenderer", int(kIntermediateRendererPoolBlockSize),
        kIntermediateRendererPoolBubbleSize, kMemPoolAlloc);
    s_IntermediateRendererPoolMutex = ENGINE_NEW(Mutex, kMemPoolAlloc)();
}

void CleanupIntermediateRendererPool()
{
    ENGINE_DELETE(s_IntermediateRendererPool, kMemPoolAlloc);
    ENGINE_DELETE(s_IntermediateRendererPoolMutex, kMemPoolAlloc);
}
} // namespace

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairIntermediateRendererPool,
                                        InitializeIntermediateRendererPool, CleanupIntermediateRendererPool);

void* IntermediateRenderer::operator new(size_t size) noexcept
{
    Mutex::AutoLock lock(*s_IntermediateRendererPoolMutex);
    return s_IntermediateRendererPool->Allocate(size);
}

// The lists delete derived renderers through this type, which is sound only with a virtual destructor.
static_assert(std::has_virtual_destructor_v<IntermediateRenderer>);

void IntermediateRenderer::operator delete(void* block)
{
    Mutex::AutoLock lock(*s_IntermediateRendererPoolMutex);
    s_IntermediateRendererPool->Deallocate(block);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds,
                                           PPtr<Material> material, int layer, bool castShadows,
                                           bool receiveShadows)
    : BaseRenderer(kIntermediateRendererType)
{
    m_Material = material;
    // GetLayerMask shifts 1u by this value, so it has to stay within 0..31; a layer of 40, for
    // example, is stored as 0.
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;

    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    // Starts at 1 so that the inverse scale is 1 unless ComputeTransformType writes another scale.
    float scale = 1.0f;
    info.transformType = ComputeTransformType(matrix, scale, kIntermediateScaleEpsilon);
    info.invScale = 1.0f / scale;
    info.localAABB = localBounds;
    TransformAABBByMatrix(localBounds, matrix, info.worldAABB);
    m_SceneNode = SceneNode();
    m_SceneNode.renderer = this;
    m_SceneNode.layer = UInt32(m_Layer);
    m_SceneNode.staticIndex = -1;
    m_SceneNode.intermediate = 1;
    BecameVisible();
    // The transform and both bounds were filled in above and UpdateTransformInfo does nothing
    // here, so neither may stay marked as waiting for an update.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    // The copy is made before the old block is deleted, so the call also works when the argument
    // is the block this renderer already holds.
    MaterialPropertyBlock* copy = ENGINE_NEW(MaterialPropertyBlock, kMemRenderer)(block);
    ENGINE_DELETE(m_CustomProperties, kMemRenderer);
    m_CustomProperties = copy;
}

void DeleteRenderersFrom(IntermediateRenderers& renderers, size_t first)
{
    for (size_t i = first; i < renderers.size(); ++i)
        delete renderers[i];
    // Without this test a first beyond the end would grow the list with uninitialized pointers.
    // With five renderers and first 3, entries 3 and 4 are deleted and the size becomes 3; with
    // first 7 nothing happens.
    if (first < renderers.size())
        renderers.resize_uninitialized(first);
}
