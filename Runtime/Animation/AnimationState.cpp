/*
 * Moves one clip's playback forward and keeps its weight, wrapped time and event position
 * consistent for the blend. Each update runs through UpdateTime: AdvanceTime moves the unwrapped
 * time and maps it into the clip's range, WalkEventWindows cuts that step into windows for
 * FireEvents, and UpdateFading then adjusts the weight and may stop the state. Event handlers can
 * call the setters in the middle of a walk; those calls are noticed through m_EventCursorState and
 * the wrapped time. Init has to run before playback, since it supplies the range, wrap mode and
 * start time that the rest works from.
 */
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationSampling.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kMinimumFadeLength = 0.001f; // shorter fades are instant
constexpr float kInstantFadeSpeed = 100000.0f;

int SpeedSign(float speed)
{
    return speed > 0 ? 1 : (speed < 0 ? -1 : 0);
}

// x wrapped into [0, length); 0 for an empty length, where the division has no answer.
double RepeatDouble(double x, double length)
{
    // The floor makes negative input wrap upwards: x = -0.5 with length 2 gives -0.5 - 2 * -1 =
    // 1.5, where fmod would return -0.5.
    return length > 0 ? x - length * std::floor(x / length) : 0.0;
}
} // namespace

// The list node and the scripting slot both hold this object's address, so a state has to stay
// where it was constructed.
AnimationState::AnimationState() : m_ClipNode(this), m_ScriptingSlot{0, this} {}

AnimationState::~AnimationState()
{
    ReleaseScriptingTwin(m_ScriptingSlot.handle);
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    ReleaseCurves();
    // DidModifyClip dereferences every node in the clip's list, so a destroyed state must not
    // remain on it.
    m_ClipNode.RemoveFromList();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode,
                          bool isClone)
{
    m_IsClone = isClone;
    m_Clip = clip;
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        clip->GetClipStates().push_back(m_ClipNode);
        m_Name = name;
        m_ClipHasEvents = !clip->GetEvents().empty();
    }
    else
        m_ClipNode.RemoveFromList();
    m_Weight = 0;
    m_FadeOutLength = 0;
    m_WrappedTime = 0;
    m_Time = 0;
    m_Fading = m_Enabled = m_StopWhenFaded = m_DestroyWhenStopped = false;
    m_FadeOutStarted = m_MarkedForDestruction = false;
    m_BlendMode = kAnimationBlendModeBlend;
    m_Layer = 0;
    m_LastGlobalTime = globalTime;
    m_Speed = m_EffectiveSpeed = 1;
    m_EventCursor = -1;
    m_WrapMode = wrapMode;
    // WrapTime reads the range and wrap mode, and UpdateStopTime also reads the sign of the speed,
    // so these calls come after those fields are set.
    m_WrappedTime = WrapTime(0);
    UpdateStopTime();
    m_EventCursorState = kEventsNeedSeek;
    m_NeedsRebind = m_LayerChanged = true;
}

// ---- time -----------------------------------------------------------------------------------------------

// An empty range wraps to its start.
float AnimationState::WrapTime(double time) const
{
    return WrapClipTime(float(time), m_Range.first, m_Range.second, m_WrapMode);
}

// Must be called again whenever the wrap mode or the sign of the speed changes. With range [0, 2],
// Once ends at 2 when playing forwards and at 0 when playing backwards; the repeating and clamping
// modes get an infinity, which time never reaches.
void AnimationState::UpdateStopTime()
{
    const bool ends = m_WrapMode == kWrapModeOnce || m_WrapMode == kWrapModeDefault;
    const float infinity = std::numeric_limits<float>::infinity();
    if (m_Speed >= 0)
        m_StopTime = ends ? m_Range.second : infinity;
    else
        m_StopTime = ends ? m_Range.first : -infinity;
}

// The unwrapped time is stored as given: with Loop over [0, 2], time 5 keeps m_Time at 5 and
// samples at 1. The cursor no longer matches the new position, so the next walk seeks it;
// FireEvents also takes this mark as the sign that a handler jumped in time.
void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time);
    m_EventCursorState = kEventsNeedSeek;
}

void AnimationState::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    m_WrappedTime = WrapTime(float(m_Time));
    UpdateStopTime();
}

