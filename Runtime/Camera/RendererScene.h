#pragma once
// RendererScene: the global list of renderers that can be seen, one node per renderer that is
// enabled, visible and active, addressed by the scene handle the renderer keeps. Renderers keep
// their node current lazily: a change only marks the node dirty (once) until the next refresh.
// Culling itself is the camera side's; this holds the nodes and their bookkeeping.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;

// What culling reads of one renderer, besides its bounds (kept in a parallel array).
struct SceneNode
{
    BaseRenderer* renderer;   // never null for a node in use
    UInt32 layer;             // the game object's layer, 0..31
    SInt32 lodGroupIndex;     // index of the renderer's level-of-detail group; 0 when none
    UInt32 lodMask;           // levels the renderer is drawn in; 0 = always
    UInt8 onWillRenderObject; // the game object handles "OnWillRenderObject"
    UInt8 dirty;              // listed in the dirty list; cleared when the renderer refreshes the node
    UInt8 removed;            // removal requested while culling ran; skipped until applied
};

class RendererScene
{
public:
    RendererScene();

    // A new node with the renderer's world bounds and layer, its handle returned; -1 while culling
    // runs (the renderer then stays out of the scene).
    int AddRenderer(BaseRenderer* renderer);
    // Removes the node; the last node moves into its slot and its renderer is told the new handle.
    // While culling runs the removal is queued. "Invalid SceneHandle" and null for a bad handle;
    // else the node's renderer.
    BaseRenderer* RemoveRenderer(int handle);
    // Flags the node and lists it in the dirty list, once.
    void SetDirty(int handle);

    // Culling brackets itself with these; AddRenderer refuses and removals wait meanwhile.
    void SetCullingInProgress(bool inProgress);
    bool IsCullingInProgress() const { return m_CullingCounter != 0; }
    // Applies the removals queued during culling, highest handle first.
    void ApplyPendingRemovals();

    int GetNodeCount() const { return int(m_Nodes.size()); }
    SceneNode& GetNode(int handle) { return m_Nodes[handle]; }
    AABB& GetBounds(int handle) { return m_Bounds[handle]; }
    const dynamic_array<int>& GetDirtyList() const { return m_DirtyList; }
    void ClearDirtyList() { m_DirtyList.clear(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;         // world bounds, parallel to m_Nodes
    dynamic_array<int> m_DirtyList;       // handles whose node is flagged dirty
    dynamic_array<int> m_PendingRemovals; // handles removed while culling ran
    int m_CullingCounter;                 // culling passes in progress
};

// The global scene, created on first use.
RendererScene& GetRendererScene();
void CreateRendererScene();
void DestroyRendererScene();
