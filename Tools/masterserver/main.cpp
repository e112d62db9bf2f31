// masterserver: the master server of the multiplayer tests and the sample game.
//   masterserver [--port N] [--bind ADDRESS] [--redirect MASTER:PORT FACILITATOR:PORT] [--greeting TEXT]
// Prints "masterserver port N" once it listens (on every interface unless --bind names one address),
// then serves until it is terminated.
#include "Tools/masterserver/MasterServer.h"
#include "Tools/serviceoptions/ServiceOptions.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace
{
// The signal handlers write this while the serving loop reads it; volatile std::sig_atomic_t is
// the type that the standard lets a handler set.
volatile std::sig_atomic_t s_Stop = 0;
const char kTool[] = "masterserver";
const char kAddressAndPort[] = "an IPv4 address and a port from 0 to 65535 (ADDRESS:PORT)";
} // namespace

int main(int argc, char** argv)
{
    MasterServer server;
    UInt16 port = 0;
    const char* bindAddress = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        SystemAddress master, facilitator;
        // An option counts only when its values follow it, so a trailing --port falls through to
        // the usage text and exit status 2.
        if (option == "--port" && i + 1 < argc)
        {
            if (!ParsePort(argv[++i], port))
                return RefuseOption(kTool, "--port", "a port from 0 to 65535", argv[i]);
        }
        else if (option == "--bind" && i + 1 < argc)
            bindAddress = argv[++i];
        else if (option == "--redirect" && i + 2 < argc)
        {
            if (!ParseAddressAndPort(argv[++i], master))
                return RefuseOption(kTool, "--redirect", kAddressAndPort, argv[i]);
            if (!ParseAddressAndPort(argv[++i], facilitator))
                return RefuseOption(kTool, "--redirect", kAddressAndPort, argv[i]);
            server.SetRedirect(master, facilitator);
        }
        else if (option == "--greeting" && i + 1 < argc)
            server.SetGreeting(argv[++i]);
        else
        {
            std::fprintf(stderr, "usage: masterserver [--port N] [--bind ADDRESS] "
                                 "[--redirect MASTER:PORT FACILITATOR:PORT] [--greeting TEXT]\n");
            return 2;
        }
    }
    if (!server.Start(port, bindAddress))
    {
        std::fprintf(stderr, "masterserver: cannot listen on %s port %u: %s\n",
                     bindAddress != nullptr ? bindAddress : "every interface", unsigned(port),
                     server.GetStartupError().c_str());
        return 1;
    }
    // The handler only sets the flag, so the loop ends and main returns 0 after destroying the
    // server; the default action would kill the process instead.
    std::signal(SIGTERM, [](int) { s_Stop = 1; });
    std::signal(SIGINT, [](int) { s_Stop = 1; });
    // GetPort is printed and not the requested port, which stays 0 without --port.
    std::printf("masterserver port %u\n", unsigned(server.GetPort()));
    // Output to a pipe is held back in a buffer, so without the flush a parent process waiting for
    // this line would not see it.
    std::fflush(stdout);
    // The loop sleeps only after a Service call that returned 0, so work in hand is not delayed
    // and an idle server doesn't spin.
    while (!s_Stop)
        if (server.Service() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}
