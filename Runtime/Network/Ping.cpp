/*
 * Measures the round trip to an IPv4 host with one ICMP echo. PingThread opens a socket, sends the
 * request, waits up to a second for the matching reply and stores the result in the Ping object.
 * That object is shared between threads, so its accessors take its lock, and a reference count
 * decides when it is deleted. A failed ping leaves the time at -1 and the done flag false.
 */
#include "Runtime/Network/Ping.h"

#include "Runtime/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

Ping::Ping(const char* ip) : m_IP(ip) {}

int Ping::GetTime()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Time;
}

void Ping::SetTime(int time)
{
    Mutex::AutoLock lock(m_Lock);
    m_Time = time;
}

bool Ping::GetIsDone()
{
    Mutex::AutoLock lock(m_Lock);
    return m_IsDone;
}

void Ping::SetIsDone(bool isDone)
{
    Mutex::AutoLock lock(m_Lock);
    m_IsDone = isDone;
}

EngineString Ping::GetIP()
{
    // Returns a copy made under the lock, so the caller's text does not depend on the object
    // afterwards.
    Mutex::AutoLock lock(m_Lock);
    return m_IP;
}

void Ping::Retain()
{
    Mutex::AutoLock lock(m_Lock);
    ++m_RefCount;
}

void Ping::Release()
{
    // Locked by hand, because the mutex is a member: an AutoLock would unlock it after the delete
    // had destroyed it. The decision is taken under the lock, so just one caller sees the count
    // reach zero.
    m_Lock.Lock();
    const bool last = --m_RefCount == 0;
    m_Lock.Unlock();
    if (last)
        delete this;
}

namespace
{
const size_t kPingDataSize = 56;
const int kPingTimeoutMilliseconds = 1000;
const UInt16 kPingSequence = 1;

// Ones' complement sum of big-endian 16-bit words, as ICMP requires; an odd last byte counts as
// the high half of a word.
UInt16 IcmpChecksum(const UInt8* data, size_t size)
{
    UInt32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += UInt32(data[i]) << 8 | data[i + 1];
    if (size & 1)
        sum += UInt32(data[size - 1]) << 8;
    // Folding can carry again: 0x1FFFF becomes 0x10000 and then 1, hence a loop.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return UInt16(~sum);
}

// A ping socket where net.ipv4.ping_group_range allows it (the kernel keeps the identifier and
// strips the IP header), else a raw socket.
int OpenIcmpSocket(bool& raw)
{
    raw = false;
    int sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (sock >= 0)
        return sock;
    raw = true;
    return socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
}

// The ICMP message of a received datagram: behind the IP header on a raw socket.
const UInt8* IcmpMessageOf(const UInt8* datagram, ssize_t& size, bool raw)
{
    if (!raw)
        return datagram;
    if (size < 1)
        return nullptr;
    // The low four bits give the header length in 32-bit words: a first byte of 0x45 means 5 * 4 =
    // 20 bytes.
    const ssize_t headerSize = ssize_t(datagram[0] & 0x0F) * 4;
    if (size < headerSize)
        return nullptr;
    // The caller's size shrinks too, so it then counts the ICMP message alone.
    size -= headerSize;
    return datagram + headerSize;
}

bool IsOurEchoReply(const UInt8* message, ssize_t size, bool raw, UInt16 identifier)
{
    if (message == nullptr || size < ssize_t(8 + kPingDataSize) || message[0] != ICMP_ECHOREPLY)
        return false;
    const UInt16 sequence = UInt16(message[6] << 8 | message[7]);
    const UInt16 replyIdentifier = UInt16(message[4] << 8 | message[5]);
    // A raw socket also receives replies meant for other processes, so the identifier must match
    // there. On a ping socket the kernel sets its own identifier, and comparing it with ours would
    // reject good replies.
    return sequence == kPingSequence && (!raw || replyIdentifier == identifier);
}

// Sends one echo and waits for its answer; the round trip in milliseconds, or -1.
int SendEcho(int sock, bool raw, const in_addr& target)
{
    UInt8 request[8 + kPingDataSize] = {ICMP_ECHO, 0};
    // Keeps the low 16 bits of the process ID: 70000 becomes 4464.
    const UInt16 identifier = UInt16(getpid());
    request[4] = UInt8(identifier >> 8);
    request[5] = UInt8(identifier);
    request[6] = UInt8(kPingSequence >> 8);
    request[7] = UInt8(kPingSequence);
    std::memset(request + 8, 'X', kPingDataSize);
    // The checksum field must still be zero here, since the sum covers it.
    const UInt16 checksum = IcmpChecksum(request, sizeof(request));
    request[2] = UInt8(checksum >> 8);
    request[3] = UInt8(checksum);

    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr = target;
    const auto start = std::chrono::steady_clock::now();
    if (sendto(sock, request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&address),
               sizeof(address)) < 0)
        return -1;
    for (;;)
    {
        // The remaining time is worked out anew for each packet, so unrelated traffic cannot
        // extend the wait: 300 ms after the start, 700 are left.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const int left = kPingTimeoutMilliseconds - int(elapsed.count());
        pollfd waiting = {sock, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, left) <= 0)
            return -1;
        // Room for an IP header with options and the reply.
        UInt8 reply[60 + 8 + kPingDataSize + 64];
        ssize_t size = recv(sock, reply, sizeof(reply), 0);
        const UInt8* message = size > 0 ? IcmpMessageOf(reply, size, raw) : nullptr;
        if (IsOurEchoReply(message, size, raw, identifier))
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count());
    }
}
} // namespace

// Gives up one reference on either exit, so whoever starts it must hold one on its behalf, and
// ping must not be used after the Release.
void PingThread(Ping* ping)
{
    ping->SetTime(-1);
    ping->SetIsDone(false);

    bool raw = false;
    const int sock = OpenIcmpSocket(raw);
    if (sock < 0)
    {
        ConsolePrintf("Ping: Error creating icmp handle\n");
        ping->Release();
        return;
    }
    in_addr target;
    // inet_pton takes numeric IPv4 text alone, so a host name ends as -1 with nothing sent. The
    // temporary string lives until the call returns.
    const int time =
        inet_pton(AF_INET, ping->GetIP().c_str(), &target) == 1 ? SendEcho(sock, raw, target) : -1;
    if (time >= 0)
    {
        ping->SetIsDone(true);
        ping->SetTime(time);
    }
    else
        ConsolePrintf("Ping: Error performing ICMP transmission. Possibly because of a timeout\n");
    close(sock);
    ping->Release();
}
