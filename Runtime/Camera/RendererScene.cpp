/*
 * Keeps renderers in two parallel arrays, without holes, whose index is the scene handle. Removing
 * a node can therefore renumber another one, so nothing may move while the culling counter is
 * above zero: additions are refused and removals are only flagged, until ApplyPendingRemovals
 * carries them out.
 */
#include "Runtime/Camera/RendererScene.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
RendererScene* s_RendererScene = nullptr;
}

RendererScene::RendererScene()
    : m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_DirtyList(kMemRenderer),
      m_PendingRemovals(kMemRenderer), m_CullingCounter(0)
{
}

int RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_CullingCounter != 0)
        return -1;
    SceneNode node = {};
    node.renderer = renderer;
    node.layer = UInt32(renderer->GetLayer());
    m_Bounds.push_back(renderer->GetWorldAABB());
    m_Nodes.push_back(node);
    return int(m_Nodes.size()) - 1;
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= int(m_Nodes.size()))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* removed = m_Nodes[handle].renderer;
    if (m_CullingCounter != 0)
    {
        // The node stays in its slot, so handles and indices that culling already holds remain
        // valid.
        m_PendingRemovals.push_back(handle);
        m_Nodes[handle].removed = 1;
        return removed;
    }

    const int last = int(m_Nodes.size()) - 1;
    // With five nodes, removing handle 1 moves node 4 into slot 1, while removing handle 4 only
    // shortens the arrays.
    if (handle != last)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        // The moved node's old handle may sit in the dirty list; listing the new one keeps it refreshed.
        if (m_Nodes[handle].dirty)
            m_DirtyList.push_back(handle);
        // Only scene renderers (Renderer) are ever added, so the cast is sound.
        static_cast<Renderer*>(m_Nodes[handle].renderer)->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    return removed;
}

void RendererScene::SetDirty(int handle)
{
    SceneNode& node = m_Nodes[handle];
    if (node.dirty)
        return;
    node.dirty = 1;
    m_DirtyList.push_back(handle);
}

void RendererScene::SetCullingInProgress(bool inProgress)
{
    // Counting lets passes nest; each true needs its matching false, or removals would stay
    // queued.
    m_CullingCounter += inProgress ? 1 : -1;
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    // Call this once culling has ended, since RemoveRenderer would otherwise just queue the
    // handles again.
    dynamic_array<int> pending(kMemRenderer);
    pending.swap(m_PendingRemovals);
    // With five nodes and handles 1 and 4 pending, taking 1 first would move node 4 into slot 1
    // and leave handle 4 out of range. From the top down, a node that moves is not one still
    // waiting.
    std::sort(pending.begin(), pending.end());
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}

RendererScene& GetRendererScene()
{
    if (s_RendererScene == nullptr)
        CreateRendererScene();
    return *s_RendererScene;
}

void CreateRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = ENGINE_NEW(RendererScene, kMemRenderer)();
}

void DestroyRendererScene()
{
    ENGINE_DELETE(s_RendererScene, kMemRenderer);
}
