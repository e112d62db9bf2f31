#pragma once
// The C++ base of audio behaviours that stand in until they are built: a real AudioBehaviour that
// joins no list of the audio manager.

#include "Runtime/Audio/AudioBehaviour.h"

class PlaceholderAudioBehaviourBase : public AudioBehaviour
{
public:
    PlaceholderAudioBehaviourBase(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode) {}

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
