#pragma once
// Where the game's data lives: "<executable without extension>_Data" beside the executable, else the
// executable's "Data" folder, whichever holds "mainData".

#include "Runtime/Utilities/EngineString.h"

// The rule itself, for an executable path ('/' separators): empty when neither folder holds "mainData".
EngineString ComputeDataFolder(const EngineString& executablePath);
// The rule applied to the running executable, computed on the first call and kept.
const EngineString& GetDataFolder();
