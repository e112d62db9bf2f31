#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/Terrain/TerrainData.h"

void TreeDatabase::RefreshPrototypes()
{
    m_Owner.UpdateUsers(kDataReloaded);
}
