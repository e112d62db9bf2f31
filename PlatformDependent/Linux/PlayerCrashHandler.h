#pragma once
// The player's own crash entry: on a crash it prints "Crash!!!" and the call stack into the log, then
// hands the crash to the player's crash handler, which writes the report folder.

#include "PlatformDependent/Linux/CrashSignals.h"

class CrashHandler;

namespace winutils
{
// The player's crash work, entered once: a crash inside it prints one line and gives 0. Returns the
// handler's answer (1: report written, end quietly) or 0.
int ProcessInternalCrash(const CrashContext& crash, bool useHandler);
} // namespace winutils

// The player's process crash filter: ProcessInternalCrash with the handler.
int ProcessInternalCrashFilter(const CrashContext& crash);
void InstallPlayerCrashFilter();

// The player's set-up, run right after the log file is set up, with the executable's folder
// (GetExecutableFolder): builds the handler (application "Zelta Player" and its version text), lets it
// copy the log file in use into the report as "output_log.txt" (silent when GetNoDialogs), installs
// it, attaches the log file and installs the player's filter over it.
CrashHandler* CreatePlayerCrashHandler(const char* executableFolder);
CrashHandler* GetPlayerCrashHandler();
// At exit, after the engine is gone: deletes the handler, which restores the earlier filter.
void DeletePlayerCrashHandler();
