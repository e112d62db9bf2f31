#pragma once
// An IPv4 address and port as the kit names its peers.

#include "Runtime/Utilities/BaseTypes.h"

#include <string>

// binaryAddress holds the octets in dotted order, first octet in the most significant byte
// (127.0.0.1 is 0x7F000001).
struct SystemAddress
{
    UInt32 binaryAddress = 0;
    UInt16 port = 0;

    bool operator==(const SystemAddress& other) const = default;

    // "a.b.c.d", or "a.b.c.d:port" with the port.
    std::string ToString(bool withPort = true) const;
};

// The address that stands for "nobody": all bits of address and port set.
const SystemAddress kUnassignedSystemAddress = {0xFFFFFFFFu, 0xFFFF};
