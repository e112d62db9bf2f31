/*
 * Holds the state renderers share and computes world bounds lazily: a derived class fills the
 * cached transform info, and two dirty flags decide when.
 */
#include "Runtime/Renderer/BaseRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(UInt8 rendererType)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_RendererType(rendererType), m_LightmapIndex(255),
      m_CastShadows(true), m_ReceiveShadows(true), m_IsVisibleInScene(false), m_TransformDirty(true),
      m_BoundsDirty(true), m_CustomProperties(nullptr)
{
    // Placeholders only: both dirty flags start set, so the first refresh replaces them, but
    // GetTransformInfo does not refresh.
    m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    m_TransformInfo.worldAABB = AABB::zero;
    m_TransformInfo.localAABB = AABB::zero;
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
}

BaseRenderer::~BaseRenderer()
{
    ENGINE_DELETE(m_CustomProperties, kMemRenderer);
}

void BaseRenderer::RefreshTransformInfo()
{
    if (!m_TransformDirty && !m_BoundsDirty)
        return;
    UpdateTransformInfo();
    // Cleared only after the update, which reads the flags to see what to recompute.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

const AABB& BaseRenderer::GetWorldAABB()
{
    RefreshTransformInfo();
    return m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = 255;
        return;
    }
    // 255 passes this check and reads back as -1, without an error; 256 logs one.
    if (index < 0 || index > 255)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = 255;
        return;
    }
    m_LightmapIndex = UInt8(index);
}
