// Bindings of ZeltaEngine.Time: the time manager's clocks.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Input/TimeManager.h"

#include <iterator>

namespace
{
// Gives scripts the clocks, step lengths, time scale and frame counters of the time manager.
// Nothing is stored here: each getter and setter asks GetTimeManager() anew and forwards one call,
// so all state lives in that manager. Export_ZeltaEngineTime makes the functions known by
// registering the name and function arrays together.
float Time_Get_time()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}

// Like the other clock readings here, this is converted to float. A float has 24 significant bits,
// so from 131072 upwards neighbouring values lie 1/64 apart, and small differences between two
// readings get lost.
float Time_Get_timeSinceLevelLoad()
{
    return static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
}

float Time_Get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_Get_fixedTime()
{
    return static_cast<float>(GetTimeManager().GetFixedTime());
}

float Time_Get_fixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}

// The value goes on as the script gave it; this layer neither clamps nor rejects it.
void Time_Set_fixedDeltaTime(float value)
{
    GetTimeManager().SetFixedDeltaTime(value);
}

float Time_Get_maximumDeltaTime()
{
    return GetTimeManager().GetMaximumDeltaTime();
}

void Time_Set_maximumDeltaTime(float value)
{
    GetTimeManager().SetMaximumDeltaTime(value);
}

float Time_Get_smoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}

float Time_Get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}

void Time_Set_timeScale(float value)
{
    GetTimeManager().SetTimeScale(value);
}

int Time_Get_frameCount()
{
    return GetTimeManager().GetFrameCount();
}

// Comes from a counter accessor of its own, not from the GetFrameCount() behind frameCount, so
// scripts should not treat the two as interchangeable.
int Time_Get_renderedFrameCount()
{
    return GetTimeManager().GetRenderFrameCount();
}

float Time_Get_realtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtime());
}

int Time_Get_captureFramerate()
{
    return GetTimeManager().GetCaptureFramerate();
}

void Time_Set_captureFramerate(int value)
{
    GetTimeManager().SetCaptureFramerate(value);
}

// Each name must stand at the same index as its function in kTimeBindingFunctions. Getter and
// setter are separate entries, so a writable property takes two places in both arrays.
const char* const kTimeBindingNames[] = {
    "ZeltaEngine.Time::get_time",
    "ZeltaEngine.Time::get_timeSinceLevelLoad",
    "ZeltaEngine.Time::get_deltaTime",
    "ZeltaEngine.Time::get_fixedTime",
    "ZeltaEngine.Time::get_fixedDeltaTime",
    "ZeltaEngine.Time::set_fixedDeltaTime",
    "ZeltaEngine.Time::get_maximumDeltaTime",
    "ZeltaEngine.Time::set_maximumDeltaTime",
    "ZeltaEngine.Time::get_smoothDeltaTime",
    "ZeltaEngine.Time::get_timeScale",
    "ZeltaEngine.Time::set_timeScale",
    "ZeltaEngine.Time::get_frameCount",
    "ZeltaEngine.Time::get_renderedFrameCount",
    "ZeltaEngine.Time::get_realtimeSinceStartup",
    "ZeltaEngine.Time::get_captureFramerate",
    "ZeltaEngine.Time::set_captureFramerate",
    nullptr,
};

const void* const kTimeBindingFunctions[] = {
    BINDING_FUNCTION(Time_Get_time),
    BINDING_FUNCTION(Time_Get_timeSinceLevelLoad),
    BINDING_FUNCTION(Time_Get_deltaTime),
    BINDING_FUNCTION(Time_Get_fixedTime),
    BINDING_FUNCTION(Time_Get_fixedDeltaTime),
    BINDING_FUNCTION(Time_Set_fixedDeltaTime),
    BINDING_FUNCTION(Time_Get_maximumDeltaTime),
    BINDING_FUNCTION(Time_Set_maximumDeltaTime),
    BINDING_FUNCTION(Time_Get_smoothDeltaTime),
    BINDING_FUNCTION(Time_Get_timeScale),
    BINDING_FUNCTION(Time_Set_timeScale),
    BINDING_FUNCTION(Time_Get_frameCount),
    BINDING_FUNCTION(Time_Get_renderedFrameCount),
    BINDING_FUNCTION(Time_Get_realtimeSinceStartup),
    BINDING_FUNCTION(Time_Get_captureFramerate),
    BINDING_FUNCTION(Time_Set_captureFramerate),
    nullptr,
};
// Guards against an entry added to one array only; the order still has to be checked by eye.
static_assert(std::size(kTimeBindingNames) == std::size(kTimeBindingFunctions));
} // namespace

void Export_ZeltaEngineTime()
{
    RegisterInternalCallTable(kTimeBindingNames, kTimeBindingFunctions);
}
