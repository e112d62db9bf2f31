/*
 * Lowers a requested sample count until the estimated buffer size falls below a budget taken from
 * the video memory.
 */
#include "Runtime/GfxDevice/AntiAliasingBudget.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>

namespace
{
const int kReservedVideoKB = 16384;
const int kMaxAntiAliasingKB = 262144;
} // namespace

int ClampAntiAliasingToVideoMemory(int width, int height, int colorBytes, int secondBytes, int thirdBytes,
                                   int samples)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMultiSample)
        return 0;
    const int videoKB = static_cast<int>(caps.videoMemoryMB * 1024.0);
    const long long budget =
        std::min({videoKB - kReservedVideoKB, kMaxAntiAliasingKB, static_cast<int>(videoKB * 0.5)});
    // With 256 MB the budget is 131072 KB. At 1920x1080 with 4 bytes in each buffer, 8 samples
    // need 137700 KB and 4 need 72900 KB, so 4 is returned. Falling to 1 ends the loop without
    // another size test.
    do
    {
        const long long perPixel =
            static_cast<long long>(std::max(1, samples)) * (colorBytes + thirdBytes) + secondBytes;
        const long long needKB = perPixel * width * height / 1024;
        if (needKB < budget)
            break;
        samples /= 2;
    } while (samples > 1);
    return samples == 1 ? 0 : samples;
}
