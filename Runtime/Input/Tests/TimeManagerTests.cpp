// The time manager on a clock the tests move by hand: frame steps against the maximum, the time scale
// and capture rates, the fixed-step loop, the limiter, the setters' ranges and the serialized form.

#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
double s_Now = 100.0;
double s_ClockStepPerRead = 0.0; // > 0: the clock moves on each read (the limiter's spin)

double TestClock()
{
    const double now = s_Now;
    s_Now += s_ClockStepPerRead;
    return now;
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeClassRegistryForTests();
        s_Now = 100.0;
        s_ClockStepPerRead = 0.0;
        TimeManager::SetPlatformClock(&TestClock);
        m_Object = Object::Produce(ClassID(TimeManager));
        ASSERT_NE(m_Object, nullptr);
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Object);
        TimeManager::SetPlatformClock(nullptr);
    }

    TimeManager& Time() { return static_cast<TimeManager&>(*m_Object); }

    // Past the reset frame (no step) and the nominal step that follows it.
    void RunFirstFrames()
    {
        Time().Update();
        Time().Update();
    }
    void Frame(double seconds)
    {
        s_Now += seconds;
        Time().Update();
    }

    Object* m_Object = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, FirstFramesAfterAResetStandStillThenTakeTheNominalStep)
{
    Time().SetTimeScale(0.5f);
    Time().Update();
    EXPECT_EQ(Time().GetCurTime(), 0.0);
    EXPECT_EQ(Time().GetFrameCount(), 1);
    s_Now += 5.0; // real time does not matter for the nominal step
    Time().Update();
    EXPECT_NEAR(Time().GetCurTime(), 0.5 * 0.02, 1e-9);
    // The first sample is taken whole, and its weight is zeroed so the next one is too.
    EXPECT_FLOAT_EQ(Time().GetSmoothDeltaTime(), 0.01f);
    Frame(0.03);
    EXPECT_FLOAT_EQ(Time().GetDeltaTime(), 0.015f);
    EXPECT_FLOAT_EQ(Time().GetSmoothDeltaTime(), 0.015f);
    EXPECT_EQ(Time().GetRenderFrameCount(), 3);
}

