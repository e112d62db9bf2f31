#pragma once
// The close requests of termination signals, shared by both backends of the window layer (not for its
// users: they call RequestCloseAllWindows and IsCloseRequested of Window.h).

// Whether a close was requested since the last call; the request is taken.
bool TakeCloseRequest();
// Forgets a request not yet taken (the layer shuts down).
void DropCloseRequest();
