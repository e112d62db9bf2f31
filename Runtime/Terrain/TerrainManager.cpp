#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/Terrain/TerrainData.h"

bool TerrainManager::SampleHeight(Object* terrainData, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                                  float& outHeight) const
{
    const TerrainData* data = dynamic_pptr_cast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const float u = (worldPosition.x - terrainPosition.x) * (1.0f / size.x);
    const float v = (worldPosition.z - terrainPosition.z) * (1.0f / size.z);
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    outHeight = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

namespace
{
// Stateless, so one for the process: engine start-ups that follow one another (tests run several)
// install the same manager instead of each leaking a new one.
TerrainManager s_TerrainManager;
} // namespace

void InstallTerrainManager()
{
    SetITerrainManager(&s_TerrainManager);
}

// Leaves a manager someone else installed in its place alone.
void UninstallTerrainManager()
{
    if (GetITerrainManager() == &s_TerrainManager)
        SetITerrainManager(nullptr);
}