TEST_F(TimeManagerTest, FrameStepsFollowRealTimeScaleAndTheMaximum)
{
    struct Case
    {
        const char* label;
        float scale;
        double frame;         // real seconds the frame took
        double expectedDelta; // game seconds it advanced
    } const cases[] = {
        {"real time", 1.0f, 0.016, 0.016},
        {"half speed", 0.5f, 0.016, 0.008},
        {"double speed", 2.0f, 0.010, 0.020},
        {"two seconds clamp to the maximum", 1.0f, 2.0, 1.0 / 3.0},
        {"clamped and scaled", 0.5f, 2.0, 0.5 / 3.0},
        {"a zero-length frame moves the minimum", 1.0f, 0.0, 0.00001},
        {"scale zero stands still", 0.0f, 0.016, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Time().ResetTime();
        Time().SetTimeScale(c.scale);
        RunFirstFrames();
        const double before = Time().GetCurTime();
        Frame(c.frame);
        EXPECT_NEAR(Time().GetCurTime() - before, c.expectedDelta, 1e-6);
        EXPECT_NEAR(Time().GetDeltaTime(), c.expectedDelta, 1e-6);
        // The next frame measures from the end of this one, clamped or not.
        const double after = Time().GetCurTime();
        Frame(0.016);
        EXPECT_NEAR(Time().GetCurTime() - after, 0.016 * c.scale, 1e-6);
    }
}

TEST_F(TimeManagerTest, RealTimeFramesKeepTheZeroTime)
{
    RunFirstFrames();
    // With scale 1 the clock is real time itself: many frames accumulate no rounding.
    for (int i = 0; i < 1000; ++i)
        Frame(0.016);
    EXPECT_NEAR(Time().GetCurTime(), 0.02 + 16.0, 1e-9);
    EXPECT_NEAR(Time().GetRealtime(), 16.0, 1e-9);
}

TEST_F(TimeManagerTest, CaptureFramerateAdvancesByExactSteps)
{
    Time().SetCaptureFramerate(30);
    Time().SetTimeScale(0.5f);
    Time().Update(); // the capture rate wins even over the reset frame
    EXPECT_NEAR(Time().GetCurTime(), 0.5 / 30, 1e-9);
    Frame(3.0);
    EXPECT_NEAR(Time().GetCurTime(), 1.0 / 30, 1e-9);
    Frame(0.0);
    EXPECT_NEAR(Time().GetDeltaTime(), 0.5 / 30, 1e-7);

    // A rate set before the first level's clock reset (in a script's Awake) holds through it.
    Time().ResetTime();
    EXPECT_EQ(Time().GetCaptureFramerate(), 30);
    Time().Update();
    EXPECT_NEAR(Time().GetCurTime(), 0.5 / 30, 1e-9);
}

TEST_F(TimeManagerTest, PauseMakesTheNextFrameOneNominalStep)
{
    RunFirstFrames();
    Frame(0.016);
    const double before = Time().GetCurTime();
    Time().SetPause(true);
    Frame(60.0);
    EXPECT_NEAR(Time().GetCurTime() - before, 0.02, 1e-9);
    Frame(0.016);
    EXPECT_NEAR(Time().GetDeltaTime(), 0.016, 1e-6);
}

TEST_F(TimeManagerTest, LevelLoadRestartsTheTimeSinceLevelLoad)
{
    RunFirstFrames();
    Frame(0.1);
    const double loadedAt = Time().GetCurTime();
    Time().DidFinishLoadingLevel();
    EXPECT_EQ(Time().GetTimeSinceLevelLoad(), 0.0);
    Frame(1.0); // the reset frame: no step
    EXPECT_EQ(Time().GetCurTime(), loadedAt);
    Frame(1.0); // the nominal step
    EXPECT_NEAR(Time().GetTimeSinceLevelLoad(), 0.02, 1e-9);
}

TEST_F(TimeManagerTest, FixedStepsRunUpToAndIncludingTheFrameTime)
{
    // The first step after a reset runs at fixed time 0.
    ASSERT_TRUE(Time().StepFixedTime());
    EXPECT_EQ(Time().GetCurTime(), 0.0);
    EXPECT_TRUE(Time().IsUsingFixedTimeStep());
    EXPECT_FALSE(Time().StepFixedTime());
    EXPECT_FALSE(Time().IsUsingFixedTimeStep());

    RunFirstFrames(); // frame time 0.02
    Frame(0.03);      // 0.05
    std::vector<double> steps;
    while (Time().StepFixedTime())
    {
        steps.push_back(Time().GetCurTime());
        EXPECT_FLOAT_EQ(Time().GetDeltaTime(), 0.02f);
    }
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], 0.02, 1e-7);
    EXPECT_NEAR(steps[1], 0.04, 1e-7);
    // After the loop the frame clock is active again; the step at 0.06 waits.
    EXPECT_NEAR(Time().GetCurTime(), 0.05, 1e-7);
    Frame(0.01);
    EXPECT_TRUE(Time().StepFixedTime());
    EXPECT_NEAR(Time().GetFixedTime(), 0.06, 1e-7);
}

TEST_F(TimeManagerTest, ScaleZeroStopsFixedStepsOnceCaughtUp)
{
    RunFirstFrames();
    while (Time().StepFixedTime())
    {
    }
    Time().SetTimeScale(0.0f);
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.1);
        EXPECT_EQ(Time().GetDeltaTime(), 0.0f);
        EXPECT_FALSE(Time().StepFixedTime());
    }
}

TEST_F(TimeManagerTest, TimeScaleRange)
{
    ScopedLogCatcher log;
    struct Case
    {
        float requested;
        float stored;
        bool refused;
    } const cases[] = {
        {99.9f, 99.9f, false},       {0.0f, 0.0f, false},   {100.0f, 0.0f, true},
        {2.0f, 2.0f, false},         {1000.0f, 2.0f, true}, {-1.0f, 0.0f, false}, // time never runs backwards
        {std::nanf(""), 0.0f, true},                                              // not a number is refused
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        const size_t messages = log.Count();
        Time().SetTimeScale(c.requested);
        EXPECT_EQ(Time().GetTimeScale(), c.stored);
        EXPECT_EQ(log.Count() - messages, c.refused ? 1u : 0u);
    }
    EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0.01 and 100."));
}

