#pragma once
// AnimationClip: one piece of keyframed animation. Rotation, position and scale curves address the
// transforms of a hierarchy by path; float curves any other property by path, class and attribute;
// events name script methods to call at their times. The clip also carries the skeletal animation
// system's muscle clip constant, in a blob arena of its own.
//
// Changes reach users twice: the message kOnDidModifyMotion through the motion's user list, and the
// process-wide modification callback, through which the states playing the clip refresh.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/ArenaAllocator.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/TransformCurve.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>
#include <utility>
#include <vector>

class AnimationState;
class MonoScript;
struct ClipMuscleConstant;

class AnimationClip : public Motion
{
    REGISTER_DERIVED_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef List<AnimationState> ClipStateList;
    // Called with the clip (none while it is destroyed) and the states that play it.
    typedef void DidModifyClipCallback(AnimationClip* clip, ClipStateList& states);

    AnimationClip(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Sets (curve given) or removes (null) one curve; refusals are logged and change nothing.
    void SetCurve(const std::string& path, int classID, PPtr<MonoScript> script, const std::string& attribute,
                  const AnimationCurve* curve);
    void ClearCurves();
    void EnsureQuaternionContinuity();
    // Inserts a copy before the events of the same or a later time.
    void AddEvent(const AnimationEvent& event);
    // (start, stop) over every key and event; (0, 1) for an empty clip. The length is the stop.
    std::pair<float, float> GetRange();
    void ClipWasModified();

    // The constant when it passed its check and its clip part has curves to sample; else null.
    ClipMuscleConstant* GetAnimatedMuscleClip() const;
    bool IsAnimationType3() const { return m_AnimationType == 3; }

    void CompressCurves(std::vector<CompressedAnimationCurve>& compressed) const;
    void DecompressCurves(const std::vector<CompressedAnimationCurve>& compressed);

    const QuaternionCurves& GetRotationCurves() const { return m_RotationCurves; }
    const Vector3Curves& GetPositionCurves() const { return m_PositionCurves; }
    const Vector3Curves& GetScaleCurves() const { return m_ScaleCurves; }
    const FloatCurves& GetFloatCurves() const { return m_FloatCurves; }
    const Events& GetEvents() const { return m_Events; }
    ClipStateList& GetClipStates() { return m_ClipStates; }
    int GetAnimationType() const { return m_AnimationType; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    float GetSampleRate() const { return m_SampleRate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int wrapMode) { m_WrapMode = wrapMode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    UInt32 GetMuscleClipSize() const { return m_MuscleClipSize; }
    // The blob arena, for memory reports.
    const ArenaAllocator& GetMuscleClipArena() const { return m_MuscleClipArena; }
    // Building a clip in code (the asset tool): the constant's records go into the blob arena, then the
    // root, the image size and the animation type are handed over; the constant is checked as a read one.
    ArenaAllocator& GetMuscleClipBlobArena() { return m_MuscleClipArena; }
    void SetMuscleClip(ClipMuscleConstant* root, UInt32 blobSize, int animationType);

protected:
    ~AnimationClip() override;

private:
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction> void TransferMuscleClip(TransferFunction& transfer);
    void SetTransformCurve(const std::string& path, const std::string& attribute,
                           const AnimationCurve* curve);
    void SetFloatCurve(const std::string& path, int classID, PPtr<MonoScript> script,
                       const std::string& attribute, const AnimationCurve* curve);

    int m_AnimationType = 1; // 1: a legacy clip, the only kind the Animation component plays
    bool m_Compressed = false;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    float m_SampleRate = 60;
    int m_WrapMode = 0; // WrapMode code; Default lets the playing component's mode apply
    AABB m_Bounds;
    UInt32 m_MuscleClipSize = 0;                // sizes the arena's first block on load; never recomputed
    ClipMuscleConstant* m_MuscleClip = nullptr; // in m_MuscleClipArena, never destroyed one by one
    bool m_MuscleClipUsable = false;             // the constant passed its check after loading
    Events m_Events;                            // sorted by time

    ClipStateList m_ClipStates;
    std::pair<float, float> m_CachedRange; // (+inf, -inf) until computed
    ArenaAllocator m_MuscleClipArena;
};
