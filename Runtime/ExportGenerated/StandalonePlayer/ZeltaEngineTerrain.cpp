// The terrain binding group. The tree renderer takes its place after the terrain data once its native
// side exists.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/TerrainBindings.h"

void Export_ZeltaEngineTerrain()
{
    RegisterTerrainRendererBindings();
    RegisterDetailRendererBindings();
    RegisterTerrainDataBindings();
    RegisterWindZoneBindings();
    RegisterTreeBindings();
    RegisterTerrainColliderBindings();
}
