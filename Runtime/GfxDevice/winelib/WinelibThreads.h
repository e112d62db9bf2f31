#pragma once
// The engine's threads as Win32 threads, for the Direct3D devices built with Wine. Wine's Direct3D, like
// every Win32 library under Wine, works only on threads that Wine started (they carry its per-thread
// data); the device worker of the threaded client calls Direct3D from a thread of the engine's own, so
// under Wine those threads are started through CreateThread.

// From now on every engine thread is started by Win32's CreateThread (threads already running stay as
// they are). Called once a Direct3D device exists; calling it again changes nothing.
void UseWin32ThreadsForEngineThreads();

// Runs program(argc, argv) on a thread Wine starts, with a stack as large as a Linux process's main
// thread, and returns its result (1 when the thread cannot start). Wine runs a program's own main thread on
// a stack of its own, outside the one the thread's attributes report, and the managed runtime refuses to
// start there; the stacks of the threads Wine starts are the ones their attributes report.
int RunOnWineThread(int (*program)(int argc, char** argv), int argc, char** argv);
