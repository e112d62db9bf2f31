#pragma once
// Ping: one ICMP echo toward an IPv4 address, answered on the network manager's ping thread while
// scripts read the result on the main thread. Every field access takes the lock; the last Release
// (on either thread) destroys the object.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"

class Ping
{
public:
    explicit Ping(const char* ip);
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    int GetTime();
    void SetTime(int time);
    bool GetIsDone();
    void SetIsDone(bool isDone);
    EngineString GetIP();

    void Retain();
    void Release();

private:
    ~Ping() = default;

    int m_Time = -1; // round trip in milliseconds; -1 until an answer arrived
    bool m_IsDone = false;
    EngineString m_IP; // the target address text
    int m_RefCount = 1;
    Mutex m_Lock;
};

// The ping thread's procedure: sends one echo (56 bytes of 'X', 1000 ms to answer), records the
// round trip, and releases the thread's reference. Unanswered pings stay not done with time -1.
void PingThread(Ping* ping);
