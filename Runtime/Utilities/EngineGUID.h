#pragma once
// EngineGUID: a 128-bit random identifier, four 32-bit words.

#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

struct EngineGUID
{
    UInt32 data[4] = {0, 0, 0, 0};

    // Fills the four words from the system's random source. Returns false (the words stay zero) when
    // the source cannot be read.
    bool Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    bool operator==(const EngineGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
};

// 32 lower-case hexadecimal digits: each word as eight digits, least significant digit first.
EngineString GUIDToString(const EngineGUID& guid);
