#pragma once
// The player's process-wide state flags, shared by start-up, the message loop and the window procedure.

#include "Platform/Window/Window.h"

// The engine is up and the player loop may run: set just before the message loop starts, cleared
// while a quit attempt runs (set again when a script cancels it) and by the final shutdown.
extern bool gPlayerRunning;
// A quit attempt succeeded (engine cleaned up) and the quit message was posted; the message loop only
// drains messages from then on.
extern bool gPlayerQuitting;
// The final shutdown ran (graphics device destroyed); every later quit request returns at once.
extern bool gPlayerShutDown;
// The main window is the active window.
extern bool gWindowActive;
// The player's window (the batch-mode window or the main window); null once it is destroyed.
extern WindowHandle gMainWindow;
