#include "Runtime/Renderer/RendererScene.h"

// Index
//   - Nodes            AddRenderer, RemoveRenderer, SetDirty, pending removals
//   - Animations       the list of animations culled by bounds, their culling and end of frame
//   - Culling          CullRenderers, CullNodes, layer distance, became-visible, end of frame
//   - Occlusion data   static rebuild, permutation, portals
//   - Global scene

#include "Platform/OcclusionKit/OcclusionQueryFlow.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Renderer/BaseRenderer.h"
#include "Runtime/Renderer/CullResults.h"
#include "Runtime/Renderer/IntermediateRenderer.h"
#include "Runtime/Renderer/LODGroupManager.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
RendererScene* s_RendererScene = nullptr;
BoundsCulledAnimationCallbacks s_AnimationCallbacks = {nullptr, nullptr};

// Planar: the far plane moved out to the layer's distance term; culled when the box lies wholly
// behind it. Spherical: culled when the box centre is farther than the layer's distance (0 = never).
// passedFarPlane: the box already passed the frustum's own far plane, so a layer whose distance is
// that plane's (every layer without a distance of its own) needs no second test.
bool IsCulledByLayerDistance(UInt32 layer, const AABB& bounds, const CullingParameters& parameters,
                             bool passedFarPlane)
{
    const float distance = parameters.layerFarCullDistances[layer];
    if (parameters.layerCull == kLayerCullPlanar)
    {
        if (passedFarPlane && distance == parameters.cullingPlanes[kPlaneFrustumFar].distance)
            return false;
        Plane farPlane = parameters.cullingPlanes[kPlaneFrustumFar];
        farPlane.distance = distance;
        return !IntersectAABBPlaneBounds(bounds, &farPlane, 1);
    }
    if (parameters.layerCull == kLayerCullSpherical)
    {
        if (distance == 0.0f)
            return false;
        return SqrMagnitude(bounds.GetCenter() - parameters.position) > distance * distance;
    }
    return false;
}

// The layers whose distance test can cull anything, worked out once per cull: the rest (a planar
// distance equal to the far plane the node already passed, a spherical distance of 0) never cull.
UInt32 LayersCulledByDistance(const CullingParameters& parameters, bool passedFarPlane)
{
    UInt32 layers = 0;
    for (int layer = 0; layer < kNumLayers; ++layer)
    {
        const float distance = parameters.layerFarCullDistances[layer];
        const bool mayCull =
            parameters.layerCull == kLayerCullPlanar
                ? !(passedFarPlane && distance == parameters.cullingPlanes[kPlaneFrustumFar].distance)
                : parameters.layerCull == kLayerCullSpherical && distance != 0.0f;
        if (mayCull)
            layers |= 1u << layer;
    }
    return layers;
}

// The first index from `from` on whose visibility byte is `value`, else the array's size. Few nodes
// change state in a frame: memchr finds them faster than a test of every byte.
size_t FindVisibility(const dynamic_array<UInt8>& visibility, UInt8 value, size_t from)
{
    if (from >= visibility.size())
        return visibility.size();
    const void* found = std::memchr(visibility.data() + from, value, visibility.size() - from);
    return found != nullptr ? size_t(static_cast<const UInt8*>(found) - visibility.data())
                            : visibility.size();
}
} // namespace

RendererScene::RendererScene()
    : m_IntermediateRenderers(kMemRenderer), m_Nodes(kMemRenderer), m_Bounds(kMemRenderer),
      m_Visibility(kMemRenderer), m_DirtyList(kMemRenderer), m_PendingRemovals(kMemRenderer),
      m_CullScratch(kMemRenderer), m_OcclusionList(kMemRenderer), m_Animations(kMemRenderer),
      m_AnimationWalkDepth(0), m_PortalState(kMemRenderer), m_PortalStateBits{nullptr},
      m_OcclusionQueryBlock(nullptr), m_OcclusionQuery(nullptr), m_Database(nullptr),
      m_ActiveDatabase(nullptr), m_QueryMode(1), m_CullingCounter(0), m_NeedsRebuild(false)
{
}

RendererScene::~RendererScene()
{
    if (m_OcclusionQueryBlock != nullptr)
        ENGINE_FREE(kMemRenderer, m_OcclusionQueryBlock);
}

