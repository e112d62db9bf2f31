#pragma once
// The Winelib player's graphics devices: Direct3D 9 and 11 drawing into the player's main window (a
// Win32 window of the window layer's user32 backend), offered to the device choice in place of the Linux
// player's OpenGL, and their part of the screen manager's resolution switches.

// Installs both before the player runs.
void InstallPlayerDirect3DDevices();
