#pragma once
// The calling thread in managed state (GC-unsafe) for the object's lifetime; a thread already there
// stays as it is. The engine calls this library from threads outside managed code (GC-safe), where the
// runtime's internal functions must not run: a collection may move or free what they read, and a
// contended runtime lock aborts the process.

// Exported by Debian's runtime, declared in a header it does not install.
extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);

class ManagedStateScope
{
public:
    ManagedStateScope() : m_StackData(nullptr), m_Cookie(mono_threads_enter_gc_unsafe_region(&m_StackData)) {}
    ~ManagedStateScope() { mono_threads_exit_gc_unsafe_region(m_Cookie, &m_StackData); }
    ManagedStateScope(const ManagedStateScope&) = delete;
    ManagedStateScope& operator=(const ManagedStateScope&) = delete;

private:
    void* m_StackData;
    void* m_Cookie;
};
