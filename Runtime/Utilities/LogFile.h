#pragma once
// Where the log channel writes: the log stream (the player's log file, else standard output) and the
// log file itself, to which standard output and standard error are redirected while it is open.

#include "Runtime/Utilities/EngineString.h"

#include <cstdarg>

// Stores the path; a non-empty path is replaced by $ZELTA_LOG_FILE when that is set and not empty.
// Returns the path now in use (empty: no log file).
EngineString SetLogFilePath(const EngineString& path);
EngineString GetLogFilePath();

// Opens a log file for writing (created when missing, with the given extra open flags such as O_APPEND
// or O_TRUNC) without waiting for a reader when the path names a pipe: a pipe nobody reads fails to
// open. Returns the descriptor, or -1 with errno set.
int OpenLogDescriptor(const char* path, int extraFlags);

// Redirects standard output and standard error into the log file (append mode) and makes standard
// output the log stream; with an empty path, or when the file cannot be opened, the log stream is
// plain standard output.
void OpenLogFile();
// True while standard output and standard error go into the log file.
bool IsLogFileOpen();
// Restores standard output and standard error, forgets the log stream and clears the path.
void CloseLogFile();

// The common printer of the log channel: formats into the log stream and flushes. The first message
// after the player settings exist chooses the stream from them (see SetPlayerLogSettingQuery). A write
// into the log file that fails is reported once and the log goes on on standard error.
void PrintToLog(const char* format, va_list arguments);

// For a start-up that fails before the player settings chose the log stream: the log file, when one
// is named, gets the messages printed so far and every later one, while they still go to standard output.
void CopyStartupMessagesToLogFile();

// Answers whether the player settings exist yet and, when they do, their "usePlayerLog" setting.
// Installed by the player settings once they exist; without it the settings count as not there yet.
typedef bool (*PlayerLogSettingQuery)(bool& usePlayerLog);
void SetPlayerLogSettingQuery(PlayerLogSettingQuery query);
