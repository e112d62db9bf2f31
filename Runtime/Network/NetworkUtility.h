#pragma once
// Small services of the multiplayer code that talk to the operating system's network stack: this
// machine's IPv4 addresses, the public-address test, name lookups, the local address used for
// outgoing traffic, and the broadcast of networking events to scripts. The ping is in Ping.h.

#include "Runtime/Network/NetworkWireValues.h"
#include "Runtime/Utilities/EngineString.h"

class MessageIdentifier;

// The address list: up to 10 entries of 16 bytes, each a zero-padded dotted IPv4 text.
const int kMaxAddressListEntries = 10;
const int kAddressListEntrySize = 16;
const int kAddressListSize = kMaxAddressListEntries * kAddressListEntrySize;

// Fills the 160-byte list with this machine's IPv4 addresses (interface order, loopback 127.0.0.1
// left out) and answers the number of entries.
int GetIPs(char* addressList);
// The same from a given table of addresses (first octet in the most significant byte).
int FillAddressList(const UInt32* addresses, size_t count, char* addressList);

// True when any listed address lies outside the private, link-local and loopback ranges.
bool HavePublicAddress();
bool HavePublicAddress(const char* addressList, int count);

// Dotted text of the first IPv4 address of a host name (hosts file, then DNS, following aliases);
// empty when the lookup fails.
EngineString DNSLookup(const char* hostName);

// Fills an unassigned address (its 32-bit address 0) from the default host; logs errorText as an
// error when that cannot be resolved. The port does not change.
void ResolveAddress(SystemAddress& address, const char* defaultHost, const char* errorText);

// The local address this machine uses toward the outside address (a setting; connecting a UDP socket
// sends nothing); "0.0.0.0" on failure.
EngineString GetLocalIP();
void SetLocalIPOutsideAddress(const char* dottedAddress);

// Networking events for every active game object, without or with an integer argument.
void SendMessageToEveryone(const MessageIdentifier& message);
void SendMessageToEveryone(const MessageIdentifier& message, int argument);

double MillisecondsToSeconds(SInt64 milliseconds);
// The calendar clock in whole seconds (the C run time's), for the rules counted in seconds.
SInt64 CalendarSeconds();