// A change of direction invalidates the cursor, which points at the next event in the old
// direction. A state paused at an event is resumed instead of sought again, because a seek
// includes the event at the current time. Setting 0 again while paused leaves the pause in place.
void AnimationState::SetSpeed(float speed)
{
    if (m_EventCursorState == kPausedAtEvent && speed != 0)
    {
        int direction = speed > 0 ? 1 : -1;
        const float length = m_Range.second - m_Range.first;
        if (m_WrapMode == kWrapModePingPong && length > 0)
        {
            // Odd cycles play the range backwards: with range [0, 2] and m_Time 3 the cycle is 1,
            // so a positive speed moves the cursor to the previous event.
            const int cycle = int(std::floor((m_Time - m_Range.first) / length));
            if (cycle % 2 != 0)
                direction = -direction; // this cycle runs backwards
        }
        // Resume after the event paused at, so that it does not fire again.
        m_EventCursorState = kEventsArmed;
        m_EventCursor += direction;
    }
    else if (m_EventCursorState != kPausedAtEvent && SpeedSign(m_Speed) != SpeedSign(speed))
        m_EventCursorState = kEventsNeedSeek;
    m_Speed = m_EffectiveSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetNormalizedSpeed(float value)
{
    m_Speed = m_EffectiveSpeed = m_Range.second * value;
}

void AnimationState::SetEnabled(bool enabled)
{
    // The next update advances only by the time since enabling.
    if (enabled && !m_Enabled)
        m_LastGlobalTime = GetTimeManager().GetCurTime();
    m_Enabled = enabled;
}

void AnimationState::Stop()
{
    // Tested before m_Enabled is cleared, so stopping a state that is already disabled never marks
    // it for destruction.
    if (m_Enabled && m_DestroyWhenStopped)
        m_MarkedForDestruction = true;
    m_Enabled = false;
    m_Time = 0;
    m_WrappedTime = WrapTime(0);
    m_Fading = m_StopWhenFaded = false;
    m_EventCursorState = kEventsNeedSeek;
}

// ---- fades ----------------------------------------------------------------------------------------------

void AnimationState::Fade(float target, float length, bool stopWhenFaded)
{
    // Weight 0.2 fading to 1 over 0.4 seconds gives 0.8 / 0.4 = 2 units per second. Asking again
    // halfway through with the same length would give a smaller speed, which is why the running
    // speed is kept below.
    float speed =
        length > kMinimumFadeLength ? (target - m_Weight) / length : (target - m_Weight) * kInstantFadeSpeed;
    // A repeated request towards the same target never slows the fade down.
    if (m_Fading && std::fabs(m_FadeTarget - target) < kWeightThreshold &&
        std::fabs(speed) < std::fabs(m_FadeSpeed))
        speed = m_FadeSpeed;
    // Already at the target: end at the next update.
    if (std::fabs(speed) < kWeightThreshold)
        speed = kInstantFadeSpeed;
    m_FadeSpeed = speed;
    m_FadeTarget = target;
    m_Fading = true;
    m_StopWhenFaded = stopWhenFaded;
    m_FadeOutStarted = false;
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Fading = m_FadeOutStarted = false;
    m_StopWhenFaded = stopWhenFaded;
}

// True when the fade stopped the state.
bool AnimationState::AdvanceFade(float dt, bool force)
{
    m_Weight += m_FadeSpeed * dt;
    // The comparisons are strict, so a weight that lands exactly on the target finishes at a later
    // update. Overshoot is then removed by assigning the target.
    const bool finished = force || (m_FadeSpeed > 0 && m_Weight > m_FadeTarget) ||
                          (m_FadeSpeed <= 0 && m_Weight < m_FadeTarget);
    if (!finished)
        return false;
    m_Weight = m_FadeTarget;
    m_Fading = m_FadeOutStarted = false;
    if (!m_StopWhenFaded)
        return false;
    // Stop rewinds the wrapped time, so the position where the fade ended is saved first for
    // BeginLastSample.
    m_StoppedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    bool stopped = false;
    if (!m_FadeOutStarted && (m_WrapMode == kWrapModeOnce || m_WrapMode == kWrapModeDefault))
    {
        // How far time has passed the point where the fade-out should begin. With stop time 2,
        // fade-out length 0.3 and time 1.8 playing forwards, it is 1.8 - 1.7 = 0.1, and the new
        // fade is advanced by that much at once.
        const float overrun = m_Speed >= 0 ? float(m_Time - (m_StopTime - m_FadeOutLength))
                                           : float(m_StopTime + m_FadeOutLength - m_Time);
        if (overrun > 0)
        {
            Fade(0, m_FadeOutLength, true);
            // Set after Fade, which clears the flag. Left false, the next update would enter this
            // branch again and apply the whole, larger overrun a second time.
            m_FadeOutStarted = true;
            // A zero length forces the fade to finish here, so the state stops in the same update
            // that passes its end.
            stopped = AdvanceFade(overrun, m_FadeOutLength == 0);
        }
    }
    if (m_Fading)
        stopped = AdvanceFade(dt, false) || stopped;
    return stopped;
}

// ---- the time update ------------------------------------------------------------------------------------

bool AnimationState::UpdateTime(double globalTime, Zelta::Component& owner)
{
    // Subtracted in double before narrowing, so small steps survive when the global time is large.
    const float dt = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = float(m_EffectiveSpeed * dt);
    if (delta != 0)
        AdvanceTime(delta, owner);
    // Fades run on elapsed time, not on time scaled by speed, so a state with speed 0 still fades.
    // This comes after AdvanceTime because the automatic fade-out compares the new m_Time with the
    // stop time.
    return UpdateFading(dt);
}

void AnimationState::AdvanceTime(float delta, Zelta::Component& owner)
{
    const double oldTime = m_Time;
    m_Time += delta;
    const float candidate = m_WrappedTime + delta;
    const float start = m_Range.first;
    const float stop = m_Range.second;
    const float length = stop - start;
    float wrapped = candidate;
    switch (m_WrapMode)
    {
    case kWrapModeDefault:
        break;
    case kWrapModeOnce:
    case kWrapModeClampForever:
        wrapped = float(std::clamp(m_Time, double(start), double(stop)));
        break;
    case kWrapModeLoop:
        // The range is half open here: reaching stop exactly wraps to start. The wrapped value is
        // taken from the double m_Time, which also handles steps longer than the whole range.
        if (candidate >= stop || candidate < start)
            wrapped = float(start + RepeatDouble(m_Time - start, length));
        break;
    case kWrapModePingPong:
        wrapped = start + PingPongTime(float(m_Time - start), length);
        break;
    default:
        ErrorString("Unknown wrapMode");
        break;
    }
    // m_WrappedTime keeps its old value during the walk because SeekEventCursor searches from it;
    // assigning the new value first would skip the events in between.
    const float wrappedBefore = m_WrappedTime;
    if (m_ClipHasEvents && m_Clip != nullptr)
        WalkEventWindows(oldTime, candidate, wrapped, owner);
    // An event handler that set a time keeps it.
    if (m_WrappedTime == wrappedBefore)
        m_WrappedTime = wrapped;
}

void AnimationState::ArmEventCursor(int cursor)
{
    m_EventCursor = cursor;
    m_EventCursorState = kEventsArmed;
}

// The windows of one update: one inside the range, two across a wrap (the events up to the end, then
// from the other end to the new wrapped time). Only the last turn of an update is walked.
void AnimationState::WalkEventWindows(double oldTime, float candidate, float wrapped, Zelta::Component& owner)
{
    const float start = m_Range.first;
    const float stop = m_Range.second;
    const float length = stop - start;
    const double time = m_Time;
    const bool forward = m_EffectiveSpeed >= 0;
    const int count = int(m_Clip->GetEvents().size());
    switch (m_WrapMode)
    {
    case kWrapModeDefault:
        FireEvents(candidate, forward, owner, start, start, false);
        return;
    case kWrapModeOnce:
    case kWrapModeClampForever:
        FireEvents(float(time), forward, owner, start, start, false);
        return;
    case kWrapModeLoop:
        if (candidate >= stop)
        {
            // The unwrapped time at which the turn being left began. With range [0, 2], time 2.5
            // and wrapped 0.5 it is 0, so an event at 1.8 maps to 1.8; the second window uses base
            // 2, where an event at 0.3 maps to 2.3.
            const double base = time - (wrapped - start) - length;
            if (FireEvents(stop, forward, owner, start, base, false))
            {
                ArmEventCursor(0);
                FireEvents(wrapped, forward, owner, start, base + length, false);
            }
        }
        else if (candidate < start)
        {
            // The same for backward play: time -0.5 and wrapped 1.5 give base 0 for the turn being
            // left and -2 for the new one, where an event at 1.7 maps to -0.3.
            const double base = time + (stop - wrapped);
            if (FireEvents(start, forward, owner, start, base, false))
            {
                ArmEventCursor(count - 1);
                FireEvents(wrapped, forward, owner, start, base - length, false);
            }
        }
        else
            FireEvents(candidate, forward, owner, start, time - (candidate - start), false);
        return;
    case kWrapModePingPong:
    {
        // An empty range has one cycle.
        const float oldCycle = length > 0 ? std::floor(float((oldTime - start) / length)) : 0.0f;
        const float newCycle = length > 0 ? std::floor(float((time - start) / length)) : 0.0f;
        // The direction within the range, as opposed to the direction of time. Going forwards from
        // 1.5 to 2.5 over [0, 2] enters cycle 1, so events are walked up to 2 and then back down
        // to 1.5.
        const bool cycleForward = std::fmod(newCycle, 2.0f) != 0 ? !forward : forward;
        if (oldCycle == newCycle)
            FireEvents(wrapped, cycleForward, owner, start, time - (wrapped - start), false);
        else if (cycleForward)
        {
            const double base = forward ? time - (wrapped - start) : time + (wrapped - start);
            if (FireEvents(start, false, owner, start, base, forward))
            {
                // An event exactly at the turning point already fired in the first window, so the
                // second begins one past it. The same holds at the other end, where a lone event
                // yields cursor -1 and FireEvents returns at once.
                ArmEventCursor(m_Clip->GetEvents().front().time == start ? 1 : 0);
                FireEvents(wrapped, true, owner, stop, base, !forward);
            }
        }
        else
        {
            const double base = forward ? time - (stop - wrapped) : time + (stop - wrapped);
            if (FireEvents(stop, true, owner, stop, base, !forward))
            {
                ArmEventCursor(m_Clip->GetEvents().back().time == stop ? count - 2 : count - 1);
                FireEvents(wrapped, false, owner, start, base, forward);
            }
        }
        return;
    }
    default:
        return;
    }
}

// Relies on the events being in ascending time order. An event exactly at the wrapped time is
// found in both directions: with events at 0.5, 1 and 1.5 and wrapped time 1, the cursor is 1
// either way.
void AnimationState::SeekEventCursor(bool forward)
{
    const AnimationClip::Events& events = m_Clip->GetEvents();
    const int count = int(events.size());
    int found = -1;
    if (forward)
    {
        for (int i = 0; i < count && found < 0; ++i)
            found = events[size_t(i)].time >= m_WrappedTime ? i : -1;
    }
    else
    {
        for (int i = count - 1; i >= 0 && found < 0; --i)
            found = events[size_t(i)].time <= m_WrappedTime ? i : -1;
    }
    if (found >= 0)
        ArmEventCursor(found);
    else
        m_EventCursorState = kNoEventsLeft;
}

// Fires from the cursor onwards until an event lies beyond `to`; one exactly at `to` still fires.
// The cursor then rests on the first event not reached, where the next update continues. False
// tells WalkEventWindows to drop its second window, since the step it was computed for no longer
// applies.
bool AnimationState::FireEvents(float to, bool forward, Zelta::Component& owner, float rangeValue,
                                double base, bool mirrored)
{
    if (m_Clip == nullptr)
        return true;
    const float wrappedAtEntry = m_WrappedTime;
    const int speedSignAtEntry = SpeedSign(m_EffectiveSpeed);
    if (m_EventCursorState == kEventsNeedSeek)
        SeekEventCursor(forward);
    // A negative cursor means backward play has passed the first event. Passing the last one is
    // caught by the loop condition.
    if (m_EventCursorState == kNoEventsLeft || m_EventCursor < 0)
        return true;
    // A handler may add events or destroy the clip: the list is looked up again after each call.
    while (m_Clip != nullptr && m_EventCursor >= 0 && m_EventCursor < int(m_Clip->GetEvents().size()))
    {
        const int cursor = m_EventCursor;
        const float eventTime = m_Clip->GetEvents()[size_t(cursor)].time;
        if (forward ? eventTime > to : eventTime < to)
            return true;
        // The handler may add events to the clip, moving the list: it gets an event of its own.
        AnimationEvent event = m_Clip->GetEvents()[size_t(cursor)];
        FireAnimationEvent(event, *this, owner);
        // The cursor was not in this state before the call, so the handler must have set a time,
        // stopped the state or changed the sign of the speed.
        if (m_EventCursorState == kEventsNeedSeek)
        {
            if (SpeedSign(m_EffectiveSpeed) == speedSignAtEntry || m_WrappedTime != wrappedAtEntry)
                return false; // the handler set a time: found again at the next update
            // The handler only reversed or stopped playback: continue from this event.
            const float offset = mirrored ? -(eventTime - rangeValue) : eventTime - rangeValue;
            // Places playback exactly at the event, dropping the rest of the step. With base 2,
            // range value 0 and an event at 0.3, the unwrapped time becomes 2.3, or 1.7 when
            // mirrored.
            m_Time = float(base + offset);
            m_WrappedTime = eventTime;
            if (m_EffectiveSpeed == 0)
            {
                m_EventCursorState = kPausedAtEvent;
                m_EventCursor = cursor;
            }
            else
                ArmEventCursor(forward ? cursor - 1 : cursor + 1);
            return false;
        }
        m_EventCursor = forward ? cursor + 1 : cursor - 1;
    }
    return true;
}

// ---- the last sample ------------------------------------------------------------------------------------

void AnimationState::BeginLastSample()
{
    // Swapped, not copied, so that EndLastSample can restore the rewound time with the same swap.
    // The two calls must be paired, with the blend between them.
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Enabled = true;
    m_SavedWeight = m_Weight;
    m_Weight = kLastSampleWeight;
}

void AnimationState::EndLastSample()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Enabled = false;
    m_Weight = m_SavedWeight;
}

