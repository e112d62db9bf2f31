#pragma once
// Modal message boxes of the window layer (the error dialog, the crash notice).

// True when a display can be reached: DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool IsDisplayAvailable();

// Shows a modal error box with an OK button and waits until it is closed. False when no display is
// available or the box cannot be shown; the caller then reports the text another way.
bool ShowErrorMessageBox(const char* caption, const char* text);
