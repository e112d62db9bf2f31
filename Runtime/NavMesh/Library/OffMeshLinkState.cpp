// Off-mesh connections: their end points and the run-time state kept in their polygons.
#include "Runtime/NavMesh/Library/NavMeshGeometry.h"
#include "Runtime/NavMesh/Library/TiledNavMesh.h"

#include <cstring>

NavMeshStatus TiledNavMesh::GetOffMeshPoly(PolyRef ref, const NavMeshTile** tile,
                                           const NavMeshPoly** poly) const
{
    // The type is read only after the lookup succeeded, since a failed one may leave no polygon to
    // look at.
    if (NavMeshStatusFailed(GetTileAndPolyByRef(ref, tile, poly)) ||
        (*poly)->GetType() != kNavMeshPolyTypeOffMesh)
        return kNavMeshFailure;
    return kNavMeshSuccess;
}

// Points into the polygon's own vertex array, where one slot serves as the state word, so a write
// through the result changes the tile's data directly. Null when the reference doesn't resolve to
// an off-mesh polygon; callers must test for that.
UInt16* TiledNavMesh::OffMeshStateWord(PolyRef ref) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(GetOffMeshPoly(ref, &tile, &poly)))
        return nullptr;
    return const_cast<UInt16*>(&poly->verts[kOffMeshStateSlot]);
}

void TiledNavMesh::BumpChangeCounter()
{
    // Zero is skipped on wrap-around because PathRequestQueue uses a stamp of 0 to mean stale.
    if (++m_ChangeCounter == 0)
        m_ChangeCounter = 1;
}

NavMeshStatus TiledNavMesh::GetOffMeshConnectionEndPoints(PolyRef prevRef, PolyRef ref, float* start,
                                                          float* end) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(GetOffMeshPoly(ref, &tile, &poly)))
        return kNavMeshFailure;
    // Vertex 0 is the start unless the links show that the connection was entered from the other
    // side.
    int first = 0, second = 1;
    for (UInt32 i = poly->firstLink; i != UInt32(kNavMeshNullLink); i = tile->links[i].next)
    {
        // The first link on edge 0 decides. If it leads to prevRef, the order stays 0 to 1; if it
        // leads elsewhere, the ends are swapped. With no such link the default order stands.
        if (tile->links[i].edge != 0)
            continue;
        if (tile->links[i].ref != prevRef)
        {
            first = 1;
            second = 0;
        }
        break;
    }
    NavVCopy(start, NavMeshPolyVertex(tile, poly, first));
    NavVCopy(end, NavMeshPolyVertex(tile, poly, second));
    return kNavMeshSuccess;
}

bool TiledNavMesh::GetOffMeshConnection(PolyRef ref, OffMeshConnection** connection, NavMeshPoly** poly) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* found;
    if (NavMeshStatusFailed(GetTileAndPolyByRef(ref, &tile, &found)) ||
        found->GetType() != kNavMeshPolyTypeOffMesh)
        return false;
    // Connections are numbered like their polygons, offset by the base: with a base of 120,
    // polygon 123 owns connection 3. The range check guards the array access below.
    const int index = int(GetPolyIndex(ref)) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshConCount)
        return false;
    *connection = &tile->offMeshCons[index];
    *poly = const_cast<NavMeshPoly*>(found);
    return true;
}

NavMeshStatus TiledNavMesh::SetOffMeshLinkUserData(PolyRef ref, UInt32 value)
{
    OffMeshConnection* con;
    NavMeshPoly* poly;
    if (!GetOffMeshConnection(ref, &con, &poly))
        return kNavMeshFailure;
    con->userId = value;
    // The flag, not the value, records that user data exists, so 0 is a valid value to store.
    poly->verts[kOffMeshStateSlot] |= kOffMeshLinkUserDataSet;
    return kNavMeshSuccess;
}

NavMeshStatus TiledNavMesh::GetOffMeshLinkUserData(PolyRef ref, UInt32* value) const
{
    OffMeshConnection* con;
    NavMeshPoly* poly;
    if (!GetOffMeshConnection(ref, &con, &poly))
        return kNavMeshFailure;
    // The extra bit lets a caller tell a link without user data from a reference that didn't
    // resolve.
    if (!(poly->verts[kOffMeshStateSlot] & kOffMeshLinkUserDataSet))
        return kNavMeshFailure | kNavMeshNoUserData;
    *value = con->userId;
    return kNavMeshSuccess;
}

NavMeshStatus TiledNavMesh::SetOffMeshLinkCostOverride(PolyRef ref, float cost)
{
    OffMeshConnection* con;
    NavMeshPoly* poly;
    if (!GetOffMeshConnection(ref, &con, &poly))
        return kNavMeshFailure;
    // A negative cost, or NaN, fails this test and removes the override instead of storing it.
    if (cost >= 0.0f)
    {
        con->costOverride = cost;
        poly->verts[kOffMeshStateSlot] |= kOffMeshLinkCostOverride;
    }
    else
    {
        con->costOverride = -1.0f;
        poly->verts[kOffMeshStateSlot] &= UInt16(~kOffMeshLinkCostOverride);
    }
    // Costs affect which path is best, so the counter moves and results stamped earlier can be
    // recognised as outdated.
    BumpChangeCounter();
    return kNavMeshSuccess;
}

NavMeshStatus TiledNavMesh::GetOffMeshLinkState(PolyRef ref, UInt16* state) const
{
    const UInt16* word = OffMeshStateWord(ref);
    if (word == nullptr)
        return kNavMeshFailure;
    *state = *word;
    return kNavMeshSuccess;
}

NavMeshStatus TiledNavMesh::GetOffMeshLinkKind(PolyRef ref, UInt16* kind) const
{
    // The pointer stands on the state slot, so the kind is reached by the distance between the two
    // slots of the same array.
    const UInt16* word = OffMeshStateWord(ref);
    if (word == nullptr)
        return kNavMeshFailure;
    *kind = word[kOffMeshKindSlot - kOffMeshStateSlot];
    return kNavMeshSuccess;
}

NavMeshStatus TiledNavMesh::SetOffMeshLinkActivated(PolyRef ref, bool activated)
{
    UInt16* word = OffMeshStateWord(ref);
    // Asking for the state the link already has also fails, which keeps the change counter still
    // when nothing changed.
    if (word == nullptr || ((*word & kOffMeshLinkActivated) != 0) == activated)
        return kNavMeshFailure;
    *word = activated ? UInt16(*word | kOffMeshLinkActivated) : UInt16(*word & ~kOffMeshLinkActivated);
    BumpChangeCounter();
    return kNavMeshSuccess;
}

NavMeshStatus TiledNavMesh::SetOffMeshLinkOccupied(PolyRef ref, bool occupied)
{
    // Unlike activation, repeating the current value succeeds, and the change counter is left
    // alone, so occupancy doesn't make path stamps outdated.
    UInt16* word = OffMeshStateWord(ref);
    if (word == nullptr)
        return kNavMeshFailure;
    *word = occupied ? UInt16(*word | kOffMeshLinkOccupied) : UInt16(*word & ~kOffMeshLinkOccupied);
    return kNavMeshSuccess;
}
