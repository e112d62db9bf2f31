#include "Runtime/GfxDevice/AntiAliasingBudget.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

TEST(AntiAliasingBudget, SamplesHalveUntilTheBuffersFitTheBudget)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasMultiSample = true;
    // 512 MB: the budget is min(507904, 262144, 262144) = 262144 KB. Two samples of one byte over
    // 16384 x 8191 pixels need 262112 KB (fits); over 16384 x 8192, 262144 KB (does not).
    GetGraphicsCaps().videoMemoryMB = 512.0f;
    EXPECT_EQ(ClampAntiAliasingToVideoMemory(16384, 8191, 1, 0, 0, 4), 2);
    EXPECT_EQ(ClampAntiAliasingToVideoMemory(16384, 8192, 1, 0, 0, 4), 0);
    EXPECT_EQ(ClampAntiAliasingToVideoMemory(1024, 768, 4, 4, 4, 8), 8);
    // 256 MB: half the memory, 131072 KB, is the smallest bound.
    GetGraphicsCaps().videoMemoryMB = 256.0f;
    EXPECT_EQ(ClampAntiAliasingToVideoMemory(16384, 8191, 1, 0, 0, 2), 0);
    EXPECT_EQ(ClampAntiAliasingToVideoMemory(16384, 4095, 1, 0, 0, 2), 2);

    GetGraphicsCaps().hasMultiSample = false;
    EXPECT_EQ(ClampAntiAliasingToVideoMemory(64, 64, 4, 4, 4, 8), 0);
    GetGraphicsCaps() = saved;
}