// ---- mixing transforms ----------------------------------------------------------------------------------

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms.emplace(transform.GetInstanceID(), recursive); // an existing entry stays as it is
    m_NeedsRebind = true;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
        ErrorString(
            Format("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You "
                   "can only remove transforms that have been added through AddMixingTransform",
                   transform.GetName()));
    m_NeedsRebind = true;
}

// Without entries the state animates every transform. Otherwise a transform passes if it is listed
// itself or lies under a recursive entry; a recursive entry whose ID no longer resolves to a
// transform is skipped.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const std::pair<const int, bool>& entry : m_MixingTransforms)
    {
        if (entry.first == transform.GetInstanceID())
            return true;
        if (!entry.second)
            continue;
        Transform* ancestor = dynamic_pptr_cast<Transform>(Object::IDToPointer(entry.first));
        if (ancestor != nullptr && IsChildOrSameTransform(&transform, ancestor))
            return true;
    }
    return false;
}

// ---- the per-curve array --------------------------------------------------------------------------------

void AnimationState::AllocateCurves(int count)
{
    // Frees an owned array first, which would otherwise leak. The new entries are zeroed, so each
    // curve counts as not contributed until binding fills it.
    ReleaseCurves();
    m_Curves = static_cast<void**>(calloc_internal(size_t(count), sizeof(void*), kDefaultMemoryAlignment,
                                                   kMemAnimation, 0, __FILE__, __LINE__));
    m_OwnsCurves = true;
}

