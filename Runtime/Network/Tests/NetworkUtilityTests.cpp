/*
 * Checks the address, name lookup and ping helpers against the machine they run on and against
 * fixed tables. The machine's own address list is compared with what the ip command prints, while
 * JudgeTable feeds chosen addresses through the same list format, so that the public or private
 * judgement does not depend on the host. RunPing runs one ping on a real thread and folds its
 * outcome into a single number.
 */
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Ping.h"

#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <arpa/inet.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
UInt32 AddressOf(const char* text)
{
    in_addr address;
    EXPECT_EQ(inet_pton(AF_INET, text, &address), 1) << text;
    return ntohl(address.s_addr);
}

std::vector<std::string> ListEntries(const char* list, int count)
{
    // The list is one block of fixed-size slots, each holding a zero-terminated text. Only the
    // first count slots may be read, since the callers' buffers start uninitialized.
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(list + i * kAddressListEntrySize);
    return entries;
}

struct AddressTableResult
{
    std::vector<std::string> entries;
    bool havePublic;
};

AddressTableResult JudgeTable(const std::vector<const char*>& texts)
{
    std::vector<UInt32> table;
    for (const char* text : texts)
        table.push_back(AddressOf(text));
    char list[kAddressListSize];
    const int count = FillAddressList(table.data(), table.size(), list);
    return {ListEntries(list, count), HavePublicAddress(list, count)};
}

// The IPv4 addresses `ip -4 addr` lists, in its order.
std::vector<std::string> IpToolAddresses()
{
    std::vector<std::string> addresses;
    FILE* pipe = popen("ip -4 -o addr show 2>/dev/null", "r");
    if (pipe == nullptr)
        return addresses;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        char address[64];
        if (const char* inet = std::strstr(line, " inet ");
            inet != nullptr && std::sscanf(inet, " inet %63[0-9.]", address) == 1)
            addresses.push_back(address);
    }
    pclose(pipe);
    return addresses;
}

int RunPing(const char* target)
{
    Ping* ping = new Ping(target);
    ping->Retain(); // the ping thread's reference
    std::thread thread(PingThread, ping);
    thread.join();
    // A finished ping gives its time. An unfinished one gives -2 minus its time, so a time of -1
    // comes out as -1. The join above comes first, so the thread no longer changes the result.
    const int time = ping->GetIsDone() ? ping->GetTime() : -2 - ping->GetTime();
    ping->Release();
    return time;
}
} // namespace

TEST(NetworkUtilityTest, GetIPsListsTheMachinesAddressesWithoutLoopback)
{
    std::vector<std::string> expected;
    // Applies the rules GetIPs must follow: the tool's order, no loopback, and no more than the
    // list's capacity.
    for (const std::string& address : IpToolAddresses())
        if (address != "127.0.0.1" && expected.size() < size_t(kMaxAddressListEntries))
            expected.push_back(address);
    char list[kAddressListSize];
    const int count = GetIPs(list);
    EXPECT_EQ(ListEntries(list, count), expected);
    EXPECT_EQ(HavePublicAddress(), HavePublicAddress(list, count));
}

TEST(NetworkUtilityTest, AddressTablesGiveEntriesAndThePublicJudgement)
{
    struct Case
    {
        std::vector<const char*> table;
        size_t entries;
        bool havePublic;
    };
    // The first case drops loopback and keeps one entry. The last one has twelve addresses;
    // without loopback eleven remain, and the list holds ten of them.
    const Case cases[] = {
        {{"127.0.0.1", "192.168.1.5"}, 1, false},
        {{"81.2.69.160", "192.168.1.5"}, 2, true}, // any public address counts, not only the last one
        {{"192.168.1.5", "81.2.69.160"}, 2, true},
        {{"10.0.0.0"}, 1, true}, // the ranges leave out their first and last addresses
        {{"10.255.255.255"}, 1, true},
        {{"172.16.0.0"}, 1, true},
        {{"10.0.0.1", "169.254.3.4", "172.31.255.254", "192.168.255.254"}, 4, false},
        {{}, 0, false},
        {{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "127.0.0.1", "10.0.0.5", "10.0.0.6", "10.0.0.7",
          "10.0.0.8", "10.0.0.9", "10.0.0.10", "10.0.0.11"},
         10,
         false}};
    for (const Case& c : cases)
    {
        const AddressTableResult result = JudgeTable(c.table);
        // back() on an empty vector is undefined, so the empty table gets a label of its own.
        EXPECT_EQ(result.entries.size(), c.entries) << (c.table.empty() ? "empty" : c.table.back());
        EXPECT_EQ(result.havePublic, c.havePublic) << (c.table.empty() ? "empty" : c.table.back());
    }
    EXPECT_EQ(JudgeTable({"127.0.0.1", "192.168.1.5"}).entries, std::vector<std::string>{"192.168.1.5"});
}

TEST(NetworkUtilityTest, NamesResolveAndFailuresAreReported)
{
    EXPECT_EQ(DNSLookup("localhost"), "127.0.0.1");

    LogListenerCapture log;
    EXPECT_EQ(DNSLookup("no-such-host.invalid"), "");

    // A binary address of 0 counts as unassigned: the lookup fills it in and leaves the port at
    // 25000. An address already set, like the next one, is kept.
    SystemAddress unassigned = {0, 25000};
    ResolveAddress(unassigned, "localhost", "resolving failed");
    EXPECT_EQ(unassigned, (SystemAddress{0x7F000001, 25000}));
    SystemAddress assigned = {0x0A000001, 1};
    ResolveAddress(assigned, "localhost", "resolving failed");
    EXPECT_EQ(assigned.binaryAddress, 0x0A000001u);
    SystemAddress failing;
    ResolveAddress(failing, "no-such-host.invalid", "resolving failed");
    EXPECT_EQ(failing.binaryAddress, 0u);
    const std::vector<CapturedLogEntry> entries = log.GetEntries();
    // The capture also spans the failed DNSLookup above, so only the last entry is judged. back()
    // needs at least one entry, hence the assertion.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().type, LogType_Error);
    // rfind with position 0 can match only at the start, so this tests that the given text begins
    // the entry.
    EXPECT_EQ(entries.back().text.rfind("resolving failed", 0), 0u);
}

TEST(NetworkUtilityTest, LocalIPTowardLoopbackIsLoopback)
{
    SetLocalIPOutsideAddress("127.0.0.1");
    EXPECT_EQ(GetLocalIP(), "127.0.0.1");
    SetLocalIPOutsideAddress("not an address");
    EXPECT_EQ(GetLocalIP(), "0.0.0.0");
    SetLocalIPOutsideAddress("8.8.8.8");
}

TEST(NetworkUtilityTest, PingsOnTheirOwnThread)
{
    EXPECT_GE(RunPing("127.0.0.1"), 0);
    EXPECT_EQ(RunPing("not an address"), -2 - (-1)) << "not done, time -1";
}

TEST(NetworkUtilityTest, MillisecondsToSeconds)
{
    // The fraction must survive: integer division would give 1 here and 0 for -250.
    EXPECT_DOUBLE_EQ(MillisecondsToSeconds(1500), 1.5);
    EXPECT_DOUBLE_EQ(MillisecondsToSeconds(-250), -0.25);
}
