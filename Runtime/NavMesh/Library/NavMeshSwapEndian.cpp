/*
 * Reverses the byte order of tiles and tile sets in place, in either direction. The section
 * converter takes its counts from a header in this machine's order. A native tile therefore needs
 * its sections converted before its header, and a foreign tile its header first. The set converter
 * walks the entries, picks that order for each tile and reads each count or size before reversing
 * it. A false result may leave the buffer partly converted.
 */
#include "Runtime/NavMesh/Library/NavMeshSwapEndian.h"

#include "Runtime/NavMesh/Library/NavMeshTileData.h"

#include <cstring>

namespace
{
void SwapBytes2(unsigned char* p)
{
    const unsigned char t = p[0];
    p[0] = p[1];
    p[1] = t;
}

void SwapBytes4(unsigned char* p)
{
    unsigned char t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// Copies the bytes out, so p needs no alignment.
UInt32 ReadUInt32At(const unsigned char* p)
{
    UInt32 value;
    std::memcpy(&value, p, 4);
    return value;
}

UInt32 ByteSwapped32(UInt32 value)
{
    return __builtin_bswap32(value);
}

// Swaps count records of recordSize bytes each, whose fields are described by a list of field
// sizes (0 ends the list; a negative size skips that many bytes).
void SwapRecords(unsigned char* p, UInt64 count, size_t recordSize, const int* fields)
{
    // p moves by recordSize whatever the list adds up to, so single bytes at the end of a record
    // need not be listed.
    for (UInt64 r = 0; r < count; r++, p += recordSize)
    {
        unsigned char* field = p;
        for (const int* f = fields; *f != 0; f++)
        {
            if (*f == 2)
                SwapBytes2(field);
            else if (*f == 4)
                SwapBytes4(field);
            field += *f < 0 ? -*f : *f;
        }
    }
}
} // namespace

bool SwapTileHeaderEndian(unsigned char* data, size_t size)
{
    if (data == nullptr || size < sizeof(NavMeshTileHeader))
        return false;
    const UInt32 magic = ReadUInt32At(data);
    const UInt32 version = ReadUInt32At(data + 4);
    // Magic and version must both read right in the same order; a mix is refused before a byte is
    // changed.
    const bool native = magic == kNavMeshTileMagic && version == kNavMeshTileVersion;
    const bool swapped =
        magic == ByteSwapped32(kNavMeshTileMagic) && version == ByteSwapped32(kNavMeshTileVersion);
    if (!native && !swapped)
        return false;
    // This works because the header consists only of 4-byte fields: 104 bytes make 26 swaps. A
    // second call restores the first state.
    for (size_t i = 0; i < sizeof(NavMeshTileHeader); i += 4)
        SwapBytes4(data + i);
    return true;
}

bool SwapTileDataEndian(unsigned char* data, size_t size)
{
    if (data == nullptr || size < sizeof(NavMeshTileHeader))
        return false;
    NavMeshTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    NavMeshTileLayout layout;
    // The layout must fit in size before anything is swapped, as the loops below trust these
    // offsets and counts.
    if (header.magic != kNavMeshTileMagic || header.version != SInt32(kNavMeshTileVersion) ||
        !ComputeNavMeshTileLayout(header, layout) || layout.end > size)
        return false;

    static const int kFloatFields[] = {4, 4, 4, 0};
    // The leading -4 skips firstLink, which has meaning only at run time. The list covers 32 of
    // the 36 bytes, and the last four are single bytes.
    static const int kPolyFields[] = {-4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 0};
    static const int kDetailMeshFields[] = {4, 4, 2, 2, 0};
    static const int kDetailTriFields[] = {2, 2, 2, 2, 0};
    static const int kBVNodeFields[] = {2, 2, 2, 2, 2, 2, 4, 0};
    // The -2 steps over the flags and side bytes, which have no byte order, to reach userId.
    static const int kOffMeshFields[] = {4, 4, 4, 4, 4, 4, 4, 4, 2, -2, 4, 0};
    SwapRecords(data + layout.verts, UInt64(header.vertCount), 12, kFloatFields);
    SwapRecords(data + layout.polys, UInt64(header.polyCount), sizeof(NavMeshPoly), kPolyFields);
    SwapRecords(data + layout.detailMeshes, UInt64(header.detailMeshCount), sizeof(NavMeshDetailMesh),
                kDetailMeshFields);
    SwapRecords(data + layout.detailVerts, UInt64(header.detailVertCount), 12, kFloatFields);
    SwapRecords(data + layout.detailTris, UInt64(header.detailTriCount), 8, kDetailTriFields);
    SwapRecords(data + layout.bvTree, UInt64(header.bvNodeCount), sizeof(NavMeshBVNode), kBVNodeFields);
    SwapRecords(data + layout.offMeshCons, UInt64(header.offMeshConCount), sizeof(OffMeshConnection),
                kOffMeshFields);
    // Bytes left over after the last section give false, although the sections have been converted
    // by then.
    return layout.end == size;
}

bool dtNavMeshSetSwapEndian(unsigned char* data, size_t size)
{
    if (data == nullptr || size < sizeof(NavMeshSetHeader))
        return false;
    const UInt32 magic = ReadUInt32At(data);
    const UInt32 version = ReadUInt32At(data + 4);
    const bool native = magic == kNavMeshSetMagic;
    if (!native && magic != ByteSwapped32(kNavMeshSetMagic))
        return false;
    if (version != kNavMeshSetVersion && version != ByteSwapped32(kNavMeshSetVersion))
        return false;
    const UInt32 storedCount = ReadUInt32At(data + 8);
    const SInt32 tileCount = SInt32(native ? storedCount : ByteSwapped32(storedCount));
    // Each entry takes at least 8 bytes, which bounds the count before the walk. A set of 100
    // bytes has 60 after its header, so 7 entries can pass and 8 cannot.
    if (tileCount < 0 || UInt64(tileCount) * sizeof(NavMeshSetTileEntry) > size - sizeof(NavMeshSetHeader))
        return false;
    for (size_t i = 0; i < sizeof(NavMeshSetHeader); i += 4)
        SwapBytes4(data + i);

    size_t offset = sizeof(NavMeshSetHeader);
    for (SInt32 t = 0; t < tileCount; t++)
    {
        // offset never exceeds size here, so the unsigned subtraction cannot wrap. The check on
        // dataSize below keeps that true for the next round.
        if (size - offset < sizeof(NavMeshSetTileEntry))
            return false;
        const UInt32 storedSize = ReadUInt32At(data + offset + 4);
        const SInt32 dataSize = SInt32(native ? storedSize : ByteSwapped32(storedSize));
        if (dataSize < 0 || size_t(dataSize) > size - offset - sizeof(NavMeshSetTileEntry))
            return false;
        SwapBytes4(data + offset);
        SwapBytes4(data + offset + 4);
        unsigned char* tile = data + offset + sizeof(NavMeshSetTileEntry);
        // An entry without data has no blob to convert; only its two words are swapped.
        if (dataSize > 0)
        {
            // Too short for a header: neither order can be read from it.
            if (size_t(dataSize) < sizeof(NavMeshTileHeader))
                return false;
            // The order is read from the tile's own magic, not taken from the set header. A magic
            // that fits neither order goes to the second branch, where SwapTileHeaderEndian
            // refuses it.
            const bool tileNative = ReadUInt32At(tile) == kNavMeshTileMagic;
            const bool converted = tileNative ? SwapTileDataEndian(tile, size_t(dataSize)) &&
                                                    SwapTileHeaderEndian(tile, size_t(dataSize))
                                              : SwapTileHeaderEndian(tile, size_t(dataSize)) &&
                                                    SwapTileDataEndian(tile, size_t(dataSize));
            if (!converted)
                return false;
        }
        offset += sizeof(NavMeshSetTileEntry) + size_t(dataSize);
    }
    // Bytes after the last entry make the result false even though every tile was converted.
    return offset == size;
}
