/*
 * Keeps navigation tiles in a fixed table of slots, finds them by cell through a hash table and
 * links each new tile to its neighbours. A tile set is checked as a whole, then Init builds the
 * tables and AddTile takes the tiles one at a time: it validates the bytes, takes a slot, enters
 * the tile in its bucket, points the slot into the bytes and connects the links. Free slots and
 * hash buckets are chained through the same next field, so a slot is in one or the other. A
 * polygon reference packs salt, slot index and polygon index into 32 bits, with widths fixed by
 * Init.
 */
#include "Runtime/NavMesh/Library/TiledNavMesh.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"

#include <cmath>
#include <cstring>

namespace
{
// Smallest power of two not below v, capped at 2^31 so that it fits an unsigned: 5 gives 8, while
// 0 and 1 give 1.
unsigned NextPow2(UInt64 v)
{
    UInt64 p = 1;
    while (p < v)
        p <<= 1;
    return unsigned(p > (UInt64(1) << 31) ? (UInt64(1) << 31) : p);
}

// Counts the bits needed to number v items: 8 gives 3 and 1 gives 0.
unsigned Log2OfPow2(UInt64 v)
{
    unsigned bits = 0;
    while ((UInt64(1) << bits) < v)
        bits++;
    return bits;
}

// Cell hash: spreads neighbouring cells over the buckets.
int ComputeTileHash(int x, int y, int mask)
{
    // Unsigned arithmetic lets negative cells wrap without overflow. The mask is a power of two
    // minus one, so the result is a bucket index from 0 to mask.
    return int((UInt32(x) * 0x8da6b343u - UInt32(y) * 0x27e9c7bfu) & UInt32(mask));
}

// A cell coordinate from a stored tile size and a caller's point: far or undefined positions (a
// zero tile size) stay inside the int range instead of overflowing it.
int ClampedCell(double cell)
{
    const double kLimit = 1 << 30;
    // Written as a negated comparison so that NaN, which fails every ordered comparison, lands
    // here too and becomes cell 0.
    if (!(cell > -kLimit))
        return cell != cell ? 0 : -(1 << 30);
    return cell < kLimit ? int(cell) : (1 << 30);
}

template <typename T> T* SectionAt(unsigned char* data, UInt64 offset)
{
    // Does no bounds check; the offset must come from a layout that has been validated against the
    // data.
    return reinterpret_cast<T*>(data + offset);
}
} // namespace

TiledNavMesh* CreateTiledNavMesh()
{
    void* block = NavMeshAllocate(sizeof(TiledNavMesh));
    if (block == nullptr)
        return nullptr;
    // No constructor runs, so zeroed memory is the empty state: null tables let Init proceed and
    // make tile lookups come back empty.
    std::memset(block, 0, sizeof(TiledNavMesh));
    TiledNavMesh* mesh = static_cast<TiledNavMesh*>(block);
    mesh->m_ChangeCounter = 1;
    return mesh;
}

void DestroyTiledNavMesh(TiledNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->Release();
    NavMeshFree(mesh);
}

void TiledNavMesh::Release()
{
    for (int i = 0; i < m_TileCapacity; i++)
    {
        // A slot without a header holds no tile. Data added without kTileFreeData belongs to the
        // caller and is left alone.
        if (m_Tiles[i].header != nullptr && (m_Tiles[i].flags & kTileFreeData))
            NavMeshFree(m_Tiles[i].data);
    }
    NavMeshFree(m_Lookup);
    NavMeshFree(m_Tiles);
    // Null tables make later lookups find nothing and AddTile refuse, and let Init run again.
    m_Lookup = nullptr;
    m_Tiles = nullptr;
    m_TileCapacity = 0;
    m_TileCount = 0;
    m_PolyCount = 0;
}

