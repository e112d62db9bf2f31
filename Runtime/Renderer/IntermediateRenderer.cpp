#include "Runtime/Renderer/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/StartupOrder.h"

namespace
{
const float kIntermediateScaleEpsilon = 1e-05f;
const int kIntermediateRendererPoolBubbleSize = 65536;

MemoryPool* s_IntermediateRendererPool = nullptr;
// The pool itself does not lock: renderers may be made and deleted on any thread.
Mutex* s_IntermediateRendererPoolMutex = nullptr;

void InitializeIntermediateRendererPool()
{
    s_IntermediateRendererPool =
        ENGINE_NEW(MemoryPool, kMemPoolAlloc)(true, "IntermediateRenderer", int(sizeof(IntermediateRenderer)),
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

void IntermediateRenderer::operator delete(void* block)
{
    Mutex::AutoLock lock(*s_IntermediateRendererPoolMutex);
    s_IntermediateRendererPool->Deallocate(block);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material,
                                           int layer, bool castShadows, bool receiveShadows, int subMeshIndex)
    : BaseRenderer(kIntermediateRendererType)
{
    Initialize(matrix, mesh != nullptr ? mesh->GetBounds() : AABB::zero, mesh, material, layer, castShadows,
               receiveShadows, subMeshIndex);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, Mesh* mesh,
                                           PPtr<Material> material, int layer, bool castShadows,
                                           bool receiveShadows, int subMeshIndex)
    : BaseRenderer(kIntermediateRendererType)
{
    Initialize(matrix, localBounds, mesh, material, layer, castShadows, receiveShadows, subMeshIndex);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, Mesh* mesh,
                                      PPtr<Material> material, int layer, bool castShadows,
                                      bool receiveShadows, int subMeshIndex)
{
    m_MeshInstanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    m_Material = material;
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    if (mesh != nullptr && (subMeshIndex < 0 || subMeshIndex >= int(mesh->GetSubMeshCount())))
        subMeshIndex = 0;
    m_SubMeshIndex = subMeshIndex;

    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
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
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    MaterialPropertyBlock* copy = ENGINE_NEW(MaterialPropertyBlock, kMemRenderer)(block);
    ENGINE_DELETE(m_CustomProperties, kMemRenderer);
    m_CustomProperties = copy;
}

Mesh* IntermediateRenderer::GetMesh() const
{
    Object* object = Object::IDToPointer(m_MeshInstanceID);
    return object != nullptr && object->IsDerivedFrom<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

void IntermediateRenderer::Render(int /*subMesh*/, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawMeshRaw(channels, *mesh, m_SubMeshIndex);
}

void DeleteRenderersFrom(IntermediateRenderers& renderers, size_t first)
{
    for (size_t i = first; i < renderers.size(); ++i)
        delete renderers[i];
    if (first < renderers.size())
        renderers.resize_uninitialized(first);
}
