#pragma once
// The process-wide crash filter: the Linux form of the unhandled-exception filter. One signal handler
// takes SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an alternate stack (so that a stack overflow
// still reaches it) and hands the crash to the filter currently set, which runs on a roomy stack of its
// own whichever stack the signal came in on (the managed runtime calls the handler on the small
// alternate stacks it gives its threads). A filter result of 1 ends the
// process quietly by the signal's default action; 0 hands the signal to whatever handled it before
// the filter was first set (the system's default handling).

#include "Runtime/Utilities/BaseTypes.h"

#include <csignal>
#include <ucontext.h>

// The Linux form of the exception pointers: the signal, its details and the interrupted registers,
// with the exception code the crash report names for it.
struct CrashContext
{
    int signalNumber;
    const siginfo_t* info;
    const ucontext_t* context;
    UInt32 exceptionCode;
};

typedef int (*CrashFilter)(const CrashContext& crash);

// Sets the filter and returns the one it replaces. The signal handlers are installed with the first
// non-null filter and removed again (the earlier handlers restored) when null is set.
CrashFilter SetProcessCrashFilter(CrashFilter filter);
CrashFilter GetProcessCrashFilter();

// The exception code for a signal: SIGSEGV an access violation (a stack overflow when the fault lies
// next to the stack pointer), SIGBUS a misalignment or in-page error, SIGFPE the matching float or
// integer code, SIGILL an illegal or privileged instruction, SIGABRT the fatal application exit code.
UInt32 GetCrashExceptionCode(int signalNumber, const siginfo_t* info, const ucontext_t* context);

// True for a signal raised by a fault of the thread it interrupted; false for one sent by a process
// (kill, tgkill, sigqueue, raise), whose details name the sender instead of a fault address.
bool IsFaultSignal(const siginfo_t* info);

// Gives the calling thread its own alternate signal stack (released when the thread ends), so that a
// stack overflow on it still reaches the crash filter. The thread that sets the first filter gets one
// then; every other thread that may overflow its stack calls this once at its start.
bool InstallCrashSignalStackOnThisThread();

// True when a tracer (debugger) is attached to the process.
bool IsDebuggerAttached();
