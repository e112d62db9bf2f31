/*
 * Keeps a link component and its polygon in the baked mesh in agreement. Writes go through
 * NavMeshSettings to the mesh the scene names, whereas occupancy is read from the mesh the
 * manager's crowd is using. The component's fields hold the wanted activation and cost, and waking
 * writes them to the polygon again.
 */
#include "Runtime/NavMesh/OffMeshLink.h"

#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(OffMeshLink)

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    if (m_DtPolyRef == 0 || settings == nullptr)
        return;
    // The cast keeps the bits of a negative instance ID: -2 is stored as 4294967294, and
    // converting back to a signed 32-bit value restores it.
    settings->SetOffMeshLinkUserData(m_DtPolyRef, UInt32(GetInstanceID()));
    settings->SetOffMeshLinkOccupied(m_DtPolyRef, false);
    settings->SetOffMeshLinkActivated(m_DtPolyRef, m_Activated);
    settings->SetOffMeshLinkCostOverride(m_DtPolyRef, m_CostOverride);
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr(); settings != nullptr && m_DtPolyRef != 0)
        settings->SetOffMeshLinkActivated(m_DtPolyRef, activated);
    // Stored whether or not the mesh could be reached, so a change made without settings is
    // applied at the next wake.
    m_Activated = activated;
}

bool OffMeshLink::GetOccupied() const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    const TiledNavMesh* mesh = manager != nullptr ? manager->GetTiledNavMesh() : nullptr;
    UInt16 state = 0;
    // The tests run in order, so the mesh is used only when present, and the state counts only
    // when the lookup succeeded; a reference the mesh rejects reads as not occupied.
    if (mesh == nullptr || m_DtPolyRef == 0 ||
        NavMeshStatusFailed(mesh->GetOffMeshLinkState(m_DtPolyRef, &state)))
        return false;
    return (state & kOffMeshLinkOccupied) != 0;
}

void OffMeshLink::SetCostOverride(float cost)
{
    // Compared with the field, not with the polygon, so repeating the current value does not write
    // it to the mesh again.
    if (cost == m_CostOverride)
        return;
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr(); settings != nullptr && m_DtPolyRef != 0)
        settings->SetOffMeshLinkCostOverride(m_DtPolyRef, cost);
    m_CostOverride = cost;
}

template <class TransferFunction> void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    // Saved with the component because AwakeFromLoad needs it to find the polygon; a loaded 0
    // leaves the link unbound.
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", 1);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(OffMeshLink)
