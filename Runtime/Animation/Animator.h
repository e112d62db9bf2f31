#pragma once
// Animator: the component that drives the Transforms below its game object from an Avatar and an
// AnimatorController. It owns the runtime records the skeletal runtime reads and writes each frame,
// stays listed with the AnimatorManager while it can animate, binds the avatar's skeleton nodes to
// Transforms and the controller's clips to its leaves, and follows its renderers' visibility.
//
// Index of the implementation files:
//   Animator.cpp          serialized form, settings, initialisation and release, visibility
//   AnimatorBinding.cpp   skeleton, layer mask and clip binding
//   AnimatorUpdate.cpp    what one Animator does in the update passes
//   AnimatorQueries.cpp   IK goals, look-at, layers, state information and bones for scripts
//   AnimatorScriptQueries.cpp  the animated root, body placement and the evaluation's plain values
//   AnimatorRecorder.cpp  recording and playing back frames
//   AnimatorManager.cpp   the manager's lists and the per-frame update road

#include "Runtime/Animation/Skeletal/ControllerMemory.h"
#include "Runtime/Animation/Skeletal/HeapAllocator.h"
#include "Runtime/Animation/Skeletal/LayerEvaluation.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UsageLinkList.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <vector>

class AnimationClip;

// What a layer's state queries answer (20 and 12 bytes, returned by value).
struct AnimatorStateInfo
{
    SInt32 nameHash = 0;
    float normalizedTime = 0;
    float length = 0;
    SInt32 tagHash = 0;
    SInt32 loop = 0;
};

struct AnimatorTransitionInfo
{
    SInt32 nameHash = 0;
    SInt32 userNameHash = 0;
    float normalizedTime = 0;
};

struct AnimationInfo
{
    PPtr<AnimationClip> clip;
    float weight = 0;
};

class Avatar;
class AnimatorController;
class RuntimeAnimatorController;
class Renderer;
class Transform;
struct AnimatorRecorder;