// ---- Nodes ------------------------------------------------------------------------------------------

int RendererScene::AddRenderer(BaseRenderer* renderer)
{
    if (m_CullingCounter != 0)
        return -1;
    SceneNode node = {};
    node.renderer = renderer;
    node.layer = UInt32(renderer->GetLayer());
    node.staticIndex = -1;
    m_Bounds.push_back(renderer->GetWorldAABB());
    m_Nodes.push_back(node);
    m_Visibility.push_back(0);
    return int(m_Nodes.size()) - 1;
}

void RendererScene::TellRendererItsHandle(int handle)
{
    // Only scene renderers (Renderer) are ever added, so the cast is sound.
    if (m_Nodes[handle].renderer != nullptr)
        static_cast<Renderer*>(m_Nodes[handle].renderer)->SetSceneHandle(handle);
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
        m_PendingRemovals.push_back(handle);
        m_Nodes[handle].removed = 1;
        return removed;
    }

    if (handle < GetStaticNodeCount())
    {
        // The database refers to static slots by index: the slot stays, empty.
        m_Visibility[handle] = 0;
        m_Nodes[handle].renderer = nullptr;
        m_Nodes[handle].dirty = 0;
        m_Nodes[handle].removed = 0;
        return removed;
    }

    const int last = int(m_Nodes.size()) - 1;
    if (handle != last)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last] != 0 ? 1 : 0;
        // The moved node's old handle may sit in the dirty list; listing the new one keeps it refreshed.
        if (m_Nodes[handle].dirty)
            m_DirtyList.push_back(handle);
        TellRendererItsHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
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
    m_CullingCounter += inProgress ? 1 : -1;
}

void RendererScene::ApplyPendingRemovals()
{
    // Inside a cull (a camera rendered from a cull callback) the outer cull still holds its nodes.
    if (m_PendingRemovals.empty() || m_CullingCounter != 0)
        return;
    dynamic_array<int> pending(kMemRenderer);
    pending.swap(m_PendingRemovals);
    std::sort(pending.begin(), pending.end());
    // Highest first: a moved last node is never one still waiting for its removal.
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}

void RendererScene::UpdateDirtyBounds()
{
    for (int handle : m_DirtyList)
    {
        if (handle >= int(m_Nodes.size()) || !m_Nodes[handle].dirty)
            continue;
        if (m_Nodes[handle].renderer != nullptr && !m_Nodes[handle].removed)
            m_Bounds[handle] = m_Nodes[handle].renderer->GetWorldAABB();
        m_Nodes[handle].dirty = 0;
    }
    m_DirtyList.clear();
}

// ---- Animations -------------------------------------------------------------------------------------

void SetBoundsCulledAnimationCallbacks(const BoundsCulledAnimationCallbacks& callbacks)
{
    RecordHookTableMembers("BoundsCulledAnimationCallbacks", &callbacks,
                           {HOOK_TABLE_MEMBER(getWorldCullingBounds), HOOK_TABLE_MEMBER(setVisible)});
    s_AnimationCallbacks = callbacks;
}

bool RendererScene::IsBoundsCulledAnimationListed(const Component& animation) const
{
    for (const BoundsCulledAnimation& entry : m_Animations)
        if (entry.animation == &animation)
            return true;
    return false;
}

void RendererScene::AddBoundsCulledAnimation(Component& animation)
{
    if (IsBoundsCulledAnimationListed(animation))
        return;
    BoundsCulledAnimation entry = {&animation, false};
    m_Animations.push_back(entry);
}

void RendererScene::RemoveBoundsCulledAnimation(Component& animation)
{
    for (size_t i = 0; i < m_Animations.size(); ++i)
    {
        if (m_Animations[i].animation != &animation)
            continue;
        // A walk in progress holds indices into the list: the entry empties and goes when the walk ends.
        if (m_AnimationWalkDepth != 0)
            m_Animations[i].animation = nullptr;
        else
            m_Animations.erase(m_Animations.begin() + i);
        return;
    }
}

