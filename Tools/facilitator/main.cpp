// facilitator: the NAT facilitator of the multiplayer tests.
//   facilitator [--port N] [--bind ADDRESS]
// Prints "facilitator port N" once it listens (on every interface unless --bind names one address), then
// serves until it is terminated.
#include "Tools/facilitator/FacilitatorService.h"
#include "Tools/serviceoptions/ServiceOptions.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;
const char kTool[] = "facilitator";
} // namespace

int main(int argc, char** argv)
{
    FacilitatorService service;
    UInt16 port = 0;
    const char* bindAddress = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--port" && i + 1 < argc)
        {
            if (!ParsePort(argv[++i], port))
                return RefuseOption(kTool, "--port", "a port from 0 to 65535", argv[i]);
        }
        else if (option == "--bind" && i + 1 < argc)
            bindAddress = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: facilitator [--port N] [--bind ADDRESS]\n");
            return 2;
        }
    }
    if (!service.Start(port, bindAddress))
    {
        std::fprintf(stderr, "facilitator: cannot listen on %s port %u: %s\n",
                     bindAddress != nullptr ? bindAddress : "every interface", unsigned(port),
                     service.GetStartupError().c_str());
        return 1;
    }
    std::signal(SIGTERM, [](int) { s_Stop = 1; });
    std::signal(SIGINT, [](int) { s_Stop = 1; });
    std::printf("facilitator port %u\n", unsigned(service.GetPort()));
    std::fflush(stdout);
    while (!s_Stop)
        if (service.Service() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}
