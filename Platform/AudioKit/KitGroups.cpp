// Channel groups and DSP units.
#include "Platform/AudioKit/KitState.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
// Keeps both directions of the link in step: the parent's list and the child's pointer change
// together. The callers hold m_MixLock; a group without a parent is left as it is.
void Unlink(GroupImpl* child)
{
    if (child->m_Parent == nullptr)
        return;
    std::vector<GroupImpl*>& siblings = child->m_Parent->m_Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    child->m_Parent = nullptr;
}

// The walk starts at `descendant` itself, so a group counts as its own ancestor. If B hangs below
// A, adding A to B walks from B up to A and is refused.
bool IsAncestorOf(const GroupImpl* group, const GroupImpl* descendant)
{
    for (const GroupImpl* walk = descendant; walk != nullptr; walk = walk->m_Parent)
        if (walk == group)
            return true;
    return false;
}
} // namespace

Result ChannelGroup::addGroup(ChannelGroup* child)
{
    AUDIOKIT_RECORD("ChannelGroup::addGroup");
    if (child == nullptr || child == this)
        return kResultInvalidParam;
    GroupImpl* self = Impl(this);
    GroupImpl* added = Impl(child);
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    // A group may not hang below itself; the mix tree has to stay a tree.
    if (added->m_Parent == nullptr || IsAncestorOf(added, self))
        return kResultInvalidParam;
    // Leaving the old parent first keeps a group in one child list at a time. Adding a group to
    // the parent it already has just moves it to the end of the list.
    Unlink(added);
    added->m_Parent = self;
    self->m_Children.push_back(added);
    return kResultOK;
}

Result ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    AUDIOKIT_RECORD("ChannelGroup::getParentGroup");
    if (parent == nullptr)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    *parent = Impl(this)->m_Parent;
    return kResultOK;
}

Result ChannelGroup::addDSP(DSP* dsp)
{
    AUDIOKIT_RECORD("ChannelGroup::addDSP");
    if (dsp == nullptr)
        return kResultInvalidParam;
    DSPImpl* unit = Impl(dsp);
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    // Takes the unit out of its present chain and stops voices that play it, so it has one place
    // at a time. Adding it to the same group again moves it to the end of the chain.
    m_System->DetachDSP(unit);
    unit->m_Group = Impl(this);
    // A new unit goes to the head of the chain, nearest the output: it processes last.
    Impl(this)->m_Chain.push_back(unit);
    return kResultOK;
}

Result ChannelGroup::setVolume(float volume)
{
    AUDIOKIT_RECORD("ChannelGroup::setVolume");
    if (!std::isfinite(volume))
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    // Only the lower end is limited: a negative volume becomes 0, and values above 1 are kept as
    // they are.
    Impl(this)->m_Volume = std::max(0.0f, volume);
    return kResultOK;
}

Result ChannelGroup::getVolume(float* volume)
{
    AUDIOKIT_RECORD("ChannelGroup::getVolume");
    if (volume == nullptr)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    *volume = Impl(this)->m_Volume;
    return kResultOK;
}

Result ChannelGroup::release()
{
    AUDIOKIT_RECORD("ChannelGroup::release");
    // Copied out first because the call below may delete this object; nothing after that call
    // touches a member.
    SystemState* system = m_System;
    std::lock_guard<std::mutex> lock(system->m_MixLock);
    system->ReleaseGroupLocked(Impl(this));
    return kResultOK;
}

// The caller must hold m_MixLock. This method does not take it, as a std::mutex must not be locked
// twice by one thread.
void SystemState::ReleaseGroupLocked(GroupImpl* group)
{
    // Children and channels of a released group go to the master group; releasing the master group
    // leaves it in place, emptied of its units.
    GroupImpl* master = Master();
    // The units are only detached, not deleted: they stay in m_DSPs and can join another group
    // until DSP::release frees them.
    for (DSPImpl* unit : group->m_Chain)
        unit->m_Group = nullptr;
    group->m_Chain.clear();
    if (group == master)
        return;
    // The group is not the master here, so appending to the master's list does not disturb the
    // list being walked.
    for (GroupImpl* child : group->m_Children)
    {
        child->m_Parent = master;
        master->m_Children.push_back(child);
    }
    group->m_Children.clear();
    // Voices hold a plain pointer to their group, so they have to be moved before the delete or
    // they would point at freed memory.
    for (Voice& voice : m_Voices)
        if (voice.m_Group == group)
            voice.m_Group = master;
    // The parent's list and m_Groups both still name the group, so it leaves each of them before
    // it is deleted.
    Unlink(group);
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
    delete group;
}

