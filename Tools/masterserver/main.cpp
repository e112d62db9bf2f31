// masterserver: the master server of the multiplayer tests and the sample game.
//   masterserver [--port N] [--bind ADDRESS] [--redirect MASTER:PORT FACILITATOR:PORT] [--greeting TEXT]
// Prints "masterserver port N" once it listens (on every interface unless --bind names one address),
// then serves until it is terminated.
#include "Tools/masterserver/MasterServer.h"

#include <arpa/inet.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;

bool ParseAddress(const char* text, SystemAddress& address)
{
    const char* colon = std::strrchr(text, ':');
    in_addr parsed;
    if (colon == nullptr || inet_pton(AF_INET, std::string(text, colon).c_str(), &parsed) != 1)
        return false;
    address = {ntohl(parsed.s_addr), UInt16(std::atoi(colon + 1))};
    return true;
}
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
        if (option == "--port" && i + 1 < argc)
            port = UInt16(std::atoi(argv[++i]));
        else if (option == "--bind" && i + 1 < argc)
            bindAddress = argv[++i];
        else if (option == "--redirect" && i + 2 < argc && ParseAddress(argv[i + 1], master) &&
                 ParseAddress(argv[i + 2], facilitator))
        {
            server.SetRedirect(master, facilitator);
            i += 2;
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
        std::fprintf(stderr, "masterserver: cannot listen on %s port %u\n",
                     bindAddress != nullptr ? bindAddress : "every interface", unsigned(port));
        return 1;
    }
    std::signal(SIGTERM, [](int) { s_Stop = 1; });
    std::signal(SIGINT, [](int) { s_Stop = 1; });
    std::printf("masterserver port %u\n", unsigned(server.GetPort()));
    std::fflush(stdout);
    while (!s_Stop)
        if (server.Service() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}
