#pragma once
// A thread of the audio kit attached to the script runtime for one call into a script; the main thread
// always is, and is left as it is.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Threads/Thread.h"

class ScopedScriptThread
{
public:
    explicit ScopedScriptThread(MonoDomain* domain)
        : m_Attached(!Thread::CurrentThreadIsMainThread() && domain != nullptr &&
                     AttachCurrentThreadToScripting(domain) != 0)
    {
    }
    ~ScopedScriptThread()
    {
        if (m_Attached)
            DetachCurrentThreadFromScripting();
    }
    ScopedScriptThread(const ScopedScriptThread&) = delete;
    ScopedScriptThread& operator=(const ScopedScriptThread&) = delete;

private:
    bool m_Attached;
};
