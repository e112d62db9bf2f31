/*
 * Starts the desktop's URL opener as a child process and leaves a detached thread to reap it; a
 * refused URL, a failed start and a failing opener all end in the same log line.
 */
#include "PlatformDependent/Linux/OpenURL.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
const char* const kURLOpener = "xdg-open";

void ReportOpenURLFailure(int error)
{
    ConsolePrintf("OpenURL failed with error %i\n", error);
}

// Waits for the opener in the background, so it never lingers as a zombie, and reports its failure.
void* WaitForOpener(void* processID)
{
    pid_t child = pid_t(reinterpret_cast<intptr_t>(processID));
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    // An opener killed by a signal has no exit status, so its end is not reported.
    if (waited == child && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        ReportOpenURLFailure(WEXITSTATUS(status));
    return nullptr;
}
} // namespace

void OpenURL(const char* url)
{
    if (url == nullptr || url[0] == '-')
    {
        ReportOpenURLFailure(EINVAL);
        return;
    }
    char* const arguments[] = {const_cast<char*>(kURLOpener), const_cast<char*>(url), nullptr};
    pid_t child;
    int error = posix_spawnp(&child, kURLOpener, nullptr, nullptr, arguments, environ);
    if (error != 0)
    {
        ReportOpenURLFailure(error);
        return;
    }
    pthread_t waiter;
    // If no thread can be created, the calling thread does the wait itself and OpenURL blocks
    // until the opener ends; the child is reaped either way.
    if (pthread_create(&waiter, nullptr, WaitForOpener, reinterpret_cast<void*>(intptr_t(child))) == 0)
        pthread_detach(waiter);
    else
        WaitForOpener(reinterpret_cast<void*>(intptr_t(child)));
}
