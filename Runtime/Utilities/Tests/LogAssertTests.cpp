/*
 * Checks the log channel from message to output: text formats, the log type derived from mode
 * bits, delivery to listeners and the callback, the preprocessor, and the choice of log stream. A
 * test usually starts a listener capture and a standard output capture, sends messages, stops the
 * output capture and compares the exact text. The callback, preprocessor and settings query are
 * shared by the whole process, so the tests that install one remove it again. Tests of the log
 * path set the path and the environment variable themselves.
 */
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogFile.h"
#include "Runtime/Utilities/LogPreprocessor.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------------
// Message formats
// ---------------------------------------------------------------------------------------------------

TEST(LogAssertTests, DebugStringToFileWritesMultiLineFormAndTellsListeners)
{
    struct Case
    {
        int errorNumber;
        const char* file;
        const char* written;
        const char* listenerText;
    };
    // The written form names file and line and mentions the error number only when it is not 0.
    // Listeners get the shorter text, with the number but without file and line.
    const Case cases[] = {
        {0, "", "x\n \n(Filename:  Line: 7)\n\n", "x\n\n"},
        {5, "", "x\n \n(Error: 5 Filename:  Line: 7)\n\n", "x (Error: 5)\n\n"},
        {-3, "Source.cpp", "x\n \n(Error: -3 Filename: Source.cpp Line: 7)\n\n", "x (Error: -3)\n\n"},
    };
    for (const Case& c : cases)
    {
        // New captures for each case keep the entry count at 1 and the output free of earlier
        // cases.
        LogListenerCapture listener;
        StdoutCapture output;
        DebugStringToFile("x", c.errorNumber, c.file, 7, kError);
        EXPECT_EQ(output.Stop(), c.written) << "error number " << c.errorNumber;
        std::vector<CapturedLogEntry> entries = listener.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, c.listenerText);
        EXPECT_EQ(entries[0].type, LogType_Error);
    }
}

TEST(LogAssertTests, MessageMacrosNameTheirSourceFileRelativeToTheTree)
{
    StdoutCapture output;
    // Must stay directly above the ErrorString call, since the expected line number is this line
    // plus one.
    const int line = __LINE__ + 1;
    ErrorString("x");
    const std::string expected =
        "x\n \n(Filename: Runtime/Utilities/Tests/LogAssertTests.cpp Line: " + std::to_string(line) + ")\n\n";
    EXPECT_EQ(output.Stop(), expected);
}

// The one-line form needs both a missing stack trace and a message without line feeds. An empty
// trace still counts as given, so "x" with "" gets the multi-line form, while "x" with null does
// not.
TEST(LogAssertTests, DebugStringToFileInternalChoosesFormByStackTraceAndLineFeeds)
{
    struct Case
    {
        const char* message;
        const char* stackTrace; // null: none given
        int errorNumber;
        const char* written;
    };
    // A trace that already ends in a line feed gets no second one, but the separating space is
    // written in either case, as the last two rows show.
    const Case cases[] = {
        {"x", nullptr, 0, "x (Filename: f.cpp Line: 3)\n"},
        {"x", nullptr, 2, "x (Error: 2 Filename: f.cpp Line: 3)\n"},
        {"a\nb", nullptr, 0, "a\nb \n(Filename: f.cpp Line: 3)\n\n"},
        {"a\nb", nullptr, 2, "a\nb \n(Error: 2 Filename: f.cpp Line: 3)\n\n"},
        {"x", "", 0, "x\n \n(Filename: f.cpp Line: 3)\n\n"},
        {"x", "at Foo()\nat Bar()\n", 0, "x\nat Foo()\nat Bar()\n \n(Filename: f.cpp Line: 3)\n\n"},
        {"x", "at Foo()", 9, "x\nat Foo() \n(Error: 9 Filename: f.cpp Line: 3)\n\n"},
    };
    for (const Case& c : cases)
    {
        LogListenerCapture listener;
        StdoutCapture output;
        DebugStringToFileInternal(c.message, "", c.stackTrace, c.errorNumber, "f.cpp", 3, kLog);
        EXPECT_EQ(output.Stop(), c.written);
        // Listeners never see the stack trace, file or line.
        std::vector<CapturedLogEntry> entries = listener.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text.find("at Foo"), std::string::npos);
        EXPECT_EQ(entries[0].text.find("f.cpp"), std::string::npos);
    }
}

