#pragma once
// The asset GUID that names a prefab scripts may instantiate over the network, in its serialized form
// ("GUID": four "UInt32" words; a byte-swapped read swaps each word).

#include "Runtime/Utilities/BaseTypes.h"

#include <compare>

struct NetworkPrefabGUID
{
    UInt32 data[4] = {0, 0, 0, 0};

    auto operator<=>(const NetworkPrefabGUID& other) const = default;

    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};
