/*
 * Turns option text into numbers in layers: the address parser passes what follows the colon to
 * the port parser, which adds the range and calls the number parser. Each writes its output only
 * on success, so a refused text leaves the caller's value as it was.
 */
#include "Tools/serviceoptions/ServiceOptions.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

bool ParseWholeNumber(const char* text, long minimum, long maximum, long& value)
{
    // strtol alone would take leading spaces and a plus sign, and 0 from text that is no number.
    if (text == nullptr || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so a stale error would
    // refuse a good number.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // "-" alone stops at end == text, "80x" at the 'x'.
    if (errno != 0 || end == text || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParsePort(const char* text, UInt16& port)
{
    long value = 0;
    if (!ParseWholeNumber(text, 0, 65535, value))
        return false;
    port = UInt16(value);
    return true;
}

bool ParseAddressAndPort(const char* text, SystemAddress& address)
{
    const char* colon = std::strrchr(text, ':');
    in_addr parsed;
    UInt16 port = 0;
    if (colon == nullptr || inet_pton(AF_INET, std::string(text, colon).c_str(), &parsed) != 1 ||
        !ParsePort(colon + 1, port))
        return false;
    address = {ntohl(parsed.s_addr), port};
    return true;
}

int RefuseOption(const char* tool, const char* option, const char* expected, const char* text)
{
    std::fprintf(stderr, "%s: %s takes %s, not \"%s\"\n", tool, option, expected, text);
    return 2;
}
