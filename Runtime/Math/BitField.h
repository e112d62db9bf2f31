#pragma once
// BitField: a 32-bit mask, one bit per layer (layer masks of cameras, lights and scripts).

#include "Runtime/Utilities/BaseTypes.h"

struct BitField
{
    UInt32 m_Bits;

    // Serialized as "BitField", version 2: one "m_Bits" "UInt32". Version-1 data with bit 5 set reads
    // back with the 16 upper bits set as well.
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kBitFieldBitsMetaFlags);
        if (transfer.IsOldVersion(1) && (m_Bits & kLegacyUpperLayersBit) != 0)
            m_Bits |= 0xFFFF0000u;
    }

    static const int kBitFieldBitsMetaFlags = 0x400001;
    static const UInt32 kLegacyUpperLayersBit = 32;
};
