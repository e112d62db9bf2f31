#include "Runtime/Input/TimeManager.h"

#include "PlatformDependent/Linux/Clock.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cmath>

IMPLEMENT_CLASS(TimeManager)

namespace
{
const float kDefaultFixedTimestep = 0.02f;
const float kMinimumFixedTimestep = 0.0001f;
const float kMaximumFixedTimestep = 10.0f;
const float kNominalFrameStep = 0.02f;    // a frame after a pause or reset of the world
const double kMinimumFrameStep = 0.00001; // shorter frames still move time this much
const float kDefaultTimeScale = 1.0f;
const float kMaximumTimeScale = 100.0f;   // exclusive
const int kSpinReadsPerClockCheck = 1000; // the limiter gives up on a clock that stopped

TimeManager::PlatformClock s_PlatformClock = &GetTimeSinceStartup;

double PlatformTime()
{
    return s_PlatformClock();
}

float ClampFixedTimestep(float seconds)
{
    if (!(seconds >= kMinimumFixedTimestep)) // also not a number: the fixed-step loop must end
        return kMinimumFixedTimestep;
    if (seconds > kMaximumFixedTimestep)
        return kMaximumFixedTimestep;
    return seconds;
}

float InverseOfDelta(float delta)
{
    return delta > float(kMinimumFrameStep) ? 1.0f / delta : 1.0f;
}

// The running weight makes the first sample after a reset count whole, then falls towards 0.2.
void Smooth(TimeHolder& clock)
{
    clock.m_SmoothingWeight = clock.m_SmoothingWeight * 0.8f + 0.2f;
    const float w = 0.2f / clock.m_SmoothingWeight;
    clock.m_SmoothDeltaTime = (1.0f - w) * clock.m_SmoothDeltaTime + w * clock.m_DeltaTime;
}

void LogTimeScaleOutOfRange(int instanceID)
{
    DebugStringToFile("Time.timeScale is out of range. Needs to be between 0.01 and 100.", 0, __FILE__, __LINE__,
                      kError, instanceID);
}

double DelayedCallTime()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? manager->GetCurTime() : 0.0;
}

int DelayedCallFrame()
{
    TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? manager->GetFrameCount() : 0;
}
} // namespace

void TimeManager::SetPlatformClock(PlatformClock clock)
{
    s_PlatformClock = clock != nullptr ? clock : &GetTimeSinceStartup;
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_FixedTime.m_SmoothDeltaTime = kDefaultFixedTimestep;
    ResetTime();
    SetDelayedCallClock({&DelayedCallTime, &DelayedCallFrame});
}

TimeManager::~TimeManager() = default;

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

// ---- reset and load ------------------------------------------------------------------------------------

void TimeManager::ResetTime()
{
    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    const bool playing = IsWorldPlaying();
    m_DynamicTime.m_DeltaTime = playing ? kNominalFrameStep : 0.0f;
    m_DynamicTime.m_InvDeltaTime = playing ? 1.0f / kNominalFrameStep : 0.0f;
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;
    m_ActiveTime = m_DynamicTime;

    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    // The capture frame rate stays: a script that sets it in Awake of the first level would otherwise
    // lose it to the first load's reset, which comes after Awake (the constructor sets its default 0).
    m_LevelLoadOffset = 0.0;

    m_ZeroTime = PlatformTime();
    m_RealZeroTime = m_ZeroTime;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The checks set the fixed clock's inverse and smoothed delta from the stored timestep, on every
    // awake; after a read they have run already and change nothing more.
    CheckConsistency();
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored values pass the setters' ranges: a frame then advances at most the maximum delta times the
    // scale, which bounds the fixed steps each frame runs.
    SetFixedDeltaTime(m_FixedTime.m_DeltaTime);
    SetMaximumDeltaTime(m_MaximumTimestep);
    // Stored data may carry a negative scale (or not a number); time never runs backwards.
    if (!(m_TimeScale >= 0.0f))
        m_TimeScale = 0.0f;
    // A scale the setter refuses (infinity included) is refused here too: the default stays.
    if (!(m_TimeScale < kMaximumTimeScale))
    {
        LogTimeScaleOutOfRange(GetInstanceID());
        m_TimeScale = kDefaultTimeScale;
    }
}

// ---- the frame clock -----------------------------------------------------------------------------------

void TimeManager::FinishFrameTimeStep(double previous)
{
    m_DynamicTime.m_LastFrameTime = previous;
    m_DynamicTime.m_DeltaTime = float(m_DynamicTime.m_CurFrameTime - previous);
    m_DynamicTime.m_InvDeltaTime = InverseOfDelta(m_DynamicTime.m_DeltaTime);
    Smooth(m_DynamicTime);
    m_ActiveTime = m_DynamicTime;
}

