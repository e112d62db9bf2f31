/*
 * Installs one action for SIGINT and SIGTERM, and for SIGHUP only after looking at its present
 * disposition.
 */
#include "Platform/Window/TerminationSignals.h"

#include <csignal>
#include <cstring>

void InstallTerminationSignalHandler(void (*handler)(int), int flags)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    struct sigaction current;
    // A null new action only reads the disposition; if the query fails, the handler still goes in.
    if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    sigaction(SIGHUP, &action, nullptr);
}
