#pragma once
// The wire encodings of the values that messages, state updates and remote-procedure-call parameters
// carry (besides the bit stream's own whole values and NetworkViewID's variable form).
//
// Lengths read from the wire are checked against the bits left before anything is allocated.

#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/SystemAddress.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <string>
#include <vector>

// The kit's limit for compressed strings, terminator included.
const size_t kWireStringLimit = 4096;

// Four octets, each complemented, then the port: 6 bytes, wherever the stream stands.
void WriteSystemAddress(BitStream& stream, const SystemAddress& address);
bool ReadSystemAddress(BitStream& stream, SystemAddress& address);

void WriteVector3(BitStream& stream, const Vector3f& value);
bool ReadVector3(BitStream& stream, Vector3f& value);
void WriteQuaternion(BitStream& stream, const Quaternionf& value);
bool ReadQuaternion(BitStream& stream, Quaternionf& value);

// UTF-8 text through the string compressor, cut to 4095 bytes. A failed read yields "".
void WriteWireString(BitStream& stream, const std::string& value);
bool ReadWireString(BitStream& stream, std::string& value);

// int32 length, then the bytes (a negative length is sent as 0). A negative length, or one beyond the bytes
// left, fails the read.
void WriteByteArray(BitStream& stream, const void* data, SInt32 length);
bool ReadByteArray(BitStream& stream, std::vector<UInt8>& bytes);
