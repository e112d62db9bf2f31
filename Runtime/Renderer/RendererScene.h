#pragma once
// RendererScene: the global list of renderers that can be seen, one node per renderer that is
// enabled, visible and active, addressed by the scene handle the renderer keeps. Renderers keep
// their node current lazily: a change only marks the node dirty (once) until the next refresh.
// Cameras ask it which nodes a view sees (frustum, layer distance, level of detail); it tells
// renderers when they become visible or invisible.
//
// Nodes, bounds and visibility bytes are three parallel arrays of plain records, so the frustum test
// runs over contiguous bounds. Removing a node moves the last one into its slot (constant time).
//
// Visibility byte of a node, per frame: 0 unseen -> a cull sets 1 -> became-visible sent sets 5; a
// node seen last frame holds 2 -> a cull sets 3. At the end of the frame 1, 3 and 5 become 2, and 0
// and 2 become 0 (2 first sends became-invisible).

#include "Platform/OcclusionKit/OcclusionQuery.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
struct CullingParameters;
class IntermediateRenderer;
namespace Zelta
{
class Component;
} // namespace Zelta
using Zelta::Component;

// What the scene asks of an animation component culled by its bounds. The animation side registers
// these once, so the scene does not depend on it.
struct BoundsCulledAnimationCallbacks
{
    void (*getWorldCullingBounds)(Component& animation, AABB& out);
    void (*setVisible)(Component& animation, bool visible);
};
void SetBoundsCulledAnimationCallbacks(const BoundsCulledAnimationCallbacks& callbacks);

// What culling reads of one renderer, besides its bounds (kept in a parallel array).
struct SceneNode
{
    BaseRenderer* renderer;   // null only for an empty static slot
    UInt32 layer;             // the game object's layer, 0..31
    SInt32 staticIndex;       // the occlusion database's object index; -1 for a dynamic node
    SInt32 lodGroupIndex;     // index of the renderer's level-of-detail group; 0 when none
    UInt32 lodMask;           // levels the renderer is drawn in; 0 = always
    UInt8 onWillRenderObject; // the game object handles "OnWillRenderObject"
    UInt8 intermediate;       // a one-frame renderer's record: no script messages for it
    UInt8 isStatic;           // the game object is marked static
    UInt8 dirty;              // bounds stale, listed in the dirty list; cleared when refreshed
    UInt8 removed;            // removal requested while culling ran; skipped until applied
};

// One-frame renderers queued on a camera or on the scene (Runtime/Renderer/IntermediateRenderer.h).
typedef dynamic_array<IntermediateRenderer*> IntermediateRenderers;
// Deletes every renderer from index first to the end and shortens the list to first.
void DeleteRenderersFrom(IntermediateRenderers& renderers, size_t first);

enum SceneVisibilityBits
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleSent = 4,
};

// Called for every node a cull keeps; returns true to accept it. Runs on the culling thread, before
// CullRenderers returns; the node stays where it is (and flagged when removed) until the cull ends.
typedef bool (*SceneNodeCallback)(void* userData, const SceneNode& node, const AABB& bounds);

