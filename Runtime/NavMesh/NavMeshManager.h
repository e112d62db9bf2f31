#pragma once
// The navigation manager: one while the player runs, created and destroyed with the NavMeshSettings
// class. It owns the crowd of the active navigation mesh, the optional height provider and a timing
// sink, and the player loop steps it once per frame through INavMeshManager.

#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/NavMesh/Library/CrowdSim.h"

#include <vector>

struct HeightmapData;
class HeightmapHeightProvider;

// The engine object behind a crowd agent (its user pointer): the NavMeshAgent component.
class CrowdAgentOwner
{
public:
    // After each crowd step, with the step's time.
    virtual void UpdateFromCrowd(float dt) = 0;
    // The agent's mesh goes away: it leaves the crowd.
    virtual void RemoveFromManager() = 0;

protected:
    ~CrowdAgentOwner() = default;
};

// Both flag bytes set, so the crowd reports its phases; this player records nothing.
class NavMeshTimer : public CrowdTimer
{
public:
    NavMeshTimer() { flags[0] = flags[1] = 1; }
    void Begin(int) override {}
    void End(int) override {}
};

class NavMeshManager : public INavMeshManager
{
public:
    NavMeshManager() = default;
    ~NavMeshManager() override;
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // The frame's step: nothing without a crowd with a query, or when the frame's time is 0.
    void Update() override;
    // Makes mesh (or none) the active one; its heightmaps refine heights.
    void SetNavMesh(TiledNavMesh* mesh, const std::vector<HeightmapData>* heightmaps);
    // Detaches every agent from a mesh going away.
    void InvalidateNavMesh(const TiledNavMesh* mesh);
    // Pushes a layer cost into every active agent's filter; agents whose cost changed search again.
    void SetLayerCost(int layer, float cost);

    CrowdSim* GetCrowd() const { return m_Crowd; }
    NavQuery* GetNavQuery() const { return m_Crowd != nullptr ? m_Crowd->GetQuery() : nullptr; }
    const TiledNavMesh* GetTiledNavMesh() const;
    const HeightmapHeightProvider* GetHeightProvider() const { return m_HeightProvider; }

private:
    void UpdateWithTime(float dt);
    void InstallHeightProvider(const NavMeshTileHeader& header, const std::vector<HeightmapData>* heightmaps);

    CrowdSim* m_Crowd = nullptr;
    CrowdDebugInfo* m_Debug = nullptr; // nothing in this player creates one
    HeightmapHeightProvider* m_HeightProvider = nullptr;
    NavMeshTimer m_Timer;

    friend class NavMeshManagerTestAccess;
};

void CreateNavMeshManager();
void DestroyNavMeshManager();
// Null before NavMeshSettings' class start-up and after its shutdown.
NavMeshManager* GetNavMeshManagerPtr();
