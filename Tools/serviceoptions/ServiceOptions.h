#pragma once
// Command-line values the network service tools share, read strictly: a mistyped port is refused,
// naming it, instead of wrapping round (70000 as 4464, -5 as 65531) or reading as 0, which takes any
// free port.

#include "Platform/NetworkKit/SystemAddress.h"

// A decimal whole number from minimum to maximum with nothing around it.
bool ParseWholeNumber(const char* text, long minimum, long maximum, long& value);
// A port, 0 to 65535.
bool ParsePort(const char* text, UInt16& port);
// An IPv4 address and a port: "ADDRESS:PORT".
bool ParseAddressAndPort(const char* text, SystemAddress& address);
// Prints "TOOL: OPTION takes EXPECTED, not "TEXT"" to standard error; answers the exit code of a
// wrong command line, 2.
int RefuseOption(const char* tool, const char* option, const char* expected, const char* text);
