/*
 * Holds two interface pointers, null until set; the setters replace them without deleting the old
 * object, so freeing a manager stays with the code that created it.
 */
#include "Runtime/BaseClasses/ManagerInterfaces.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
INavMeshManager* s_NavMeshManager = nullptr;
ITerrainManager* s_TerrainManager = nullptr;
} // namespace

INavMeshManager* GetINavMeshManager()
{
    return s_NavMeshManager;
}

void SetINavMeshManager(INavMeshManager* manager)
{
    s_NavMeshManager = manager;
}

ITerrainManager* GetITerrainManager()
{
    return s_TerrainManager;
}

void SetITerrainManager(ITerrainManager* manager)
{
    RecordHookTableInstalled("ITerrainManager", manager != nullptr);
    s_TerrainManager = manager;
}
