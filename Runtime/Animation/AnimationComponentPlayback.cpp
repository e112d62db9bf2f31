// The Animation component's states and playback: making the states, finding them by name, playing,
// cross-fading, blending, queuing, stopping, and the per-update step with its queue and synced layers.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/WrapMode.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Compared inclusively: a fade of 0.001 or shorter, including the 0 that Play passes, switches
// weights at once instead of fading.
const float kInstantFadeLength = 0.001f;

// The time a state has left before it ends on its own; +infinity when it never does.
float RemainingTime(const AnimationState& state)
{
    const int wrapMode = state.GetWrapMode();
    // Default counts as Once here. A state of length 2 at time 1.5 has 0.5 left; one whose time
    // has passed its length gives a negative result.
    if (wrapMode == kWrapModeOnce || wrapMode == kWrapModeDefault)
        return state.GetLength() - float(state.GetTime());
    return std::numeric_limits<float>::infinity();
}

// The weight must exceed the threshold; a state exactly at it does not count. Sample and
// UpdateAnimation use this to skip sampling when no state would show.
bool ContributesToSample(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() &&
           state.GetWeight() > AnimationState::kWeightThreshold;
}
} // namespace

// ==== states ==================================================================================================

bool Animation::IsLegacyClip(AnimationClip& clip) const
{
    if (clip.GetAnimationType() == 1)
        return true;
    DebugStringToFile(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                             clip.GetName(), GetName()),
                      0, __FILE__, __LINE__, kWarning, clip.GetInstanceID());
    return false;
}

// A clip's own mode wins. Only a clip set to Default takes the component's mode.
int Animation::GetStateWrapMode(const AnimationClip& clip) const
{
    return clip.GetWrapMode() == kWrapModeDefault ? m_WrapMode : clip.GetWrapMode();
}

// States are made lazily: lookups, queuing and the default animation call this first, and it does
// nothing once a state exists. Null handles and non-legacy clips are skipped, so there can be
// fewer states than clips, and their indices need not match.
void Animation::CreateAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    m_States.reserve(m_Animations.size());
    // Read once so that all states are initialized with the same time.
    const double now = GetTimeManager().GetCurTime();
    for (const PPtr<AnimationClip>& handle : m_Animations)
    {
        AnimationClip* clip = handle;
        if (clip == nullptr || !IsLegacyClip(*clip))
            continue;
        AnimationState* state = new AnimationState();
        state->Init(clip->GetName(), clip, now, GetStateWrapMode(*clip), false);
        m_States.push_back(state);
    }
    if (m_CullingType == kBasedOnRenderers)
        RebuildRendererList();
    m_DirtyRebind = true;
    AddToManager();
}

AnimationState* Animation::GetState(const std::string& name)
{
    CreateAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    CreateAnimationStates();
    return int(m_States.size());
}

// Indices run over m_States, which also holds queued clones, so an index is not a stable identity
// for a state. Out-of-range values, negative ones included, give null.
AnimationState* Animation::GetStateAtIndex(int index)
{
    CreateAnimationStates();
    return index >= 0 && index < int(m_States.size()) ? m_States[index] : nullptr;
}

