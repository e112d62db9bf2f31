#pragma once
// The player's reading of its command line: the values later start-up steps and other areas use,
// the single-instance hand-over, and the cleaned log file. The store itself is Runtime/Utilities/Argv.h.

#include "Runtime/Utilities/EngineString.h"

class SingleInstance;

// Reads every option of the player (the store must hold the command line: SetupArgv). False only when
// "single-instance" found another instance of this executable and handed over to it; every option is
// read even then.
bool ParseCommandLine();

// Values the options set; each is at its default until ParseCommandLine runs.
int GetRequestedScreenWidth();   // "screen-width" when 300 or more, else -1
int GetRequestedScreenHeight();  // "screen-height" when 200 or more, else -1
int GetRequestedScreenQuality(); // "screen-quality" when 1 or more, else -1
int GetAdapterIndex();           // "adapter", decimal, 0 when absent or not a number
bool GetPopupWindow();           // "popupwindow": windowed mode uses a frameless window
bool GetPlayerBatchmode();       // "batchmode", copied from the store

// The log file path the options ask for: empty with "nolog"; the first value of "logfile"; else
// "output_log.txt" in the data folder (also when "logfile" has no value).
EngineString ChooseLogFilePath(const EngineString& dataFolder);

// The single-instance key of an executable path and the hand-over (see SingleInstance.h). True when
// another instance answered and was activated; this instance then ends.
bool ActivateExistingInstance(const char* executablePath);
// The object made by ActivateExistingInstance (the first instance keeps it to answer later ones).
SingleInstance* GetPlayerSingleInstance();
void DeletePlayerSingleInstance();
