#include "Runtime/Mono/RuntimeThreadAttachment.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Allocator/AllocatorSanitizer.h"

namespace
{
thread_local bool t_IsDomainThread = false;
// The region this thread was put in; null when it is in none (or the runtime stops threads wherever
// they are, and has no regions).
thread_local void* t_SafeRegion = nullptr;

void LeaveSafeRegion()
{
    if (t_SafeRegion == nullptr)
        return;
    void* stackMarker = nullptr;
    mono_threads_exit_gc_safe_region_unbalanced(t_SafeRegion, &stackMarker);
    t_SafeRegion = nullptr;
}

// The marker only has to lie above the runtime's own frame while the region is entered (the runtime
// copies the stack between the two then); a thread stopped inside the region has its whole stack read.
// That copy reads this frame below the marker too, which must hold no sanitizer guard bytes.
ENGINE_NO_SANITIZE_ADDRESS __attribute__((noinline)) void EnterSafeRegion()
{
    void* stackMarker = nullptr;
    t_SafeRegion = mono_threads_enter_gc_safe_region_unbalanced(&stackMarker);
}
} // namespace

void NoteDomainThread()
{
    t_IsDomainThread = true;
}

void ForgetDomainThread()
{
    t_IsDomainThread = false;
}

MonoThread* AttachThreadToRuntime(MonoDomain* domain)
{
    if (t_IsDomainThread)
        return mono_thread_attach(domain);
    LeaveSafeRegion();
    MonoThread* thread = mono_thread_attach(domain);
    EnterSafeRegion();
    return thread;
}

void DetachThreadFromRuntime(MonoThread* thread)
{
    if (t_IsDomainThread)
    {
        mono_thread_detach(thread);
        return;
    }
    LeaveSafeRegion();
    mono_thread_detach(thread);
    EnterSafeRegion();
}
