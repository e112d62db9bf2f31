/*
 * Formats an address as dotted decimal text, taking octets from the most significant byte down,
 * and adds the port on request.
 */
#include "Platform/NetworkKit/SystemAddress.h"

#include <cstdio>

std::string SystemAddress::ToString(bool withPort) const
{
    // The longest text, with port 65535, takes 21 characters and the terminator.
    char text[32];
    const int length =
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (binaryAddress >> 24) & 0xFF,
                      (binaryAddress >> 16) & 0xFF, (binaryAddress >> 8) & 0xFF, binaryAddress & 0xFF);
    if (withPort)
        std::snprintf(text + length, sizeof(text) - length, ":%u", unsigned(port));
    return text;
}