TEST_F(TimeManagerTest, FixedAndMaximumDeltaRanges)
{
    Time().SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(Time().GetFixedDeltaTime(), 0.0001f);
    EXPECT_FLOAT_EQ(Time().GetMaximumDeltaTime(), 1.0f / 3.0f);
    Time().SetFixedDeltaTime(50.0f);
    EXPECT_FLOAT_EQ(Time().GetFixedDeltaTime(), 10.0f);
    EXPECT_FLOAT_EQ(Time().GetMaximumDeltaTime(), 10.0f);
    Time().SetFixedDeltaTime(0.05f);
    Time().SetMaximumDeltaTime(0.01f); // never below the fixed step
    EXPECT_FLOAT_EQ(Time().GetMaximumDeltaTime(), 0.05f);
    Time().SetMaximumDeltaTime(0.5f);
    EXPECT_FLOAT_EQ(Time().GetMaximumDeltaTime(), 0.5f);
}

TEST_F(TimeManagerTest, LimiterSleepsTheRestOfTheFrameAndKeepsTheCadence)
{
    Time().Sleep(0.0f); // no target: only records the frame end
    EXPECT_EQ(Time().GetLastFrameEndTime(), s_Now);
    const double start = s_Now;
    s_Now += 0.005;
    s_ClockStepPerRead = 0.0005;
    Time().Sleep(60.0f);
    EXPECT_DOUBLE_EQ(Time().GetLastFrameEndTime(), start + (1.0 / 60.0 - 0.0001));
    EXPECT_GE(s_Now - start, 1.0 / 60.0 - 0.0001);

    // A frame that already took longer just records its end.
    s_ClockStepPerRead = 0.0;
    s_Now += 0.5;
    Time().Sleep(60.0f);
    EXPECT_EQ(Time().GetLastFrameEndTime(), s_Now);
}

TEST_F(TimeManagerTest, LimiterGivesUpOnAStoppedClock)
{
    Time().Sleep(0.0f);
    s_Now += 0.001; // the clock then never moves again
    Time().Sleep(60.0f);
    EXPECT_EQ(Time().GetLastFrameEndTime(), s_Now);
}

TEST_F(TimeManagerTest, SerializedFormAndRoundTrip)
{
    TypeTree tree;
    GenerateTypeTree(Time(), tree);
    EXPECT_EQ(FlattenTree(tree),
              (Rows{Row(0, "Base", "TimeManager", 12, 0), Row(1, "Fixed Timestep", "float", 4, 0x800),
                    Row(1, "Maximum Allowed Timestep", "float", 4, 0x800),
                    Row(1, "m_TimeScale", "float", 4, 0x800)}));

    Time().SetFixedDeltaTime(0.01f);
    Time().SetMaximumDeltaTime(0.25f);
    Time().SetTimeScale(0.75f);
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(Time(), &data);
    ASSERT_EQ(data.size(), 12u);
    EXPECT_EQ(ReadWord<float>(data, 0), 0.01f);

    ScopedObject copy(Object::Produce(ClassID(TimeManager)));
    ReadObjectFromVector(copy.get(), data);
    TimeManager& read = static_cast<TimeManager&>(*copy);
    read.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.GetFixedDeltaTime(), 0.01f);
    EXPECT_EQ(read.GetMaximumDeltaTime(), 0.25f);
    EXPECT_EQ(read.GetTimeScale(), 0.75f);
}

namespace
{
// Reads the three stored values into the manager as "mainData" would, and wakes it.
void LoadStoredValues(TimeManager& manager, float fixed, float maximum, float scale)
{
    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(manager, &data);
    std::memcpy(data.data(), &fixed, 4);
    std::memcpy(data.data() + 4, &maximum, 4);
    std::memcpy(data.data() + 8, &scale, 4);
    ReadObjectFromVector(&manager, data);
    // Waking the loaded object checks it too (the loading path does not check it first).
    manager.AwakeFromLoad(kDidLoadFromDisk);
}
} // namespace

