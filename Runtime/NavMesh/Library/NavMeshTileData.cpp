/*
 * Works out where each section of a tile blob lies and checks that the blob's contents can be used
 * in place. The layout comes purely from the header's counts, each section starting where the
 * previous one ends. Validation first proves that this layout fits in the buffer. Only then does
 * it run the checks that follow indices from one section into another, since they read records
 * without testing the buffer size again. The first failed check ends it, and the blob is never
 * modified.
 */
#include "Runtime/NavMesh/Library/NavMeshTileData.h"

#include <cmath>
#include <cstring>

namespace
{
// Rounds up to a multiple of 4, so 61 bytes would become 64. The product is formed in 64 bits,
// where a count up to the SInt32 maximum cannot overflow. A negative count would turn into a huge
// one and must be refused beforehand.
UInt64 AlignedSectionSize(SInt32 count, size_t recordSize)
{
    return (static_cast<UInt64>(count) * recordSize + 3) & ~UInt64(3);
}

bool AreNavMeshPolygonsValid(const NavMeshTileHeader& header, const NavMeshPoly* polys)
{
    for (int i = 0; i < header.polyCount; i++)
    {
        const NavMeshPoly& poly = polys[i];
        // The area field has 6 bits and can hold up to 63, but only 32 layers exist.
        if (poly.GetArea() >= kNavMeshLayerCount)
            return false;
        const bool offMesh = poly.GetType() == kNavMeshPolyTypeOffMesh;
        if (offMesh ? poly.vertCount != 2 : poly.vertCount > kNavMeshMaxPolyVertices)
            return false;
        // Off-mesh polygons must lie in the range that starts at offMeshBase and has one polygon
        // per connection.
        if (offMesh && (i < header.offMeshBase || i - header.offMeshBase >= header.offMeshConCount))
            return false;
        // Only the used slots are checked; an off-mesh polygon keeps run-time words in vertex
        // slots 4 and 5.
        for (int j = 0; j < poly.vertCount; j++)
        {
            if (poly.verts[j] >= header.vertCount)
                return false;
            // An off-mesh polygon's codes are read by the surface walks like any other: checked alike.
            const UInt16 code = poly.neis[j];
            if (code == 0)
                continue;
            // A portal code may carry only a direction of 0 to 7 besides its top bit: 0x8003
            // passes, 0x8008 and 0x8103 fail. An internal code is the index plus one, so with 10
            // polygons 10 is the last valid code.
            if ((code & kNavMeshExternalLink) ? (code & 0xff) > 7 || (code & 0x7f00) != 0
                                              : code > header.polyCount)
                return false;
        }
    }
    return true;
}

bool AreFinite(const float* values, UInt64 count)
{
    for (UInt64 i = 0; i < count; i++)
    {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// Positions that are not finite numbers would reach the search costs and the 8-bit portal bytes.
bool AreNavMeshPositionsFinite(const NavMeshTileHeader& header, const unsigned char* data,
                               const NavMeshTileLayout& layout)
{
    if (!AreFinite(reinterpret_cast<const float*>(data + layout.verts), UInt64(header.vertCount) * 3) ||
        !AreFinite(reinterpret_cast<const float*>(data + layout.detailVerts),
                   UInt64(header.detailVertCount) * 3))
        return false;
    const OffMeshConnection* cons = reinterpret_cast<const OffMeshConnection*>(data + layout.offMeshCons);
    for (int i = 0; i < header.offMeshConCount; i++)
    {
        // The six floats are both end points of the connection.
        if (!AreFinite(cons[i].pos, 6) || !std::isfinite(cons[i].rad))
            return false;
    }
    return true;
}

// Detail mesh i belongs to polygon i. Off-mesh polygons need none, so detailMeshCount may be
// smaller than polyCount when they come last.
bool AreNavMeshDetailMeshesValid(const NavMeshTileHeader& header, const NavMeshPoly* polys,
                                 const NavMeshDetailMesh* meshes, const UInt16* tris)
{
    for (int i = 0; i < header.polyCount; i++)
    {
        const NavMeshPoly& poly = polys[i];
        if (poly.GetType() == kNavMeshPolyTypeOffMesh)
            continue;
        if (i >= header.detailMeshCount)
            return false;
        const NavMeshDetailMesh& mesh = meshes[i];
        // Added in 64 bits, because a base near the 32-bit maximum would wrap round to a small sum
        // and pass.
        if (UInt64(mesh.vertBase) + mesh.vertCount > UInt64(header.detailVertCount) ||
            UInt64(mesh.triBase) + mesh.triCount > UInt64(header.detailTriCount))
            return false;
        for (int t = 0; t < mesh.triCount; t++)
        {
            // A triangle record is four 16-bit values, of which the first three are its corners.
            const UInt16* tri = tris + (mesh.triBase + t) * 4;
            for (int k = 0; k < 3; k++)
            {
                // Corners number the polygon's own vertices and the mesh's extra ones together: 5
                // and 3 allow indices 0 to 7.
                if (tri[k] >= poly.vertCount + mesh.vertCount)
                    return false;
            }
        }
    }
    return true;
}

bool IsNavMeshTreeValid(const NavMeshTileHeader& header, const NavMeshBVNode* nodes)
{
    for (int i = 0; i < header.bvNodeCount; i++)
    {
        const SInt32 index = nodes[i].i;
        // An inner node may skip to just past the last node but no further: in a tree of 7, node 4
        // may hold -3 but not -4. Widening before the negation keeps the smallest SInt32 from
        // overflowing.
        if (index >= 0 ? index >= header.polyCount : -SInt64(index) > SInt64(header.bvNodeCount) - i)
            return false;
    }
    return true;
}

bool AreNavMeshOffMeshConnectionsValid(const NavMeshTileHeader& header, const NavMeshPoly* polys,
                                       const OffMeshConnection* cons)
{
    for (int i = 0; i < header.offMeshConCount; i++)
    {
        const UInt16 poly = cons[i].poly;
        // The index is tested first, as it is then used to read the polygon's type.
        if (poly >= header.polyCount || polys[poly].GetType() != kNavMeshPolyTypeOffMesh)
            return false;
        if (cons[i].side != kNavMeshInsideTile && cons[i].side > 7)
            return false;
    }
    return true;
}
} // namespace

// The sums follow the storage order, so a new or moved section must change here too. With 4
// vertices and 2 polygons, polys starts at 104 + 48 = 152 and links at 152 + 72 = 224. On false,
// layout is not filled in.
bool ComputeNavMeshTileLayout(const NavMeshTileHeader& header, NavMeshTileLayout& layout)
{
    if (header.polyCount < 0 || header.vertCount < 0 || header.maxLinkCount < 0 ||
        header.detailMeshCount < 0 || header.detailVertCount < 0 || header.detailTriCount < 0 ||
        header.bvNodeCount < 0 || header.offMeshConCount < 0)
        return false;
    layout.verts = sizeof(NavMeshTileHeader);
    layout.polys = layout.verts + AlignedSectionSize(header.vertCount, 12);
    layout.links = layout.polys + AlignedSectionSize(header.polyCount, sizeof(NavMeshPoly));
    layout.detailMeshes = layout.links + AlignedSectionSize(header.maxLinkCount, sizeof(NavMeshLink));
    layout.detailVerts =
        layout.detailMeshes + AlignedSectionSize(header.detailMeshCount, sizeof(NavMeshDetailMesh));
    layout.detailTris = layout.detailVerts + AlignedSectionSize(header.detailVertCount, 12);
    layout.bvTree = layout.detailTris + AlignedSectionSize(header.detailTriCount, 8);
    layout.bvTreeSize = AlignedSectionSize(header.bvNodeCount, sizeof(NavMeshBVNode));
    layout.offMeshCons = layout.bvTree + layout.bvTreeSize;
    layout.end = layout.offMeshCons + AlignedSectionSize(header.offMeshConCount, sizeof(OffMeshConnection));
    return true;
}

bool IsNavMeshTileDataValid(const unsigned char* data, size_t size, unsigned polyBits)
{
    if (data == nullptr || size < sizeof(NavMeshTileHeader))
        return false;
    // The header is read where it lies, so data must be aligned for 4-byte fields.
    const NavMeshTileHeader& header = *reinterpret_cast<const NavMeshTileHeader*>(data);
    NavMeshTileLayout layout;
    if (!ComputeNavMeshTileLayout(header, layout) || layout.end > size)
        return false;
    // A reference has polyBits bits for the polygon index: 10 bits allow 1024 polygons, numbered 0
    // to 1023.
    if (UInt64(header.polyCount) > (UInt64(1) << polyBits))
        return false;
    // Widened so that a large base plus the count cannot overflow and slip under polyCount.
    if (header.offMeshBase < 0 || SInt64(header.offMeshBase) + header.offMeshConCount > header.polyCount)
        return false;
    const NavMeshPoly* polys = reinterpret_cast<const NavMeshPoly*>(data + layout.polys);
    return AreNavMeshPositionsFinite(header, data, layout) && AreNavMeshPolygonsValid(header, polys) &&
           AreNavMeshDetailMeshesValid(header, polys,
                                       reinterpret_cast<const NavMeshDetailMesh*>(data + layout.detailMeshes),
                                       reinterpret_cast<const UInt16*>(data + layout.detailTris)) &&
           IsNavMeshTreeValid(header, reinterpret_cast<const NavMeshBVNode*>(data + layout.bvTree)) &&
           AreNavMeshOffMeshConnectionsValid(
               header, polys, reinterpret_cast<const OffMeshConnection*>(data + layout.offMeshCons));
}
