#include "PlatformDependent/Linux/CrashSignals.h"

#include "Runtime/Threads/Thread.h"

#include "PlatformDependent/Linux/SignalSafeFormat.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// Calls function (argument) with the stack pointer at stackTop (16-byte aligned) and returns on the
// caller's stack. The frame is described by the frame pointer, so the unwinder walks from the new stack
// back through the signal frame to the crashing code.
extern "C" void RunOnCrashStack(void* stackTop, void (*function)(void*), void* argument);
asm(R"(
    .pushsection .text
    .p2align 4
    .globl RunOnCrashStack
    .hidden RunOnCrashStack
    .type RunOnCrashStack, @function
RunOnCrashStack:
    .cfi_startproc
    endbr64
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq %rdi, %rsp
    movq %rdx, %rdi
    callq *%rsi
    movq %rbp, %rsp
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size RunOnCrashStack, .-RunOnCrashStack
    .popsection
)");

namespace
{
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

// Room for the report writer's buffers and the stack walker's frame record.
const size_t kAlternateStackSize = 512 * 1024;

std::atomic<CrashFilter> s_Filter{nullptr};
struct sigaction s_PreviousActions[kCrashSignalCount];
bool s_HandlersInstalled = false;

// The filter runs on this stack, whatever stack the signal arrived on: the managed runtime gives the
// threads it knows (the main thread among them) alternate stacks of its own, far too small for the
// report, and calls our handler on them. Made with the handlers and kept for the process's life; one
// crash at a time uses it (a second thread waits, or runs on its own stack when it is still busy).
void* s_CrashStackTop = nullptr;
std::atomic<bool> s_CrashStackBusy{false};

// The thread now inside the filter (0: none). A second thread crashing meanwhile waits for it, so
// that its default handling does not end the process halfway through the first one's report.
std::atomic<long> s_HandlingThread{0};

int SignalIndex(int signalNumber)
{
    for (int i = 0; i < kCrashSignalCount; ++i)
        if (kCrashSignals[i] == signalNumber)
            return i;
    return -1;
}

void WaitForOtherCrashingThread(long self)
{
    const timespec pause = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 3000; ++i) // at most 30 seconds
    {
        long expected = 0;
        if (s_HandlingThread.compare_exchange_strong(expected, self) || expected == self)
            return;
        nanosleep(&pause, nullptr);
    }
}

// Hands the signal on: our result 1 means "handled, end quietly", 0 means the earlier handling.
void EndSignal(int signalNumber, bool handled)
{
    const int index = SignalIndex(signalNumber);
    if (handled || index < 0)
    {
        signal(signalNumber, SIG_DFL);
    }
    else
        sigaction(signalNumber, &s_PreviousActions[index], nullptr);
    // The handlers do not block their own signal (SA_NODEFER): raised now, it goes to the action just
    // set at once.
    raise(signalNumber);
}

struct FilterCall
{
    CrashContext crash;
    int result;
};

void CallFilter(void* argument)
{
    FilterCall& call = *static_cast<FilterCall*>(argument);
    const CrashFilter filter = s_Filter.load();
    call.result = filter != nullptr ? filter(call.crash) : 0;
}

void CallFilterOnCrashStack(FilterCall& call)
{
    if (s_CrashStackTop == nullptr || s_CrashStackBusy.exchange(true))
    {
        CallFilter(&call);
        return;
    }
    RunOnCrashStack(s_CrashStackTop, CallFilter, &call);
    s_CrashStackBusy = false;
}

void CrashSignalHandler(int signalNumber, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const long self = (long)syscall(SYS_gettid);
    WaitForOtherCrashingThread(self);

    FilterCall call;
    call.crash.signalNumber = signalNumber;
    call.crash.info = info;
    call.crash.context = static_cast<const ucontext_t*>(context);
    call.crash.exceptionCode = GetCrashExceptionCode(signalNumber, info, call.crash.context);
    call.result = 0;
    CallFilterOnCrashStack(call);
    EndSignal(signalNumber, call.result == 1);
    s_HandlingThread = 0;
    errno = savedErrno;
}