// Several bits may be set at once, so the rows also fix the ranking: exception over error, error
// over assertion, assertion over warning, and plain log when none of these is present.
TEST(LogAssertTests, LogTypeFollowsModeBits)
{
    struct Case
    {
        int mode;
        LogType type;
    };
    const Case cases[] = {
        {kError, LogType_Error},
        {kFatalError, LogType_Error},
        {kAssert, LogType_Assert},
        {kLog, LogType_Log},
        {kWarning, LogType_Warning},
        {kAssetImportWarning, LogType_Warning},
        {kScriptCompileWarning, LogType_Warning},
        {kScriptingLog, LogType_Log},
        {kMayIgnoreLineNumber | kScriptingError, LogType_Error},
        {kMayIgnoreLineNumber | kScriptingWarning, LogType_Warning},
        {kMayIgnoreLineNumber | kScriptingLog, LogType_Log},
        {kAssetImportError, LogType_Error},
        {kScriptCompileError, LogType_Error},
        {kStickyError, LogType_Error},
        {kGraphCompileError, LogType_Error},
        {kScriptingException | kError, LogType_Exception},
        {kError | kAssert, LogType_Error},                  // error outranks assertion
        {kAssert | kWarning, LogType_Assert},               // assertion outranks warning
        {kReportBug | kDontExtractStacktrace, LogType_Log}, // bits only the preprocessor reads
        {0, LogType_Log},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << "mode 0x" << std::hex << c.mode;

    // The type computed from the mode is what the listeners receive.
    LogListenerCapture listener;
    // Keeps the two messages out of the test program's own output; the text itself is not compared
    // here.
    StdoutCapture output;
    DebugStringToFile("warned", 0, "", 1, kWarning);
    DebugStringToFile("thrown", 0, "", 1, kScriptingException | kError);
    output.Stop();
    std::vector<CapturedLogEntry> entries = listener.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType_Warning);
    EXPECT_EQ(entries[1].type, LogType_Exception);
}

// ---------------------------------------------------------------------------------------------------
// Log callback, preprocessor and re-entrancy
// ---------------------------------------------------------------------------------------------------

namespace
{
std::vector<std::string> s_CallbackMessages;
std::vector<std::string> s_CallbackStackTraces;
std::vector<LogType> s_CallbackTypes;

// Copies the strings, so the test can inspect them after the logging call has returned. The three
// vectors grow together, so one index describes one message.
void RecordingCallback(const char* message, const char* strippedStackTrace, LogType type)
{
    s_CallbackMessages.push_back(message);
    s_CallbackStackTraces.push_back(strippedStackTrace);
    s_CallbackTypes.push_back(type);
}

void* LogFromThread(void* message)
{
    DebugStringToFile(static_cast<const char*>(message), 0, "", 1, kLog);
    return nullptr;
}

// Waits for the thread to finish, so the message pointer stays valid throughout and the caller can
// read the recorded vectors without a lock. The const_cast only fits the thread's void* parameter;
// LogFromThread does not write through it.
void LogOnOtherThread(const char* message)
{
    Thread thread;
    thread.Run(LogFromThread, const_cast<char*>(message));
    thread.WaitForExit();
}

// Clears the recordings on entry and removes the callback on exit. Being a destructor, the removal
// also happens when an ASSERT ends the test early.
struct CallbackReset
{
    CallbackReset()
    {
        s_CallbackMessages.clear();
        s_CallbackStackTraces.clear();
        s_CallbackTypes.clear();
    }
    ~CallbackReset() { RegisterLogCallback(nullptr, false); }
};
} // namespace