// The occlusion runtime's view of the precomputed data, as far as the scene uses it.
class OcclusionDatabase
{
public:
    virtual ~OcclusionDatabase() = default;
    virtual int GetObjectCount() const = 0;
    virtual int GetPortalCount() const = 0;
    // Index into the scene settings' static renderer array of database object i.
    virtual int GetObjectUserIndex(int objectIndex) const = 0;
    // Index, counted after the static renderers, into the scene settings' portal array.
    virtual int GetPortalUserIndex(int portalIndex) const = 0;
    // Resolves the scene settings' entry without loading: the renderer's scene handle, or -1 when the
    // entry is no loaded renderer in the scene.
    virtual int ResolveObjectSceneHandle(int userIndex) const = 0;
    // The portal's open state when the entry is a loaded occlusion portal (told its index), else false
    // with nothing done.
    virtual bool ResolvePortal(int userIndex, int portalIndex, bool& outOpen) const = 0;
    // The occlusion runtime's data that cameras query; null when only the static order is known.
    virtual const OcclusionData* GetRuntimeData() const { return nullptr; }
};

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();

    // ---- nodes ------------------------------------------------------------------------------------
    // A new node with the renderer's world bounds and layer, its handle returned; -1 while culling
    // runs (the renderer then stays out of the scene).
    int AddRenderer(BaseRenderer* renderer);
    // Removes the node; the last node moves into its slot and its renderer is told the new handle.
    // While culling runs the removal is queued. "Invalid SceneHandle" and null for a bad handle;
    // else the node's renderer.
    BaseRenderer* RemoveRenderer(int handle);
    // Flags the node and lists it in the dirty list, once.
    void SetDirty(int handle);

    int GetNodeCount() const { return int(m_Nodes.size()); }
    SceneNode& GetNode(int handle) { return m_Nodes[handle]; }
    AABB& GetBounds(int handle) { return m_Bounds[handle]; }
    UInt8 GetVisibility(int handle) const { return m_Visibility[handle]; }
    const dynamic_array<int>& GetDirtyList() const { return m_DirtyList; }
    void ClearDirtyList() { m_DirtyList.clear(); }

    // ---- animations culled by bounds ---------------------------------------------------------------
    // Joining twice keeps one entry; leaving an animation that is not listed does nothing.
    void AddBoundsCulledAnimation(Component& animation);
    void RemoveBoundsCulledAnimation(Component& animation);
    bool IsBoundsCulledAnimationListed(const Component& animation) const;

    // ---- culling ----------------------------------------------------------------------------------
    // First marks visible the listed animations the view sees (so they catch up before the renderers
    // they move are culled), then calls back for every node the view sees, then sends became-visible
    // to the nodes seen first this frame. The parameters' level masks are set for the duration of the
    // call. The scene's one-frame renderers are culled after the nodes, then the camera's when given;
    // they have no visibility marks.
    void CullRenderers(CullingParameters& parameters, SceneNodeCallback callback, void* userData,
                       const IntermediateRenderers* cameraIntermediateRenderers = nullptr);
    // Culling brackets its script messages with these; AddRenderer refuses and removals wait meanwhile.
    void SetCullingInProgress(bool inProgress);
    bool IsCullingInProgress() const { return m_CullingCounter != 0; }
    // Applies the removals queued during culling, highest handle first; nothing while culling runs.
    void ApplyPendingRemovals();
    // Rebuilds the static part when new scene settings asked for it; run before the frame's cameras.
    void ApplyPendingChanges();
    // Once per frame after rendering: became-invisible to the nodes seen last frame and not this one,
    // then the frame's marks shift to "last frame"; the listed animations no camera saw turn invisible
    // and their marks clear.
    void EndFrameVisibility();
    // Forgets every visibility mark (after EndFrameVisibility, when a level's objects go away).
    void ClearVisibility();

    // ---- one-frame renderers -------------------------------------------------------------------------
    // Drawn by every camera of this frame; deleted at its end (ClearIntermediateRenderers).
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers();

    // ---- occlusion data ---------------------------------------------------------------------------
    // The database of the current scene settings (not owned; null for none) and its query mode.
    void SetOcclusionDatabase(const OcclusionDatabase* database, UInt32 queryMode);
    // Drops the static part and asks for a rebuild before the next frame's cameras.
    void InvalidateOcclusionData();
    // Static nodes take indices 0.. in database order, empty slots for entries that are not in the
    // scene; the portals' open bits are read.
    void RebuildStaticNodes();
    // Forgets the database's static order: every node turns dynamic, empty slots go.
    void ClearOcclusionData();
    // "Invalid portal index" for a portal the database does not have.
    void SetPortalOpen(int portalIndex, bool open);
    bool IsPortalOpen(int portalIndex) const;
    int GetStaticNodeCount() const
    {
        return m_ActiveDatabase != nullptr ? m_ActiveDatabase->GetObjectCount() : 0;
    }
    // Whether cameras that use occlusion culling run a query over the database's data.
    bool HasOcclusionQuery() const { return m_OcclusionQuery != nullptr; }
    // The scene drops the database when it is the one in use (its owner is going away).
    void ReleaseOcclusionDatabase(const OcclusionDatabase* database);

private:
    struct BoundsCulledAnimation
    {
        Component* animation; // null once it left while the list was being walked
        bool seen;            // some camera saw it this frame
    };

    void CullAnimations(const CullingParameters& parameters);
    void EndFrameAnimationVisibility();
    void CompactAnimationList();
    void UpdateDirtyBounds();
    void CullNodes(const CullingParameters& parameters, SceneNodeCallback callback, void* userData);
    // Frustum culling, or the occlusion query's static objects and the dynamic nodes its buffer passes;
    // the kept node indices go to m_CullScratch, their count is returned.
    int CullNodesByView(const CullingParameters& parameters);
    int CullNodesByOcclusion(const CullingParameters& parameters);
    void CreateOcclusionQueryForData(const OcclusionData* data);
    void CullIntermediateRenderers(const IntermediateRenderers& renderers,
                                   const CullingParameters& parameters, SceneNodeCallback callback,
                                   void* userData);
    void SendBecameVisible();
    void SwapNodes(int a, int b);
    void TellRendererItsHandle(int handle);

    IntermediateRenderers m_IntermediateRenderers; // owned; for every camera of this frame
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;         // world bounds, parallel to m_Nodes
    dynamic_array<UInt8> m_Visibility;    // SceneVisibilityBits, parallel to m_Nodes
    dynamic_array<int> m_DirtyList;       // handles whose node is flagged dirty
    dynamic_array<int> m_PendingRemovals; // handles removed while culling ran
    dynamic_array<int> m_CullScratch; // kept node indices of one cull; reused so warm culls allocate nothing
    dynamic_array<SInt32> m_OcclusionList; // the static objects a query lists; read before any callback runs
    dynamic_array<BoundsCulledAnimation> m_Animations;
    int m_AnimationWalkDepth;            // walks of m_Animations in progress: leaving only clears the entry
    dynamic_array<UInt32> m_PortalState; // one open bit per database portal, whole words
    PortalStateBits m_PortalStateBits;   // the query's view of m_PortalState
    void* m_OcclusionQueryBlock;         // owned; holds m_OcclusionQuery
    OcclusionQuery* m_OcclusionQuery;    // over the active database's data; null without one
    const OcclusionDatabase* m_Database; // the current scene settings' data; not owned
    const OcclusionDatabase* m_ActiveDatabase; // the data the static part was built from; null = none
    UInt32 m_QueryMode;
    int m_CullingCounter; // culling passes and script-message brackets in progress
    bool m_NeedsRebuild;  // the static part must be rebuilt before the next frame's cameras
};

// The global scene, created on first use.
RendererScene& GetRendererScene();
bool RendererSceneExists();
void CreateRendererScene();
void DestroyRendererScene();
