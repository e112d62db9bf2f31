#pragma once
// "crash.dmp": a dump of the crash in the minidump file layout (the layout debuggers and crash
// servers read), written by our own code at crash time with signal-safe calls only. It holds the
// system information, the exception with the crashing thread's registers, that thread's stack (up
// to 256 KiB of it, from the stack pointer towards the stack base), and the list of loaded modules.
// Other threads are not included: reading their registers needs a tracer outside the process.

#include "PlatformDependent/Linux/CrashSignals.h"

// Writes the dump into the open file; false when the crash has no registers or a write fails.
bool WriteMiniDump(int file, const CrashContext& crash);