TEST(LogAssertTests, CallbackRunsOnMainThreadAndOnOtherThreadsOnlyWhenAllowed)
{
    CallbackReset reset;
    LogListenerCapture listener;
    StdoutCapture output;

    RegisterLogCallback(RecordingCallback, false);
    // Passes different stripped and full traces to show which one the callback receives: the
    // stripped one.
    DebugStringToFileInternal("main", "stripped", "full", 0, "", 1, kAssert);
    LogOnOtherThread("other without flag");

    // Registering again replaces the earlier setting, so the flag now lets the other thread's
    // message through.
    RegisterLogCallback(RecordingCallback, true);
    LogOnOtherThread("other with flag");

    RegisterLogCallback(nullptr, false);
    DebugStringToFile("removed", 0, "", 1, kLog);
    const std::string written = output.Stop();

    // Stops the test here on a mismatch, because the lines below index the first two recordings.
    ASSERT_EQ(s_CallbackMessages, (std::vector<std::string>{"main", "other with flag"}));
    EXPECT_EQ(s_CallbackStackTraces[0], "stripped");
    EXPECT_EQ(s_CallbackTypes[0], LogType_Assert);
    EXPECT_EQ(s_CallbackTypes[1], LogType_Log);
    // Messages that skip the callback still reach the listeners and the log.
    EXPECT_TRUE(listener.Contains("other without flag"));
    EXPECT_NE(written.find("other without flag"), std::string::npos);
    EXPECT_NE(written.find("removed"), std::string::npos);
}

namespace
{
// Logs from within the callback, which would call itself without end if the channel did not refuse
// nested messages.
void CallbackThatLogs(const char* message, const char*, LogType)
{
    s_CallbackMessages.push_back(message);
    ErrorString("logged from the callback");
}

// Lets the listener log during one test only. Nothing here unregisters it, so the flag is what
// keeps it silent for later messages.
bool s_ListenerLogs = false;
void ListenerThatLogs(LogType, const char*, va_list)
{
    if (s_ListenerLogs)
        ErrorString("logged from a listener");
}
} // namespace

// While a message is being delivered, anything the same thread logs from a callback or listener is
// discarded. Both sources are tried at once, and neither text may reach the callback, the output
// or the other listener.
TEST(LogAssertTests, MessageLoggedFromInsideTheChannelIsDropped)
{
    CallbackReset reset;
    LogListenerCapture listener;
    AddLogListener(ListenerThatLogs);
    s_ListenerLogs = true;
    StdoutCapture output;

    RegisterLogCallback(CallbackThatLogs, false);
    DebugStringToFile("outer", 0, "", 1, kLog);
    const std::string written = output.Stop();
    s_ListenerLogs = false;

    EXPECT_EQ(s_CallbackMessages, std::vector<std::string>{"outer"});
    EXPECT_EQ(written, "outer\n \n(Filename:  Line: 1)\n\n");
    EXPECT_FALSE(listener.Contains("logged from"));
}

namespace
{
// The two semaphores force an overlap: the first says that the main thread is inside the channel,
// the second that the other thread has finished its message.
Semaphore s_MainInsideLog;
Semaphore s_OtherThreadLogged;

void CallbackHoldingMainThread(const char* message, const char*, LogType)
{
    // The callback also runs for the other thread's message. Without this return that thread would
    // wait here for a signal which it sends itself only after logging.
    if (strcmp(message, "from main") != 0)
        return;
    s_MainInsideLog.Signal();
    s_OtherThreadLogged.WaitForSignal();
}

// Starts logging only once the main thread is held inside its callback, then releases it.
void* LogWhileMainIsInside(void*)
{
    s_MainInsideLog.WaitForSignal();
    DebugStringToFile("from other", 0, "", 1, kLog);
    s_OtherThreadLogged.Signal();
    return nullptr;
}
} // namespace

