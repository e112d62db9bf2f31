// Close requests raised by termination signals, turned into close messages by the backend's queue.
#include "Platform/Window/CloseRequests.h"

#include "Platform/Window/TerminationSignals.h"
#include "Platform/Window/Window.h"

#include <atomic>
#include <csignal>

namespace
{
// Raised by signal handlers, so lock-free; read by the queue.
std::atomic<bool> s_CloseRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the close request is raised from signal handlers");

void CloseSignalHandler(int)
{
    RequestCloseAllWindows();
}
} // namespace

bool TakeCloseRequest()
{
    return s_CloseRequested.exchange(false);
}

void DropCloseRequest()
{
    s_CloseRequested.store(false);
}

void RequestCloseAllWindows()
{
    s_CloseRequested.store(true);
}

bool IsCloseRequested()
{
    return s_CloseRequested.load();
}

void InstallCloseSignalHandlers()
{
    InstallTerminationSignalHandler(CloseSignalHandler, SA_RESTART);
}