TEST_F(TimeManagerTest, ConsistencyClampsStoredValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float fixed, maximum, scale;
        float fixedAfter, maximumAfter, scaleAfter;
        bool refused; // the setter's range error is logged
    } const cases[] = {
        {0.0f, 0.1f, 1.0f, 0.0001f, 0.1f, 1.0f, false},
        {50.0f, 0.1f, 1.0f, 10.0f, 10.0f, 1.0f, false},
        {0.02f, 0.01f, -2.0f, 0.02f, 0.02f, 0.0f, false},
        {std::nanf(""), 0.1f, std::nanf(""), 0.0001f, 0.1f, 0.0f, false},
        // Scales the setter refuses leave the default scale.
        {0.02f, 0.1f, inf, 0.02f, 0.1f, 1.0f, true},
        {0.02f, 0.1f, 1e30f, 0.02f, 0.1f, 1.0f, true},
        {0.02f, 0.1f, 100.0f, 0.02f, 0.1f, 1.0f, true},
        {0.02f, 0.1f, 99.5f, 0.02f, 0.1f, 99.5f, false},
        {0.02f, std::nanf(""), 2.0f, 0.02f, 0.02f, 2.0f, false},
        {0.02f, inf, 2.0f, 0.02f, inf, 2.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        ScopedLogCatcher log;
        ScopedObject source(Object::Produce(ClassID(TimeManager)));
        TimeManager& s = static_cast<TimeManager&>(*source);
        LoadStoredValues(s, c.fixed, c.maximum, c.scale);
        EXPECT_FLOAT_EQ(s.GetFixedDeltaTime(), c.fixedAfter);
        EXPECT_EQ(s.GetMaximumDeltaTime(), c.maximumAfter);
        EXPECT_EQ(s.GetTimeScale(), c.scaleAfter);
        EXPECT_EQ(log.Count(), c.refused ? 1u : 0u);
        if (c.refused)
        {
            EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0.01 and 100."));
        }
    }
}

// However long a frame takes, it advances at most the maximum delta times the scale, so a frame runs
// at most that many fixed steps, whatever "mainData" stored.
TEST_F(TimeManagerTest, StoredValuesBoundTheFixedStepsOfAFrame)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float stored, used;
    } const cases[] = {{inf, 1.0f}, {1e30f, 1.0f}, {99.0f, 99.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        ScopedLogCatcher log;
        LoadStoredValues(Time(), 0.0001f, 0.25f, c.stored);
        const long bound = long(std::ceil(0.25 * c.used / 0.0001)) + 1;
        // Counting stops well past the bound: an endless loop must fail, not hang.
        auto runFixedSteps = [&]
        {
            long steps = 0;
            while (steps <= 10 * bound && Time().StepFixedTime())
                ++steps;
            return steps;
        };
        Time().ResetTime();
        RunFirstFrames();
        EXPECT_LE(runFixedSteps(), bound);
        Frame(10.0); // a long stall
        EXPECT_LE(runFixedSteps(), bound);
        EXPECT_FALSE(Time().IsUsingFixedTimeStep());
    }
}

namespace
{
int s_DelayedCalls = 0;
void CountDelayedCall(Object*, void*)
{
    ++s_DelayedCalls;
}
} // namespace

// Delayed calls run on the time manager's clock.
TEST_F(TimeManagerTest, DelayedCallsRunOnGameTime)
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, &Time());
    ScopedObject delayed(Object::Produce(ClassID(DelayedCallManager)));
    DelayedCallManager& calls = static_cast<DelayedCallManager&>(*delayed);
    RunFirstFrames(); // time 0.02
    s_DelayedCalls = 0;
    calls.CallDelayed(&CountDelayedCall, Time().GetInstanceID(), 0.05f, nullptr, 0.0f, nullptr,
                      DelayedCallManager::kRunDynamicFrameRate);
    Frame(0.03); // 0.05
    calls.Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_DelayedCalls, 0);
    Frame(0.03); // 0.08: past 0.07
    calls.Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_DelayedCalls, 1);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}
