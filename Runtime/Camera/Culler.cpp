/*
 * Fills a camera's list of visible nodes in three steps: the scene reports renderers through a
 * callback, those that asked for it get a message, and the survivors' transforms are copied in.
 * The order matters because message handlers may move, disable or destroy renderers. m_NodeRecords
 * runs parallel to the nodes appended by the current cull, so a removed one is recognised without
 * touching its renderer. A registry of live cullers and a count of renders and culls in progress
 * serve the flush.
 */
#include "Runtime/Camera/Culler.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Renderer/LODGroupManager.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// A count rather than a flag, because scopes nest: a cull that ends inside a render's scope must
// leave it above zero.
int s_RenderingCounter = 0;

// Every live culler, for the flush.
dynamic_array<Culler*>& AllCullers()
{
    // Built on first use, so it exists before the first culler registers, whatever the order of
    // static initialisation.
    static dynamic_array<Culler*> s_Cullers(kMemRenderer);
    return s_Cullers;
}

const char kFlushWhileRenderingError[] = "Flushing Culler but we havent completed rendering. Are you setting "
                                         "material.shader inside of a Render call?";
} // namespace

const char kRecursiveCullingError[] = "Recursive culling with the same camera is not possible";

int GetRenderingCounter()
{
    return s_RenderingCounter;
}

RenderingCounterScope::RenderingCounterScope()
{
    ++s_RenderingCounter;
}

RenderingCounterScope::~RenderingCounterScope()
{
    --s_RenderingCounter;
}

Culler::Culler()
    : m_VisibleNodes(nullptr), m_WillRenderObjects(kMemRenderer), m_NodeRecords(kMemRenderer),
      m_LODGroups(nullptr), m_IsCulling(false)
{
    AllCullers().push_back(this);
}

Culler::~Culler()
{
    // This writes to the list of the last cull, so that list must outlive the culler.
    ClearVisibleNodes();
    dynamic_array<Culler*>& cullers = AllCullers();
    cullers.erase(std::find(cullers.begin(), cullers.end(), this));
}

void Culler::Cull(CullingParameters& parameters, const IntermediateRenderers* intermediateRenderers,
                  VisibleNodes& visibleNodes)
{
    RenderingCounterScope rendering;
    // A nested call returns before touching the flag or the lists, which still belong to the outer
    // cull.
    if (m_IsCulling)
    {
        ErrorString(kRecursiveCullingError);
        return;
    }
    m_IsCulling = true;
    m_VisibleNodes = &visibleNodes;
    m_WillRenderObjects.clear();
    m_NodeRecords.clear();
    // The list may already hold nodes. Only those from this index on belong to this cull, and node
    // i pairs with record i - first.
    const size_t first = visibleNodes.size();

    // The node records stay put until the cull ends: while it runs, the scene refuses additions and
    // only flags removals.
    m_LODGroups = &GetLODGroupManager();
    if (parameters.cullingMask != 0)
        GetRendererScene().CullRenderers(parameters, &Culler::AddVisibleNode, this, intermediateRenderers);
    SendWillRenderObject();
    RefreshVisibleNodes(first);
    m_IsCulling = false;
}

bool Culler::AddVisibleNode(void* userData, const SceneNode& node, const AABB&)
{
    Culler& culler = *static_cast<Culler*>(userData);
    // Intermediate nodes stay off the message list, whose entries are later cast to Renderer.
    if (node.onWillRenderObject && !node.intermediate)
        culler.m_WillRenderObjects.push_back(&node);
    // The transform part is filled in once the cull is over (RefreshVisibleNodes).
    VisibleNodes& nodes = *culler.m_VisibleNodes;
    nodes.resize_uninitialized(nodes.size() + 1);
    VisibleNode& visible = nodes.back();
    visible.renderer = node.renderer;
    visible.lodFade = culler.m_LODGroups->GetLODFade(node.lodGroupIndex, node.lodMask);
    culler.m_NodeRecords.push_back(&node);
    return true;
}

void Culler::SendWillRenderObject()
{
    RendererScene& scene = GetRendererScene();
    // The flag must stay up for the whole loop, since a handler may remove renderers whose nodes
    // are still to be visited.
    scene.SetCullingInProgress(true);
    for (const SceneNode* node : m_WillRenderObjects)
        if (!node->removed) // an earlier handler may have disabled or destroyed it
            static_cast<Renderer*>(node->renderer)->SendMessage(kOnWillRenderObject);
    scene.SetCullingInProgress(false);
}

void Culler::RefreshVisibleNodes(size_t first)
{
    VisibleNodes& nodes = *m_VisibleNodes;
    size_t kept = first;
    for (size_t i = first; i < nodes.size(); ++i)
    {
        // Survivors close the gaps in place: with first 2 and five nodes, removing node 3 moves
        // node 4 into slot 3 and leaves a size of 4. The test comes before any use of the
        // renderer, which may be gone.
        if (m_NodeRecords[i - first]->removed)
            continue;
        VisibleNode& node = nodes[kept++];
        node.renderer = nodes[i].renderer;
        node.lodFade = nodes[i].lodFade;
        node.renderer->RefreshTransformInfo();
        // Only the TransformInfo base is assigned, which leaves the renderer and LOD fade set
        // above intact.
        static_cast<TransformInfo&>(node) = node.renderer->GetTransformInfo();
    }
    nodes.resize_uninitialized(kept);
    m_NodeRecords.clear();
    m_WillRenderObjects.clear();
}

void Culler::ClearVisibleNodes()
{
    if (m_VisibleNodes == nullptr)
        return;
    // The error is only a report; the list is emptied either way.
    if (s_RenderingCounter != 0 && !m_VisibleNodes->empty())
        ErrorString(kFlushWhileRenderingError);
    m_VisibleNodes->clear();
}

void FlushAllCullers()
{
    if (s_RenderingCounter != 0)
        ErrorString(kFlushWhileRenderingError);
    for (Culler* culler : AllCullers())
        culler->ClearVisibleNodes();
    RendererScene& scene = GetRendererScene();
    scene.EndFrameVisibility();
    scene.ClearVisibility();
}
