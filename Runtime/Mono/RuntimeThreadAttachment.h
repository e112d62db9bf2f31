#pragma once
// Threads of the engine attached to the managed runtime, kept stoppable by its collector.
//
// Before a collection the runtime stops every thread it knows. A thread that runs native code may
// only be stopped at once while it is in a "GC-safe" region; otherwise the collector waits until the
// thread reaches a safe point of managed code, which a thread sleeping or waiting in engine code never
// does, and the collection (with the thread that asked for it) waits for good. The thread that starts
// the domain is left in such a region by the runtime, and every runtime function it calls leaves the
// region for its own length. The threads attached here are kept the same way: in the region whenever
// they are not inside the runtime. The runtime keeps knowing a thread after mono_thread_detach (until
// the thread ends), so a detached thread stays in the region too.

struct MonoDomain;
struct MonoThread;

// On the thread that starts the domain, once it has: the runtime keeps that thread in the region
// itself, so attaching and detaching it touch nothing else.
void NoteDomainThread();
// On the same thread before the domain is cleaned up.
void ForgetDomainThread();

// mono_thread_attach and mono_thread_detach for the calling thread, leaving it in the region.
MonoThread* AttachThreadToRuntime(MonoDomain* domain);
void DetachThreadFromRuntime(MonoThread* thread);