bool Animation::IsStateAttached(const AnimationState& state) const
{
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

bool Animation::HasEnabledStates() const
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

// Later states move down by one, so a loop that destroys at i must look at i again rather than
// advance. Pointers to the state held elsewhere dangle afterwards.
void Animation::DestroyState(size_t index)
{
    AnimationState* state = m_States[index];
    // Queue entries hold raw pointers to their clones, so they must go before the state is
    // deleted.
    RemoveQueueEntriesOf(*state);
    m_States.erase(m_States.begin() + index);
    delete state;
    m_DirtyResort = true;
    m_ActiveStateCount = -1;
}

void Animation::LogNotFound(const std::string& name) const
{
    ErrorStringObject(Format("The animation state %s could not be played because it couldn't be found!\n"
                             "Please attach an animation clip with the name '%s' or call this function only "
                             "for existing animations.",
                             name.c_str(), name.c_str()),
                      GetInstanceID());
}

void Animation::LogNotAttached(const AnimationState& state) const
{
    ErrorStringObject(Format("The animation state %s could not be played because it is not attached to the "
                             "animation component!\nYou have to provide an animation state that is attached "
                             "to the same animation component.",
                             state.GetName().c_str()),
                      GetInstanceID());
}

// ==== playing =================================================================================================

bool Animation::IsInScope(const AnimationState& state, const AnimationState& target, int mode) const
{
    // Without the kStopAll bit, the scope is the target's own layer. The target is in its own
    // scope under either mode.
    return (mode & kStopAll) != 0 || state.GetLayer() == target.GetLayer();
}

// Enables the target and brings its weight to 1 while every other state in scope goes to 0. States
// outside the scope keep their weights. The target is recognized by address during the walk over
// m_States, so it must already be in that list to be started.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int mode, bool clearQueue)
{
    const bool instant = fadeLength <= kInstantFadeLength;
    bool attached = false;
    for (AnimationState* state : m_States)
    {
        if (!IsInScope(*state, target, mode))
            continue;
        if (state == &target)
        {
            attached = true;
            target.SetEnabled(true);
            if (instant)
                target.SetWeightImmediate(1.0f, false);
            else
                target.Fade(1.0f, fadeLength, false);
            target.SetFadeOutLength(fadeLength);
        }
        else if (instant)
        {
            state->Stop();
            state->SetWeightImmediate(0.0f, false);
        }
        else
            state->Fade(0.0f, fadeLength, true);
    }
    // UpdateQueuedAnimations passes false here: starting one queued entry must not cancel those
    // still waiting behind it.
    if (clearQueue)
    {
        // The index advances only past entries that are kept; an erase moves the next entry into
        // place i.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState& clone = *m_Queue[i].state;
            if (!IsInScope(clone, target, mode))
            {
                ++i;
                continue;
            }
            // A clone stopped while enabled is marked for destruction; the next update deletes it.
            clone.SetDestroyWhenStopped(true);
            // QueueState leaves waiting clones disabled, so the clone has to be enabled for the
            // Stop below to mark it.
            clone.SetEnabled(true);
            clone.Stop();
            m_Queue.erase(m_Queue.begin() + i);
        }
    }
    if (!attached)
        LogNotAttached(target);
}

// Plays a separate clone, so the original can keep running with its own time and weight. m_States
// owns the clone and m_Queue only points to it. The returned pointer is valid until the clone is
// destroyed, which an update does once it is marked. Null is returned for a state of another
// component.
AnimationState* Animation::QueueState(AnimationState& state, float fadeLength, int queue, int mode)
{
    CreateAnimationStates();
    if (!IsStateAttached(state))
    {
        LogNotAttached(state);
        return nullptr;
    }
    AnimationState* clone = new AnimationState();
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), GetTimeManager().GetCurTime(),
                state.GetWrapMode(), true);
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareCurves(state);
    // The marks are taken and their results dropped, so that the next TakeDirtyMarks does not
    // request a rebind for curves just shared from the original.
    clone->TakeRebindMark();
    clone->TakeLayerChangedMark();
    clone->SetWeightImmediate(0.0f, false);
    // A disabled clone is ignored by the remaining-time search in UpdateQueuedAnimations, so a
    // waiting clone does not hold up its own queue.
    clone->SetEnabled(false);
    clone->SetDestroyWhenStopped(true);
    // This must precede the CrossFadeState call, which finds its target by walking m_States and
    // would otherwise report the clone as not attached.
    m_States.push_back(clone);
    m_DirtyResort = true;
    if (queue == kPlayNow)
        CrossFadeState(*clone, fadeLength, mode, true);
    else
        m_Queue.push_back(QueuedAnimation{mode, fadeLength, clone});
    return clone;
}

// The result is true even for an unknown name, which is only logged.
bool Animation::Play(const std::string& name, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        PlayQueued(name, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetState(name))
        CrossFadeState(*state, fadeLength, mode, true);
    else
        LogNotFound(name);
}

