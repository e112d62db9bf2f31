#pragma once
// The scene's navigation settings: which NavMesh asset is the scene's. Woken, it makes the navigation
// manager adopt that mesh; its class start-up and shutdown create and destroy the manager.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/NavMesh/Library/NavMeshStatus.h"

class NavMesh;
class TiledNavMesh;

class NavMeshSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    NavMesh* GetNavMesh() const;
    void SetNavMesh(NavMesh* mesh);

    // Forwarded to the run-time mesh of the named NavMesh; nothing when there is none.
    void SetOffMeshLinkActivated(PolyRef ref, bool activated);
    void SetOffMeshLinkUserData(PolyRef ref, UInt32 value);
    void SetOffMeshLinkCostOverride(PolyRef ref, float cost);
    void SetOffMeshLinkOccupied(PolyRef ref, bool occupied);

protected:
    ~NavMeshSettings() override = default;

private:
    TiledNavMesh* RunTimeMesh() const;

    PPtr<NavMesh> m_NavMesh;
};

// Null when the loaded scene has none.
NavMeshSettings* GetNavMeshSettingsPtr();
