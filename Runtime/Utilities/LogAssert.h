#pragma once
// The log channel: every error, warning, assertion and informational line of the engine goes through
// DebugStringToFile, which formats it, hands it to the log callback and listeners and writes it to the
// log stream (see LogFile.h for where that stream goes).

#include <cstdarg>
#include <cstdio>

// Mode bits given with every message.
enum LogMessageFlags
{
    kError = 1 << 0,
    kAssert = 1 << 1,
    kLog = 1 << 2,
    kFatal = 1 << 4,
    kAssetImportError = 1 << 6,
    kAssetImportWarning = 1 << 7,
    kScriptingError = 1 << 8,
    kScriptingWarning = 1 << 9,
    kScriptingLog = 1 << 10,
    kScriptCompileError = 1 << 11,
    kScriptCompileWarning = 1 << 12,
    kStickyError = 1 << 13,
    kMayIgnoreLineNumber = 1 << 14,
    kReportBug = 1 << 15,
    kDisplayPreviousErrorInStatusBar = 1 << 16,
    kScriptingException = 1 << 17,
    kDontExtractStacktrace = 1 << 18,
    kGraphCompileError = 1 << 20,

    kWarning = kScriptingWarning,              // 0x200
    kFatalError = kError | kFatal | kReportBug // 0x8011
};

// Log type handed to the log callback and listeners.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5
};

// The log type a message of this mode is reported with: exception, else error, assertion, warning, log.
LogType LogTypeFromMode(int mode);

void DebugStringToFile(const char* message, int errorNumber, const char* file, int line, int mode,
                       int instanceID = 0, int identifier = 0);
template <typename StringType>
inline void DebugStringToFile(const StringType& message, int errorNumber, const char* file, int line,
                              int mode, int instanceID = 0, int identifier = 0)
{
    DebugStringToFile(message.c_str(), errorNumber, file, line, mode, instanceID, identifier);
}

// The formatter under DebugStringToFile; the script runtime calls it with its own stack traces.
// A null stackTrace means "none given" and selects the single-line form for a one-line message;
// an empty one still counts as given.
void DebugStringToFileInternal(const char* message, const char* strippedStackTrace, const char* stackTrace,
                               int errorNumber, const char* file, int line, int mode, int instanceID = 0,
                               int identifier = 0);

// printf-style output to the log stream.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints text line by line ("%s\n" each), splitting at carriage returns and line feeds and after at
// most maxLength characters; -1 means 1023.
void PrintLogLine(const char* text, int maxLength = -1);

// Called with every message on the main thread, and on other threads too when installed with
// alsoFromOtherThreads. Null removes it.
typedef void (*LogCallback)(const char* message, const char* strippedStackTrace, LogType type);
void RegisterLogCallback(LogCallback callback, bool alsoFromOtherThreads);

// Listeners receive the message text only (no file, line or stack trace) as a format and arguments.
typedef void (*LogEntryHandler)(LogType type, const char* format, va_list arguments);
void AddLogListener(LogEntryHandler listener);

// Writes every message's text to the stream as well (the "cleanedLogFile" command-line option).
void SetCleanedLogFile(FILE* stream);

// Engine messages name the source file and line that raised them.
#define ErrorString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kError)
#define ErrorStringObject(message, instanceID)                                                               \
    DebugStringToFile(message, 0, __FILE__, __LINE__, kError, instanceID)
#define WarningString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kWarning)
#define LogString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kLog)
#define AssertString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kAssert)
#define FatalErrorString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kFatalError)
