// The network service tools as processes: each listens on the one address --bind names, or says why
// it cannot.
#include "Platform/NetworkKit/Peer.h"
#include "Tools/Tests/ServiceToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
const char* const kServiceTools[] = {"masterserver", "facilitator", "connectiontester"};

std::string Program(const std::string& tool)
{
    return std::string(SERVICE_TOOLS_FOLDER) + "/" + tool;
}

// The first event of the peer within five seconds; 0 when none came.
UInt8 NextEvent(Peer& peer)
{
    for (int waited = 0; waited < 5000; ++waited)
    {
        if (std::unique_ptr<Packet> packet = peer.Receive())
            return packet->data.empty() ? 0 : packet->data[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
} // namespace

TEST(ServiceToolBind, EachToolListensOnTheAddressGivenAlone)
{
    for (const char* tool : kServiceTools)
    {
        ServiceToolProcess process(Program(tool), {"--bind", "127.0.0.1"});
        ASSERT_NE(process.GetPort(), 0) << tool << ": " << process.ErrorOutput();
        EXPECT_EQ(UdpSocketAddresses(process.GetPort()), std::vector<std::string>{"127.0.0.1"}) << tool;
        Peer client;
        ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1"));
        ASSERT_TRUE(client.Connect("127.0.0.1", process.GetPort(), "", 10, 200));
        EXPECT_EQ(NextEvent(client), 14) << tool;
        EXPECT_EQ(process.Stop(), 0) << tool;
    }
}

TEST(ServiceToolBind, AnAddressThatCannotBeHadIsAnError)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"--bind", "192.0.2.1"}, 1, "cannot listen on 192.0.2.1 port 0"},
        {{"--bind", "localhost"}, 1, "cannot listen on localhost port 0"},
        {{"--bind"}, 2, "usage: "},
    };
    for (const char* tool : kServiceTools)
        for (const Case& bad : cases)
        {
            ServiceToolProcess process(Program(tool), bad.arguments);
            EXPECT_EQ(process.GetPort(), 0) << tool;
            EXPECT_EQ(process.Wait(), bad.exitCode) << tool << " " << bad.arguments.back();
            EXPECT_NE(process.ErrorOutput().find(bad.message), std::string::npos)
                << tool << ": " << process.ErrorOutput();
        }
}
