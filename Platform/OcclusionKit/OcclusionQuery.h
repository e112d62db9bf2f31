#pragma once

// The query context a renderer scene keeps over a scene's occlusion data: a caller block of fixed size
// holding the bound data, the portal states, the occlusion buffer of the next query and a work arena
// that queries allocate from (they never use the heap).

#include "Platform/OcclusionKit/OcclusionData.h"

const size_t kOcclusionQueryBytes = 118784;

// One bit per portal in whole 32-bit words of a caller block; 1 is open.
struct PortalStateBits
{
    uint32_t* words;
};

// A table in a data block: element i lies at base + offset + i x stride; offset 0 means absent.
struct OcclusionTableView
{
    const unsigned char* base;
    uint32_t offset, stride, count;
};

struct OcclusionQuery
{
    const unsigned char* scene;
    const OcclusionData* header;
    OcclusionTableView* tileTable;
    const PortalStateBits* portalStates;
    int32_t status;
    uint32_t savedExceptionMasks;
    unsigned char *arenaStart, *arenaEnd, *arenaTop, *arenaLimit;
    unsigned char* occlusionBuffer;
};

// Makes the 16-byte aligned block of kOcclusionQueryBytes a context bound to the data.
OcclusionQuery* CreateOcclusionQuery(void* block, const OcclusionData* data);
// Without portal states every portal counts as open.
void SetQueryPortalStates(OcclusionQuery* query, const PortalStateBits* states);
// The next query fills the buffer starting at the block rounded up to 16 bytes; null clears it.
void SetQueryOcclusionBuffer(OcclusionQuery* query, void* block);
// Whether the data stores object bounds (a query's list is then already limited to the frustum).
bool HasObjectBounds(const OcclusionQuery* query);

// n bytes from the arena, 16-byte aligned, or null when they would pass the limit.
void* AllocateFromArena(OcclusionQuery* query, size_t n);

void InitPortalStateBits(PortalStateBits* view, void* block, uint32_t byteCount, bool fillOpen);
void SetPortalState(PortalStateBits* view, uint32_t portal, bool open);
