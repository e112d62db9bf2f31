#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "PlatformDependent/Linux/VideoMemory.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
const UInt64 kMB = 1ull << 20;
}

TEST(VideoMemory, FromTheDriversFigures)
{
    const struct
    {
        UInt64 dedicatedVideo, dedicatedSystem, sharedSystem;
        int megabytes;
    } kCases[] = {
        {256 * kMB, 0, 1024 * kMB, 768}, // a small card borrows half the shared memory
        {512 * kMB, 0, 1024 * kMB, 512}, // from 512 MB on, the dedicated memory alone
        {0, 0, 1536 * kMB, 1536},        // an integrated chip: shared memory only
        {0, 128 * kMB, 1024 * kMB, 128}, // dedicated system memory before shared
        {0, kMB - 1, kMB - 1, 0},        // less than a megabyte says nothing
    };
    for (const auto& c : kCases)
    {
        AdapterMemory memory;
        memory.dedicatedVideo = c.dedicatedVideo;
        memory.dedicatedSystem = c.dedicatedSystem;
        memory.sharedSystem = c.sharedSystem;
        EXPECT_EQ(c.megabytes, VideoMemoryFromAdapterMemory(memory)) << c.dedicatedVideo << " " << c.sharedSystem;
    }
}

TEST(VideoMemory, SourcesAnswerInTurn)
{
    TemporaryTestFolder folder;
    // A connector and a card without the file come before the card that has it.
    std::filesystem::create_directories(folder / "card0-HDMI-A-1");
    std::filesystem::create_directories(folder / "card2/device");
    std::filesystem::create_directories(folder / "card10/device");
    folder.WriteFile("card10/device/mem_info_vram_total", "2147483648\n");
    EXPECT_EQ(2147483648ull, GetVideoMemoryFromSysfs(folder.Path().c_str()));

    const char* source = nullptr;
    AdapterMemory reported;
    reported.dedicatedVideo = 512 * kMB;
    EXPECT_EQ(512, GetVideoMemorySizeMB(&reported, folder.Path().c_str(), &source));
    EXPECT_STREQ("GL", source);
    AdapterMemory empty;
    EXPECT_EQ(2048, GetVideoMemorySizeMB(&empty, folder.Path().c_str(), &source));
    EXPECT_STREQ("sysfs", source);
    EXPECT_EQ(64, GetVideoMemorySizeMB(nullptr, (folder / "none").c_str(), &source));
    EXPECT_STREQ("fallback", source);
    EXPECT_EQ(64, GetVideoMemorySizeMB(nullptr, (folder / "none").c_str(), nullptr));
}