void GiveThreadASignalStack()
{
    InstallCrashSignalStackOnThisThread();
}

// The crash stack, with an inaccessible page below it so that running off its end faults instead of
// writing over whatever lies there.
void MakeCrashStack()
{
    if (s_CrashStackTop != nullptr)
        return;
    const size_t guard = (size_t)sysconf(_SC_PAGESIZE);
    char* memory = static_cast<char*>(mmap(nullptr, kAlternateStackSize + guard, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (memory == MAP_FAILED)
        return;
    mprotect(memory, guard, PROT_NONE);
    s_CrashStackTop = memory + guard + kAlternateStackSize;
}

void InstallHandlers()
{
    InstallCrashSignalStackOnThisThread();
    MakeCrashStack();
    // Threads started from now on get theirs as they start.
    Thread::SetStartHook(GiveThreadASignalStack);
    struct sigaction action = {};
    action.sa_sigaction = CrashSignalHandler;
    // SA_NODEFER: a crash inside the filter itself comes back in, and the filters answer it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &action, &s_PreviousActions[i]);
    s_HandlersInstalled = true;
}

void RemoveHandlers()
{
    Thread::SetStartHook(nullptr);
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &s_PreviousActions[i], nullptr);
    s_HandlersInstalled = false;
}

// A thread's own alternate stack, released when the thread ends.
struct ThreadSignalStack
{
    void* memory = nullptr;
    ~ThreadSignalStack()
    {
        if (memory == nullptr)
            return;
        stack_t disable = {};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
        munmap(memory, kAlternateStackSize);
    }
};
thread_local ThreadSignalStack t_SignalStack;

bool IsNextToStackPointer(const void* address, const ucontext_t* context)
{
    if (context == nullptr)
        return false;
    const uintptr_t fault = (uintptr_t)address;
    const uintptr_t stackPointer = (uintptr_t)context->uc_mcontext.gregs[REG_RSP];
    const uintptr_t reach = 64 * 1024; // the largest frame a single push or probe touches at once
    return fault + reach >= stackPointer && fault <= stackPointer + reach;
}
} // namespace

bool InstallCrashSignalStackOnThisThread()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return true; // this thread has one already
    void* memory =
        mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t alternate = {};
    alternate.ss_sp = memory;
    alternate.ss_size = kAlternateStackSize;
    if (sigaltstack(&alternate, nullptr) != 0)
    {
        munmap(memory, kAlternateStackSize);
        return false;
    }
    t_SignalStack.memory = memory;
    return true;
}

CrashFilter SetProcessCrashFilter(CrashFilter filter)
{
    const CrashFilter previous = s_Filter.exchange(filter);
    if (filter != nullptr && !s_HandlersInstalled)
        InstallHandlers();
    else if (filter == nullptr && s_HandlersInstalled)
        RemoveHandlers();
    return previous;
}

CrashFilter GetProcessCrashFilter()
{
    return s_Filter.load();
}

bool IsFaultSignal(const siginfo_t* info)
{
    // Codes of zero and below mark signals sent from user space.
    return info != nullptr && info->si_code > 0;
}

UInt32 GetCrashExceptionCode(int signalNumber, const siginfo_t* info, const ucontext_t* context)
{
    const int code = info != nullptr ? info->si_code : 0;
    switch (signalNumber)
    {
    case SIGSEGV:
        return IsFaultSignal(info) && IsNextToStackPointer(info->si_addr, context) ? 0xC00000FD : 0xC0000005;
    case SIGBUS:
        return code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGFPE:
        switch (code)
        {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0xC0000090;
        }
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGABRT:
        return 0x40000015; // the fatal application exit that abort() reports
    default:
        return 0;
    }
}

bool IsDebuggerAttached()
{
    char status[4096];
    if (SafeReadFile("/proc/self/status", status, sizeof(status)) <= 0)
        return false;
    return SafeFindNumberAfterKey(status, "TracerPid:") != 0;
}
