// The network service tools as processes: each listens on the one address --bind names, or says why
// it cannot; a port that is no port is refused by name.
#include "Platform/NetworkKit/Peer.h"
#include "Tools/Tests/ServiceToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// The first two tests and the taken-port check run once for each of these, so all three tools must
// share the --bind and --port behaviour and its messages.
const char* const kServiceTools[] = {"masterserver", "facilitator", "connectiontester"};

std::string Program(const std::string& tool)
{
    return std::string(SERVICE_TOOLS_FOLDER) + "/" + tool;
}

// The first event of the peer within five seconds; 0 when none came.
UInt8 NextEvent(Peer& peer)
{
    // 5000 rounds of at least one millisecond; the sleeps may overrun, so the real limit can be
    // somewhat longer.
    for (int waited = 0; waited < 5000; ++waited)
    {
        // The first byte of a packet tells the event. An empty packet gives 0 as well, the same as
        // no packet at all.
        if (std::unique_ptr<Packet> packet = peer.Receive())
            return packet->data.empty() ? 0 : packet->data[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
// The exit code of a tool that should have refused to start; one that listens anyway is ended.
int EndOf(ServiceToolProcess& process)
{
    // Port 0 means the tool never came to listen, so it is ending by itself and can be waited for.
    // Waiting for one that does listen would hang the test, so that one is stopped, and its exit
    // code then fails the caller's comparison.
    return process.GetPort() == 0 ? process.Wait() : process.Stop();
}
} // namespace

TEST(ServiceToolBind, EachToolListensOnTheAddressGivenAlone)
{
    for (const char* tool : kServiceTools)
    {
        // No port is given, so the system picks a free one and test runs do not get in each
        // other's way.
        ServiceToolProcess process(Program(tool), {"--bind", "127.0.0.1"});
        ASSERT_NE(process.GetPort(), 0) << tool << ": " << process.ErrorOutput();
        EXPECT_EQ(UdpSocketAddresses(process.GetPort()), std::vector<std::string>{"127.0.0.1"}) << tool;
        Peer client;
        ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1"));
        ASSERT_TRUE(client.Connect("127.0.0.1", process.GetPort(), "", 10, 200));
        // A real exchange over the address, beyond the socket merely being there. A result of 0
        // would mean that no answer came within five seconds.
        EXPECT_EQ(NextEvent(client), 14) << tool;
        // A tool told to stop must end in an orderly way, with exit code 0.
        EXPECT_EQ(process.Stop(), 0) << tool;
    }
}

TEST(ServiceToolBind, AnAddressThatCannotBeHadIsAnError)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        // Looked for anywhere in the error output, so text before it, such as the program's name,
        // does not matter.
        const char* message;
    };
    const Case cases[] = {
        {{"--bind", "192.0.2.1"}, 1, "cannot listen on 192.0.2.1 port 0: Cannot assign requested address\n"},
        {{"--bind", "localhost"}, 1, "cannot listen on localhost port 0: localhost is no IPv4 address\n"},
        {{"--bind"}, 2, "usage: "},
        // A port is a whole number from 0 to 65535: nothing wraps round or reads as 0 (any free port).
        {{"--port", "70000"}, 2, ": --port takes a port from 0 to 65535, not \"70000\"\n"},
        {{"--port", "-5"}, 2, ": --port takes a port from 0 to 65535, not \"-5\"\n"},
        {{"--port", "abc"}, 2, ": --port takes a port from 0 to 65535, not \"abc\"\n"},
        {{"--port", ""}, 2, ": --port takes a port from 0 to 65535, not \"\"\n"},
        {{"--port", "80x"}, 2, ": --port takes a port from 0 to 65535, not \"80x\"\n"},
    };
    for (const char* tool : kServiceTools)
        for (const Case& bad : cases)
        {
            ServiceToolProcess process(Program(tool), bad.arguments);
            EXPECT_EQ(process.GetPort(), 0) << tool;
            // The last argument labels the failing case: the refused value, or the option itself
            // where its value is left out.
            EXPECT_EQ(EndOf(process), bad.exitCode) << tool << " " << bad.arguments.back();
            EXPECT_NE(process.ErrorOutput().find(bad.message), std::string::npos)
                << tool << ": " << process.ErrorOutput();
        }
}

TEST(ServiceToolBind, ATakenPortAndTheToolsOwnNumbersAreRefusedByName)
{
    for (const char* tool : kServiceTools)
    {
        // Has to stay alive until the second process has ended, since it is what holds the port.
        // Both live to the end of the loop's round.
        ServiceToolProcess first(Program(tool), {"--bind", "127.0.0.1"});
        ASSERT_NE(first.GetPort(), 0) << tool << ": " << first.ErrorOutput();
        const std::string port = std::to_string(first.GetPort());
        ServiceToolProcess second(Program(tool), {"--bind", "127.0.0.1", "--port", port});
        // The command line is well formed, so this is exit code 1, as for an address that cannot
        // be had, and not 2.
        EXPECT_EQ(EndOf(second), 1) << tool;
        EXPECT_NE(
            second.ErrorOutput().find("cannot listen on 127.0.0.1 port " + port + ": Address already in use"),
            std::string::npos)
            << tool << ": " << second.ErrorOutput();
    }
    // These options belong to single tools, so each case names its tool, and the expected message
    // begins with that name.
    const struct
    {
        const char* tool;
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {"masterserver",
         {"--redirect", "127.0.0.1:70000", "127.0.0.1:1"},
         "masterserver: --redirect takes an IPv4 address and a port from 0 to 65535 (ADDRESS:PORT), not "
         "\"127.0.0.1:70000\"\n"},
        {"masterserver",
         {"--redirect", "127.0.0.1:1", "127.0.0.1:"},
         "masterserver: --redirect takes an IPv4 address and a port from 0 to 65535 (ADDRESS:PORT), not "
         "\"127.0.0.1:\"\n"},
        {"connectiontester",
         {"--nat-type", "300"},
         "connectiontester: --nat-type takes a whole number from 0 to 255, not \"300\"\n"},
        {"connectiontester",
         {"--nat-type", "two"},
         "connectiontester: --nat-type takes a whole number from 0 to 255, not \"two\"\n"},
    };
    // --redirect takes two addresses. One case spoils the first and the other the second, so both
    // are shown to be checked, and the message must quote the wrong one.
    for (const auto& bad : cases)
    {
        ServiceToolProcess process(Program(bad.tool), bad.arguments);
        // A tool that accepted the value would start listening; EndOf then stops it, and the
        // comparison with 2 fails instead of the test hanging.
        EXPECT_EQ(EndOf(process), 2) << bad.tool << " " << bad.arguments[1];
        EXPECT_NE(process.ErrorOutput().find(bad.message), std::string::npos)
            << bad.tool << ": " << process.ErrorOutput();
    }
}
