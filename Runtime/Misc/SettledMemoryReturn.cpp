/*
 * Keeps a single pending request in file-level state and has a frame-end poll decide when to act
 * on it. Repeated requests collapse into one, and each restarts both the frame count and the
 * clock.
 */
#include "Runtime/Misc/SettledMemoryReturn.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
bool s_Pending = false;
int s_FramesSinceRequest = 0;
std::chrono::steady_clock::time_point s_RequestTime;
} // namespace

void RequestSettledMemoryReturn()
{
    s_Pending = true;
    s_FramesSinceRequest = 0;
    s_RequestTime = std::chrono::steady_clock::now();
}

bool ReturnFreeMemoryOnceSettled(std::chrono::steady_clock::time_point now)
{
    if (!s_Pending)
        return false;
    ++s_FramesSinceRequest;
    // Both limits must pass: ten quick frames within 0.2 seconds still wait, and so does one slow
    // frame of 3 seconds.
    if (s_FramesSinceRequest < kSettleFrames ||
        std::chrono::duration<double>(now - s_RequestTime).count() < kSettleSeconds)
        return false;
    s_Pending = false;
    GetMemoryManager().ReturnFreeMemoryToSystem();
    return true;
}
