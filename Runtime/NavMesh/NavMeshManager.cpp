/*
 * Steps the agents' crowd each frame and sets it up again when a navigation mesh is adopted. The
 * mesh in use is read back from the crowd's query, so no second pointer has to be kept in step. In
 * SetNavMesh the crowd's Init comes first, because the height provider and the planner blocks are
 * installed into what it sets up. A frame's step runs the crowd and then tells the owners of its
 * active agents.
 */
#include "Runtime/NavMesh/NavMeshManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/HeightmapHeightProvider.h"
#include "Runtime/NavMesh/NavMesh.h"

namespace
{
NavMeshManager* s_NavMeshManager = nullptr;

const int kInitialAgents = 4;
const int kPathIterationBudget = 100;

// The planner blocks the agents' avoidance qualities 1-4 select: (divisions, rings, depth).
const UInt8 kAvoidanceQualities[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

// A cast from void* adjusts nothing, so userData must have been stored as a CrowdAgentOwner
// pointer. A component that has other bases has to convert to that type before storing its
// address.
CrowdAgentOwner* OwnerOf(const SimAgent& agent)
{
    return static_cast<CrowdAgentOwner*>(agent.params.userData);
}
} // namespace

void CreateNavMeshManager()
{
    // The manager is reachable in two ways, through this pointer and through the INavMeshManager
    // registration; DestroyNavMeshManager clears both.
    s_NavMeshManager = ENGINE_NEW(NavMeshManager, kMemNavigation)();
    SetINavMeshManager(s_NavMeshManager);
}

void DestroyNavMeshManager()
{
    ENGINE_DELETE(s_NavMeshManager, kMemNavigation);
    s_NavMeshManager = nullptr;
    SetINavMeshManager(nullptr);
}

NavMeshManager* GetNavMeshManagerPtr()
{
    return s_NavMeshManager;
}

NavMeshManager::~NavMeshManager()
{
    // The samples are released through their own Destroy, and before the struct that holds the
    // pointer to them.
    if (m_Debug != nullptr && m_Debug->samples != nullptr)
        m_Debug->samples->Destroy();
    ENGINE_DELETE(m_Debug, kMemNavigation);
    ENGINE_DELETE(m_Crowd, kMemNavigation);
    ENGINE_DELETE(m_HeightProvider, kMemNavigation);
}

const TiledNavMesh* NavMeshManager::GetTiledNavMesh() const
{
    const NavQuery* query = GetNavQuery();
    return query != nullptr ? query->GetMesh() : nullptr;
}

void NavMeshManager::Update()
{
    const TimeManager* time =
        static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    if (time != nullptr)
        UpdateWithTime(time->GetDeltaTime());
}

void NavMeshManager::UpdateWithTime(float dt)
{
    if (m_Crowd == nullptr || m_Crowd->GetQuery() == nullptr || dt == 0.0f)
        return;
    // The crowd finishes the whole step before an owner is called, so no owner sees a half-updated
    // crowd.
    m_Crowd->Update(dt, m_Debug, m_Timer);
    for (int i = 0; i < m_Crowd->GetMaxAgents(); ++i)
    {
        const SimAgent& agent = *m_Crowd->GetAgent(i);
        // The loop visits slots, not a packed list, so unused ones are skipped. An active agent
        // without an owner is simulated all the same, with nobody to tell.
        if (agent.active && OwnerOf(agent) != nullptr)
            OwnerOf(agent)->UpdateFromCrowd(dt);
    }
    if (m_Debug != nullptr && m_Debug->samples != nullptr)
        m_Debug->samples->Normalize();
}

void NavMeshManager::InvalidateNavMesh(const TiledNavMesh* mesh)
{
    // Acts only when the mesh given is the one the crowd's query runs on; a call for another mesh
    // leaves the agents alone.
    if (m_Crowd == nullptr || GetTiledNavMesh() == nullptr || GetTiledNavMesh() != mesh)
        return;
    for (int i = 0; i < m_Crowd->GetMaxAgents(); ++i)
    {
        const SimAgent& agent = *m_Crowd->GetAgent(i);
        if (agent.active && OwnerOf(agent) != nullptr)
            OwnerOf(agent)->RemoveFromManager();
    }
    // Purging comes after the owners have been told, so that each can still find its agent in the
    // crowd while it leaves.
    m_Crowd->Purge();
}

void NavMeshManager::SetNavMesh(TiledNavMesh* mesh, const std::vector<HeightmapData>* heightmaps)
{
    InvalidateNavMesh(mesh);
    if (mesh == nullptr)
    {
        if (m_Crowd != nullptr)
            m_Crowd->Purge();
        return;
    }
    if (mesh->GetTileCount() == 0 || mesh->GetTile(0)->header == nullptr)
        return;
    // Tile 0 speaks for the whole mesh: its walkable radius scales the value given to Init, and
    // its flags help decide on a height provider. A mesh with no tiles, or with an empty first
    // tile, is therefore not adopted.
    const NavMeshTileHeader& header = *mesh->GetTile(0)->header;
    if (m_Crowd == nullptr)
        m_Crowd = ENGINE_NEW(CrowdSim, kMemNavigation)();
    if (m_Crowd == nullptr)
        return;
    // An existing crowd is initialised again, not replaced. A walkable radius of 0.5 passes 5
    // here.
    m_Crowd->Init(kInitialAgents, 10.0f * header.walkableRadius, mesh, kPathIterationBudget);
    InstallHeightProvider(header, heightmaps);

    // Links a previous scene switched off start out active again.
    for (int t = 0; t < mesh->GetTileCount(); ++t)
    {
        const NavMeshTile* tile = mesh->GetTile(t);
        if (tile->header == nullptr)
            continue;
        for (int j = 0; j < tile->header->offMeshConCount; ++j)
        {
            // Off-mesh polygons lie in one run from offMeshBase: a base of 40 and a count of 3
            // give polygons 40, 41 and 42.
            const int polyIndex = tile->header->offMeshBase + j;
            // The link state shares the verts array, so writing it to an ordinary polygon would
            // overwrite one of its vertex indices. The range and type tests prevent that when a
            // header's counts do not match its polygons.
            if (polyIndex < tile->header->polyCount &&
                tile->polys[polyIndex].GetType() == kNavMeshPolyTypeOffMesh)
                tile->polys[polyIndex].verts[kOffMeshStateSlot] = kOffMeshLinkActivated;
        }
    }

    // Block 0 is the template and stays as it is. Each copy differs from it in three fields only:
    // quality 1 gets 5, 2, 1 and quality 4 gets 7, 3, 3.
    if (const VelocityPlannerParams* block = m_Crowd->GetPlannerParams(0))
    {
        for (int quality = 0; quality < 4; ++quality)
        {
            VelocityPlannerParams params = *block;
            params.adaptiveDivisions = kAvoidanceQualities[quality][0];
            params.adaptiveRings = kAvoidanceQualities[quality][1];
            params.adaptiveDepth = kAvoidanceQualities[quality][2];
            m_Crowd->SetPlannerParams(quality + 1, params);
        }
    }
}

void NavMeshManager::InstallHeightProvider(const NavMeshTileHeader& header,
                                           const std::vector<HeightmapData>* heightmaps)
{
    NavQuery* query = m_Crowd->GetQuery();
    ENGINE_DELETE(m_HeightProvider, kMemNavigation);
    m_HeightProvider = nullptr;
    if (query == nullptr)
        return;
    // Either reason is enough: heightmaps were supplied, or the lowest flag bit of the tile header
    // is set.
    const bool wanted = (heightmaps != nullptr && !heightmaps->empty()) || (header.flags & 1) != 0;
    if (wanted)
        m_HeightProvider = ENGINE_NEW(HeightmapHeightProvider, kMemNavigation)(query, heightmaps, GetITerrainManager());
    // Called even when no provider is wanted, so that null replaces a pointer to the provider
    // deleted above.
    query->SetHeightProvider(m_HeightProvider);
}

void NavMeshManager::SetLayerCost(int layer, float cost)
{
    if (m_Crowd == nullptr || UInt32(layer) >= UInt32(kNavMeshLayerCount))
        return;
    for (int i = 0; i < m_Crowd->GetMaxAgents(); ++i)
    {
        if (!m_Crowd->GetAgent(i)->active)
            continue;
        LayerFilter& filter = *m_Crowd->GetAgentFilter(i);
        // An agent whose filter already has this cost keeps its path; invalidating it would only
        // cause a needless search.
        if (filter.GetLayerCost(layer) == cost)
            continue;
        filter.SetLayerCost(layer, cost);
        m_Crowd->InvalidateAgentPath(i);
    }
}