// The array still belongs to the other state, so it must not be used after that state releases or
// reallocates it. Passing the state itself would lose its array, as the release comes first.
void AnimationState::ShareCurves(AnimationState& other)
{
    ReleaseCurves();
    m_Curves = other.m_Curves;
    m_OwnsCurves = false;
}

void AnimationState::ReleaseCurves()
{
    // Only the owner frees; a borrowed array is just forgotten. Clearing both fields makes a
    // repeated call do nothing.
    if (m_OwnsCurves)
        free_alloc_internal(m_Curves, kMemAnimation);
    m_Curves = nullptr;
    m_OwnsCurves = false;
}

// ---- clip notices ---------------------------------------------------------------------------------------

void AnimationState::DidModifyClip(AnimationClip* clip, AnimationClip::ClipStateList& states)
{
    for (ListNode<AnimationState>* node = states.begin(); node != states.end(); node = node->GetNext())
    {
        AnimationState& state = *node->GetData();
        state.m_NeedsRebind = true;
        if (clip != nullptr)
        {
            state.m_Range = clip->GetRange();
            state.m_ClipHasEvents = !clip->GetEvents().empty();
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_ClipHasEvents = false;
        }
    }
    // Unlinked after the loop, which still needs each node's link to reach the next one.
    if (clip == nullptr)
        states.UnlinkAll();
}
