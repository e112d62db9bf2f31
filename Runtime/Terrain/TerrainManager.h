#pragma once
// The terrain service behind ITerrainManager: heights of placed terrains for other subsystems (the
// navigation asks it where the ground is). Installed while the TerrainData class is initialised.

#include "Runtime/BaseClasses/ManagerInterfaces.h"

class TerrainManager final : public ITerrainManager
{
public:
    bool SampleHeight(Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                      float& outHeight) const override;
};

// The TerrainData class's initialisation and clean-up callbacks.
void InstallTerrainManager();
void UninstallTerrainManager();
