#pragma once
// Culler: one per camera. A cull asks the renderer scene for every renderer the view sees, collects one
// visible node per renderer, sends "OnWillRenderObject" to the renderers that want it, and then copies
// every node's placement from its renderer, so a renderer moved by that message draws where it went.
//
// A renderer disabled or destroyed by a script message during the cull ("OnBecameVisible",
// "OnWillRenderObject") has its scene node flagged removed; the culler drops such nodes before it
// touches their renderers.

#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/dynamic_array.h"


// Logged when a camera is culled again from inside its own cull; the outer cull goes on.
extern const char kRecursiveCullingError[];

class LODGroupManager;

class Culler
{
public:
    Culler();
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // Appends the renderers the parameters' view sees (with the camera's one-frame renderers, when
    // given) to visibleNodes, which stays this culler's list until the next cull. A cull from inside
    // this culler's cull is refused with an error.
    void Cull(CullingParameters& parameters, const IntermediateRenderers* intermediateRenderers,
              VisibleNodes& visibleNodes);
    // Empties the list of the last cull; an error when a render or cull is in progress.
    void ClearVisibleNodes();
    bool IsCulling() const { return m_IsCulling; }

private:
    static bool AddVisibleNode(void* culler, const SceneNode& node, const AABB& bounds);
    void SendWillRenderObject();
    void RefreshVisibleNodes(size_t first);

    VisibleNodes* m_VisibleNodes;                        // the camera's list; not owned; null before any cull
    dynamic_array<const SceneNode*> m_WillRenderObjects; // nodes that asked for "OnWillRenderObject"
    dynamic_array<const SceneNode*> m_NodeRecords;       // scene node of each node appended by this cull
    const LODGroupManager* m_LODGroups; // looked up once per cull, not once per visible node
    bool m_IsCulling;
};

// Camera renders and culls in progress, counted only for the flush error. Renders and culls bracket
// themselves with a scope.
int GetRenderingCounter();
class RenderingCounterScope
{
public:
    RenderingCounterScope();
    ~RenderingCounterScope();
    RenderingCounterScope(const RenderingCounterScope&) = delete;
    RenderingCounterScope& operator=(const RenderingCounterScope&) = delete;
};

// Empties every culler's list and ends the scene's frame visibility, forgetting every mark: run before
// a level's objects go away, since visible nodes do not own their renderers.
void FlushAllCullers();