void RendererScene::CompactAnimationList()
{
    if (m_AnimationWalkDepth != 0)
        return;
    size_t kept = 0;
    for (const BoundsCulledAnimation& entry : m_Animations)
        if (entry.animation != nullptr)
            m_Animations[kept++] = entry;
    m_Animations.resize_uninitialized(kept);
}

void RendererScene::CullAnimations(const CullingParameters& parameters)
{
    if (s_AnimationCallbacks.setVisible == nullptr)
        return;
    // Becoming visible runs the animation at once, and its events run scripts that may make animations
    // join or leave: walk by index, and only empty the entries that leave.
    ++m_AnimationWalkDepth;
    for (size_t i = 0; i < m_Animations.size(); ++i)
    {
        Component* animation = m_Animations[i].animation;
        if (animation == nullptr || m_Animations[i].seen)
            continue;
        const UInt32 layer = animation->GetGameObject().GetLayer();
        if ((parameters.cullingMask & (1u << layer)) == 0)
            continue;
        AABB bounds;
        s_AnimationCallbacks.getWorldCullingBounds(*animation, bounds);
        if (!IntersectAABBPlaneBounds(bounds, parameters.cullingPlanes, parameters.cullingPlaneCount))
            continue;
        if (IsCulledByLayerDistance(layer, bounds, parameters,
                                    parameters.cullingPlaneCount > kPlaneFrustumFar))
            continue;
        m_Animations[i].seen = true;
        s_AnimationCallbacks.setVisible(*animation, true);
    }
    --m_AnimationWalkDepth;
    CompactAnimationList();
}

void RendererScene::EndFrameAnimationVisibility()
{
    ++m_AnimationWalkDepth;
    for (size_t i = 0; i < m_Animations.size(); ++i)
    {
        Component* animation = m_Animations[i].animation;
        const bool seen = m_Animations[i].seen;
        m_Animations[i].seen = false;
        if (animation != nullptr && !seen && s_AnimationCallbacks.setVisible != nullptr)
            s_AnimationCallbacks.setVisible(*animation, false);
    }
    --m_AnimationWalkDepth;
    CompactAnimationList();
}

// ---- Culling ----------------------------------------------------------------------------------------

void RendererScene::CullRenderers(CullingParameters& parameters, SceneNodeCallback callback, void* userData,
                                  const IntermediateRenderers* cameraIntermediateRenderers)
{
    CullAnimations(parameters);
    parameters.lodMasks = GetLODGroupManager().CalculateLODMasks(parameters);
    // The query's buffer is the cull's own: a camera rendered from a callback culls with its own.
    void* workBuffer = nullptr;
    if (m_OcclusionQuery != nullptr && parameters.useOcclusionCulling)
    {
        workBuffer = ENGINE_MALLOC_ALIGNED(kMemRenderer, kOcclusionBufferBytes, 16);
        InitOcclusionBuffer(workBuffer);
        parameters.occlusionQuery = workBuffer;
    }
    CullNodes(parameters, callback, userData);
    CullIntermediateRenderers(m_IntermediateRenderers, parameters, callback, userData);
    if (cameraIntermediateRenderers != nullptr)
        CullIntermediateRenderers(*cameraIntermediateRenderers, parameters, callback, userData);
    if (workBuffer != nullptr)
        ENGINE_FREE(kMemRenderer, workBuffer);
    parameters.lodMasks = nullptr;
    parameters.occlusionQuery = nullptr;
    SendBecameVisible();
}

