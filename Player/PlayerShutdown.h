#pragma once
// The player's quit paths. The window procedure and PlayerWinMain both take them, so they live below
// both: the window never reaches into the start-up.

// Tells scripts the player quits; false when a script cancelled (and the quit is not forced).
bool NotifyPlayerQuit(bool forceQuit);
// The quit attempt; false when a script cancelled it.
bool PlayerCleanup(bool cleanupEngine, bool forceQuit);
// The window-side quit: true when the player quits (or already quit); posts the quit message when
// asked.
bool TryQuitPlayer(bool postQuitMessage);
// Destroys the graphics device after a last quit attempt; runs once.
void FinalPlayerShutdown();