// If the guard were shared by all threads, "from other" would be dropped as a nested message. If a
// lock were held during the callback, the two threads would wait for each other and the test would
// hang.
TEST(LogAssertTests, GuardIsPerThreadSoThreadsLogAtTheSameTime)
{
    CallbackReset reset;
    LogListenerCapture listener;
    StdoutCapture output;
    // The flag must be true here, so that the callback may run on either thread.
    RegisterLogCallback(CallbackHoldingMainThread, true);
    Thread other;
    other.Run(LogWhileMainIsInside, nullptr);
    DebugStringToFile("from main", 0, "", 1, kLog); // returns once the other thread has logged
    other.WaitForExit();
    const std::string written = output.Stop();

    EXPECT_TRUE(listener.Contains("from other"));
    EXPECT_TRUE(listener.Contains("from main"));
    EXPECT_NE(written.find("from other\n \n(Filename:  Line: 1)\n\n"), std::string::npos);
    EXPECT_NE(written.find("from main\n \n(Filename:  Line: 1)\n\n"), std::string::npos);
}

namespace
{
int s_PreprocessorCalls = 0;
// Acts as a script-aware preprocessor: the string and line references are outputs that replace
// what the caller passed. It first checks that both traces arrive empty and that error number,
// mode and instance ID are passed on unchanged.
void TestPreprocessor(const char* message, EngineString& strippedStackTrace, EngineString& stackTrace,
                      int errorNumber, EngineString& file, int& line, int mode, int instanceID)
{
    ++s_PreprocessorCalls;
    EXPECT_TRUE(strippedStackTrace.empty());
    EXPECT_TRUE(stackTrace.empty());
    EXPECT_EQ(errorNumber, 4);
    EXPECT_EQ(mode, kError);
    EXPECT_EQ(instanceID, 12);
    strippedStackTrace = "Script.Update()";
    stackTrace = "Script.Update() (at Script.cs:10)";
    file = "Script.cs";
    line = 10;
    // Must not recurse into the preprocessor.
    DebugStringToFile(message, 0, "", 1, kLog);
}
} // namespace

TEST(LogAssertTests, PreprocessorSuppliesStackTracesFileAndLine)
{
    CallbackReset reset;
    RegisterLogCallback(RecordingCallback, false);
    // Installed after the callback and removed before the checks, so that a failing ASSERT cannot
    // leave it active for later tests.
    SetLogPreprocessor(TestPreprocessor);
    StdoutCapture output;
    DebugStringToFile("boom", 4, "Engine.cpp", 99, kError, 12);
    const std::string written = output.Stop();
    SetLogPreprocessor(nullptr);

    // A count of 1 shows that the message logged inside the preprocessor did not enter it again.
    // The exact output below shows that it was not written either.
    EXPECT_EQ(s_PreprocessorCalls, 1);
    // Script.cs and 10 have replaced Engine.cpp and 99, and the full trace is printed; the
    // callback gets the stripped one.
    EXPECT_EQ(written,
              "boom\nScript.Update() (at Script.cs:10) \n(Error: 4 Filename: Script.cs Line: 10)\n\n");
    ASSERT_EQ(s_CallbackStackTraces.size(), 1u);
    EXPECT_EQ(s_CallbackStackTraces[0], "Script.Update()");
}

// ---------------------------------------------------------------------------------------------------
// ConsolePrintf and PrintLogLine
// ---------------------------------------------------------------------------------------------------

