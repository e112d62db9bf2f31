#pragma once
// The player's whole run (PlayerWinMain) with its two engine start-up steps and its quit paths.

#include "Runtime/Utilities/EngineString.h"

// The whole player run on this command line; returns the process exit code (0: the player ended;
// start-up failures leave through ExitWithErrorDialog with exit code 1).
int PlayerWinMain(int argc, const char* const* argv);

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& resourcesFolder);
bool PlayerInitEngineGraphics(bool batchmode);
// After the graphics: the screen selector (outside batch mode), then the first level and the player
// running. False when the user quit the selector: no level loads.
bool PlayerStartFirstLevel(bool batchmode);

// Tells scripts the player quits; false when a script cancelled (and the quit is not forced).
bool NotifyPlayerQuit(bool forceQuit);
// The quit attempt; false when a script cancelled it.
bool PlayerCleanup(bool cleanupEngine, bool forceQuit);
// The window-side quit: true when the player quits (or already quit); posts the quit message when
// asked.
bool TryQuitPlayer(bool postQuitMessage);
// Destroys the graphics device after a last quit attempt; runs once.
void FinalPlayerShutdown();
