#pragma once
// The forward loop's pass entries and their two sort orders. An entry is 8 bytes (object index and
// packed pass bits) so that sorting moves small values; the orders group draws by state so the device
// sees long runs of equal lightmap, batch, shader, material and pass.

#include "Runtime/Camera/RenderLoops/RenderObjectData.h"

enum
{
    kPassIndexMask = 0xFF,       // bits 0-7: the pass within the subshader
    kPassLightModeShift = 8,     // bits 8-15: the pass light mode
    kPassFirstBit = 1u << 24,    // the object's first drawn pass
    kPassTwoOrMoreBit = 1u << 25 // the object draws two or more passes: never batched with others
};

struct ForwardPassEntry
{
    int objectIndex;
    UInt32 bits;

    int GetPassIndex() const { return int(bits & kPassIndexMask); }
    int GetLightMode() const { return int((bits >> kPassLightModeShift) & 0xFF); }
    bool IsFirst() const { return (bits & kPassFirstBit) != 0; }
    bool HasTwoOrMore() const { return (bits & kPassTwoOrMoreBit) != 0; }
};
static_assert(sizeof(ForwardPassEntry) == 8, "pass entries are sorted in place as 8-byte values");
typedef dynamic_array<ForwardPassEntry> ForwardPassEntries;

// An entry with its whole sort order packed into 256 bits, most significant key first: the sort
// reads the keys' bytes instead of following each entry to its object, material and shader.
struct ForwardPassSortKey
{
    UInt64 words[4];
    ForwardPassEntry entry;
};
typedef dynamic_array<ForwardPassSortKey> ForwardPassSortKeys;

// What a sort keeps between frames: its buffers, and the last keys with the order they sorted to. In a
// frame where nothing moved or changed, the keys come out the same and so does their order.
struct ForwardPassSortScratch
{
    ForwardPassSortKeys keys;    // this sort's keys, then the radix passes' other buffer
    ForwardPassSortKeys lastKeys;
    ForwardPassEntries lastOrder;
};

// Opaque: queue; first entries first; lightmap; static batch descending (then material slot when both
// are unbatched); shader id; material id; pass; near to far; object index.
// Transparent: queue; far to near; then as opaque without the distance.
// `scratch` is kept between frames: keys equal to the last sort's give its order without sorting.
void SortForwardPassEntries(ForwardPassEntries& entries, const RenderObjects& objects, bool opaque,
                            ForwardPassSortScratch& scratch);