TEST(LogAssertTests, PrintLogLineSplitsAtLineBreaksAndLength)
{
    struct Case
    {
        const char* text;
        int maxLength;
        const char* written;
    };
    // Any run of carriage returns and line feeds counts as a single break, and leading breaks
    // vanish, so no empty lines are written. With a limit of 4, "abcdefghij" becomes pieces of 4,
    // 4 and 2, and the count starts afresh on the next line.
    const Case cases[] = {
        {"\r\n\nfirst\r\n\nsecond\rthird", -1, "first\nsecond\nthird\n"},
        {"abcdefghij\nxy\n", 4, "abcd\nefgh\nij\nxy\n"},
        {"abc", 0, "abc\n"}, // no length: the default, never an endless loop
        {"\n\r\n", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases)
    {
        StdoutCapture output;
        PrintLogLine(c.text, c.maxLength);
        EXPECT_EQ(output.Stop(), c.written) << c.text;
    }

    std::string longLine(1500, 'a');
    StdoutCapture output;
    PrintLogLine(longLine.c_str());
    // With no length given the limit is 1023 characters, so 1500 split into 1023 and 477.
    EXPECT_EQ(output.Stop(), std::string(1023, 'a') + "\n" + std::string(477, 'a') + "\n");
}

TEST(LogAssertTests, ConsolePrintfWritesPlainText)
{
    LogListenerCapture listener;
    StdoutCapture output;
    ConsolePrintf("%d apples and %s\n", 3, "pears");
    EXPECT_EQ(output.Stop(), "3 apples and pears\n");
    // Console text goes to the log stream alone: listeners are not told, and no file and line are
    // added.
    EXPECT_TRUE(listener.GetEntries().empty());
}

// ---------------------------------------------------------------------------------------------------
// Log file path, log stream and the redirected standard streams
// ---------------------------------------------------------------------------------------------------

TEST(LogAssertTests, LogFileEnvironmentVariableReplacesOnlyNonEmptyPaths)
{
    // Removes a value inherited from the environment, which would otherwise replace the path under
    // test.
    unsetenv("ZELTA_LOG_FILE");
    EXPECT_EQ(SetLogFilePath("Data/output_log.txt"), "Data/output_log.txt");
    EXPECT_EQ(GetLogFilePath(), "Data/output_log.txt");

    setenv("ZELTA_LOG_FILE", "/tmp/elsewhere.txt", 1);
    EXPECT_EQ(SetLogFilePath("Data/output_log.txt"), "/tmp/elsewhere.txt");
    EXPECT_EQ(GetLogFilePath(), "/tmp/elsewhere.txt");
    // An empty path means that no log file is wanted, and the variable must not turn one on.
    EXPECT_EQ(SetLogFilePath(""), "");
    EXPECT_EQ(GetLogFilePath(), "");

    // A variable that is set but empty counts as absent.
    setenv("ZELTA_LOG_FILE", "", 1);
    EXPECT_EQ(SetLogFilePath("Data/output_log.txt"), "Data/output_log.txt");
    unsetenv("ZELTA_LOG_FILE");
}

TEST(LogAssertTests, OpenLogFileCatchesOwnAndChildProcessOutputUntilClosed)
{
    unsetenv("ZELTA_LOG_FILE");
    const std::string path = MakeTestFilePath("output_log.txt");
    // Clears away a file left by an earlier, interrupted run.
    unlink(path.c_str());
    FILE* previous = fopen(path.c_str(), "w");
    fputs("earlier run\n", previous); // the log is opened for appending
    fclose(previous);

    SetLogFilePath(path.c_str());
    OpenLogFile();
    DebugStringToFile("x", 0, "", 7, kError);
    // Written straight to the C stream, not through the log functions, to show that standard error
    // itself is redirected.
    fprintf(stderr, "stderr line\n");
    // Child processes inherit file descriptors, not C streams, so their output lands in the file
    // only if the redirection was made at descriptor level.
    EXPECT_EQ(system("echo out; echo err 1>&2"), 0);
    CloseLogFile();
    // Closing also forgets the path, so a later opening needs SetLogFilePath again.
    EXPECT_EQ(GetLogFilePath(), "");

    StdoutCapture afterClose;
    ConsolePrintf("after close\n");
    EXPECT_EQ(afterClose.Stop(), "after close\n");

    // The order matters as well as the text: the message must have left the process's buffer
    // before standard error and the child write, or it would appear after them.
    EXPECT_EQ(ReadWholeFile(path), "earlier run\nx\n \n(Filename:  Line: 7)\n\nstderr line\nout\nerr\n");
    unlink(path.c_str());
}

TEST(LogAssertTests, OpenLogFileFallsBackToStandardOutput)
{
    unsetenv("ZELTA_LOG_FILE");
    struct Case
    {
        const char* path;
        const char* written;
    };
    const Case cases[] = {
        {"", "still here\n"}, // no log file wanted: no complaint
        {"/nonexistent-folder/output_log.txt",
         "Could not open the log file '/nonexistent-folder/output_log.txt' (No such file or directory); "
         "logging to standard output.\nstill here\n"},
    };
    for (const Case& c : cases)
    {
        SetLogFilePath(c.path);
        // Started before the file is opened, so that the complaint about the second path is
        // captured too.
        StdoutCapture output;
        OpenLogFile();
        ConsolePrintf("still here\n");
        EXPECT_EQ(output.Stop(), c.written) << c.path;
        // After falling back, the path reads as empty, which tells callers that there is no log
        // file.
        EXPECT_EQ(GetLogFilePath(), "") << c.path;
        CloseLogFile();
    }
}

namespace
{
bool s_SettingsExist = false;
bool s_UsePlayerLog = false;
// The return value says whether the settings exist yet; the reference carries the setting itself.
// Keeping them apart lets "not known yet" differ from "off".
bool TestPlayerLogSetting(bool& usePlayerLog)
{
    usePlayerLog = s_UsePlayerLog;
    return s_SettingsExist;
}
} // namespace

// Follows the choice through its three stages: postponed while the settings are missing, made by
// the first message after they exist, and made anew once the log has been closed.
TEST(LogAssertTests, FirstMessageAfterPlayerSettingsExistChoosesLogStream)
{
    unsetenv("ZELTA_LOG_FILE");
    const std::string path = MakeTestFilePath("player_log.txt");
    unlink(path.c_str());
    SetLogFilePath(path.c_str());
    SetPlayerLogSettingQuery(TestPlayerLogSetting);

    // Without the settings (no query installed, or not there yet) messages go to standard output.
    s_SettingsExist = false;
    StdoutCapture early;
    ConsolePrintf("before settings\n");
    EXPECT_EQ(early.Stop(), "before settings\n");
    // The file must not be created while the choice is still open.
    EXPECT_EQ(access(path.c_str(), F_OK), -1);

    s_SettingsExist = true;
    s_UsePlayerLog = true;
    ConsolePrintf("into the log\n");
    // Changing the setting now must have no effect, since the stream was chosen by the message
    // before.
    s_UsePlayerLog = false; // the choice is made once
    ConsolePrintf("still the log\n");
    CloseLogFile();
    // The file also gets what was printed before it opened.
    EXPECT_EQ(ReadWholeFile(path), "before settings\ninto the log\nstill the log\n");

    // With "usePlayerLog" off the log stream is standard output, and no file is written.
    unlink(path.c_str());
    // Closing forgot the path, so it is set again; s_UsePlayerLog is still false from above and
    // decides the new choice.
    SetLogFilePath(path.c_str());
    StdoutCapture plain;
    ConsolePrintf("to standard output\n");
    EXPECT_EQ(plain.Stop(), "to standard output\n");
    EXPECT_EQ(access(path.c_str(), F_OK), -1);

    // Ends the choice made in this test and removes the query, so later messages do not depend on
    // its flags.
    CloseLogFile();
    SetPlayerLogSettingQuery(nullptr);
}

TEST(LogAssertTests, CleanedLogFileReceivesMessageTextsOnly)
{
    const std::string path = MakeTestFilePath("cleaned_log.txt");
    FILE* cleaned = fopen(path.c_str(), "w");
    ASSERT_NE(cleaned, nullptr);
    SetCleanedLogFile(cleaned);
    StdoutCapture output;
    // The file name and line are passed but must not show up in the cleaned file, which gets the
    // same short text as the listeners, error number included.
    DebugStringToFile("first", 0, "File.cpp", 1, kLog);
    DebugStringToFile("second", 5, "File.cpp", 2, kError);
    output.Stop();
    // Detach before closing: the test owns the file, and the channel must not keep a pointer to a
    // closed stream.
    SetCleanedLogFile(nullptr);
    fclose(cleaned);
    EXPECT_EQ(ReadWholeFile(path), "first\n\nsecond (Error: 5)\n\n");
    unlink(path.c_str());
}