void TimeManager::SetTime(double time)
{
    const double previous = m_DynamicTime.m_CurFrameTime;
    m_DynamicTime.m_CurFrameTime = time;
    FinishFrameTimeStep(previous);
    // The next frame's elapsed time is measured from this moment.
    m_ZeroTime = PlatformTime() - time;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    const double cur = m_DynamicTime.m_CurFrameTime;

    if (m_CaptureFramerate > 0)
    {
        SetTime(cur + m_TimeScale * (1.0 / m_CaptureFramerate));
        return;
    }
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    if (m_FirstFrameAfterPause)
    {
        // A pause, however long, becomes one nominal step; smoothing starts over.
        m_FirstFrameAfterPause = false;
        SetTime(cur + m_TimeScale * kNominalFrameStep);
        m_ActiveTime.m_SmoothingWeight = 0.0f;
        m_DynamicTime.m_SmoothingWeight = 0.0f;
        return;
    }

    const double now = PlatformTime() - m_ZeroTime;
    const double elapsed = now - cur;
    if (elapsed > m_MaximumTimestep)
        SetTime(cur + m_TimeScale * m_MaximumTimestep);
    else if (elapsed < kMinimumFrameStep)
        SetTime(cur + m_TimeScale * kMinimumFrameStep);
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Real time exactly; m_ZeroTime stays, so rounding never accumulates.
        m_DynamicTime.m_CurFrameTime = now;
        FinishFrameTimeStep(cur);
    }
    else
        SetTime(cur + m_TimeScale * float(elapsed));
}

// ---- the fixed clock -----------------------------------------------------------------------------------

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.m_CurFrameTime + m_FixedTime.m_DeltaTime;
    if (next > m_DynamicTime.m_CurFrameTime && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_UseFixedTimeStep = false;
        return false;
    }
    m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    // The first step after a reset runs at fixed time 0.
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.m_CurFrameTime = next;
    m_ActiveTime = m_FixedTime;
    m_UseFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

// ---- the limiter ---------------------------------------------------------------------------------------

void TimeManager::Sleep(float targetFrameRate)
{
    double now = PlatformTime();
    if (targetFrameRate <= 0.0f)
    {
        m_LastFrameEndTime = now;
        return;
    }
    const double frame = 1.0 / targetFrameRate - 0.0001;
    if (std::fabs(float(now) - float(m_LastFrameEndTime)) < 0.000001f)
    {
        m_LastFrameEndTime = now;
        return;
    }
    const double elapsed = now - m_LastFrameEndTime;
    if (elapsed >= frame)
    {
        m_LastFrameEndTime = now;
        return;
    }

    Thread::Sleep(frame - elapsed);
    // The sleep is coarse; spin out the rest. A clock that stopped moving ends the wait.
    double checkpoint = PlatformTime();
    int reads = 0;
    while ((now = PlatformTime()) - m_LastFrameEndTime < frame)
    {
        if (++reads == kSpinReadsPerClockCheck)
        {
            if (now == checkpoint)
            {
                m_LastFrameEndTime = PlatformTime();
                return;
            }
            checkpoint = now;
            reads = 0;
        }
    }
    // Advancing by the frame, not to now, keeps the cadence even.
    m_LastFrameEndTime += frame;
}

// ---- state changes -------------------------------------------------------------------------------------

void TimeManager::SetPause(bool)
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
}

void TimeManager::SetTimeScale(float scale)
{
    // Not a number is refused like a scale out of range: it would make every later time NaN.
    if (!(scale < kMaximumTimeScale))
    {
        LogTimeScaleOutOfRange(GetInstanceID());
        return;
    }
    // A negative scale would run game time backwards; it stops time instead.
    m_TimeScale = scale < 0.0f ? 0.0f : scale;
}

void TimeManager::SetFixedDeltaTime(float seconds)
{
    const float step = ClampFixedTimestep(seconds);
    m_FixedTime.m_DeltaTime = step;
    m_FixedTime.m_SmoothDeltaTime = step;
    m_FixedTime.m_InvDeltaTime = 1.0f / step;
    if (m_MaximumTimestep < step)
        m_MaximumTimestep = step;
}

void TimeManager::SetMaximumDeltaTime(float seconds)
{
    m_MaximumTimestep = seconds > m_FixedTime.m_DeltaTime ? seconds : m_FixedTime.m_DeltaTime;
}

double TimeManager::GetRealtime() const
{
    return PlatformTime() - m_RealZeroTime;
}

// ---- serialization -------------------------------------------------------------------------------------

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", 0x800);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", 0x800);
    transfer.Transfer(m_TimeScale, "m_TimeScale", 0x800);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(TimeManager)
