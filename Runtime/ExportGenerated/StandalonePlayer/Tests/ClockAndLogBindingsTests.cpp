// The Time, Random and Debug groups as scripts call them, and the scripts' console output.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Rand.h"

#include <cstdio>
#include <sstream>

namespace
{
// Calls the time, random, debug and console bindings through C# fixtures and compares the answers
// with the native time manager, generator state and log. The time manager is shared by the whole
// executable, so tests that change it put its values back. Log checks look only at entries made
// after a mark or while a recorder lives.
class ClockAndLogBindings : public BindingTest
{
};

TEST_F(ClockAndLogBindings, FixedDeltaTimeIsClampedAndRaisesTheMaximum)
{
    TimeManager& time = GetTimeManager();
    const float fixed = time.GetFixedDeltaTime();
    const float maximum = time.GetMaximumDeltaTime();
    float value = 0.0f;
    // The fixture answers with the fixed step and the maximum. A step of 0 is lifted to 0.0001,
    // and the maximum stays as it was.
    EXPECT_EQ(CallArray<float>("TimeFixture", "SetFixedDeltaTime", {&value}), (std::vector<float>{0.0001f, maximum}));
    EXPECT_EQ(time.GetFixedDeltaTime(), 0.0001f);
    value = 20.0f;
    // A step of 20 is cut to 10, and the maximum follows it up to 10.
    EXPECT_EQ(CallArray<float>("TimeFixture", "SetFixedDeltaTime", {&value}), (std::vector<float>{10.0f, 10.0f}));
    EXPECT_EQ(time.GetMaximumDeltaTime(), 10.0f);
    // Setting the fixed step can raise the maximum, so the maximum is restored last.
    time.SetFixedDeltaTime(fixed);
    time.SetMaximumDeltaTime(maximum);
}

TEST_F(ClockAndLogBindings, TimeScaleRefusesOneHundredAndStopsForNegativeValues)
{
    float scale = 0.5f;
    EXPECT_EQ(CallValue<float>("TimeFixture", "SetTimeScale", {&scale}), 0.5f);
    // The mark limits the search below to messages logged from here on.
    const size_t mark = ScriptTestLog::Mark();
    scale = 100.0f;
    // The refused value is not clamped: the scale keeps the 0.5 set before.
    EXPECT_EQ(CallValue<float>("TimeFixture", "SetTimeScale", {&scale}), 0.5f);
    EXPECT_TRUE(ScriptTestLog::Contains("Time.timeScale is out of range. Needs to be between 0.01 and 100.", mark));
    // A negative scale would run game time backwards: time stops instead.
    scale = -2.0f;
    EXPECT_EQ(CallValue<float>("TimeFixture", "SetTimeScale", {&scale}), 0.0f);
    // Time is stopped at this point and would stay so for later tests.
    GetTimeManager().SetTimeScale(1.0f);
}

TEST_F(ClockAndLogBindings, ClocksReadTheTimeManager)
{
    TimeManager& time = GetTimeManager();
    time.SetCaptureFramerate(25);
    const std::vector<float> clocks = CallArray<float>("TimeFixture", "Clocks");
    ASSERT_EQ(clocks.size(), 5u);
    EXPECT_EQ(clocks[0], float(time.GetFrameCount()));
    EXPECT_EQ(clocks[1], float(time.GetCurTime()));
    EXPECT_EQ(clocks[2], time.GetDeltaTime());
    // This clock is not compared with the manager; it only has to be non-negative.
    EXPECT_GE(clocks[3], 0.0f);
    EXPECT_EQ(clocks[4], 25.0f);
    time.SetCaptureFramerate(0);
}

TEST_F(ClockAndLogBindings, SeedingGivesTheDocumentedStateAndEqualBoundsDrawNothing)
{
    int seed = 0;
    EXPECT_EQ(CallArray<float>("RandomFixture", "SeedAndEqualBounds", {&seed}), (std::vector<float>{0, 3, 0}));
    const Rand& rand = GetEngineRand();
    // Each word is the one before it times 1812433253 plus 1, modulo 2^32: 0 gives 1, 1 gives
    // 1812433254, and that gives 1900727103. Finding the state still at these values after the
    // fixture's calls shows that equal bounds used up no draw.
    EXPECT_EQ(rand.x, 0u);
    EXPECT_EQ(rand.y, 1u);
    EXPECT_EQ(rand.z, 1812433254u);
    EXPECT_EQ(rand.w, 1900727103u);
}

// A thousand draws of every binding equal, bit for bit, an independent implementation of the formulas.
TEST_F(ClockAndLogBindings, EveryRandomBindingReplaysTheReferenceSequence)
{
    const char* const kinds = "value range rangeint rangeintdown onsphere insphere incircle rotation uniform";
    for (int seed : {0, 12345, -98765})
    {
        // Both macros must expand to string literals, since they are joined with the blank between
        // them by the compiler.
        const std::string command = TEST_PYTHON " " RANDOM_REFERENCE_SCRIPT " " + std::to_string(seed) + " 1000 " + kinds;
        std::string output;
        ASSERT_TRUE(RunReferenceCommand(command, output));
        std::istringstream lines(output);
        std::string line;
        int compared = 0;
        // The script prints one line for each kind: its name, then the expected values as
        // hexadecimal 32-bit words.
        while (std::getline(lines, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            std::vector<UInt32> expected;
            std::string word;
            while (words >> word)
                expected.push_back(UInt32(std::stoul(word, nullptr, 16)));
            int count = 1000;
            // The results come back as raw 32-bit words, so floats are compared by their bits and
            // no tolerance hides a difference.
            const std::vector<UInt32> actual =
                CallArray<UInt32>("RandomFixture", "Sequence", {Text(kind.c_str()), &seed, &count});
            ASSERT_EQ(actual.size(), expected.size()) << kind;
            // Mismatches are counted, so a wrong formula gives one failure with its kind and seed
            // instead of one for each value.
            size_t mismatches = 0;
            for (size_t i = 0; i < actual.size(); ++i)
                mismatches += actual[i] != expected[i] ? 1 : 0;
            EXPECT_EQ(mismatches, 0u) << kind << " seed " << seed;
            ++compared;
        }
        // All nine kinds must have been compared; a script that printed nothing would otherwise
        // pass.
        EXPECT_EQ(compared, 9);
    }
}

TEST_F(ClockAndLogBindings, LogLevelsMapToScriptModesWithTheContext)
{
    Object& context = *Object::Produce(ClassID(Camera));
    {
        LogModeRecorder recorder;
        EXPECT_EQ(Call("DebugFixture", "LogAtEveryLevel", {ObjectToScriptingObject(&context)}), "done");
        // Indexed by level. Levels 2 and 3 share one mode, so the mode alone does not tell them
        // apart.
        const int kModes[] = {0x4400, 0x4200, 0x4100, 0x4100};
        std::vector<LogModeRecorder::Entry> scriptEntries;
        // The recorder sees every log entry, so only those with the fixture's prefix are kept.
        for (const LogModeRecorder::Entry& entry : LogModeRecorder::Entries())
            if (entry.message.rfind("script level ", 0) == 0)
                scriptEntries.push_back(entry);
        // The loop below indexes four entries, so a wrong count must end the test here.
        ASSERT_EQ(scriptEntries.size(), 4u);
        for (int level = 0; level < 4; ++level)
        {
            EXPECT_EQ(scriptEntries[level].message, "script level " + std::to_string(level));
            EXPECT_EQ(scriptEntries[level].mode, kModes[level]) << level;
            EXPECT_EQ(scriptEntries[level].instanceID, context.GetInstanceID());
        }
    }
    DestroyObjectHighLevel(&context, true);
}

// The engine assembly sends the scripts' console output through the log writer into the log stream.
TEST_F(ClockAndLogBindings, ConsoleOutputOfScriptsReachesTheLog)
{
    testing::internal::CaptureStdout();
    // The escapes are the UTF-8 bytes of an accented e, so the text also checks that characters
    // beyond ASCII survive the way from C# to the log.
    Call("ConsoleFixture", "WriteLine", {Text("console line \xc3\xa9t\xc3\xa9")});
    const std::string output = testing::internal::GetCapturedStdout();
    // Searching for the line with its newline allows other output around it.
    EXPECT_NE(output.find("console line \xc3\xa9t\xc3\xa9\n"), std::string::npos) << output;
}

TEST_F(ClockAndLogBindings, ANullExceptionIsReportedAsSuchAgainstTheContext)
{
    Object& context = *Object::Produce(ClassID(Camera));
    {
        LogModeRecorder recorder;
        EXPECT_EQ(Call("DebugFixture", "LogNullException", {ObjectToScriptingObject(&context)}), "ok");
        // Nothing is filtered here: the null exception must produce a single entry and no other.
        ASSERT_EQ(LogModeRecorder::Entries().size(), 1u);
        EXPECT_EQ(LogModeRecorder::Entries()[0].message, "Debug.LogException: the exception is null.");
        EXPECT_EQ(LogModeRecorder::Entries()[0].instanceID, context.GetInstanceID());
    }
    DestroyObjectHighLevel(&context, true);
}
} // namespace
