#pragma once
// The process's command line, stored once at start-up and queried by every area: an option is '-'
// followed by its name (ASCII letters compared case-folded), its values are the arguments after it up
// to the next one that begins with '-'.
#include "Runtime/Utilities/EngineString.h"

#include <vector>

void SetupArgv(int argc, const char* const* argv);
int GetArgc();
const char* const* GetArgv();

// "batchmode" was given.
bool IsBatchmode();
// Neither "batchmode" nor "automated" was given.
bool IsHumanControllingUs();

bool HasCommandLineArgument(const char* name);
std::vector<EngineString> GetValuesForARGV(const char* name);
// The first value of the option, or an empty string.
EngineString GetFirstValueForARGV(const char* name);
