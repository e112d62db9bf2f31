/*
 * Passes the game object's position, velocity and axes to the kit's listener and hangs the filter
 * units on the master group. Update and FixedUpdate both ask RunsIn, and the one whose mode is in
 * force calls MoveListener. Filters are applied when the listener is added, when a component joins
 * the game object and after the manager restarts the kit.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitErrors.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(AudioListener, &AudioListener::InitializeClass, nullptr, nullptr)

namespace
{
AudioKit::Vector ToKitVector(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}
} // namespace

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LastPosition(Vector3f::zero), m_LastVelocity(Vector3f::zero),
      m_VelocityUpdateMode(kVelocityUpdateModeAuto), m_Node(this)
{
}

void AudioListener::AddToManager()
{
    // Without this the first move would be measured from the zero vector or from where the
    // listener was last enabled, and would give a huge velocity.
    m_LastPosition = GetGameObject().GetComponent<Transform>().GetPosition();
    GetAudioManager().AddListener(m_Node);
    ApplyFilters();
}

void AudioListener::InitializeClass()
{
    // The new component may be a filter, so the whole chain is applied again.
    Zelta::GameObject::RegisterMessageHandler(ClassID(AudioListener), kOnDidAddComponent,
                                              &AudioListener::OnDidAddComponent, kOnDidAddComponent.argumentType);
}

void AudioListener::OnDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(static_cast<Zelta::Component*>(receiver))->ApplyFilters();
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::ChannelGroup* master = manager != nullptr ? manager->GetMasterGroup() : nullptr;
    // Both checks count: a start that failed late can leave a master group while GetSystem returns
    // null.
    if (master == nullptr || manager->GetSystem() == nullptr)
        return;
    std::vector<AudioKit::DSP*> units;
    CollectFilterUnits(GetGameObject(), units, true);
    for (AudioKit::DSP* unit : units)
    {
        // The unit may still be in the chain from an earlier call, so it is taken out before it is
        // added again.
        LogAudioKitError(unit->remove(), *this);
        master->addDSP(unit);
    }
}

void AudioListener::ReleaseFilters()
{
    // False leaves script filters out; CloseAudioSystem releases their units in its own loop.
    ReleaseFilterUnits(GetGameObjectPtr(), false);
}

void AudioListener::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

bool AudioListener::RunsIn(int mode)
{
    // The automatic mode is resolved once and the answer replaces it, so later calls skip the
    // lookup until someone sets the automatic mode again.
    if (m_VelocityUpdateMode == kVelocityUpdateModeAuto)
        m_VelocityUpdateMode = GetAudioManager().GetVelocityUpdateModeFor(GetGameObject());
    return m_VelocityUpdateMode == mode;
}

void AudioListener::Update()
{
    if (RunsIn(kVelocityUpdateModeDynamic))
        MoveListener();
}

void AudioListener::FixedUpdate()
{
    if (RunsIn(kVelocityUpdateModeFixed))
        MoveListener();
}

void AudioListener::MoveListener()
{
    const Transform& transform = GetGameObject().GetComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    // A move of 0.5 units in a 0.02 second step gives 0.5 × 50 = 25 units per second.
    m_LastVelocity = (position - m_LastPosition) * GetTimeManager().GetInvDeltaTime();
    const AudioKit::Vector kitPosition = ToKitVector(position);
    const AudioKit::Vector velocity = ToKitVector(m_LastVelocity);
    const AudioKit::Vector forward =
        ToKitVector(SafeNormalize(transform.TransformDirection(Vector3f(0, 0, 1))));
    const AudioKit::Vector up = ToKitVector(SafeNormalize(transform.TransformDirection(Vector3f(0, 1, 0))));
    if (AudioKit::System* system = GetAudioManager().GetSystem())
        system->set3DListenerAttributes(0, &kitPosition, &velocity, &forward, &up);
    // Stored even without a system, so the next velocity still covers one step.
    m_LastPosition = position;
}
