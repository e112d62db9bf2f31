#include "Runtime/Network/NetworkUtility.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
// Any routable address serves: connecting a UDP socket toward it only picks the outgoing route.
EngineString s_LocalIPOutsideAddress = "8.8.8.8";
const UInt16 kLocalIPOutsidePort = 80;

// The ranges that do not count as public (first and last address, inclusive).
struct PrivateAddressRange
{
    UInt32 first;
    UInt32 last;
};

const PrivateAddressRange kPrivateAddressRanges[] = {
    {0x0A000001, 0x0AFFFFFE},  // 10.0.0.1 - 10.255.255.254
    {0xA9FE0001, 0xA9FEFFFE},  // 169.254.0.1 - 169.254.255.254
    {0xAC100001, 0xAC1FFFFE},  // 172.16.0.1 - 172.31.255.254
    {0xC0A80001, 0xC0A8FFFE},  // 192.168.0.1 - 192.168.255.254
    {0x7F000001, 0x7F000001}}; // 127.0.0.1

bool IsPublicAddress(UInt32 address)
{
    for (const PrivateAddressRange& range : kPrivateAddressRanges)
        if (address >= range.first && address <= range.last)
            return false;
    return true;
}

EngineString DottedText(UInt32 address)
{
    in_addr inAddress;
    inAddress.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &inAddress, text, sizeof(text));
    return text;
}

// The first IPv4 address of a name; getaddrinfo follows canonical names itself.
bool LookUpIPv4(const char* hostName, UInt32& address, int& status)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    status = getaddrinfo(hostName, nullptr, &hints, &results);
    if (status != 0 || results == nullptr)
        return false;
    // The AF_INET hint makes this cast valid. The value must be copied out before the results are
    // freed.
    address = ntohl(reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(results);
    return true;
}
} // namespace

int FillAddressList(const UInt32* addresses, size_t count, char* addressList)
{
    std::memset(addressList, 0, kAddressListSize);
    int kept = 0;
    for (size_t i = 0; i < count && kept < kMaxAddressListEntries; ++i)
    {
        const EngineString text = DottedText(addresses[i]);
        if (text == "127.0.0.1")
            continue;
        std::strncpy(addressList + kept * kAddressListEntrySize, text.c_str(), kAddressListEntrySize - 1);
        ++kept;
    }
    return kept;
}

int GetIPs(char* addressList)
{
    // Cleared here too, because the failure path returns without reaching FillAddressList.
    std::memset(addressList, 0, kAddressListSize);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        // Saved at once, since the printing calls may change errno.
        const int error = errno;
        ConsolePrintf("GetIpAddrTable failed with error %d\n", error);
        ConsolePrintf("Error: %s", std::strerror(error));
        return 0;
    }
    std::vector<UInt32> table;
    // An interface can be listed without an address, so the pointer is tested before its family.
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET)
            table.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
    freeifaddrs(interfaces);
    return FillAddressList(table.data(), table.size(), addressList);
}

bool HavePublicAddress(const char* addressList, int count)
{
    for (int i = 0; i < count; ++i)
    {
        in_addr address;
        // inet_pton answers 1 only for a valid text, so an empty or malformed entry is passed
        // over.
        if (inet_pton(AF_INET, addressList + i * kAddressListEntrySize, &address) == 1 &&
            IsPublicAddress(ntohl(address.s_addr)))
            return true;
    }
    return false;
}

bool HavePublicAddress()
{
    char addressList[kAddressListSize];
    const int count = GetIPs(addressList);
    return HavePublicAddress(addressList, count);
}

EngineString DNSLookup(const char* hostName)
{
    UInt32 address = 0;
    int status = 0;
    if (!LookUpIPv4(hostName, address, status))
    {
        ConsolePrintf("DNSLookup: Error looking up %s (%d)\n", hostName, status);
        return EngineString();
    }
    return DottedText(address);
}

void ResolveAddress(SystemAddress& address, const char* defaultHost, const char* errorText)
{
    if (address.binaryAddress != 0)
        return;
    const EngineString text = DNSLookup(defaultHost);
    in_addr resolved;
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &resolved) != 1)
    {
        ErrorString(errorText);
        return;
    }
    address.binaryAddress = ntohl(resolved.s_addr);
}

void SetLocalIPOutsideAddress(const char* dottedAddress)
{
    s_LocalIPOutsideAddress = dottedAddress;
}

EngineString GetLocalIP()
{
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0)
    {
        ConsolePrintf("GetLocalIP: Error setting socket, %d", errno);
        return "0.0.0.0";
    }
    EngineString result = "0.0.0.0";
    sockaddr_in outside = {};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(kLocalIPOutsidePort);
    sockaddr_in local = {};
    socklen_t localSize = sizeof(local);
    // A malformed text makes inet_pton return 0 without setting errno, so EINVAL is printed
    // instead.
    if (inet_pton(AF_INET, s_LocalIPOutsideAddress.c_str(), &outside.sin_addr) != 1)
        ConsolePrintf("GetLocalIP: Error during connect, %d ", EINVAL);
    else if (connect(sock, reinterpret_cast<const sockaddr*>(&outside), sizeof(outside)) != 0)
        ConsolePrintf("GetLocalIP: Error during connect, %d ", errno);
    else if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &localSize) != 0)
        ConsolePrintf("GetLocalIP: Error using getsockname, %d ", errno);
    else
        result = DottedText(ntohl(local.sin_addr.s_addr));
    close(sock);
    return result;
}

void SendMessageToEveryone(const MessageIdentifier& message)
{
    MessageData data;
    SendMessageToEveryone(message, data);
}

void SendMessageToEveryone(const MessageIdentifier& message, int argument)
{
    MessageData data;
    data.SetInt(argument);
    SendMessageToEveryone(message, data);
}

double MillisecondsToSeconds(SInt64 milliseconds)
{
    // Converting before the division keeps the fraction: 1500 gives 1.5.
    return double(milliseconds) / 1000.0;
}

SInt64 CalendarSeconds()
{
    return SInt64(std::time(nullptr));
}
