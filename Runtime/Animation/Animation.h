#pragma once
// Animation: the component that plays legacy clips on the hierarchy below its game object.
//
// Index of the implementation files:
//   Animation.cpp                    serialized form, life cycle, the manager and culling registrations
//   AnimationComponentPlayback.cpp   states, playing, cross-fading, queues and the per-update step
//   AnimationComponentClips.cpp      attaching and removing clips, the clip bounds
//   AnimationBlending.cpp            binding, the layered weighted blend, the additive pass, writing
//
// The AnimationManager calls UpdateAnimation once a frame, or once a fixed step when the component
// animates physics; the component is in the manager exactly while it is enabled, active, has states and
// (unless it always animates) is visible.

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"

#include <string>
#include <vector>

class AnimationClip;
class AnimationState;
class Renderer;

class Animation : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingType
    {
        kAlwaysAnimate = 0,
        kBasedOnRenderers = 1,
        kBasedOnClipBounds = 2,
        kBasedOnUserBounds = 3
    };
    // The bit of value 4 widens a cross-fade to every layer; Play treats 1 as a request to queue.
    enum PlayMode
    {
        kStopSameLayer = 0,
        kPlayQueuedDeprecated = 1,
        kStopAll = 4
    };
    enum QueueMode
    {
        kCompleteOthers = 0,
        kPlayNow = 1
    };
    // firstFrame / lastFrame of AddClip that stand for the whole clip.
    static const int kWholeClipFirstFrame = -2147483647 - 1;
    static const int kWholeClipLastFrame = 2147483647;

    typedef std::vector<PPtr<AnimationClip>> Animations;
    typedef std::vector<AnimationState*> AnimationStates;

    Animation(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- settings (script properties) -------------------------------------------------------------------
    AnimationClip* GetClip() const;
    // Stores the handle as given: the clip need not exist (yet).
    void SetClip(PPtr<AnimationClip> clip);
    const Animations& GetClips() const { return m_Animations; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    int GetWrapMode() const { return m_WrapMode; }
    // Also overrides the wrap mode of every existing state, clips' own modes included.
    void SetWrapMode(int wrapMode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    // The clip bounds for BasedOnClipBounds, the user box for BasedOnUserBounds, else the zero box.
    AABB GetLocalBounds() const;
    // Stores the user box and switches to BasedOnUserBounds.
    void SetLocalBounds(const AABB& bounds);
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    void GetWorldCullingBounds(AABB& out) const;

    // ---- playback (script methods) ----------------------------------------------------------------------
    bool Play(const std::string& name, int mode);
    void CrossFade(const std::string& name, float fadeLength, int mode);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    // The queued clone, or null when the name has no state.
    AnimationState* CrossFadeQueued(const std::string& name, float fadeLength, int queue, int mode);
    AnimationState* PlayQueued(const std::string& name, int queue, int mode);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    // Applies the current states once without advancing time.
    void Sample();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name);
    bool PlayDefaultAnimation(int mode);
    void SyncLayer(int layer);

    void AddClip(AnimationClip& clip, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return int(m_Animations.size()); }

    // After CreateAnimationStates: the state of that exact name (null when none), the count, by index.
    AnimationState* GetState(const std::string& name);
    int GetStateCount();
    // Null for an index outside the states (the script binding raises its error then).
    AnimationState* GetStateAtIndex(int index);

    // ---- the engine's side --------------------------------------------------------------------------------
    // Makes one state per usable attached clip, when there are none yet.
    void CreateAnimationStates();
    // One step at the given global time: synced layers, states, the queue, then one sample.
    void UpdateAnimation(double time);
    void CrossFadeState(AnimationState& state, float fadeLength, int mode, bool clearQueue);
    AnimationState* QueueState(AnimationState& state, float fadeLength, int queue, int mode);

    // ---- blending (AnimationBlending.cpp) ------------------------------------------------------------------
    void SampleAndApply();
    void RebuildBinding();
    void ReleaseBinding();

protected:
    ~Animation() override;

private:
    struct QueuedAnimation
    {
        int mode;
        float fadeLength;
        AnimationState* state; // a clone in m_States
    };
    typedef std::vector<QueuedAnimation> Queue;

    // Playback helpers (AnimationComponentPlayback.cpp).
    bool IsInScope(const AnimationState& state, const AnimationState& target, int mode) const;
    // Hands the state's rebind and re-sort marks to the component and clears them.
    void TakeDirtyMarks(AnimationState& state);
    void DestroyState(size_t index);
    void ClearQueue();
    void RemoveQueueEntriesOf(const AnimationState& clone);
    void UpdateQueuedAnimations(bool& needsSample);
    void SyncLayerTime(int layer);
    bool HasEnabledStates() const;
    bool IsStateAttached(const AnimationState& state) const;
    void LogNotFound(const std::string& name) const;
    void LogNotAttached(const AnimationState& state) const;
    // The clip's wrap mode, or the component's when the clip's is Default.
    int GetStateWrapMode(const AnimationClip& clip) const;
    bool IsLegacyClip(AnimationClip& clip) const;

    // Removes the attached clips that match and the states that play them (AnimationComponentClips.cpp).
    template <class Matches> void RemoveClipsWhere(Matches matches);

    // Blending helpers (AnimationBlending.cpp).
    bool AreBoundTargetsAlive() const;
    void SortStates();
    void SampleAndApplyStates();
    void ApplyAdditiveStates();

    // Culling (Animation.cpp).
    bool IsBoundsCulled() const;
    // Join or leave the renderer scene's list of animations culled by bounds.
    void JoinBoundsCulling();
    void LeaveBoundsCulling();
    void RecomputeClipBounds();
    void RebuildRendererList();
    void ClearRendererList();
    void RecomputeVisibilityFromRenderers();
    static void RendererEvent(void* userData, void* sender, int eventCode);
    bool IsInManagerList() const { return m_ManagerNode.IsInList(); }

    // ---- serialized ----
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    int m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    int m_CullingType;
    AABB m_UserAABB;

    // ---- run time ----
    AnimationStates m_States; // owned; sorted by layer and name before sampling
    Queue m_Queue;
    std::vector<int> m_SyncLayers; // sorted, distinct
    bool m_Visible;
    AnimationListNode m_ManagerNode;
    AABB m_ClipBounds;
    std::vector<Renderer*> m_Renderers; // BasedOnRenderers: every renderer at and below the game object

    // Binding (AnimationBlending.cpp): one bound curve per curve identity of the states' clips.
    std::vector<BoundCurve> m_BoundCurves;
    std::vector<BoundMaterial> m_BoundMaterials;
    std::vector<Transform*> m_AffectedTransforms; // the topmost animated transforms
    // The distinct targets of the bound curves (a transform often has three), checked before each sample.
    std::vector<std::pair<int, Object*>> m_BoundTargets;
    int m_TransformChannelMask;
    // A bound curve's state mask has one bit per active blend state: beyond this many the blend goes
    // without masks.
    static constexpr int kMaxMaskStates = 32;
    AnimationState* m_ActiveStates[kMaxMaskStates]; // the blend states of the last mask build
    int m_ActiveStateCount;             // -1: the masks must be rebuilt
    bool m_DirtyRebind;
    bool m_DirtyResort;
};
