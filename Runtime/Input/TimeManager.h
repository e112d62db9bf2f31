#pragma once
// TimeManager: the owner of game time. Two clocks run side by side: the frame clock (time and delta
// time of each frame) and the fixed-step clock that drives physics and fixed updates. The player loop
// calls, once per frame: Sleep (the frame-rate limiter), Update (advance the frame clock), then
// StepFixedTime in a loop, running one fixed update per true. Every time query reads m_ActiveTime, a
// copy of whichever clock is in force (the fixed clock inside a fixed step).
//
// Serialized: "Fixed Timestep", "Maximum Allowed Timestep" and "m_TimeScale"; all else is run time.

#include "Runtime/BaseClasses/GameManager.h"

// One clock.
struct TimeHolder
{
    double m_CurFrameTime = 0.0;  // time of the current frame, seconds
    double m_LastFrameTime = 0.0; // time of the previous frame
    float m_DeltaTime = 0.0f;     // m_CurFrameTime - m_LastFrameTime
    float m_SmoothDeltaTime = 0.0f;
    float m_SmoothingWeight = 0.0f; // 0 after a reset: the next sample is taken whole
    float m_InvDeltaTime = 0.0f;    // 1 / m_DeltaTime, or 1 when the delta is not above 0.00001
};

class TimeManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    TimeManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Added after GameManager's operations: advances the frame clock once per frame.
    virtual void Update();

    // Both clocks to 0, the first-frame flags set, real time measured from now.
    void ResetTime();
    // Advances the fixed clock one step while it lags behind the frame clock; false once caught up
    // (the frame clock is then active again).
    bool StepFixedTime();
    // The frame-rate limiter's wait for a target frame rate (<= 0: no wait).
    void Sleep(float targetFrameRate);
    // The next update advances by one nominal step (paused or resumed alike).
    void SetPause(bool paused);
    // A loaded level was integrated: the next updates behave as after a reset, and the time since
    // level load starts over.
    void DidFinishLoadingLevel();

    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds);
    void SetMaximumDeltaTime(float seconds);
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }

    // ---- queries: the active clock --------------------------------------------------------------------
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_LevelLoadOffset + m_ActiveTime.m_CurFrameTime; }
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    bool IsUsingFixedTimeStep() const { return m_UseFixedTimeStep; }
    // Real seconds since the last reset; unaffected by time scale and pauses.
    double GetRealtime() const;

    // The frame clock and the limiter's last frame end, for the player loop and tests.
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    double GetLastFrameEndTime() const { return m_LastFrameEndTime; }

    // The platform clock (seconds as a double) every reading goes through; null restores the engine's
    // clock. Lets tests and recordings drive time deterministically.
    typedef double (*PlatformClock)();
    static void SetPlatformClock(PlatformClock clock);

protected:
    ~TimeManager() override;

private:
    void SetTime(double time);
    // The frame clock's delta, inverse and smoothing after m_CurFrameTime moved from `previous`.
    void FinishFrameTimeStep(double previous);

    TimeHolder m_FixedTime;   // its m_DeltaTime is the fixed timestep ("Fixed Timestep")
    TimeHolder m_DynamicTime; // the frame clock
    TimeHolder m_ActiveTime;  // copy of the clock in force
    bool m_FirstFrameAfterReset = true;
    bool m_FirstFrameAfterPause = true;
    bool m_FirstFixedFrameAfterReset = true;
    int m_FrameCount = 0;
    int m_RenderFrameCount = 0;
    int m_CaptureFramerate = 0;     // > 0: each frame advances exactly 1 / rate (times the scale)
    double m_ZeroTime = 0.0;        // platform time of game time 0
    double m_RealZeroTime = 0.0;    // platform time of the last reset
    double m_LevelLoadOffset = 0.0; // -(game time when the last level finished loading)
    bool m_UseFixedTimeStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 1.0f / 3.0f; // largest unscaled step of one frame
    double m_LastFrameEndTime = 0.0;       // the limiter's cadence
};

// The manager in slot 7 of the manager context.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
