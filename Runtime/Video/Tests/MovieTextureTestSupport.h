#pragma once
// The movie texture tests' set-up: the object model, a recording graphics device and a time manager
// clocked at a capture frame rate of 16, so that each frame advances a movie by 1/16 s.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

class MovieClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime();
        m_Time->SetCaptureFramerate(16);
        m_Time->Update();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice m_Device;
    TimeManager* m_Time = nullptr;
};
