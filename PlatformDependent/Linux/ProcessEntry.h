#pragma once
// What the player's start-up and failure paths share: the no-dialogs switch, the collected error text
// with its fatal error dialog, and the text of a system error number.

#include "Runtime/Utilities/EngineString.h"

// Set from the command-line options "silent-crashes" and "no-dialogs": fatal errors then end the
// process without a dialog and the crash handler shows no message box.
void SetNoDialogs(bool noDialogs);
bool GetNoDialogs();

// Formats (at most 2047 bytes kept), prints "%s\n" to the log and appends the text to the error
// text, after "\r\n" when that is not empty.
void AppendErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every message appended so far, separated by "\r\n".
EngineString GetErrorMessages();

// Shows message with the collected error text under "Details:" (a message box when a display is
// present, else standard error and the log), then ends the process with exit code 1 through the
// normal exit path. With no dialogs set it ends the process at once.
[[noreturn]] void ExitWithErrorDialog(const char* message);

// The system's text for an errno value; "Unknown error [%i]" when it has none.
EngineString FormatSystemError(int errorNumber);
// How platform code reports a failed system call: prefix, ":", "\r\n", FormatSystemError(errorNumber).
EngineString FormatSystemErrorMessage(const char* prefix, int errorNumber);