NavMeshStatus TiledNavMesh::Init(const NavMeshParams& params, int tileCapacity)
{
    if (tileCapacity < 0 || m_Tiles != nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    m_Params = params;
    m_TileCapacity = tileCapacity;
    // One bucket for about four slots, rounded up to a power of two for the mask: 20 slots give 5,
    // then 8. Below 4 slots there is still one bucket.
    m_LookupSize = int(NextPow2(UInt64(tileCapacity / 4)));
    m_LookupMask = m_LookupSize - 1;
    m_Tiles = static_cast<NavMeshTile*>(NavMeshAllocate(sizeof(NavMeshTile) * size_t(tileCapacity)));
    m_Lookup = static_cast<NavMeshTile**>(NavMeshAllocate(sizeof(NavMeshTile*) * size_t(m_LookupSize)));
    // With no slots a null tile table is no error, but the lookup table has at least one entry and
    // must exist.
    if ((m_Tiles == nullptr && tileCapacity > 0) || m_Lookup == nullptr)
        return kNavMeshFailure | kNavMeshOutOfMemory;
    std::memset(m_Tiles, 0, sizeof(NavMeshTile) * size_t(tileCapacity));
    std::memset(m_Lookup, 0, sizeof(NavMeshTile*) * size_t(m_LookupSize));
    m_FreeTiles = nullptr;
    // Runs backwards so that slot 0 ends up at the head and slots are handed out in ascending
    // order. Salt 1 keeps the first polygon of slot 0 from getting reference 0.
    for (int i = tileCapacity - 1; i >= 0; i--)
    {
        m_Tiles[i].salt = 1;
        m_Tiles[i].next = m_FreeTiles;
        m_FreeTiles = &m_Tiles[i];
    }
    // Widths for the reference: limits of 100 tiles and 1000 polygons round up to 128 and 1024,
    // take 7 and 10 bits, and leave 15 for the salt.
    m_TileBits = Log2OfPow2(NextPow2(UInt64(params.maxTiles < 1 ? 1 : params.maxTiles)));
    m_PolyBits = Log2OfPow2(NextPow2(UInt64(params.maxPolys < 1 ? 1 : params.maxPolys)));
    const int saltBits = 32 - int(m_TileBits) - int(m_PolyBits);
    m_SaltBits = saltBits > 31 ? 31 : (saltBits < 0 ? 0 : unsigned(saltBits));
    // Too narrow a salt is refused only after the tables were made; they stay with the mesh until
    // Release.
    if (saltBits < 10)
        return kNavMeshFailure | kNavMeshInvalidParam;
    return kNavMeshSuccess;
}

// The set's header and every entry must fit in its bytes before anything is allocated for it.
static bool AreNavMeshSetEntriesInside(const unsigned char* data, size_t size, int tileCount)
{
    // The caller has checked that the size covers the header. From there offset stays at or below
    // size, so size - offset cannot wrap.
    size_t offset = sizeof(NavMeshSetHeader);
    for (int i = 0; i < tileCount; i++)
    {
        if (size - offset < sizeof(NavMeshSetTileEntry))
            return false;
        NavMeshSetTileEntry entry;
        std::memcpy(&entry, data + offset, sizeof(entry));
        // Compares with the bytes that remain instead of adding to the offset, so a huge stored
        // size cannot overflow the sum. The sign is tested first because the cast would turn a
        // negative size into a large one.
        if (entry.dataSize < 0 || size_t(entry.dataSize) > size - offset - sizeof(entry))
            return false;
        offset += sizeof(entry) + size_t(entry.dataSize);
    }
    return true;
}

NavMeshStatus TiledNavMesh::InitFromTileSet(const unsigned char* data, size_t size)
{
    if (data == nullptr || size < sizeof(NavMeshSetHeader))
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshSetHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshSetMagic)
        return kNavMeshFailure | kNavMeshWrongMagic;
    if (header.version != SInt32(kNavMeshSetVersion))
        return kNavMeshFailure | kNavMeshWrongVersion;
    // An empty set succeeds without Init, so there are no tables: lookups find nothing and AddTile
    // refuses.
    if (header.tileCount == 0)
    {
        m_TileCount = 0;
        return kNavMeshSuccess;
    }
    if (header.tileCount < 0 || !AreNavMeshSetEntriesInside(data, size, header.tileCount))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // The mesh gets exactly one slot for each entry, so a stored reference must name a slot below
    // the tile count.
    const NavMeshStatus status = Init(header.params, header.tileCount);
    if (NavMeshStatusFailed(status))
        return status;

    size_t offset = sizeof(NavMeshSetHeader);
    for (int i = 0; i < header.tileCount; i++)
    {
        NavMeshSetTileEntry entry;
        std::memcpy(&entry, data + offset, sizeof(entry));
        offset += sizeof(entry);
        // An entry without a reference or data is passed over, but the offset still moves past its
        // bytes below.
        if (entry.tileRef != 0 && entry.dataSize != 0)
        {
            // Each tile gets its own block, since the mesh keeps pointers into it and writes links
            // there, while the set's bytes belong to the caller.
            unsigned char* block = static_cast<unsigned char*>(NavMeshAllocate(size_t(entry.dataSize)));
            if (block == nullptr)
                return kNavMeshFailure | kNavMeshOutOfMemory;
            std::memcpy(block, data + offset, size_t(entry.dataSize));
            const NavMeshStatus added =
                AddTile(block, size_t(entry.dataSize), kTileFreeData, entry.tileRef, nullptr);
            // A refused tile was not stored, so its block is still ours to free. Tiles added
            // before it stay in the mesh until Release.
            if (NavMeshStatusFailed(added))
            {
                NavMeshFree(block);
                return added;
            }
        }
        offset += size_t(entry.dataSize);
    }
    return kNavMeshSuccess;
}

