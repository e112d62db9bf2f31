#pragma once
// Giving the heaps' free memory back to the system once loading has settled.
//
// Unloading a level's assets frees what it held, but the engine's and the C run time's heaps keep the
// pages resident for reuse. Giving them back at once made every level load fault its memory in again:
// games that switch levels in quick succession paid it at each switch. So an unloading only asks for
// the return, and it happens at the end of a frame once no unloading was asked for a while.

#include <chrono>

// Main thread: an unloading freed memory; the return waits for loading to settle.
void RequestSettledMemoryReturn();

// Main thread, at the end of each frame: gives the free memory back when a return was asked for at
// least kSettleSeconds and kSettleFrames ago and nothing asked since. True when it did.
bool ReturnFreeMemoryOnceSettled(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

const double kSettleSeconds = 2.0;
const int kSettleFrames = 10;
