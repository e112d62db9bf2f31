#pragma once
// The player's whole run (PlayerWinMain) with its two engine start-up steps; the quit paths are in
// PlayerShutdown.

#include "Runtime/Utilities/EngineString.h"

// The whole player run on this command line; returns the process exit code (0: the player ended;
// start-up failures leave through ExitWithErrorDialog with exit code 1).
int PlayerWinMain(int argc, const char* const* argv);

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& resourcesFolder);
bool PlayerInitEngineGraphics(bool batchmode);
// After the graphics: the screen selector (outside batch mode), then the first level and the player
// running. False when the user quit the selector: no level loads.
bool PlayerStartFirstLevel(bool batchmode);
