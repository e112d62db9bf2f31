#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/Terrain/TerrainData.h"

void TreeDatabase::RefreshPrototypes()
{
    m_Owner.UpdateUsers(kDataReloaded);
}

void TreeDatabase::RecalculateTreePositions()
{
    if (m_Instances.empty())
        return;
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const float fullHeight = heightmap.GetScale().y;
    for (TreeInstance& tree : m_Instances)
        tree.position.y = fullHeight != 0.0f
                              ? heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / fullHeight
                              : 0.0f;
    m_Owner.UpdateUsers(kTreesChanged);
}
