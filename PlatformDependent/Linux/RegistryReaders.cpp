/*
 * Turns the raw bytes of registry values into numbers and text. The two readers that take a root
 * check type and size first and leave the caller's variable alone on failure. The two with a
 * default try the roots in order and take the first usable value, so a value of the wrong type
 * under one root does not end the search.
 */
#include "PlatformDependent/Linux/RegistryReaders.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The size of the buffers the values are read into and expanded in.
const size_t kStringBufferBytes = 2048;
} // namespace

bool ReadRegistryDWORD(RegistryRoot root, const char* keyPath, const char* valueName, UInt32& value)
{
    RegistryValue stored;
    if (!RegistryReadValue(root, keyPath, valueName, stored))
        return false;
    if ((stored.type != kRegistryBinary && stored.type != kRegistryDWORD) || stored.data.size() != 4)
        return false;
    memcpy(&value, stored.data.data(), 4);
    return true;
}

int ReadRegistryInt(const char* keyPath, const char* valueName, int defaultValue)
{
    UInt32 value;
    for (RegistryRoot root : {kRegistryCurrentUser, kRegistryLocalMachine})
    {
        // The bits are kept as they are: a stored 0xFFFFFFFF comes back as -1.
        if (ReadRegistryDWORD(root, keyPath, valueName, value))
            return int(value);
    }
    return defaultValue;
}

bool ReadRegistryString(RegistryRoot root, const char* keyPath, const char* valueName, EngineString& value)
{
    RegistryValue stored;
    if (!RegistryReadValue(root, keyPath, valueName, stored))
        return false;
    if (stored.data.empty() || stored.data.size() > kStringBufferBytes)
        return false;
    const char* bytes = reinterpret_cast<const char*>(stored.data.data());
    // The stored bytes need not end in a zero, so the search for one is bounded by their count.
    EngineString text(bytes, strnlen(bytes, stored.data.size()));
    switch (stored.type)
    {
    case kRegistryString:
    case kRegistryMultiString:
        value = text;
        return true;
    case kRegistryExpandString:
        // A failed expansion has already filled value with the overlong text, so it is
        // overwritten.
        if (!ExpandEnvironmentStrings(text.c_str(), value, kStringBufferBytes))
            value = text;
        return true;
    default:
        return false;
    }
}

EngineString ReadRegistryStringWithDefault(const char* keyPath, const char* valueName,
                                           const char* defaultValue)
{
    EngineString value;
    for (RegistryRoot root : {kRegistryCurrentUser, kRegistryLocalMachine, kRegistryClassesRoot})
    {
        if (ReadRegistryString(root, keyPath, valueName, value))
            return value;
    }
    return EngineString(defaultValue);
}

// Scans once from left to right; inserted values are not scanned again. expanded is cleared first,
// so text must not point into it.
bool ExpandEnvironmentStrings(const char* text, EngineString& expanded, size_t maxBytes)
{
    expanded.clear();
    for (const char* p = text; *p != '\0';)
    {
        const char* close = *p == '%' ? strchr(p + 1, '%') : nullptr;
        if (close == nullptr)
        {
            expanded += *p++;
            continue;
        }
        // In "50% of %HOME%" the first name is " of ", which is normally unset: "50% of " is
        // copied and the second '%' then opens HOME.
        EngineString name(p + 1, size_t(close - p - 1));
        const char* variable = name.empty() ? nullptr : getenv(name.c_str());
        if (variable != nullptr)
        {
            expanded += variable;
            p = close + 1;
        }
        else
        {
            // Not a variable: the '%' stays and the closing one may open the next reference.
            expanded.append(p, size_t(close - p));
            p = close;
        }
    }
    return expanded.size() + 1 <= maxBytes;
}
