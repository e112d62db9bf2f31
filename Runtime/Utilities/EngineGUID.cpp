/*
 * Fills an identifier from the kernel's random source and writes it out as hexadecimal text.
 */
#include "Runtime/Utilities/EngineGUID.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <sys/random.h>

bool EngineGUID::Init()
{
    UInt32 words[4];
    size_t filled = 0;
    while (filled < sizeof(words))
    {
        // getrandom may deliver fewer bytes than asked, so each pass requests only the remainder;
        // a call interrupted by a signal is repeated.
        ssize_t got = getrandom(reinterpret_cast<char*>(words) + filled, sizeof(words) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ErrorString("EngineGUID: the system's random source could not be read");
            // Zero words make IsValid() return false.
            data[0] = data[1] = data[2] = data[3] = 0;
            return false;
        }
        filled += size_t(got);
    }
    for (int i = 0; i < 4; ++i)
        data[i] = words[i];
    return true;
}

EngineString GUIDToString(const EngineGUID& guid)
{
    static const char kHexDigits[] = "0123456789abcdef";
    EngineString text(32, '0');
    for (int word = 0; word < 4; ++word)
    {
        // The word 0x12345678 comes out as "87654321".
        for (int digit = 0; digit < 8; ++digit)
            text[word * 8 + digit] = kHexDigits[(guid.data[word] >> (digit * 4)) & 0xF];
    }
    return text;
}
