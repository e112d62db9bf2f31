#pragma once
// The hash of the loading set, the instance IDs a threaded load is reading.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

// The IDs of one read are handed out two apart (a file's range, or one after another), so the ID halved
// nearly is its own hash: a read fills the table front to back, where a mixing hash scattered the inserts
// over the whole freshly made table, a cache and TLB miss each (about a sixth of the loading thread's time
// for a level of 20,000 objects). The bits from 4096 up are folded into the low ones: a file whose path
// IDs lie a large power of two apart would otherwise put every ID on a few buckets and make each insert
// walk one long chain.
struct LoadingSetHash
{
    size_t operator()(SInt32 instanceID) const
    {
        const UInt32 halved = UInt32(instanceID) >> 1;
        return halved ^ (halved >> 12);
    }
};
