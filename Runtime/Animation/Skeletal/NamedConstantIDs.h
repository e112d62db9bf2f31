#pragma once
// Names inside the skeletal blobs are 32-bit IDs: the CRC-32 of the name's bytes. The runtime keeps
// one table of its predefined names, looked up by position; the player uses "GravityWeight" (43) and
// the ten transform channel attributes "PositionX" to "ScaleZ" (92 to 101).

#include "Runtime/Utilities/BaseTypes.h"

// CRC-32 (as zlib's) of the bytes up to the terminating zero, as a signed 32-bit value; "" gives 0.
SInt32 StringToHash(const char* name);

enum
{
    kNamedConstantGravityWeight = 43,
    kNamedConstantPositionX = 92,
    kNamedConstantScaleZ = 101,
    kNamedConstantCount = 102
};

struct NamedConstant
{
    SInt32 id;
    const char* name;
};

// The table entry at a position (0 to kNamedConstantCount - 1; not range-checked). The table is built
// on first use, which is thread-safe.
const NamedConstant& GetNamedConstant(int position);
inline SInt32 GetNamedConstantID(int position)
{
    return GetNamedConstant(position).id;
}
