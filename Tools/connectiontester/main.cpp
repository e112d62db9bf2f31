// connectiontester: the connection-tester service of the multiplayer tests.
//   connectiontester [--port N] [--bind ADDRESS] [--nat-type 0..255]
// Prints "connectiontester port N" once it listens (on every interface unless --bind names one address), then
// serves until it is terminated.
#include "Tools/connectiontester/ConnectionTesterService.h"
#include "Tools/serviceoptions/ServiceOptions.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace
{
// Set by the signal handlers and read by the serving loop, hence a type that a handler may write.
volatile std::sig_atomic_t s_Stop = 0;
const char kTool[] = "connectiontester";
} // namespace

int main(int argc, char** argv)
{
    ConnectionTesterService service;
    UInt16 port = 0;
    const char* bindAddress = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // An option given last, without its value, fails this test and ends in the usage text with
        // exit code 2.
        if (option == "--port" && i + 1 < argc)
        {
            if (!ParsePort(argv[++i], port))
                return RefuseOption(kTool, "--port", "a port from 0 to 65535", argv[i]);
        }
        else if (option == "--bind" && i + 1 < argc)
            bindAddress = argv[++i];
        else if (option == "--nat-type" && i + 1 < argc)
        {
            long natType = 0;
            // The range is checked on the long, before the narrowing to UInt8 could wrap 256 to 0.
            if (!ParseWholeNumber(argv[++i], 0, 255, natType))
                return RefuseOption(kTool, "--nat-type", "a whole number from 0 to 255", argv[i]);
            service.SetNatType(UInt8(natType));
        }
        else
        {
            std::fprintf(stderr, "usage: connectiontester [--port N] [--bind ADDRESS] [--nat-type 0..255]\n");
            return 2;
        }
    }
    if (!service.Start(port, bindAddress))
    {
        std::fprintf(stderr, "connectiontester: cannot listen on %s port %u: %s\n",
                     bindAddress != nullptr ? bindAddress : "every interface", unsigned(port),
                     service.GetStartupError().c_str());
        return 1;
    }
    // Installed before the port line is printed, so whoever waits for that line can already stop
    // the service in an orderly way.
    std::signal(SIGTERM, [](int) { s_Stop = 1; });
    std::signal(SIGINT, [](int) { s_Stop = 1; });
    // The port is asked of the service because with 0 the number is known only after Start.
    std::printf("connectiontester port %u\n", unsigned(service.GetPort()));
    // Output to a pipe is buffered, and the loop below would otherwise hold the line back from a
    // waiting reader.
    std::fflush(stdout);
    // The loop sleeps only after a pass that handled nothing.
    while (!s_Stop)
        if (service.Service() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}
