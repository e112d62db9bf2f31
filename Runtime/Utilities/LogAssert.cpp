// The log channel's formatter: builds the message text, hands it to the log callback and listeners
// and writes it through the printer of LogFile.cpp.
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogFile.h"
#include "Runtime/Utilities/LogPreprocessor.h"

#include <cstring>
#include <vector>

namespace
{
// Set while this thread is inside the log channel: a message logged from a callback, listener,
// preprocessor or printer on the same thread is dropped instead of recursing. thread_local needs no
// start-up allocation of a storage slot, so it is usable before main and during exit.
thread_local bool s_InsideLog = false;

// Installed at start-up by the main thread or from script bindings; no lock guards them.
LogCallback s_LogCallback = nullptr;
bool s_LogCallbackOnAllThreads = false;
LogPreprocessor s_LogPreprocessor = nullptr;

typedef std::vector<LogEntryHandler, stl_allocator<LogEntryHandler, kMemUtilityId>> LogListenerList;
// Created on first registration and kept for the whole process, so that globals destroyed at exit
// can still log.
LogListenerList* s_LogListeners = nullptr;

FILE* s_CleanedLogFile = nullptr;

// Error bits (fatal, script, import, compile, sticky, graph) and warning bits of the mode.
const int kErrorModeBits = kError | kFatal | kAssetImportError | kScriptingError | kScriptCompileError |
                           kStickyError | kGraphCompileError;                                 // 0x102951
const int kWarningModeBits = kAssetImportWarning | kScriptingWarning | kScriptCompileWarning; // 0x1280

class LogGuard
{
public:
    LogGuard() { s_InsideLog = true; }
    ~LogGuard() { s_InsideLog = false; }
};

void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintToLog(format, arguments);
    va_end(arguments);
}

void TellListeners(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TellListeners(LogType type, const char* format, ...)
{
    if (s_LogListeners == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    // Indexed, because a listener may register another one and grow the list.
    for (size_t i = 0; i < s_LogListeners->size(); ++i)
    {
        va_list copy;
        va_copy(copy, arguments);
        (*s_LogListeners)[i](type, format, copy);
        va_end(copy);
    }
    va_end(arguments);
}

// The file text is the message, followed by a line feed and the stack trace when one is given.
void WriteMessage(const char* message, const char* stackTrace, int errorNumber, const char* file, int line)
{
    const char* separator = stackTrace != nullptr ? "\n" : "";
    const char* trace = stackTrace != nullptr ? stackTrace : "";
    const bool multiLine = stackTrace != nullptr || strchr(message, '\n') != nullptr;
    const long error = errorNumber;
    const long lineNumber = line;
    if (errorNumber != 0)
    {
        if (multiLine)
            LogPrintf("%s%s%s \n(Error: %li Filename: %s Line: %li)\n\n", message, separator, trace, error,
                      file, lineNumber);
        else
            LogPrintf("%s (Error: %li Filename: %s Line: %li)\n", message, error, file, lineNumber);
    }
    else
    {
        if (multiLine)
            LogPrintf("%s%s%s \n(Filename: %s Line: %li)\n\n", message, separator, trace, file, lineNumber);
        else
            LogPrintf("%s (Filename: %s Line: %li)\n", message, file, lineNumber);
    }
}

void CleanedLogListener(LogType, const char* format, va_list arguments)
{
    if (s_CleanedLogFile == nullptr)
        return;
    vfprintf(s_CleanedLogFile, format, arguments);
    fflush(s_CleanedLogFile);
}
} // namespace

LogType LogTypeFromMode(int mode)
{
    if (mode & kScriptingException)
        return LogType_Exception;
    if (mode & kErrorModeBits)
        return LogType_Error;
    if (mode & kAssert)
        return LogType_Assert;
    if (mode & kWarningModeBits)
        return LogType_Warning;
    return LogType_Log;
}

void DebugStringToFile(const char* message, int errorNumber, const char* file, int line, int mode,
                       int instanceID, int identifier)
{
    if (s_LogPreprocessor == nullptr || s_InsideLog)
    {
        DebugStringToFileInternal(message, "", "", errorNumber, file, line, mode, instanceID, identifier);
        return;
    }

    EngineString strippedStackTrace;
    EngineString stackTrace;
    EngineString fileName(file != nullptr ? file : "");
    {
        // A preprocessor that logs would otherwise call itself without end.
        LogGuard guard;
        s_LogPreprocessor(message != nullptr ? message : "", strippedStackTrace, stackTrace, errorNumber,
                          fileName, line, mode, instanceID);
    }
    DebugStringToFileInternal(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNumber,
                              fileName.c_str(), line, mode, instanceID, identifier);
}

void DebugStringToFileInternal(const char* message, const char* strippedStackTrace, const char* stackTrace,
                               int errorNumber, const char* file, int line, int mode, int, int)
{
    const LogType type = LogTypeFromMode(mode);
    if (s_InsideLog)
        return;
    LogGuard guard;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    if (s_LogCallback != nullptr && (s_LogCallbackOnAllThreads || Thread::CurrentThreadIsMainThread()))
        s_LogCallback(message, strippedStackTrace != nullptr ? strippedStackTrace : "", type);

    if (errorNumber != 0)
        TellListeners(type, "%s (Error: %d)\n\n", message, errorNumber);
    else
        TellListeners(type, "%s\n\n", message);

    WriteMessage(message, stackTrace, errorNumber, file, line);
}

void ConsolePrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintToLog(format, arguments);
    va_end(arguments);
}

void PrintLogLine(const char* text, int maxLength)
{
    if (text == nullptr)
        return;
    // -1 asks for the default; zero or less could never advance through the text.
    if (maxLength < 1)
        maxLength = 1023;

    auto isLineBreak = [](char c) { return c == '\r' || c == '\n'; };
    const char* position = text;
    while (isLineBreak(*position))
        ++position;
    while (*position != '\0')
    {
        int length = 0;
        while (position[length] != '\0' && !isLineBreak(position[length]) && length < maxLength)
            ++length;
        ConsolePrintf("%.*s\n", length, position);
        position += length;
        while (isLineBreak(*position))
            ++position;
    }
}

void RegisterLogCallback(LogCallback callback, bool alsoFromOtherThreads)
{
    s_LogCallback = callback;
    s_LogCallbackOnAllThreads = alsoFromOtherThreads;
}

void SetLogPreprocessor(LogPreprocessor preprocessor)
{
    s_LogPreprocessor = preprocessor;
}

void AddLogListener(LogEntryHandler listener)
{
    if (s_LogListeners == nullptr)
        s_LogListeners = ENGINE_NEW(LogListenerList, kMemUtility)();
    s_LogListeners->push_back(listener);
}

void SetCleanedLogFile(FILE* stream)
{
    static bool s_CleanedLogListenerAdded = false;
    s_CleanedLogFile = stream;
    if (!s_CleanedLogListenerAdded)
    {
        AddLogListener(CleanedLogListener);
        s_CleanedLogListenerAdded = true;
    }
}
