#pragma once
// The player's whole run (PlayerWinMain) with its two engine start-up steps; the quit paths are in
// PlayerShutdown.

#include "Platform/Window/Window.h"
#include "Runtime/Utilities/EngineString.h"

// The whole player run on this command line; returns the process exit code (0: the player ended;
// start-up failures leave through ExitWithErrorDialog with exit code 1).
int PlayerWinMain(int argc, const char* const* argv);

// Offers the player's graphics devices to the device choice, drawing into the main window; called as
// graphics start. The Linux player's offers OpenGL and OpenGL ES; the Winelib player installs its own,
// which offers Direct3D 9 and 11 (each player tries only its own kinds).
typedef void (*PlayerGfxDeviceRegistration)(WindowHandle mainWindow);
void SetPlayerGfxDeviceRegistration(PlayerGfxDeviceRegistration registration);

// The process ends (exit code 0) once the player has shut itself down, before the process-wide run
// time (cleanup callbacks, the memory manager) is torn down: the Winelib player's, where tearing the
// memory manager down crashes inside Wine.
void SetPlayerLeavesBeforeRuntimeCleanup(bool leave);

bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& resourcesFolder);
bool PlayerInitEngineGraphics(bool batchmode);
// After the graphics: the screen selector (outside batch mode), then the first level and the player
// running. False when the user quit the selector: no level loads.
bool PlayerStartFirstLevel(bool batchmode);
