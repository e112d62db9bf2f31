#pragma once
// AudioBehaviour: the abstract base of the behaviours that take part in the audio manager's per-frame
// drive (listeners and sources). It adds no fields.

#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

protected:
    ~AudioBehaviour() override = default;
};

// How an audio behaviour's velocity is measured.
enum AudioVelocityUpdateMode
{
    kVelocityUpdateModeAuto = 0,   // resolved on the first update
    kVelocityUpdateModeFixed = 1,  // in the fixed step (the game object moves with physics)
    kVelocityUpdateModeDynamic = 2 // every frame
};