// Unlike CrossFade, this touches only the named state: nothing else is faded or stopped and the
// queue stays as it is.
void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return;
    }
    state->SetEnabled(true);
    state->Fade(targetWeight, fadeLength, false);
    state->SetFadeOutLength(fadeLength);
}

AnimationState* Animation::CrossFadeQueued(const std::string& name, float fadeLength, int queue, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return nullptr;
    }
    return QueueState(*state, fadeLength, queue, mode);
}

AnimationState* Animation::PlayQueued(const std::string& name, int queue, int mode)
{
    return CrossFadeQueued(name, 0.0f, queue, mode);
}

// The state is found by its clip, not by name, so a renamed state still matches. False means that
// no default clip is set or that no state plays it.
bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    CreateAnimationStates();
    for (AnimationState* state : m_States)
    {
        if (state->GetClip() != clip)
            continue;
        if (mode == kPlayQueuedDeprecated)
            QueueState(*state, 0.0f, kCompleteOthers, kStopSameLayer);
        else
            CrossFadeState(*state, 0.0f, mode, true);
        return true;
    }
    DebugStringToFile("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__, kLog,
                      GetInstanceID());
    return false;
}

// ==== stopping and queries ====================================================================================

void Animation::ClearQueue()
{
    m_Queue.clear();
}

void Animation::RemoveQueueEntriesOf(const AnimationState& clone)
{
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&](const QueuedAnimation& entry) { return entry.state == &clone; }),
                  m_Queue.end());
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    ClearQueue();
}

void Animation::Stop(const std::string& name)
{
    // A clone of "run" is named "run - Queued Clone", so it is reached through its parent name.
    for (AnimationState* state : m_States)
        if (state->GetName() == name || state->GetParentName() == name)
            state->Stop();
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&](const QueuedAnimation& entry) { return entry.state->GetParentName() == name; }),
                  m_Queue.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0);
}

void Animation::Rewind(const std::string& name)
{
    // Without states there is no time to reset, and GetState would create them just for this.
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0);
}

bool Animation::IsPlaying() const
{
    return HasEnabledStates();
}

bool Animation::IsPlaying(const std::string& name)
{
    CreateAnimationStates();
    for (const AnimationState* state : m_States)
        if (state->GetEnabled() && (state->GetName() == name || state->GetParentName() == name))
            return true;
    return false;
}

void Animation::SyncLayer(int layer)
{
    // The list stays sorted and free of duplicates: adding 2 to {1, 3} gives {1, 2, 3}, and adding
    // it again changes nothing. Each layer is thus synced once per update.
    const auto at = std::lower_bound(m_SyncLayers.begin(), m_SyncLayers.end(), layer);
    if (at == m_SyncLayers.end() || *at != layer)
        m_SyncLayers.insert(at, layer);
}

// Applies the current times and weights without advancing them. Marks are collected from every
// state, even after one is known to need sampling.
void Animation::Sample()
{
    bool needsSample = false;
    for (AnimationState* state : m_States)
    {
        TakeDirtyMarks(*state);
        needsSample = needsSample || ContributesToSample(*state);
    }
    if (needsSample)
        SampleAndApply();
}

// ==== the update ==============================================================================================

void Animation::TakeDirtyMarks(AnimationState& state)
{
    // The component's flags are only raised here, so a state without marks does not cancel a
    // request made by another.
    if (state.TakeRebindMark())
        m_DirtyRebind = true;
    if (state.TakeLayerChangedMark())
        m_DirtyResort = true;
}