NavMeshTile* TiledNavMesh::FindTileAt(int x, int y, int layer) const
{
    if (m_Lookup == nullptr)
        return nullptr;
    for (NavMeshTile* tile = m_Lookup[ComputeTileHash(x, y, m_LookupMask)]; tile != nullptr;
         tile = tile->next)
    {
        // Different cells can share a bucket, so the coordinates are compared as well. At most one
        // tile fits, because AddTile refuses a second one for the same cell and layer.
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y &&
            tile->header->layer == layer)
            return tile;
    }
    return nullptr;
}

const NavMeshTile* TiledNavMesh::GetTileAt(int x, int y, int layer) const
{
    return FindTileAt(x, y, layer);
}

int TiledNavMesh::GetTilesAt(int x, int y, const NavMeshTile** tiles, int max) const
{
    if (m_Lookup == nullptr)
        return 0;
    int n = 0;
    for (NavMeshTile* tile = m_Lookup[ComputeTileHash(x, y, m_LookupMask)]; tile != nullptr;
         tile = tile->next)
    {
        // Collects the layers of one cell. Tiles beyond max are dropped without notice, so a
        // result equal to max may be incomplete.
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && n < max)
            tiles[n++] = tile;
    }
    return n;
}

int TiledNavMesh::GetNeighbourTilesAt(int x, int y, int side, NavMeshTile** tiles, int max) const
{
    // Steps for directions 0 to 7, starting at +x and turning through +y, so 4 is −x. A negative
    // side means the cell itself; larger values than 7 are outside the tables.
    static const int kDirectionX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kDirectionY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Cells are stored coordinates: step in wrapping arithmetic so the grid's edge cannot overflow.
    const int nx = side >= 0 ? int(UInt32(x) + UInt32(kDirectionX[side])) : x;
    const int ny = side >= 0 ? int(UInt32(y) + UInt32(kDirectionY[side])) : y;
    return GetTilesAt(nx, ny, const_cast<const NavMeshTile**>(tiles), max);
}

// The cell's y comes from the position's z. Flooring matters below the origin: with origin 0 and
// width 10, x = −0.5 gives cell −1, where a cast would give 0.
void TiledNavMesh::CalcTileLoc(const float* position, int* x, int* y) const
{
    *x = ClampedCell(std::floor((double(position[0]) - m_Params.origin[0]) / m_Params.tileWidth));
    *y = ClampedCell(std::floor((double(position[2]) - m_Params.origin[2]) / m_Params.tileHeight));
}

NavMeshStatus TiledNavMesh::TakeTileSlot(PolyRef lastRef, NavMeshTile** slot)
{
    // Without a reference the head of the free list is taken and keeps the salt it has.
    if (lastRef == 0)
    {
        if (m_FreeTiles == nullptr)
            return kNavMeshFailure | kNavMeshOutOfMemory;
        *slot = m_FreeTiles;
        m_FreeTiles = m_FreeTiles->next;
        return kNavMeshSuccess;
    }
    // Salts start at 1: a slot given salt 0 would make its first polygon's reference 0, "no polygon".
    if (GetSalt(lastRef) == 0)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const unsigned index = GetTileIndex(lastRef);
    if (index >= unsigned(m_TileCapacity))
        return kNavMeshFailure | kNavMeshOutOfMemory;
    NavMeshTile* wanted = &m_Tiles[index];
    NavMeshTile* previous = nullptr;
    // The list is singly linked, so the previous slot is remembered for unlinking. A slot in use
    // is not on the list, and the walk then ends in the failure below.
    for (NavMeshTile* tile = m_FreeTiles; tile != nullptr; previous = tile, tile = tile->next)
    {
        if (tile != wanted)
            continue;
        (previous != nullptr ? previous->next : m_FreeTiles) = tile->next;
        // Restoring the stored salt keeps references saved with the tile valid.
        tile->salt = GetSalt(lastRef);
        *slot = tile;
        return kNavMeshSuccess;
    }
    return kNavMeshFailure | kNavMeshOutOfMemory;
}

