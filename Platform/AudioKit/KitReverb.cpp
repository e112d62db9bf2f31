// 3D reverbs and the master mix's reverb that blends them by where the listener is.
#include "Platform/AudioKit/KitState.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
// The unchecked downcast holds because createReverb makes each Reverb it hands out as a
// ReverbImpl.
ReverbImpl* ImplOf(Reverb* reverb)
{
    return static_cast<ReverbImpl*>(reverb);
}

// How much of a reverb the listener hears: 1 inside the minimum distance, linear to 0 at the maximum.
float ReverbWeight(const ReverbImpl& reverb, const Vector& listener)
{
    const float dx = listener.x - reverb.m_Position.x, dy = listener.y - reverb.m_Position.y,
                dz = listener.z - reverb.m_Position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Testing both limits first also keeps the division below from a zero divisor: with equal
    // distances one of the two returns catches every finite distance. With limits 10 and 30, a
    // listener 15 away gets (30 - 15) / (30 - 10) = 0.75.
    if (distance <= reverb.m_MinDistance)
        return 1.0f;
    if (distance >= reverb.m_MaxDistance)
        return 0.0f;
    return (reverb.m_MaxDistance - distance) / (reverb.m_MaxDistance - reverb.m_MinDistance);
}
} // namespace

Result System::createReverb(Reverb** reverb)
{
    AUDIOKIT_RECORD("System::createReverb");
    if (reverb == nullptr)
        return kResultInvalidParam;
    // The list holds a plain pointer, and the object lives until Reverb::release takes it out and
    // deletes it.
    ReverbImpl* made = new ReverbImpl(m_State);
    std::lock_guard<std::mutex> lock(m_State->m_MixLock);
    m_State->m_Reverbs.push_back(made);
    *reverb = made;
    return kResultOK;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    AUDIOKIT_RECORD("Reverb::set3DAttributes");
    // The finite checks are needed besides the range tests: NaN compares false with everything and
    // would pass both of them. Equal distances are allowed and give a reverb with a hard edge.
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0 || maxDistance < minDistance)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    ReverbImpl* reverb = ImplOf(this);
    // A null position keeps the earlier one while the distances still change.
    if (position != nullptr)
        reverb->m_Position = *position;
    reverb->m_MinDistance = minDistance;
    reverb->m_MaxDistance = maxDistance;
    return kResultOK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    AUDIOKIT_RECORD("Reverb::setProperties");
    if (properties == nullptr)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    ImplOf(this)->m_Properties = *properties;
    return kResultOK;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    AUDIOKIT_RECORD("Reverb::getProperties");
    if (properties == nullptr)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    *properties = ImplOf(this)->m_Properties;
    return kResultOK;
}

Result Reverb::setActive(bool active)
{
    AUDIOKIT_RECORD("Reverb::setActive");
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    ImplOf(this)->m_Active = active;
    return kResultOK;
}

Result Reverb::getActive(bool* active)
{
    AUDIOKIT_RECORD("Reverb::getActive");
    if (active == nullptr)
        return kResultInvalidParam;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    *active = ImplOf(this)->m_Active;
    return kResultOK;
}

Result Reverb::release()
{
    AUDIOKIT_RECORD("Reverb::release");
    // Copied to a local because the object, and m_System with it, is gone after the delete below.
    SystemState* system = m_System;
    std::lock_guard<std::mutex> lock(system->m_MixLock);
    std::vector<ReverbImpl*>& reverbs = system->m_Reverbs;
    // Unlisted before the delete, under the same lock, so that no later blend walks over a
    // dangling pointer.
    reverbs.erase(std::remove(reverbs.begin(), reverbs.end(), ImplOf(this)), reverbs.end());
    delete ImplOf(this);
    return kResultOK;
}

void SystemState::UpdateMasterReverb()
{
    // The blend: each property weighted by how much of its reverb the listener hears.
    double total = 0;
    double values[13] = {};
    for (const ReverbImpl* reverb : m_Reverbs)
    {
        if (!reverb->m_Active)
            continue;
        const double weight = ReverbWeight(*reverb, m_ListenerPosition);
        if (weight <= 0)
            continue;
        const ReverbProperties& p = reverb->m_Properties;
        const double fields[13] = {double(p.room),        double(p.roomHF),     p.decayTime,   p.decayHFRatio,
                                   double(p.reflections), p.reflectionsDelay,   double(p.reverb), p.reverbDelay,
                                   p.diffusion,           p.density,            p.hfReference, double(p.roomLF),
                                   p.lfReference};
        for (int i = 0; i < 13; ++i)
            values[i] += weight * fields[i];
        total += weight;
    }
    // The level carries the distance fade, since dividing by the total cancels it from the
    // properties: a lone reverb heard at 0.5 keeps its full settings and gives level 0.5.
    // Overlapping reverbs never push it above 1.
    m_MasterReverbLevel = float(std::min(total, 1.0));
    // Avoids dividing by zero. The effect, if there is one, keeps its last settings while the
    // level is 0.
    if (total <= 0)
        return;
    // Made when a reverb is first heard, then reused by later updates.
    if (!m_MasterReverb)
        m_MasterReverb = CreateEffect(kDSPTypeSFXReverb, m_SampleRate);
    // Must list the parameters in the same order as `fields` above; a change to one array alone
    // would send a property to another one's parameter.
    const int parameters[13] = {kReverbRoom,           kReverbRoomHF,         kReverbDecayTime, kReverbDecayHFRatio,
                                kReverbReflectionsLevel, kReverbReflectionsDelay, kReverbReverbLevel,
                                kReverbReverbDelay,    kReverbDiffusion,      kReverbDensity,   kReverbHFReference,
                                kReverbRoomLF,         kReverbLFReference};
    // The lowest value the dry level can take, so that the effect's output is practically reverb
    // alone.
    m_MasterReverb->SetParameter(kReverbDryLevel, -10000.0f);
    for (int i = 0; i < 13; ++i)
        m_MasterReverb->SetParameter(parameters[i], float(values[i] / total));
}
} // namespace AudioKit