int RendererScene::CullNodesByView(const CullingParameters& parameters)
{
    const int count = int(m_Nodes.size());
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (IntersectAABBPlaneBounds(m_Bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
            m_CullScratch[kept++] = i;
    return kept;
}

namespace
{
bool PassesOcclusionBuffer(const void* buffer, const AABB& bounds)
{
    const Vector3f minimum = bounds.GetMin(), maximum = bounds.GetMax();
    const float low[3] = {minimum.x, minimum.y, minimum.z}, high[3] = {maximum.x, maximum.y, maximum.z};
    return TestBoxAgainstOcclusionBuffer(buffer, low, high);
}

// A box against the occlusion work buffer while the parameters hold one, else against the culling planes.
bool PassesViewOrOcclusion(const AABB& bounds, const CullingParameters& parameters)
{
    if (parameters.occlusionQuery != nullptr)
        return PassesOcclusionBuffer(parameters.occlusionQuery, bounds);
    return IntersectAABBPlaneBounds(bounds, parameters.cullingPlanes, parameters.cullingPlaneCount);
}
} // namespace

int RendererScene::CullNodesByOcclusion(const CullingParameters& parameters)
{
    const int staticCount = GetStaticNodeCount();
    dynamic_array<SInt32>& listed = m_OcclusionList;
    listed.resize_uninitialized(size_t(staticCount));
    OcclusionIndexList list;
    InitOcclusionIndexList(&list, listed.data(), staticCount);
    OcclusionCamera camera;
    InitOcclusionCamera(&camera);
    if (parameters.cullingPlaneCount > kPlaneFrustumNum)
        SetOcclusionCameraPlanes(
            &camera, reinterpret_cast<const float(*)[4]>(parameters.cullingPlanes + kPlaneFrustumNum),
            parameters.cullingPlaneCount - kPlaneFrustumNum);
    const float position[3] = {parameters.position.x, parameters.position.y, parameters.position.z};
    // The camera's matrix gives a clip depth from -w to w: read as 0 to w it would cut away what lies
    // between the near plane and about twice its distance.
    SetOcclusionCamera(&camera, &parameters.worldToClipMatrix[0], position, 1, 0);
    SetQueryOcclusionBuffer(m_OcclusionQuery, parameters.occlusionQuery);
    RunOcclusionQuery(m_OcclusionQuery, m_QueryMode, &list, nullptr, &camera);
    SetQueryOcclusionBuffer(m_OcclusionQuery, nullptr);

    // Only indices of the data's objects are used: anything else would lie past the static nodes.
    const bool listInView = HasObjectBounds(m_OcclusionQuery);
    int kept = 0;
    for (int k = 0; k < list.count; ++k)
    {
        const int i = listed[k];
        if (i < 0 || i >= staticCount)
            continue;
        if (listInView ||
            IntersectAABBPlaneBounds(m_Bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
            m_CullScratch[kept++] = i;
    }
    for (int i = staticCount; i < int(m_Nodes.size()); ++i)
        if (PassesOcclusionBuffer(parameters.occlusionQuery, m_Bounds[i]))
            m_CullScratch[kept++] = i;
    return kept;
}

void RendererScene::CullNodes(const CullingParameters& parameters, SceneNodeCallback callback, void* userData)
{
    UpdateDirtyBounds();
    m_CullScratch.resize_uninitialized(m_Nodes.size());
    const bool occlusion = m_OcclusionQuery != nullptr && parameters.useOcclusionCulling;
    const int kept = occlusion ? CullNodesByOcclusion(parameters) : CullNodesByView(parameters);
    const bool passedFarPlane = !occlusion && parameters.cullingPlaneCount > kPlaneFrustumFar;
    const UInt32 distanceLayers = LayersCulledByDistance(parameters, passedFarPlane);

    int accepted = 0;
    for (int k = 0; k < kept; ++k)
    {
        const int i = m_CullScratch[k];
        const SceneNode& node = m_Nodes[i];
        if ((parameters.cullingMask & (1u << node.layer)) == 0 || node.renderer == nullptr || node.removed)
            continue;
        if (node.lodMask != 0 && (parameters.lodMasks[node.lodGroupIndex] & node.lodMask) == 0)
            continue;
        if ((distanceLayers & (1u << node.layer)) != 0 &&
            IsCulledByLayerDistance(node.layer, m_Bounds[i], parameters, passedFarPlane))
            continue;
        if (callback(userData, node, m_Bounds[i]))
            m_CullScratch[accepted++] = i;
    }
    for (int k = 0; k < accepted; ++k)
        m_Visibility[m_CullScratch[k]] |= kVisibleThisFrame;
}

void RendererScene::CullIntermediateRenderers(const IntermediateRenderers& renderers,
                                              const CullingParameters& parameters, SceneNodeCallback callback,
                                              void* userData)
{
    // By index: a callback may queue more renderers, which this cull does not see.
    const size_t count = renderers.size();
    for (size_t i = 0; i < count; ++i)
    {
        const IntermediateRenderer* renderer = renderers[i];
        if (renderer == nullptr)
            continue;
        const SceneNode& node = renderer->GetSceneNode();
        const AABB& bounds = renderer->GetTransformInfo().worldAABB;
        if (!PassesViewOrOcclusion(bounds, parameters))
            continue;
        if ((parameters.cullingMask & (1u << node.layer)) == 0 || node.renderer == nullptr || node.removed)
            continue;
        if (node.lodMask != 0 && (parameters.lodMasks[node.lodGroupIndex] & node.lodMask) == 0)
            continue;
        if (IsCulledByLayerDistance(node.layer, bounds, parameters, false))
            continue;
        callback(userData, node, bounds);
    }
}

void RendererScene::ClearIntermediateRenderers()
{
    DeleteRenderersFrom(m_IntermediateRenderers, 0);
}

void RendererScene::SendBecameVisible()
{
    // Scripts run here: removals wait, additions are refused, so indices hold still.
    SetCullingInProgress(true);
    for (size_t i = FindVisibility(m_Visibility, kVisibleThisFrame, 0); i < m_Nodes.size();
         i = FindVisibility(m_Visibility, kVisibleThisFrame, i + 1))
    {
        // A node removed by an earlier callback is skipped: its renderer may be gone already.
        if (m_Nodes[i].removed)
            continue;
        m_Nodes[i].renderer->BecameVisible();
        m_Visibility[i] |= kBecameVisibleSent;
    }
    SetCullingInProgress(false);
}

void RendererScene::EndFrameVisibility()
{
    // A handler may add or remove nodes: the array is looked at afresh after each call.
    for (size_t i = FindVisibility(m_Visibility, kVisibleLastFrame, 0); i < m_Nodes.size();
         i = FindVisibility(m_Visibility, kVisibleLastFrame, i + 1))
        if (!m_Nodes[i].removed && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->BecameInvisible();
    // Seen this frame -> seen last frame, anything else -> 0: keep each byte's frame bit and shift it
    // up, eight bytes to a word (a kept bit 0 never carries into the next byte).
    static_assert(kVisibleThisFrame == 1 && kVisibleLastFrame == 2, "the shift moves bit 0 to bit 1");
    UInt8* marks = m_Visibility.data();
    const size_t count = m_Visibility.size();
    size_t i = 0;
    for (; i + sizeof(UInt64) <= count; i += sizeof(UInt64))
    {
        UInt64 word;
        std::memcpy(&word, marks + i, sizeof(word));
        word = (word & 0x0101010101010101ull) << 1;
        std::memcpy(marks + i, &word, sizeof(word));
    }
    for (; i < count; ++i)
        marks[i] = UInt8((marks[i] & kVisibleThisFrame) << 1);
    EndFrameAnimationVisibility();
}

void RendererScene::ClearVisibility()
{
    for (UInt8& visibility : m_Visibility)
        visibility = 0;
}

// ---- Occlusion data ---------------------------------------------------------------------------------

void RendererScene::SetOcclusionDatabase(const OcclusionDatabase* database, UInt32 queryMode)
{
    m_Database = database;
    m_QueryMode = queryMode;
    InvalidateOcclusionData();
}

void RendererScene::InvalidateOcclusionData()
{
    ClearOcclusionData();
    m_NeedsRebuild = true;
}

void RendererScene::ApplyPendingChanges()
{
    if (!m_NeedsRebuild)
        return;
    m_NeedsRebuild = false;
    RebuildStaticNodes();
}

void RendererScene::ClearOcclusionData()
{
    m_ActiveDatabase = nullptr;
    m_OcclusionQuery = nullptr;
    if (m_OcclusionQueryBlock != nullptr)
        ENGINE_FREE(kMemRenderer, m_OcclusionQueryBlock);
    m_OcclusionQueryBlock = nullptr;
    m_PortalStateBits.words = nullptr;
    m_PortalState.clear_dealloc();
    for (SceneNode& node : m_Nodes)
        node.staticIndex = -1;
    for (int i = 0; i < int(m_Nodes.size());)
    {
        // A removal while culling would only be queued, so empty slots wait for a later clear then.
        if (m_Nodes[i].renderer == nullptr && m_CullingCounter == 0)
            RemoveRenderer(i); // the slot now holds the former last node: look at it again
        else
            ++i;
    }
}

void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_Visibility[a], m_Visibility[b]);
    TellRendererItsHandle(a);
    TellRendererItsHandle(b);
}

void RendererScene::RebuildStaticNodes()
{
    UpdateDirtyBounds();
    ClearOcclusionData();
    if (m_Database == nullptr)
        return;
    // A level's renderers wait for the frame's renderer update to join the scene, and the first level
    // is woken without one before this rebuild: a listed renderer still waiting would leave an empty
    // slot and stay dynamic, never culled by its cell's row.
    UpdateAllRenderers();

    const int objectCount = m_Database->GetObjectCount();
    for (int i = 0; i < objectCount; ++i)
    {
        int handle = m_Database->ResolveObjectSceneHandle(m_Database->GetObjectUserIndex(i));
        if (handle < 0 || handle >= int(m_Nodes.size()) || m_Nodes[handle].staticIndex != -1)
        {
            SceneNode empty = {};
            m_Nodes.push_back(empty);
            m_Bounds.push_back(AABB::zero);
            m_Visibility.push_back(0);
            handle = int(m_Nodes.size()) - 1;
        }
        m_Nodes[handle].staticIndex = i;
    }
    // Put database object i at index i: each swap settles one node for good.
    for (int p = 0; p < int(m_Nodes.size()); ++p)
        while (m_Nodes[p].staticIndex != -1 && m_Nodes[p].staticIndex != p)
            SwapNodes(p, m_Nodes[p].staticIndex);
    m_ActiveDatabase = m_Database;

    const int portalCount = m_Database->GetPortalCount();
    m_PortalState.resize(size_t((portalCount + 31) / 32), 0u);
    for (int i = 0; i < portalCount; ++i)
    {
        bool open = false;
        if (m_Database->ResolvePortal(m_Database->GetPortalUserIndex(i), i, open) && open)
            m_PortalState[size_t(i) / 32] |= 1u << (i % 32);
    }
    if (m_Database->GetRuntimeData() != nullptr)
        CreateOcclusionQueryForData(m_Database->GetRuntimeData());
}

void RendererScene::CreateOcclusionQueryForData(const OcclusionData* data)
{
    m_OcclusionQueryBlock = ENGINE_MALLOC_ALIGNED(kMemRenderer, kOcclusionQueryBytes, 16);
    m_OcclusionQuery = CreateOcclusionQuery(m_OcclusionQueryBlock, data);
    if (m_PortalState.empty())
        return;
    m_PortalStateBits.words = m_PortalState.data();
    SetQueryPortalStates(m_OcclusionQuery, &m_PortalStateBits);
}

void RendererScene::ReleaseOcclusionDatabase(const OcclusionDatabase* database)
{
    if (m_Database == database)
        SetOcclusionDatabase(nullptr, 1);
}

void RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    if (m_ActiveDatabase == nullptr)
        return;
    if (portalIndex < 0 || portalIndex >= m_ActiveDatabase->GetPortalCount())
    {
        ErrorString("Invalid portal index");
        return;
    }
    const UInt32 bit = 1u << (portalIndex % 32);
    UInt32& word = m_PortalState[size_t(portalIndex) / 32];
    word = open ? (word | bit) : (word & ~bit);
}

bool RendererScene::IsPortalOpen(int portalIndex) const
{
    if (m_ActiveDatabase == nullptr || portalIndex < 0 || portalIndex >= m_ActiveDatabase->GetPortalCount())
        return false;
    return (m_PortalState[size_t(portalIndex) / 32] & (1u << (portalIndex % 32))) != 0;
}

// ---- Global scene -----------------------------------------------------------------------------------

RendererScene& GetRendererScene()
{
    if (s_RendererScene == nullptr)
        CreateRendererScene();
    return *s_RendererScene;
}

bool RendererSceneExists()
{
    return s_RendererScene != nullptr;
}

void CreateRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = ENGINE_NEW(RendererScene, kMemRenderer)();
}

void DestroyRendererScene()
{
    if (s_RendererScene != nullptr)
        s_RendererScene->ClearIntermediateRenderers();
    ENGINE_DELETE(s_RendererScene, kMemRenderer);
}
