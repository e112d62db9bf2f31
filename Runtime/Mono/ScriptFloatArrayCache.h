#pragma once
// Managed float arrays lent to scripts that fill audio: one array per length, made on first request
// and pinned for the cache's life, so no managed memory is allocated per audio block and no array's
// length field is ever rewritten. Not thread-safe: the caller serialises its users.

#include <cstdint>
#include <map>

struct MonoArray;

class ScriptFloatArrayCache
{
public:
    // The longest array a reader request gets; longer requests are served in pieces of this length.
    static const int kMaxReaderLength = 4096;

    ScriptFloatArrayCache() = default;
    ~ScriptFloatArrayCache();
    ScriptFloatArrayCache(const ScriptFloatArrayCache&) = delete;
    ScriptFloatArrayCache& operator=(const ScriptFloatArrayCache&) = delete;

    // The array of exactly `length` floats (1 to kMaxReaderLength) in the current domain; null for any
    // other length.
    MonoArray* Get(int length);

private:
    std::map<int, uint32_t> m_Pins; // length -> pinned handle of its array
};
