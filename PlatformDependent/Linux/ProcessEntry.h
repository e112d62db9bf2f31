#pragma once
// What the player's start-up and failure paths share: the executable's module handle, the no-dialogs
// switch, the collected error text with its fatal error dialog, the text of a system error number and
// the system's version number.

#include "Runtime/Utilities/EngineString.h"

// The executable's own module handle (dlopen of the main program), stored once at the start of
// PlayerWinMain; null before that.
void SetPlayerHInstance(void* instance);
void* GetPlayerHInstance();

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

// The running kernel's version (uname) as 10 × major + (minor modulo 10): 61 for a 6.1 kernel, 55 for
// 5.15; 0 when the system gives no version.
int GetWindowsVersionNumber();
// The same number from a kernel release text ("6.1.0-18-amd64" → 61); 0 when it does not start with
// "major.minor".
int GetVersionNumberFromKernelRelease(const char* release);
