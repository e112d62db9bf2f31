/*
 * Reads /proc/self/maps piece by piece into a stack buffer, cuts it into lines and hands each
 * parsed line to a callback at once, so no list of mappings is ever kept. The module walk and the
 * address search are both callbacks of that one loop and carry their state through userData. The
 * path of a mapping points into the line buffer, so a callback that needs it later has to copy it.
 */
#include "PlatformDependent/Linux/ProcessMemoryMap.h"

#include "PlatformDependent/Linux/SignalSafeFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
const size_t kMaxLineLength = 4096 + 128; // a path of PATH_MAX plus the fixed fields

UInt64 ParseHex(const char*& p)
{
    UInt64 value = 0;
    for (;; ++p)
    {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + (UInt64)(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + (UInt64)(c - 'a' + 10);
        else
            return value;
    }
}

void SkipField(const char*& p)
{
    while (*p != '\0' && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
}

// One line: "start-end perms offset dev inode   path".
bool ParseMappingLine(char* line, MemoryMapping& mapping)
{
    const char* p = line;
    mapping.start = (uintptr_t)ParseHex(p);
    if (*p++ != '-')
        return false;
    mapping.end = (uintptr_t)ParseHex(p);
    while (*p == ' ')
        ++p;
    // A field shorter than four characters is filled up with '-', so readers can index all four.
    for (int i = 0; i < 4; ++i)
        mapping.permissions[i] = *p != '\0' && *p != ' ' ? *p++ : '-';
    mapping.permissions[4] = '\0';
    while (*p == ' ')
        ++p;
    mapping.offset = ParseHex(p);
    while (*p == ' ')
        ++p;
    SkipField(p); // device
    SkipField(p); // inode
    mapping.path = p;
    return true;
}

// State carried from one mapping to the next. current has a meaning only while open is true, and
// its path points at the path array here, which the next image overwrites.
struct ModuleWalk
{
    LoadedModuleCallback callback;
    void* userData;
    LoadedModule current;
    char path[4096];
    bool open;
    bool stopped;
};

// Reports the image being built, if there is one. open is cleared even after a stop, so the last
// flush in ForEachLoadedModule cannot report the same image twice.
bool FlushModule(ModuleWalk& walk)
{
    if (walk.open && !walk.callback(walk.current, walk.userData))
        walk.stopped = true;
    walk.open = false;
    return !walk.stopped;
}

// Goes through SafeReadMemory because a listed mapping need not be readable; such a one simply is
// no image.
bool IsElfImageStart(uintptr_t address)
{
    char magic[4];
    return SafeReadMemory((const void*)address, magic, 4) && magic[0] == 0x7F && magic[1] == 'E' &&
           magic[2] == 'L' && magic[3] == 'F';
}

// An image is complete only once a mapping arrives that does not continue it, so each one is
// reported a step late.
bool CollectModule(const MemoryMapping& mapping, void* userData)
{
    ModuleWalk& walk = *static_cast<ModuleWalk*>(userData);
    // With an image at 0x1000-0x3000, a mapping 0x3000-0x4000 of the same path moves the end to
    // 0x4000; one that starts at 0x5000 closes the image instead.
    if (walk.open && mapping.start == walk.current.end && SafeEquals(mapping.path, walk.path))
    {
        walk.current.end = mapping.end;
        return true;
    }
    if (!FlushModule(walk))
        return false;
    if (mapping.path[0] != '/' || mapping.offset != 0 || !IsElfImageStart(mapping.start))
        return true;
    SafeCopy(walk.path, sizeof(walk.path), mapping.path);
    walk.current.base = mapping.start;
    walk.current.end = mapping.end;
    walk.current.path = walk.path;
    walk.open = true;
    return true;
}

struct AddressSearch
{
    uintptr_t address;
    uintptr_t start;
    uintptr_t end;
    bool found;
};

bool MatchAddress(const MemoryMapping& mapping, void* userData)
{
    AddressSearch& search = *static_cast<AddressSearch*>(userData);
    if (search.address >= mapping.start && search.address < mapping.end)
    {
        search.start = mapping.start;
        search.end = mapping.end;
        search.found = true;
        return false;
    }
    return true;
}
} // namespace

bool ForEachMemoryMapping(MemoryMappingCallback callback, void* userData)
{
    const int file = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char buffer[kMaxLineLength * 2];
    size_t filled = 0;
    bool more = true;
    bool keepGoing = true;
    while (keepGoing && (more || filled > 0))
    {
        if (more && filled < sizeof(buffer) - 1)
        {
            // One byte stays free for the zero that ends a last line without a newline.
            const ssize_t got = read(file, buffer + filled, sizeof(buffer) - 1 - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                more = false;
            else
                filled += (size_t)got;
        }
        // Hand out every complete line; at the end of the file the rest counts as one.
        size_t consumed = 0;
        while (keepGoing)
        {
            size_t lineEnd = consumed;
            while (lineEnd < filled && buffer[lineEnd] != '\n')
                ++lineEnd;
            // An unfinished line waits for the next read; once the file has ended, only an empty
            // rest stops the loop.
            if (lineEnd == filled && (more || lineEnd == consumed))
                break;
            buffer[lineEnd] = '\0';
            MemoryMapping mapping;
            if (ParseMappingLine(buffer + consumed, mapping))
                keepGoing = callback(mapping, userData);
            consumed = lineEnd + 1 <= filled ? lineEnd + 1 : filled;
        }
        // The unfinished line moves to the front. The ranges may overlap, so the copy has to run
        // upwards.
        for (size_t i = consumed; i < filled; ++i)
            buffer[i - consumed] = buffer[i];
        filled -= consumed;
        if (consumed == 0 && filled >= sizeof(buffer) - 1)
            filled = 0; // a line longer than any real one: drop it rather than stall
    }
    close(file);
    return true;
}

bool ForEachLoadedModule(LoadedModuleCallback callback, void* userData)
{
    ModuleWalk walk;
    walk.callback = callback;
    walk.userData = userData;
    walk.open = false;
    walk.stopped = false;
    if (!ForEachMemoryMapping(CollectModule, &walk))
        return false;
    // No mapping follows the last image to close it, so it is reported here.
    FlushModule(walk);
    return true;
}

bool FindMemoryMapping(const void* address, uintptr_t& start, uintptr_t& end)
{
    AddressSearch search = {(uintptr_t)address, 0, 0, false};
    // The result is not needed: found stays false and both bounds stay 0 when the map cannot be
    // read.
    ForEachMemoryMapping(MatchAddress, &search);
    start = search.start;
    end = search.end;
    return search.found;
}
