/*
 * Ties a scene's choice of navigation mesh asset to the manager that runs agents on it. Waking
 * hands the asset's run-time mesh and heightmaps to the manager, while the off-mesh link setters
 * write directly to that run-time mesh without going through the manager. The manager's lifetime
 * follows this class's start-up and clean-up callbacks, so it can be absent and is tested for
 * before use.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(NavMeshSettings, &NavMeshSettings::InitializeClass, nullptr,
                               &NavMeshSettings::CleanupClass)

void NavMeshSettings::InitializeClass()
{
    CreateNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    DestroyNavMeshManager();
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Adopting a mesh initialises the crowd again, so a default-mode wake in a playing world stops
    // here. Other modes, and a default wake outside play, go on.
    if (mode == kDefaultAwakeFromLoad && IsWorldPlaying())
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    // The heightmaps are passed by address and stay the asset's property. With no asset, the null
    // mesh makes the manager purge its crowd.
    if (NavMesh* mesh = m_NavMesh)
        manager->SetNavMesh(mesh->GetTiledMesh(), &mesh->GetHeightmaps());
    else
        manager->SetNavMesh(nullptr, nullptr);
}

NavMesh* NavMeshSettings::GetNavMesh() const
{
    return m_NavMesh;
}

// Changes the reference only; the manager hears of it at a later AwakeFromLoad that gets past the
// mode test.
void NavMeshSettings::SetNavMesh(NavMesh* mesh)
{
    m_NavMesh = mesh;
}

// Looked up afresh on each call, so link changes follow the reference as soon as SetNavMesh
// replaces it.
TiledNavMesh* NavMeshSettings::RunTimeMesh() const
{
    const NavMesh* mesh = m_NavMesh;
    return mesh != nullptr ? mesh->GetTiledMesh() : nullptr;
}

void NavMeshSettings::SetOffMeshLinkActivated(PolyRef ref, bool activated)
{
    if (TiledNavMesh* mesh = RunTimeMesh())
        mesh->SetOffMeshLinkActivated(ref, activated);
}

void NavMeshSettings::SetOffMeshLinkUserData(PolyRef ref, UInt32 value)
{
    if (TiledNavMesh* mesh = RunTimeMesh())
        mesh->SetOffMeshLinkUserData(ref, value);
}

void NavMeshSettings::SetOffMeshLinkCostOverride(PolyRef ref, float cost)
{
    if (TiledNavMesh* mesh = RunTimeMesh())
        mesh->SetOffMeshLinkCostOverride(ref, cost);
}

void NavMeshSettings::SetOffMeshLinkOccupied(PolyRef ref, bool occupied)
{
    if (TiledNavMesh* mesh = RunTimeMesh())
        mesh->SetOffMeshLinkOccupied(ref, occupied);
}

template <class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NavMeshSettings)

NavMeshSettings* GetNavMeshSettingsPtr()
{
    return static_cast<NavMeshSettings*>(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
}
