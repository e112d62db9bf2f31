#pragma once
// Levels on the player side: which files a level stands for, the first load at start-up, the objects
// that survive a level change, the completion of a single level load, and the level queries scripts
// see.

#include "Runtime/Utilities/LevelRandomGenerators.h"

#include <string>

class Object;

// The player's level switch in the loader (the objects kept with DontDestroyOnLoad survive it, every game
// object hears "OnLevelWasLoaded"), installed with the engine's other hook tables at start-up.
void InstallPlayerLevelSwitch();

// Level 0 is read from "mainData" with "sharedassets0.assets", on the main thread, before the first
// frame.
void PlayerLoadFirstLevel();

// The files of a level asked for by name (index -1) or by index. False, with the error logged, for a
// level the build settings do not know or whose file is missing.
bool ResolveLevelPaths(const std::string& name, int index, std::string& levelPath,
                       std::string& sharedAssetsPath, int& resolvedIndex);

// The object (and what it references) survives the following single level loads while it lives.
void DontDestroyOnLoad(Object* object);


int GetLoadedLevelIndex();
std::string GetLoadedLevelName();
int GetLevelCount();
bool IsLoadingLevel();
bool CanStreamedLevelBeLoaded(const std::string& name);
