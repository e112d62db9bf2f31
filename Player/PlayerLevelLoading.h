#pragma once
// Levels on the player side: which files a level stands for, the first load at start-up, the objects
// that survive a level change, the completion of a single level load, and the level queries scripts
// see.

#include "Runtime/Utilities/LevelRandomGenerators.h"

#include <string>

class AwakeFromLoadQueue;
class Object;

// Level 0 is read from "mainData" with "sharedassets0.assets", on the main thread, before the first
// frame. Also installs CompleteLevelLoad as the loader's level switch.
void PlayerLoadFirstLevel();

// The files of a level asked for by name (index -1) or by index. False, with the error logged, for a
// level the build settings do not know or whose file is missing.
bool ResolveLevelPaths(const std::string& name, int index, std::string& levelPath,
                       std::string& sharedAssetsPath, int& resolvedIndex);

// A single (not additive) load has been read: the old level goes, except the objects kept with
// DontDestroyOnLoad and everything they reference; the new level comes in and every game object hears
// "OnLevelWasLoaded".
void CompleteLevelLoad(int index, const std::string& levelPath, AwakeFromLoadQueue& queue);

// The object (and what it references) survives the following single level loads while it lives.
void DontDestroyOnLoad(Object* object);


int GetLoadedLevelIndex();
std::string GetLoadedLevelName();
int GetLevelCount();
bool IsLoadingLevel();
bool CanStreamedLevelBeLoaded(const std::string& name);