class Animator : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingMode
    {
        kAlwaysAnimate = 0,
        kBasedOnRenderers = 1
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void OnTransformChanged(int mask);

    // ---- settings (script properties) -------------------------------------------------------------------
    Avatar* GetAvatar() const;
    void SetAvatar(PPtr<Avatar> avatar);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    // Only an AnimatorController (or a class derived from it) is taken.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool log) { m_LogWarnings = log; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    // ---- parameters (AnimatorParameters.cpp); each answers a ParameterError --------------------------------
    enum ParameterError
    {
        kParameterOK = 0,
        kParameterTypeMismatch = 1,
        kParameterDoesNotExist = 2,
        kAnimatorNotInitialized = 3,
        kParameterControlledByCurve = 4,
        kAnimatorInPlayback = 5
    };
    int GetFloat(UInt32 id, float& value) const;
    int SetFloat(UInt32 id, float value);
    int SetFloatDamp(UInt32 id, float value, float dampTime, float deltaTime);
    int GetBool(UInt32 id, bool& value) const;
    int SetBool(UInt32 id, bool value);
    int GetInteger(UInt32 id, SInt32& value) const;
    int SetInteger(UInt32 id, SInt32 value);
    int GetVector(UInt32 id, Vector3f& value) const;
    int SetVector(UInt32 id, const Vector3f& value);
    int GetQuaternion(UInt32 id, Quaternionf& value) const;
    int SetQuaternion(UInt32 id, const Quaternionf& value);
    int IsParameterControlledByCurve(UInt32 id) const;
    // Logs the warning of codes 1 to 4 naming the parameter; "Hash %d" for the by-hash calls.
    void ReportParameterError(int code, const std::string& name) const;
    void ReportParameterErrorForHash(int code, UInt32 id) const;

    // ---- target matching (AnimatorTargetMatching.cpp); target indices: 0 root, 1 body, 2 and 3 the feet,
    // 4 and 5 the hands -----------------------------------------------------------------------------------
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex, const Vector3f& positionWeights,
                     float rotationWeight, float startNormalizedTime, float targetNormalizedTime);
    void SetTarget(int targetIndex, float targetNormalizedTime);
    // With complete, the next update snaps onto the target; without, matching stops at once.
    void InterruptMatchTarget(bool complete);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0; }
    // Where the target body part will be at the target time, as the last update of a humanoid predicted
    // it in world space (a hand's or foot's rotation turned by its goal's axis rotation).
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;
    // Human Animators only (controller update job): this frame's motion corrected towards the target.
    void UpdateTargetMatching(bool complete);

    // ---- IK goals, look-at, layers, state information and bones (AnimatorQueries.cpp) ---------------------
    // Goal indices: 0 left foot, 1 right foot, 2 left hand, 3 right hand; others log "Invalid Goal Index".
    Vector3f GetIKPosition(int goal) const;
    void SetIKPosition(int goal, const Vector3f& position);
    Quaternionf GetIKRotation(int goal) const;
    void SetIKRotation(int goal, const Quaternionf& rotation);
    float GetIKPositionWeight(int goal) const;
    void SetIKPositionWeight(int goal, float weight);
    float GetIKRotationWeight(int goal) const;
    void SetIKRotationWeight(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight);
    // False without a message when uninitialised; "Invalid Layer Index" past the controller's layers.
    bool ValidateLayerIndex(int layer) const;
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool IsInTransition(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    void GetAnimationClipState(int layer, bool next, std::vector<AnimationInfo>& clips) const;
    Transform* GetBoneTransform(int humanBone) const;
    bool IsControlled(const Transform& transform) const;
    bool IsInManagerList() const { return m_FrameListIndex != -1 || m_FixedListIndex != -1; }
    void ForceStateNormalizedTime(float time)
    {
        m_ForceStateTime = true;
        m_ForcedNormalizedTime = time;
    }
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float active);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool stabilize);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool affect);

    // The animated root and the evaluation's plain values (AnimatorScriptQueries.cpp); zero (identity, 1 for
    // the human scale) and ignored while the Animator has no avatar memory.
    Vector3f GetRootPosition() const;
    void SetRootPosition(const Vector3f& position);
    Quaternionf GetRootRotation() const;
    void SetRootRotation(const Quaternionf& rotation);
    // The body's placement: a humanoid's IK root; a generic avatar's root-motion node, or the mean of its
    // animated nodes (identity rotation), placed by the animated root. Set only on a humanoid.
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);
    float GetGravityWeight() const;
    float GetHumanScale() const;
    float GetPivotWeight() const;
    // The feet's pivot in world space after the last update of a humanoid.
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    // ---- recorder (AnimatorRecorder.cpp) -------------------------------------------------------------------
    enum RecorderMode
    {
        kRecorderNone = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2
    };
    void StartRecording(int frameCount);
    // One operation for both: the mode goes back to none, the frames stay.
    void StopRecording() { m_RecorderMode = kRecorderNone; }
    void StartPlayback();
    float GetPlaybackTime() const;
    void SetPlaybackTime(float time);
    float GetRecorderStartTime() const;
    float GetRecorderStopTime() const;
    int GetRecorderMode() const { return m_RecorderMode; }
    // Playback, or recording with a negative speed (which plays the recording backwards).
    bool IsPlayingBack() const
    {
        return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0);
    }
    // The second pass's recording of one frame, delta being the pass's delta time times the speed.
    void RecordFrame(float delta);
    const AnimatorRecorder* GetRecorder() const { return m_Recorder; }
    // The time of the frame last recorded or selected; 0 without one.
    float CurrentRecordedTime() const;

    // ---- life cycle ---------------------------------------------------------------------------------------
    // False leaves the Animator uninitialised.
    bool Initialize();
    void ReleaseRuntime();
    bool IsInitialized() const { return m_AvatarMemory != nullptr && m_ControllerMemory != nullptr; }
    bool IsVisible() const { return m_Visible; }
    bool UpdateVisibility();
    void SetVisible(bool visible);
    bool IsHuman() const;
    bool HasAvatarAndController() const { return m_Avatar.GetInstanceID() != 0 && m_Controller.GetInstanceID() != 0; }

    // ---- the update road (AnimatorManager) ---------------------------------------------------------------
    void PrepareInput(float deltaTime);
    void UpdateController();                  // job
    void ApplyAnimatorMove();                 // main thread
    void ReportLostClipRotations();           // main thread, after the controller update
    void HumanPoseStage();                    // job
    void HumanIKStage();                      // job
    void WriteSkeletonPose();                 // job: the Transforms no other Animator binds
    void WriteSharedTransforms();             // main thread: the Transforms another Animator binds too
    // Whether two or more Animators bind the Transform.
    static bool IsTransformBoundTwice(SInt32 instanceID);
    void NotifyTransformsChanged();           // main thread
    int& FrameListIndex() { return m_FrameListIndex; }
    int& FixedListIndex() { return m_FixedListIndex; }
    UInt32 GetLayerCount() const;
    ControllerWorkspace* GetControllerWorkspace() const
    {
        return m_AvatarWorkspace != nullptr ? m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
    }

    // ---- records (read by the script operations and tests) ------------------------------------------------
    const AvatarConstant* GetAvatarConstant() const { return m_AvatarConstant; }
    const ControllerConstant* GetControllerConstant() const { return m_ControllerConstant; }
    AvatarMemory* GetAvatarMemory() const { return m_AvatarMemory; }
    AvatarOutput* GetAvatarOutput() const { return m_AvatarOutput; }
    AvatarInput* GetAvatarInput() const { return m_AvatarInput; }
    ControllerMemory* GetControllerMemory() const { return m_ControllerMemory; }
    const dynamic_array<SInt32>& GetBoundTransformIDs() const { return m_BoundTransformIDs; }
    const dynamic_array<SInt32>& GetBoundNodeIndices() const { return m_BoundNodeIndices; }
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }

    // A name holding '/' is a path below the Transform, followed child by child (the first child of
    // each name). A bare name: the first Transform of that exact name in a depth-first, pre-order walk
    // of the children. Never the Transform itself.
    static Transform* FindTransformByName(Transform& transform, const std::string& name);

