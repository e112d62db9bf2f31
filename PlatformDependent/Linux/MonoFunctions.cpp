#include "PlatformDependent/Linux/MonoFunctions.h"

#include <cstring>
#include <type_traits>

#define MONO_DEFINE_FUNCTION(returnType, name, parameters) returnType(*name) parameters = nullptr;
MONO_FUNCTION_LIST(MONO_DEFINE_FUNCTION)

namespace
{
// The runtime's definitions, as resolved.
namespace Resolved
{
MONO_FUNCTION_LIST(MONO_DEFINE_FUNCTION)
} // namespace Resolved
#undef MONO_DEFINE_FUNCTION

template <class Function> struct InManagedState;

template <class Result, class... Arguments> struct InManagedState<Result (*)(Arguments...)>
{
    // Entering managed state from the GC-safe one hands the runtime this frame's position, and leaving
    // it copies the stack below it: the frame must hold no sanitizer guard bytes, and stay a frame.
    template <Result (**Definition)(Arguments...)>
    __attribute__((noinline, no_sanitize("address"))) static Result Call(Arguments... arguments)
    {
        // A thread the runtime does not know has no state to change (and the runtime refuses to).
        if (Resolved::mono_thread_info_current_unchecked() == nullptr)
            return (*Definition)(arguments...);
        void* stackData = nullptr;
        void* cookie = Resolved::mono_threads_enter_gc_unsafe_region(&stackData);
        if constexpr (std::is_void_v<Result>)
        {
            (*Definition)(arguments...);
            Resolved::mono_threads_exit_gc_unsafe_region(cookie, &stackData);
        }
        else
        {
            Result result = (*Definition)(arguments...);
            Resolved::mono_threads_exit_gc_unsafe_region(cookie, &stackData);
            return result;
        }
    }
};

// Function and data pointers share one representation on this platform (POSIX dlsym relies on it).
#define MONO_FUNCTION_ENTRY(returnType, name, parameters)                                                     \
    {#name, reinterpret_cast<void**>(&Resolved::name), reinterpret_cast<void**>(&name),                       \
     reinterpret_cast<void*>(&InManagedState<decltype(Resolved::name)>::Call<&Resolved::name>)},
const MonoFunctionEntry kMonoFunctionEntries[] = {MONO_FUNCTION_LIST(MONO_FUNCTION_ENTRY)};
#undef MONO_FUNCTION_ENTRY

// Called as they are: the state changes themselves; what starts or ends the runtime, or makes a thread
// known to it or forgets it (the state belongs to a known thread, before and after the call); what
// never returns (it unwinds past the state's end); and what the crash handler calls.
const char* const kCalledAsTheyAre[] = {
    "mono_threads_enter_gc_safe_region_unbalanced", "mono_threads_exit_gc_safe_region_unbalanced",
    "mono_threads_enter_gc_unsafe_region", "mono_threads_exit_gc_unsafe_region",
    "mono_thread_info_current_unchecked", "mono_jit_init",
    "mono_jit_init_version", "mono_jit_cleanup", "mono_runtime_cleanup", "mono_runtime_set_shutting_down",
    "mono_threads_set_shutting_down", "mono_thread_pool_cleanup", "mono_thread_suspend_all_other_threads",
    "mono_thread_attach", "mono_thread_detach", "mono_thread_exit", "mono_raise_exception", "mono_pmip",
    "mono_zelta_seh_handler", "g_free"};

bool IsCalledAsItIs(const char* name)
{
    for (const char* calledAsItIs : kCalledAsTheyAre)
    {
        if (std::strcmp(name, calledAsItIs) == 0)
            return true;
    }
    return false;
}
} // namespace

const MonoFunctionEntry* GetMonoFunctionEntries(int& count)
{
    count = int(sizeof(kMonoFunctionEntries) / sizeof(kMonoFunctionEntries[0]));
    return kMonoFunctionEntries;
}

void ConnectMonoFunctions(bool inManagedState)
{
    for (const MonoFunctionEntry& entry : kMonoFunctionEntries)
    {
        const bool wrapped = inManagedState && !IsCalledAsItIs(entry.name);
        *entry.enginePointer = wrapped ? entry.inManagedState : *entry.pointer;
    }
}

void ClearMonoFunctions()
{
    for (const MonoFunctionEntry& entry : kMonoFunctionEntries)
    {
        *entry.pointer = nullptr;
        *entry.enginePointer = nullptr;
    }
}
