#pragma once
// AnimationState: the playback record of one clip inside one Animation component: its times (unwrapped
// and wrapped into the clip's range), speed, weight and fade, layer, blend and wrap modes, its place in
// the clip's event list and the transforms it may animate. The component owns its states, advances
// them once per update and reads their weights and wrapped times when it blends.
//
// Sections:  [types]  [AnimationState]

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/WrapMode.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class Transform;
namespace Zelta
{
class Component;
}

// ==== [types] ==========================================================================================
enum AnimationBlendMode
{
    kAnimationBlendModeBlend = 0,   // takes part in the layered weighted blend
    kAnimationBlendModeAdditive = 1 // added on top of the blend result
};

class AnimationState;

// The handle of a state's managed twin (0 while it has none). The twin's first field points at this
// slot, through which scripts reach the state.
struct AnimationStateScriptingSlot
{
    uintptr_t handle = 0;
    AnimationState* owner;
};

// ==== [AnimationState] =================================================================================
class AnimationState
{
public:
    // Where the event walk stands.
    enum EventCursorState
    {
        kEventsArmed = 0,    // the cursor is the next event in the playing direction
        kEventsNeedSeek = 1, // the cursor must be found again from the wrapped time
        kNoEventsLeft = 2,   // none left in this direction until the next wrap
        kPausedAtEvent = 3   // an event handler set the speed to 0 at the cursor's event
    };
    // A weight counts in the blend only above this.
    static constexpr float kWeightThreshold = 0.0001f;
    // The weight of the last sample of a stopped state: just above the threshold.
    static constexpr float kLastSampleWeight = 0.0001001f;

    typedef std::map<int, bool> MixingTransforms; // Transform instance ID -> recursive

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // ---- playback ----------------------------------------------------------------------------------
    void SetTime(double time);
    void SetWrapMode(int wrapMode);
    void SetSpeed(float speed);
    // Scripts' normalizedSpeed: speed and effective speed written directly (stop time and the event
    // cursor stay as they were).
    void SetNormalizedSpeed(float value);
    void SetEnabled(bool enabled);
    void Stop();
    void Fade(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    // Advances time, walks the events passed and advances the fade. True when a fade stopped the state.
    bool UpdateTime(double globalTime, Zelta::Component& owner);
    // The event walk over one window ending at `to` (Algorithms of the state): the event mapping
    // (range value, base, mirrored) turns an event time back into an unwrapped time when a handler
    // reverses the speed. False when a handler interrupted the walk.
    bool FireEvents(float to, bool forward, Zelta::Component& owner, float rangeValue, double base,
                    bool mirrored);

    // ---- the last sample of a stopped state --------------------------------------------------------
    void BeginLastSample();
    void EndLastSample();

    // ---- mixing transforms -------------------------------------------------------------------------
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool ShouldMixTransform(Transform& transform) const;
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    // ---- per-curve array of the component's binding ------------------------------------------------
    // One entry per bound curve of the owning component: the clip curve this state contributes, or null.
    void AllocateCurves(int count);
    void ShareCurves(AnimationState& other); // takes the other state's array, not owned
    void ReleaseCurves();
    void** GetCurves() const { return m_Curves; }

    // The clip's modification callback: playing states refresh their range and event flag, or drop
    // a clip that is going away.
    static void DidModifyClip(AnimationClip* clip, AnimationClip::ClipStateList& states);

    // ---- the managed twin ----------------------------------------------------------------------------
    // The slot the script runtime keeps the twin's handle in; the twin forgets the state when it goes.
    uintptr_t* GetScriptingSlot() { return &m_ScriptingSlot.handle; }
    // The state a twin's slot belongs to.
    static AnimationState& FromScriptingSlot(void* slot)
    {
        return *static_cast<AnimationStateScriptingSlot*>(slot)->owner;
    }

    // ---- properties ----------------------------------------------------------------------------------
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    bool GetEnabled() const { return m_Enabled; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; } // a running fade continues from here
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    float GetSpeed() const { return m_Speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_LayerChanged = true;
    }
    float GetLength() const { return m_Range.second; }
    std::pair<float, float> GetRange() const { return m_Range; }
    bool IsFading() const { return m_Fading; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    bool IsClone() const { return m_IsClone; }
    void SetDestroyWhenStopped(bool destroy) { m_DestroyWhenStopped = destroy; }
    bool IsMarkedForDestruction() const { return m_MarkedForDestruction; }
    bool GetClipHasEvents() const { return m_ClipHasEvents; }
    int GetEventCursor() const { return m_EventCursor; }
    EventCursorState GetEventCursorState() const { return m_EventCursorState; }
    // The rebind and layer marks, handed to the component at its next update (and cleared).
    bool TakeRebindMark() { return std::exchange(m_NeedsRebind, false); }
    bool TakeLayerChangedMark() { return std::exchange(m_LayerChanged, false); }

private:
    float WrapTime(double time) const;
    void UpdateStopTime();
    bool AdvanceFade(float dt, bool force);
    bool UpdateFading(float dt);
    void AdvanceTime(float delta, Zelta::Component& owner);
    void WalkEventWindows(double oldTime, float candidate, float wrapped, Zelta::Component& owner);
    void SeekEventCursor(bool forward);
    void ArmEventCursor(int cursor);

    // Hot: read by every update and blend.
    void** m_Curves = nullptr; // N entries, or null before binding
    float m_Weight = 0;
    float m_WrappedTime = 0; // in the clip's range after the wrap mode; curves are sampled here
    double m_Time = 0;       // unwrapped
    double m_LastGlobalTime = 0;
    int m_Layer = 0;
    float m_Speed = 1;
    float m_EffectiveSpeed = 1; // the speed the time update uses; differs only after a layer sync
    float m_StopTime = 0;       // where a Once or Default state ends in its direction
    float m_FadeOutLength = 0;  // the automatic fade-out before the end
    float m_FadeTarget = 0;
    float m_FadeSpeed = 0; // weight units per second

    bool m_Fading = false;
    bool m_Enabled = false;
    bool m_StopWhenFaded = false;
    bool m_DestroyWhenStopped = false; // queued clones
    bool m_OwnsCurves = false;
    bool m_FadeOutStarted = false; // the automatic fade-out
    bool m_MarkedForDestruction = false;
    bool m_ClipHasEvents = false;
    bool m_IsClone = false;
    bool m_NeedsRebind = false;
    bool m_LayerChanged = false;
    EventCursorState m_EventCursorState = kEventsNeedSeek;
    int m_EventCursor = -1; // index into the clip's events

    int m_WrapMode = kWrapModeDefault;
    int m_BlendMode = kAnimationBlendModeBlend;
    float m_StoppedWrappedTime = 0; // saved when a fade stopped the state
    float m_SavedWeight = 0;        // during the last sample
    std::pair<float, float> m_Range{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr; // not owned
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName; // a queued clone's original
    MixingTransforms m_MixingTransforms;
    AnimationStateScriptingSlot m_ScriptingSlot;
};
