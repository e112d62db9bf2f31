/*
 * Settles the adapter's video memory in megabytes by asking one source after another.
 * GetVideoMemorySizeMB reduces the driver's figures first, searches the sysfs card folders only if
 * that gives 0, and ends with a fixed size. A 0 from either helper therefore means "no answer",
 * and nothing is kept between calls.
 */
#include "PlatformDependent/Linux/VideoMemory.h"

#include "PlatformDependent/Linux/FileUtilities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{
const int kFallbackVideoMemoryMB = 64;

// "card0", "card1", ...: the cards themselves, not their connectors ("card0-HDMI-A-1") or render nodes.
bool IsCardName(const char* name)
{
    // Reading name[4] is in range because the four characters before it have just matched.
    if (std::strncmp(name, "card", 4) != 0 || name[4] == '\0')
        return false;
    for (const char* c = name + 4; *c != '\0'; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}
} // namespace

int VideoMemoryFromAdapterMemory(const AdapterMemory& memory)
{
    UInt64 megabytes = memory.dedicatedVideo >> 20;
    // 0x20000000 is 512 MB, and shifting by 21 gives half the shared bytes in megabytes: 256 MB
    // dedicated with 1024 MB shared makes 256 + 512 = 768.
    if (megabytes != 0 && memory.dedicatedVideo < 0x20000000)
        megabytes += memory.sharedSystem >> 21;
    if (megabytes != 0)
        return int(megabytes);
    // Anything above 0xFFFFF is at least one whole megabyte, so the shift cannot give 0.
    if (memory.dedicatedSystem > 0xFFFFF)
        return int(memory.dedicatedSystem >> 20);
    if (memory.sharedSystem >= 0x100000)
        return int(memory.sharedSystem >> 20);
    return 0;
}

UInt64 GetVideoMemoryFromSysfs(const char* drmFolder)
{
    DIR* folder = opendir(drmFolder);
    if (folder == nullptr)
        return 0;
    std::vector<std::string> cards;
    while (const dirent* entry = readdir(folder))
        if (IsCardName(entry->d_name))
            cards.push_back(entry->d_name);
    closedir(folder);
    // By number, so that card2 comes before card10.
    std::sort(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
        // IsCardName let only digits follow "card", so the text from position 4 is a plain number.
        return std::atoi(a.c_str() + 4) < std::atoi(b.c_str() + 4);
    });
    for (const std::string& card : cards)
    {
        EngineString text;
        const std::string path = std::string(drmFolder) + "/" + card + "/device/mem_info_vram_total";
        if (!ReadStringFromFile(&text, path.c_str()))
            continue;
        char* end = nullptr;
        const unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
        // An end still at the start means no digits were read; such a card, or one reporting 0,
        // leaves the turn to the next. The newline after the number is ignored.
        if (end != text.c_str() && bytes != 0)
            return bytes;
    }
    return 0;
}

int GetVideoMemorySizeMB(const AdapterMemory* driverReported, const char* drmFolder, const char** source)
{
    const char* answer = "fallback";
    int megabytes = driverReported != nullptr ? VideoMemoryFromAdapterMemory(*driverReported) : 0;
    if (megabytes != 0)
        answer = "GL";
    else if ((megabytes = int(GetVideoMemoryFromSysfs(drmFolder) >> 20)) != 0)
        answer = "sysfs";
    else
        megabytes = kFallbackVideoMemoryMB;
    if (source != nullptr)
        *source = answer;
    return megabytes;
}