void Animation::SyncLayerTime(int layer)
{
    float weightSum = 0.0f;
    float normalizedSpeed = 0.0f;
    float normalizedTime = 0.0f;
    for (const AnimationState* state : m_States)
    {
        // A state without length has no normalized time to share (its division would make every time
        // of the layer NaN); it still takes the layer's, which keeps it at 0.
        if (state->GetLayer() != layer || !state->GetEnabled() || !(state->GetLength() > 0.0f))
            continue;
        // Negative weights count as 0, so they cannot cancel the others in the sum used as
        // divisor.
        const float weight = std::max(state->GetWeight(), 0.0f);
        weightSum += weight;
        normalizedSpeed += state->GetSpeed() / state->GetLength() * weight;
        normalizedTime += float(state->GetTime()) / state->GetLength() * weight;
    }
    // With almost no weight there is no meaningful average, so the states keep their own times and
    // speeds.
    if (weightSum <= AnimationState::kWeightThreshold)
        return;
    normalizedSpeed /= weightSum;
    normalizedTime /= weightSum;
    for (AnimationState* state : m_States)
    {
        if (state->GetLayer() != layer || !state->GetEnabled())
            continue;
        state->SetEffectiveSpeed(state->GetLength() * normalizedSpeed);
        state->SetTime(state->GetLength() * normalizedTime);
    }
}

// Starts an entry once the longest remaining time in its scope is no more than its fade length, so
// the fade fits into what is left. With 0.5 and 0.2 left, a fade of 0.3 waits until the longer
// state is down to 0.3. A playing state that never ends by itself gives infinity and holds the
// entry back.
void Animation::UpdateQueuedAnimations(bool& needsSample)
{
    // Remaining times are cached per layer (or over all layers) and recomputed after a start.
    bool cached = false;
    int cachedLayer = 0;
    bool cachedAll = false;
    float remaining = 0.0f;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied because the entry is still used after its erase from m_Queue.
        const QueuedAnimation entry = m_Queue[i];
        const bool all = (entry.mode & kStopAll) != 0;
        const int layer = entry.state->GetLayer();
        if (!cached || cachedAll != all || (!all && cachedLayer != layer))
        {
            // Stays 0 if nothing enabled is in scope, so an entry with a fade length of 0 starts
            // at once.
            remaining = 0.0f;
            bool first = true;
            for (const AnimationState* state : m_States)
            {
                if (!state->GetEnabled() || (!all && state->GetLayer() != layer))
                    continue;
                remaining = first ? RemainingTime(*state) : std::max(remaining, RemainingTime(*state));
                first = false;
            }
            cached = true;
            cachedAll = all;
            cachedLayer = layer;
        }
        if (entry.fadeLength >= remaining)
        {
            m_Queue.erase(m_Queue.begin() + i);
            CrossFadeState(*entry.state, entry.fadeLength, entry.mode, false);
            // The caller checked its states before this clone was enabled, so the request for a
            // sample is made here.
            needsSample = true;
            // The clone just started now counts as playing, so a later entry in the same scope is
            // measured against it instead of starting in the same pass on old figures.
            cached = false;
        }
        else
            ++i;
    }
}

void Animation::UpdateAnimation(double time)
{
    // Layers are aligned before any time advances, so the states move on from a common phase at
    // matching rates.
    for (int layer : m_SyncLayers)
        SyncLayerTime(layer);

    // These pointers outlive the loop because states marked for destruction are kept out of the
    // list, and only marked ones are deleted below.
    std::vector<AnimationState*> stopped;
    bool needsSample = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState& state = *m_States[i];
        if (state.GetEnabled() && state.UpdateTime(time, *this) && !state.IsMarkedForDestruction())
            stopped.push_back(&state);
        needsSample = needsSample || ContributesToSample(state);
        // Marks are read before the possible DestroyState, after which the reference is dead.
        TakeDirtyMarks(state);
        if (state.IsMarkedForDestruction())
            DestroyState(i);
        else
            ++i;
    }
    // Runs after the loop so that remaining times reflect this update and destroyed states no
    // longer count.
    UpdateQueuedAnimations(needsSample);

    if (!stopped.empty())
    {
        // States that ended in this update get one closing sample, even if nothing else needs one.
        // The Begin and End calls must enclose the single SampleAndApply, which also serves the
        // states still playing.
        for (AnimationState* state : stopped)
            state->BeginLastSample();
        SampleAndApply();
        for (AnimationState* state : stopped)
            state->EndLastSample();
    }
    else if (needsSample)
        SampleAndApply();
}
