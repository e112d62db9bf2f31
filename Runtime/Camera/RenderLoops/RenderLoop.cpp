/*
 * Collects what a camera render needs before drawing: frame state copied from the camera, and one
 * record per drawable material slot in the opaque or transparent list. PrepareFrame has to run
 * before BuildRenderObjects, which reads the copied matrix, position and sort mode and appends to
 * the lists without emptying them. The temporary textures follow their own cycle:
 * AddTemporaryTexture fills a fixed array during the render and ReleaseTemporaryTextures empties
 * it afterwards.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/BaseClasses/KeptHandle.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRendering.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void ReleaseToTemporaryPool(RenderTexture* texture)
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (texture && pool)
        pool->ReleaseTemporary(texture);
}

// Material::GetShader through a kept handle.
Shader* MaterialShader(const Material& material, KeptHandle<Shader>& kept)
{
    Shader* shader = kept.Get(material.GetShaderPPtr());
    return shader ? shader : GetDefaultShader();
}
} // namespace

// The end of the queue range is exclusive, so the initial range from 0 to 2501 takes in queue
// 2500, the last opaque one.
RenderLoop::RenderLoop(Camera& camera)
    : m_Camera(camera), m_WorldToCamera(), m_TargetRect(), m_CameraPosition(0, 0, 0),
      m_SortOrthographic(false), m_HasReplacementShader(false), m_QueueStart(0),
      m_QueueEnd(kQueueTransparentFirst), m_ForwardLoop(new ForwardShaderRenderLoop()),
      m_VertexLitLoop(new VertexLitRenderLoop()), m_PrePassLoop(new PrePassRenderLoop()), m_TemporaryTextures(),
      m_TemporaryTextureCount(0)
{
}

RenderLoop::~RenderLoop()
{
    delete m_ForwardLoop;
    delete m_VertexLitLoop;
    delete m_PrePassLoop;
}

void RenderLoop::AddTemporaryTexture(RenderTexture* texture)
{
    // Slots 0 to 7 take eight textures; with the count at 8 the store below would write past the
    // array.
    if (m_TemporaryTextureCount >= kMaxTemporaryTextures)
    {
        ErrorString(
            "A camera render took more than 8 temporary render textures; the extra one is released now");
        ReleaseToTemporaryPool(texture);
        return;
    }
    m_TemporaryTextures[m_TemporaryTextureCount++] = texture;
}

void RenderLoop::ReleaseTemporaryTextures()
{
    for (int i = 0; i < m_TemporaryTextureCount; ++i)
    {
        ReleaseToTemporaryPool(m_TemporaryTextures[i]);
        m_TemporaryTextures[i] = nullptr;
    }
    m_TemporaryTextureCount = 0;
}

void RenderLoop::PrepareFrame(bool hasReplacementShader)
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetGameObject().GetComponent<Transform>().GetPosition();
    m_TargetRect = m_Camera.GetRenderRectangle();
    const int sortMode = m_Camera.GetTransparencySortMode();
    // Mode 1 forces sorting by distance and mode 2 by view depth; other modes follow the camera's
    // projection.
    m_SortOrthographic = sortMode == 1 ? false : sortMode == 2 ? true : m_Camera.GetOrthographic();
    m_HasReplacementShader = hasReplacementShader;
    m_Opaque.resize_uninitialized(0);
    m_Transparent.resize_uninitialized(0);
}

void RenderLoop::BuildRenderObjects(const VisibleNodes& nodes, Shader* replacement,
                                    const std::string& replacementTag)
{
    const int tagID = ReplacementTagID(replacementTag);
    // Most renderers share a few materials and those a few shaders: the last handle of each kind is kept
    // resolved while no object has left the table.
    KeptHandle<Material> keptMaterial;
    KeptHandle<Shader> keptShader;
    for (const VisibleNode& node : nodes)
    {
        if (!IsFinite(node.invScale))
            continue;
        const Vector3f& center = node.worldAABB.m_Center;
        const float viewZ = m_WorldToCamera.MultiplyPoint3(center).z;
        // Both forms grow towards the camera. By distance, a centre 3 units away gets -9 and one 5
        // units away -25; a sorting fudge of 7 turns the -9 into -16, as if the object stood 4
        // units away.
        float sortKey = m_SortOrthographic ? viewZ : -SqrMagnitude(center - m_CameraPosition);
        sortKey -= node.renderer->GetSortingFudge();

        BaseRenderer& renderer = *node.renderer;
        const int slotCount = renderer.GetMaterialCount();
        for (int i = 0; i < slotCount; ++i)
        {
            Material* material = keptMaterial.Get(renderer.GetMaterial(i));
            if (!material)
                material = GetDefaultMaterial();
            if (!material)
                continue;
            const int subShader = replacement ? FindReplacementSubShader(*material, *replacement, tagID) : -1;
            // Without a replacement -1 is the normal value and must pass; with one it means that
            // no subshader matched, and the slot is dropped.
            if (replacement && subShader == -1)
                continue;
            // The queue comes from the slot's own material even under a replacement shader, so
            // replacing shaders does not move an object between phases: 2500 goes to the opaque
            // list, 2501 to the transparent one.
            const int queue = material->GetRenderQueue();
            // The record points at the node in place, so the node list has to stay alive and
            // unmoved while the lists are in use.
            const RenderObjectData object = {material,
                                             SInt16(queue),
                                             UInt16(renderer.GetSubsetIndex(i)),
                                             SInt16(subShader),
                                             UInt16(i),
                                             UInt16(renderer.GetLightmapIndexRaw()),
                                             SInt32(renderer.GetStaticBatchIndex()),
                                             sortKey,
                                             -viewZ,
                                             &node,
                                             replacement ? replacement : MaterialShader(*material, keptShader)};
            (queue <= kQueueOpaqueLast ? m_Opaque : m_Transparent).push_back(object);
        }
    }
}
