#pragma once
// The engine's threads as Win32 threads. Wine's Direct3D, like every Win32 library under Wine, works
// only on threads that Wine started (they carry its per-thread data); the device worker of the threaded
// client calls Direct3D from a thread of the engine's own, so under Wine those threads are started
// through CreateThread.

// From now on every engine thread is started by Win32's CreateThread (threads already running stay as
// they are). Called once the Direct3D 9 device exists; calling it again changes nothing.
void UseWin32ThreadsForEngineThreads();