protected:
    ~Animator() override;

private:
    // ---- binding (AnimatorBinding.cpp) ------------------------------------------------------------------
    bool BindSkeleton(Avatar& avatar);
    void InitializeController(RuntimeAnimatorController& controller);
    void BindClips(RuntimeAnimatorController& controller);
    void BindClipSlot(UInt32 layer, UInt32 slot, AnimationClip* clip, bool additive, bool human);
    SkeletonMask* CreateLayerSkeletonMask(const Skeleton& skeleton, const SkeletonMask& mask);
    void ReleaseClipBindings();
    void ReleaseLayerSkeletonMasks();
    xform GenericBodyX() const; // AnimatorScriptQueries.cpp

    template <class T> int GetParameter(UInt32 id, int type, T* values, T& value) const;
    template <class T> int SetParameter(UInt32 id, int type, T* values, const T& value);
    // The value array the evaluation reads (the one the avatar memory points to).
    ValueArray& CurrentValues() const { return *m_AvatarMemory->m_ControllerMemory->m_Values; }

    void ReconcileListMembership();
    void CollectRenderers(Transform& transform);
    void ClearRenderers();
    bool AnyRendererVisible() const;
    static void OnRendererEvent(void* userData, void* sender, int eventCode);
    // Warnings go out only while log warnings is on; errors always.
    void LogWarning(const std::string& message) const;
    void ReleaseRecorder();
    void WriteBoundTransforms(bool shared);
    // Counts this Animator's bound Transforms (all but its own) in or out of the process-wide tally.
    void TallyBoundTransforms(int change);
    void LogError(const std::string& message) const;

    // serialized
    PPtr<Avatar> m_Avatar;
    PPtr<AnimatorController> m_Controller;
    int m_CullingMode = kBasedOnRenderers;
    bool m_ApplyRootMotion = true;
    bool m_AnimatePhysics = false;

    int m_FrameListIndex = -1;
    int m_FixedListIndex = -1;
    bool m_Visible = false;
    HeapAllocator m_Allocator;
    const AvatarConstant* m_AvatarConstant = nullptr;
    AvatarInput* m_AvatarInput = nullptr;
    AvatarOutput* m_AvatarOutput = nullptr;
    AvatarMemory* m_AvatarMemory = nullptr;
    AvatarWorkspace* m_AvatarWorkspace = nullptr;
    const ControllerConstant* m_ControllerConstant = nullptr;
    ControllerMemory* m_ControllerMemory = nullptr;
    // Per layer and slot: the bound clip constants and their leaf memories (Animator's binding).
    const ClipMuscleConstant*** m_ClipTable = nullptr;
    LeafClipMemory*** m_LeafMemoryTable = nullptr;
    UInt32* m_ClipCounts = nullptr;
    UInt32 m_LayerCount = 0;

    float m_MatchStartTime = -1; // -1: not matching
    Vector3f m_MatchTargetPosition = Vector3f::zero;
    Quaternionf m_MatchTargetRotation = Quaternionf::identity();
    Vector3f m_MatchPositionWeights = Vector3f(1, 1, 1);
    float m_MatchRotationWeight = 0;
    bool m_CompleteMatch = false;

    Vector3f m_DeltaPosition = Vector3f::zero;
    Quaternionf m_DeltaRotation = Quaternionf::identity();
    Vector3f m_PivotPosition = Vector3f::zero;
    Vector3f m_TargetPosition = Vector3f::zero;
    Quaternionf m_TargetRotation = Quaternionf::identity();
    float m_Speed = 1.0f;
    bool m_ForceStateTime = false;
    float m_ForcedNormalizedTime = 0;
    bool m_LogWarnings = true;
    bool m_ReportedLostRotation = false; // once per Animator

    int m_RecorderMode = kRecorderNone;
    float m_PendingPlaybackDelta = 0;
    float m_PlaybackTime = 0;
    AnimatorRecorder* m_Recorder = nullptr; // made by the first StartRecording

    dynamic_array<SInt32> m_BoundTransformIDs;
    dynamic_array<SInt32> m_BoundNodeIndices;
    dynamic_array<Renderer*> m_Renderers;
    UsageLink m_AvatarLink;
    UsageLink m_ControllerLink;
};