// Points the slot into the tile's bytes without copying, so they must stay in place as long as the
// tile does. The header's counts are used unchecked and must have passed validation.
void TiledNavMesh::SetTileSections(NavMeshTile* tile, unsigned char* data, size_t size, int flags)
{
    NavMeshTileHeader* header = reinterpret_cast<NavMeshTileHeader*>(data);
    NavMeshTileLayout layout;
    ComputeNavMeshTileLayout(*header, layout);
    tile->verts = SectionAt<float>(data, layout.verts);
    tile->polys = SectionAt<NavMeshPoly>(data, layout.polys);
    tile->links = SectionAt<NavMeshLink>(data, layout.links);
    tile->detailMeshes = SectionAt<NavMeshDetailMesh>(data, layout.detailMeshes);
    tile->detailVerts = SectionAt<float>(data, layout.detailVerts);
    tile->detailTris = SectionAt<UInt16>(data, layout.detailTris);
    // A null pointer tells the rest of the mesh that the tile has no tree.
    tile->bvTree = layout.bvTreeSize != 0 ? SectionAt<NavMeshBVNode>(data, layout.bvTree) : nullptr;
    tile->offMeshCons = SectionAt<OffMeshConnection>(data, layout.offMeshCons);

    // Chains the link slots by index into a free list: three links give 0, 1, 2 and then the null
    // link. With none, the head itself is the null link.
    tile->linksFreeList = 0;
    for (int i = 0; i < header->maxLinkCount; i++)
        tile->links[i].next = UInt32(i + 1);
    if (header->maxLinkCount > 0)
        tile->links[header->maxLinkCount - 1].next = UInt32(kNavMeshNullLink);
    else
        tile->linksFreeList = UInt32(kNavMeshNullLink);

    tile->header = header;
    tile->data = data;
    tile->dataSize = size;
    tile->flags = flags;
}

// All checks come before the tile is entered, so a failure leaves the data with the caller and the
// mesh without the tile. On success the mesh uses the data in place and frees it later only if
// flags has kTileFreeData.
NavMeshStatus TiledNavMesh::AddTile(unsigned char* data, size_t size, int flags, PolyRef lastRef,
                                    PolyRef* result)
{
    if (data == nullptr || size < sizeof(NavMeshTileHeader) || m_Lookup == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTileHeader* header = reinterpret_cast<const NavMeshTileHeader*>(data);
    if (header->magic != kNavMeshTileMagic)
        return kNavMeshFailure | kNavMeshWrongMagic;
    if (header->version != SInt32(kNavMeshTileVersion))
        return kNavMeshFailure | kNavMeshWrongVersion;
    if (FindTileAt(header->x, header->y, header->layer) != nullptr)
        return kNavMeshFailure;
    // The blob is outside input: a tile whose counts or indices point outside it is never linked.
    if (!IsNavMeshTileDataValid(data, size, m_PolyBits))
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshTile* tile = nullptr;
    const NavMeshStatus taken = TakeTileSlot(lastRef, &tile);
    if (NavMeshStatusFailed(taken))
        return taken;

    const int bucket = ComputeTileHash(header->x, header->y, m_LookupMask);
    // The slot has left the free list, so its next field can now carry the bucket chain.
    tile->next = m_Lookup[bucket];
    m_Lookup[bucket] = tile;
    SetTileSections(tile, data, size, flags);

    ConnectInternalLinks(tile);
    LinkOffMeshEndpoints(tile);
    NavMeshTile* neighbours[kMaxTilesPerCell];
    // Side -1 asks for the tile's own cell, which holds its other layers and, since it was just
    // entered, the tile itself.
    int count = GetNeighbourTilesAt(header->x, header->y, -1, neighbours, kMaxTilesPerCell);
    for (int j = 0; j < count; j++)
    {
        if (neighbours[j] == tile)
            continue;
        ConnectExternalLinks(tile, neighbours[j], -1);
        ConnectExternalLinks(neighbours[j], tile, -1);
        ConnectExternalOffMeshLinks(tile, neighbours[j], -1);
        ConnectExternalOffMeshLinks(neighbours[j], tile, -1);
    }
    for (int side = 0; side < 8; side++)
    {
        count = GetNeighbourTilesAt(header->x, header->y, side, neighbours, kMaxTilesPerCell);
        for (int j = 0; j < count; j++)
        {
            // Each tile stores its own links, so a pair is connected once from either end. Seen
            // from the neighbour the side is reversed: a tile at +x (0) meets this one at its −x
            // (4).
            ConnectExternalLinks(tile, neighbours[j], side);
            ConnectExternalLinks(neighbours[j], tile, OppositeNavMeshDirection(side));
            ConnectExternalOffMeshLinks(tile, neighbours[j], side);
            ConnectExternalOffMeshLinks(neighbours[j], tile, OppositeNavMeshDirection(side));
        }
    }
    if (result != nullptr)
        *result = GetPolyRefBase(tile);
    m_TileCount++;
    m_PolyCount += header->polyCount;
    return kNavMeshSuccess;
}

// Reference of the tile's polygon 0; polygon i is this value with i in the low bits. With 3
// polygon bits and 2 tile bits, slot 1 with salt 1 gives (1 << 5) | (1 << 3) = 40. The slot index
// comes from pointer distance, so the tile must belong to this mesh.
PolyRef TiledNavMesh::GetPolyRefBase(const NavMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    const UInt32 index = UInt32(tile - m_Tiles);
    return (tile->salt << (m_PolyBits + m_TileBits)) | (index << m_PolyBits);
}