Result ChannelGroup::getSpectrum(float* spectrum, int numValues, int channelOffset, SpectrumWindow window)
{
    AUDIOKIT_RECORD("ChannelGroup::getSpectrum");
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    // The arguments are checked by ComputeSpectrum. The lock stays held through the whole
    // transform, so a large `numValues` keeps other users of the lock waiting longer.
    return ComputeSpectrum(Impl(this)->m_History, spectrum, numValues, channelOffset, window);
}

Result ChannelGroup::getWaveData(float* wave, int numValues, int channelOffset)
{
    AUDIOKIT_RECORD("ChannelGroup::getWaveData");
    // Unlike getSpectrum, any count from 1 to kHistoryFrames will do; it need not be a power of
    // two.
    if (wave == nullptr || numValues <= 0 || numValues > kHistoryFrames || channelOffset < 0 ||
        channelOffset >= kMixChannels)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    Impl(this)->m_History.Latest(wave, numValues, channelOffset);
    return kResultOK;
}

// ---- DSP units -------------------------------------------------------------------------------------------

void SystemState::DetachDSP(DSPImpl* dsp)
{
    // A unit in no group is accepted, so `addDSP`, `remove` and `release` can call this without
    // asking first. They hold m_MixLock while they do.
    if (dsp->m_Group != nullptr)
    {
        std::vector<DSPImpl*>& chain = dsp->m_Group->m_Chain;
        chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
        dsp->m_Group = nullptr;
    }
    // A unit can also be played directly by a voice, so leaving the chain alone would not silence
    // it.
    if (dsp->m_PlayingAsChannel)
        for (Voice& voice : m_Voices)
            if (voice.m_DSP == dsp)
                StopVoice(voice);
}

Result DSP::setParameter(int index, float value)
{
    AUDIOKIT_RECORD("DSP::setParameter");
    // The bound of 64 also limits how far m_Parameters can grow below. A built-in effect then
    // applies its own, tighter count.
    if (index < 0 || index >= 64 || !std::isfinite(value))
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    if (Impl(this)->m_Effect)
        return Impl(this)->m_Effect->SetParameter(index, value);
    std::vector<float>& parameters = Impl(this)->m_Parameters;
    // The list grows on demand and gaps read as 0: setting index 5 on an empty unit makes six
    // entries, the first five of them 0.
    if (size_t(index) >= parameters.size())
        parameters.resize(size_t(index) + 1, 0.0f);
    parameters[size_t(index)] = value;
    return kResultOK;
}

Result DSP::getParameter(int index, float* value)
{
    AUDIOKIT_RECORD("DSP::getParameter");
    if (value == nullptr || index < 0 || index >= 64)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    if (Impl(this)->m_Effect)
        return Impl(this)->m_Effect->GetParameter(index, value);
    // An index that was never set answers 0 with kResultOK, matching the zeros that setParameter
    // fills in.
    const std::vector<float>& parameters = Impl(this)->m_Parameters;
    *value = size_t(index) < parameters.size() ? parameters[size_t(index)] : 0.0f;
    return kResultOK;
}

Result DSP::setBypass(bool bypass)
{
    AUDIOKIT_RECORD("DSP::setBypass");
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    Impl(this)->m_Bypass = bypass;
    return kResultOK;
}

Result DSP::getBypass(bool* bypass)
{
    AUDIOKIT_RECORD("DSP::getBypass");
    if (bypass == nullptr)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    *bypass = Impl(this)->m_Bypass;
    return kResultOK;
}

Result DSP::remove()
{
    AUDIOKIT_RECORD("DSP::remove");
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    // The unit stays in m_DSPs with its parameters and can be added again; only `release` frees
    // it.
    m_System->DetachDSP(Impl(this));
    return kResultOK;
}

// The user data is fixed at creation, so reading it takes no lock: a read callback may ask for it.
Result DSP::getUserData(void** userData)
{
    AUDIOKIT_RECORD("DSP::getUserData");
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = Impl(this)->m_State.userData;
    return kResultOK;
}

Result DSP::release()
{
    AUDIOKIT_RECORD("DSP::release");
    SystemState* system = m_System;
    DSPImpl* unit = Impl(this);
    std::lock_guard<std::mutex> lock(system->m_MixLock);
    // Chain and voices let go of the unit before it is deleted, and the lock is held throughout.
    // `system` is a local copy because `this` is the unit being freed.
    system->DetachDSP(unit);
    system->m_DSPs.erase(std::remove(system->m_DSPs.begin(), system->m_DSPs.end(), unit),
                         system->m_DSPs.end());
    delete unit;
    return kResultOK;
}
} // namespace AudioKit
