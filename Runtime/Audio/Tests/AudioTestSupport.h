#pragma once
// Test support of the audio tests: the object model started, no OpenAL device (so the manager starts
// on the no-sound output, whose clock runs in real time), an audio manager in the manager context and
// the recording kit installed around each test, and a time manager stepping 50 frames a second.

#include "Platform/AudioKit/RecordingAudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read once per process by the kit: no backend opens a device.
        setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
        InitializeObjectModelForTests();
        RecordingAudioKit::Install();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetCaptureFramerate(50);
        m_Time->ResetTime();
        m_Time->Update();
        m_Time->Update();
        m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Manager);
        DeleteObjectInternal(m_Time);
        RecordingAudioKit::Uninstall();
    }

    AudioManager& Manager() { return *m_Manager; }
    // The manager woken as after loading: the kit started and the settings applied.
    void StartManager() { m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad); }

    AudioManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
};

// Every clip's sound is set not to loop once made, whatever its origin: its channels choose.
inline bool SoundIsSetNotToLoop(AudioKit::Sound* sound)
{
    unsigned mode = 0;
    return sound != nullptr && sound->getMode(&mode) == AudioKit::kResultOK &&
           (mode & (AudioKit::kModeLoopOff | AudioKit::kModeLoopNormal)) == AudioKit::kModeLoopOff;
}
