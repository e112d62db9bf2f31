/*
 * Holds a component's animation states and decides when the animation manager updates them.
 * Membership in the manager's lists depends on play mode, activity, the presence of states and,
 * unless the component always animates, a visible flag. That flag comes either from events of the
 * renderers below the component or from the renderer scene, which tests a bounding box. Both
 * routes end in SetVisible, which re-evaluates membership, so a change of culling type must undo
 * the old route before setting up the new one.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationNetworkState.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

IMPLEMENT_CLASS_WITH_CALLBACKS(Animation, &Animation::InitializeClass, nullptr, nullptr)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Animation)

// ==== life cycle ==============================================================================================

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false),
      m_CullingType(kAlwaysAnimate), m_UserAABB(AABB::zero), m_Visible(false),
      m_ManagerNode(this), m_ClipBounds(AABB::zero), m_TransformChannelMask(0),
      m_ActiveStates(), m_ActiveStateCount(-1), m_DirtyRebind(true), m_DirtyResort(true)
{
}

// The scene and the renderers hold pointers to this component, so both are detached before
// anything is torn down. The states are owned here and deleted with it.
Animation::~Animation()
{
    if (IsBoundsCulled())
        LeaveBoundsCulling();
    ClearRendererList();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    ReleaseBinding();
    m_ManagerNode.RemoveFromList();
}

namespace
{
void GetAnimationWorldCullingBounds(Component& animation, AABB& out)
{
    static_cast<Animation&>(animation).GetWorldCullingBounds(out);
}

void SetAnimationVisible(Component& animation, bool visible)
{
    static_cast<Animation&>(animation).SetVisible(visible);
}
} // namespace

void Animation::InitializeClass()
{
    // Lets data stored under the older field names load into the names that Transfer asks for.
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyClip);
    // Only animations join the scene's bounds-culled list, so the callbacks' casts are sound.
    const BoundsCulledAnimationCallbacks callbacks = {&GetAnimationWorldCullingBounds, &SetAnimationVisible};
    SetBoundsCulledAnimationCallbacks(callbacks);
    SetAnimationStateSerializer(&SerializeAnimationNetworkState);
}

// Version 2 stored a flag in place of the culling type: true becomes kBasedOnRenderers, false
// kAlwaysAnimate. Version 1 data has neither read, so the culling type keeps the value the object
// already had. The order of the calls and the alignment after the flags are part of the stored
// layout.
template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    const int kEditorShown = 0x800;
    transfer.Transfer(m_Animation, "m_Animation", kEditorShown);
    transfer.Transfer(m_Animations, "m_Animations", kEditorShown);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    if (transfer.IsOldVersion(2))
    {
        bool animateOnlyIfVisible = false;
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = animateOnlyIfVisible ? kBasedOnRenderers : kAlwaysAnimate;
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kEditorShown);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    if (!transfer.IsOldVersion(1) && !transfer.IsOldVersion(2))
    {
        transfer.Transfer(m_CullingType, "m_CullingType");
        transfer.Transfer(m_UserAABB, "m_UserAABB");
    }
}

// Culling is set up again from the loaded fields before automatic play starts. The renderer list
// is cleared whatever the type, since the load may have switched away from renderers and left
// events registered.
void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClearRendererList();
    if (m_CullingType == kBasedOnRenderers && !m_States.empty())
        RebuildRendererList();
    else if (m_CullingType == kBasedOnClipBounds)
        RecomputeClipBounds();
    // A load may have changed the culling type without SetCullingType.
    if (IsBoundsCulled())
        JoinBoundsCulling();
    else
        LeaveBoundsCulling();
    const int playModes = kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad;
    if (m_PlayAutomatically && (mode & playModes) != 0 && IsActive() && IsWorldPlaying())
        PlayDefaultAnimation(kStopAll);
}

// The states are stopped but not deleted, so they are still there after a reactivation.
void Animation::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    for (AnimationState* state : m_States)
        state->Stop();
    ClearQueue();
    ReleaseBinding();
}

// ==== the manager =============================================================================================

void Animation::AddToManager()
{
    // Removing the node first makes this a re-evaluation rather than a plain add: if a condition
    // below fails, the component ends up in no list. While playing, a culled component with
    // m_Visible false drops out this way; outside play, being active is enough.
    m_ManagerNode.RemoveFromList();
    if (IsWorldPlaying())
    {
        const bool culled = m_CullingType != kAlwaysAnimate && !m_Visible;
        if (!GetEnabled() || culled || !IsActive() || m_States.empty())
            return;
    }
    else if (!IsActive())
        return;
    AnimationManager& manager = GetAnimationManager();
    if (m_AnimatePhysics && IsWorldPlaying())
        manager.AddFixedAnimation(m_ManagerNode);
    else
        manager.AddAnimation(m_ManagerNode);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

// Outside a list, storing the flag is enough, because AddToManager reads it when it picks the
// list.
void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    if (!IsInManagerList())
        return;
    if (animatePhysics)
        GetAnimationManager().AddFixedAnimation(m_ManagerNode);
    else
        GetAnimationManager().AddAnimation(m_ManagerNode);
}

// ==== settings ================================================================================================

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

// Changes the default clip's handle alone. The clip bounds are built from m_Animations and are not
// affected.
void Animation::SetClip(PPtr<AnimationClip> clip)
{
    m_Animation = clip;
}

// Overwrites the wrap mode of the existing states too, including one set on a single state.
void Animation::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(wrapMode);
}

AABB Animation::GetLocalBounds() const
{
    if (m_CullingType == kBasedOnClipBounds)
        return m_ClipBounds;
    if (m_CullingType == kBasedOnUserBounds)
        return m_UserAABB;
    return AABB::zero;
}

// The box is stored first because SetCullingType returns early when user bounds are already in
// use; the scene then gets the new box the next time it asks for the bounds.
void Animation::SetLocalBounds(const AABB& bounds)
{
    m_UserAABB = bounds;
    SetCullingType(kBasedOnUserBounds);
}

// ==== culling =================================================================================================
// The two bounds types are culled by the renderer scene: it lists the component, tests its world
// culling bounds during each camera's culling and sets the visible flag.

bool Animation::IsBoundsCulled() const
{
    return m_CullingType == kBasedOnClipBounds || m_CullingType == kBasedOnUserBounds;
}

void Animation::JoinBoundsCulling()
{
    GetRendererScene().AddBoundsCulledAnimation(*this);
}

void Animation::LeaveBoundsCulling()
{
    GetRendererScene().RemoveBoundsCulledAnimation(*this);
}

// The old type is undone while m_CullingType still holds it, since IsBoundsCulled reads that
// field. Leaving kAlwaysAnimate takes the component out of the manager, and a later
// SetVisible(true) can bring it back.
void Animation::SetCullingType(int type)
{
    if (type == m_CullingType)
        return;
    if (m_CullingType == kAlwaysAnimate)
        RemoveFromManager();
    else if (m_CullingType == kBasedOnRenderers)
        ClearRendererList();
    else if (IsBoundsCulled())
        LeaveBoundsCulling();
    m_CullingType = type;
    if (type == kBasedOnClipBounds)
    {
        // Computed before joining, so the scene does not test an outdated box.
        RecomputeClipBounds();
        JoinBoundsCulling();
    }
    else if (type == kBasedOnUserBounds)
        JoinBoundsCulling();
    else if (type == kBasedOnRenderers && !m_States.empty())
        RebuildRendererList();
    else if (type == kAlwaysAnimate && !IsInManagerList())
        AddToManager();
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Read before AddToManager, which unlinks and relinks the node. Without it, a repeated
    // SetVisible(true) would update the animation again instead of only on the change from
    // unlisted to listed.
    const bool wasInList = IsInManagerList();
    AddToManager();
    // Back in view: catch up with the current time before the frame is drawn.
    if (!wasInList && IsInManagerList())
        UpdateAnimation(GetTimeManager().GetCurTime());
}

void Animation::GetWorldCullingBounds(AABB& out) const
{
    TransformAABBByMatrix(GetLocalBounds(), GetGameObject().GetComponent<Transform>().GetLocalToWorldMatrix(), out);
}

// The result encloses the boxes of the clips that resolve: x ranges 0 to 2 and 1 to 5 give 0 to 5.
// With no such clip it is the zero box.
void Animation::RecomputeClipBounds()
{
    MinMaxAABB bounds;
    bool any = false;
    for (const PPtr<AnimationClip>& handle : m_Animations)
    {
        AnimationClip* clip = handle;
        if (clip == nullptr)
            continue;
        const AABB& clipBounds = clip->GetBounds();
        bounds.Encapsulate(clipBounds.GetMin());
        bounds.Encapsulate(clipBounds.GetMax());
        any = true;
    }
    m_ClipBounds = any ? AABB(bounds) : AABB::zero;
}

namespace
{
// Goes depth first from the given transform, taking at most one renderer per object.
void CollectRenderers(Transform& transform, std::vector<Renderer*>& output)
{
    if (Renderer* renderer = transform.GetGameObject().QueryComponent<Renderer>())
        output.push_back(renderer);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), output);
}
} // namespace

// Clearing first unregisters the old events, so a renderer found again is not registered twice.
// The list is a snapshot: children attached later are missing until the next rebuild. If no
// renderer is found, the component counts as invisible.
void Animation::RebuildRendererList()
{
    ClearRendererList();
    if (Transform* transform = QueryComponent<Transform>())
        CollectRenderers(*transform, m_Renderers);
    for (Renderer* renderer : m_Renderers)
        renderer->AddEvent(&Animation::RendererEvent, this);
    RecomputeVisibilityFromRenderers();
}

void Animation::ClearRendererList()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEvent(&Animation::RendererEvent, this);
    m_Renderers.clear();
}

void Animation::RecomputeVisibilityFromRenderers()
{
    bool visible = false;
    for (Renderer* renderer : m_Renderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisible(visible);
}

// One visible renderer is enough, so becoming visible needs no scan. Becoming invisible does: with
// two renderers in view, losing one leaves the component visible.
void Animation::RendererEvent(void* userData, void* sender, int eventCode)
{
    Animation& self = *static_cast<Animation*>(userData);
    if (eventCode == kBecameVisibleEvent)
        self.SetVisible(true);
    else if (eventCode == kBecameInvisibleEvent)
        self.RecomputeVisibilityFromRenderers();
    else if (eventCode == kWillDestroyEvent)
    {
        // The dying renderer leaves the list before the scan, which would otherwise query it, and
        // a later clear would call RemoveEvent on a dangling pointer.
        std::vector<Renderer*>& renderers = self.m_Renderers;
        renderers.erase(std::remove(renderers.begin(), renderers.end(), static_cast<Renderer*>(sender)),
                        renderers.end());
        self.RecomputeVisibilityFromRenderers();
    }
}
